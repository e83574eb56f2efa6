/*
 * Runs the program's clock, keys, music ticks and delays on simulated time. Every wait, clock read
 * and counted delay here ends in advanceTo, which makes the ticks that fall due on the way.
 * Scripted keys reach the keyboard only when the program asks for input or waits for an event.
 * Waits throw on reaching the time limit, while reads and delays stop the clock there and leave
 * the throw to atCallStart.
 */
#include "platform/virtual/virtual_machine.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace platform::virt {

VirtualMachine::VirtualMachine(VirtualMachineSettings settings) : settings_(std::move(settings)) {
    // At a cost of zero, a loop polling the clock would never see time move.
    settings_.readCostUnits = std::max<std::uint64_t>(settings_.readCostUnits, 1);
    settings_.countCostUnits = std::max<std::uint64_t>(settings_.countCostUnits, 1);
}

void VirtualMachine::advanceTo(std::uint64_t targetUnits) {
    while (tickSink_ != nullptr && nextTickUnits_ <= targetUnits) {
        // Clock and next due time are both set before the sink runs, so a sink that restarts the
        // ticks has its new due time kept. From 1000 with a tick due at 2048, a target of 5000
        // makes ticks at 2048 and 4096.
        nowUnits_ = nextTickUnits_;
        nextTickUnits_ += kUnitsPerMusicTick;
        // May stop the ticks. The program has its turn after any tick whose time its call does not pass.
        static_cast<void>(tickSink_->musicTick());
    }
    nowUnits_ = std::max(nowUnits_, targetUnits);
}

const ScriptedKey* VirtualMachine::nextScriptKey() {
    // Looking does not consume: the key stays held until deliverDueKeys takes it, so
    // nextEventUnits can look ahead freely.
    if (heldScriptKey_) return &*heldScriptKey_;
    if (scriptEnded_) return nullptr;
    if (settings_.keySource) {
        heldScriptKey_ = settings_.keySource();
    } else if (nextScriptKey_ < settings_.keys.size()) {
        heldScriptKey_ = settings_.keys[nextScriptKey_++];
    }
    // The first key past the limit ends the script for good, so keys must come in order of time.
    if (!heldScriptKey_ || heldScriptKey_->atUnits > settings_.untilUnits) {
        heldScriptKey_.reset();
        scriptEnded_ = true;
        return nullptr;
    }
    return &*heldScriptKey_;
}

void VirtualMachine::deliverDueKeys() {
    for (const ScriptedKey* due = nextScriptKey(); due != nullptr && due->atUnits <= nowUnits_; due = nextScriptKey()) {
        // Copied first, because `due` points into the held key that is reset next.
        const KeyEffect effect = due->effect;
        heldScriptKey_.reset();
        const Keyboard::Delivery delivery = keyboard_.deliver(effect);
        if (delivery == Keyboard::Delivery::Dropped) ++keysDropped_;
        if (delivery == Keyboard::Delivery::Queued) mostKeysQueued_ = std::max(mostKeysQueued_, keyboard_.keysQueued());
    }
}

std::optional<PcKey> VirtualMachine::takeKey() {
    deliverDueKeys();
    return keyboard_.takeKey();
}

void VirtualMachine::discardKeys() {
    // Keys already due count as typed, so they must be queued before the queue is emptied.
    deliverDueKeys();
    keyboard_.discardKeys();
}

bool VirtualMachine::takeBreakRequest() {
    deliverDueKeys();
    return keyboard_.takeBreakPress();
}

std::uint64_t VirtualMachine::readTimeOfDayUnits() {
    // The time is taken before the read's cost is spent, and wraps to 0 at midnight.
    const std::uint64_t timeOfDay = (settings_.startTimeOfDayUnits + nowUnits_) % kUnitsPerDay;
    spendUnits(settings_.readCostUnits);
    return timeOfDay;
}

std::uint64_t VirtualMachine::countCostOf(std::uint32_t counts) const {
    // A count cost near its largest would overflow: the cost then counts as endless.
    return counts > kNoLimit / settings_.countCostUnits ? kNoLimit : counts * settings_.countCostUnits;
}

void VirtualMachine::spendUnits(std::uint64_t costUnits) {
    // The inner min keeps the subtraction from wrapping once the clock is past the limit. At 900
    // with a limit of 1000, a cost of 250 moves the clock by 100.
    const std::uint64_t leftUnits = settings_.untilUnits - std::min(nowUnits_, settings_.untilUnits);
    advanceTo(nowUnits_ + std::min(costUnits, leftUnits));
}

std::uint64_t VirtualMachine::nextEventUnits() {
    std::uint64_t next = std::min(settings_.untilUnits, settings_.stopRequestUnits);
    if (tickSink_ != nullptr) next = std::min(next, nextTickUnits_);
    if (const ScriptedKey* key = nextScriptKey()) next = std::min(next, key->atUnits);
    if (callStartObserver_) next = std::min(next, observerDueUnits_);
    return next;
}

// The first turn is always made, whatever happens in it, and costs its counts. Every further turn in the
// run ends before the next event, so its start would see the same machine as the turn before: no key to deliver,
// no break, no stop, no limit (and the run's cost, less than the time to that event, cannot overflow).
std::uint32_t VirtualMachine::delayTurns(std::uint32_t counts, std::uint32_t turns) {
    const std::uint64_t turnUnits = countCostOf(counts);
    const std::uint64_t next = nextEventUnits();
    std::uint64_t quietTurns = 0;
    // The 1 taken off keeps the last turn's end strictly before the event: at 1000 with an event
    // at 1500 and turns of 100, four turns fit and end at 1400. An event already due leaves 0,
    // which the clamp raises to the one compulsory turn.
    if (next > nowUnits_) quietTurns = turnUnits == 0 ? turns : (next - nowUnits_ - 1) / turnUnits;
    quietTurns = std::clamp<std::uint64_t>(quietTurns, 1, std::max<std::uint32_t>(turns, 1));
    spendUnits(quietTurns == 1 ? turnUnits : quietTurns * turnUnits);
    // This may be fewer than asked for, so the caller has to come back for the rest.
    return static_cast<std::uint32_t>(quietTurns);
}

void VirtualMachine::waitUntil(std::uint64_t targetUnits) {
    if (targetUnits >= settings_.untilUnits) {
        advanceTo(settings_.untilUnits);
        throw VirtualTimeLimitReached{};
    }
    advanceTo(targetUnits);
}

void VirtualMachine::waitForEvent() {
    deliverDueKeys();
    std::uint64_t next = kNoLimit;
    if (tickSink_ != nullptr) next = nextTickUnits_;
    if (const ScriptedKey* key = nextScriptKey()) next = std::min(next, key->atUnits);
    // A stop request already passed is left out, since it would end every later wait at once.
    if (settings_.stopRequestUnits > nowUnits_) next = std::min(next, settings_.stopRequestUnits);
    // With no event to come and no limit, the clock would have nowhere to stop.
    if (next == kNoLimit && settings_.untilUnits == kNoLimit) throw VirtualMachineStalled{};
    waitUntil(std::max(next, nowUnits_));
    deliverDueKeys();
}

void VirtualMachine::sleepUnits(std::uint64_t units) { waitUntil(nowUnits_ + units); }

void VirtualMachine::startMusicTicks(MusicTickSink& sink) {
    tickSink_ = &sink;
    nextTickUnits_ = nowUnits_ + kUnitsPerMusicTick;
}

void VirtualMachine::stopMusicTicks() { tickSink_ = nullptr; }

void VirtualMachine::atCallStart() {
    // The observer runs before the limit check, so it can still see the moment at which the run
    // ends; its answer is its next due time.
    if (callStartObserver_ && nowUnits_ >= observerDueUnits_) observerDueUnits_ = callStartObserver_(nowUnits_);
    if (nowUnits_ >= settings_.untilUnits) throw VirtualTimeLimitReached{};
}

void VirtualMachine::writeDiagnostic(std::string_view line) {
    diagnostics_.emplace_back(line);
    if (echoDiagnostics_) std::cerr << line << '\n';
}

}  // namespace platform::virt
