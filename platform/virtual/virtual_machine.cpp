#include "platform/virtual/virtual_machine.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace platform::virt {

VirtualMachine::VirtualMachine(VirtualMachineSettings settings) : settings_(std::move(settings)) {
    settings_.readCostUnits = std::max<std::uint64_t>(settings_.readCostUnits, 1);
    settings_.countCostUnits = std::max<std::uint64_t>(settings_.countCostUnits, 1);
}

void VirtualMachine::advanceTo(std::uint64_t targetUnits) {
    while (tickSink_ != nullptr && nextTickUnits_ <= targetUnits) {
        nowUnits_ = nextTickUnits_;
        nextTickUnits_ += kUnitsPerMusicTick;
        tickSink_->musicTick();  // may stop the ticks
    }
    nowUnits_ = std::max(nowUnits_, targetUnits);
}

void VirtualMachine::deliverDueKeys() {
    while (nextScriptKey_ < settings_.keys.size() && settings_.keys[nextScriptKey_].atUnits <= nowUnits_) {
        const KeyEffect& effect = settings_.keys[nextScriptKey_].effect;
        ++nextScriptKey_;
        if (effect.kind == KeyEffect::Kind::BreakKey) {
            breakPending_ = true;
        } else if (effect.kind == KeyEffect::Kind::Key) {
            if (!keyQueue_.push(effect.key)) ++keysDropped_;
            mostKeysQueued_ = std::max(mostKeysQueued_, keyQueue_.size());
        }
    }
}

std::optional<PcKey> VirtualMachine::takeKey() {
    deliverDueKeys();
    return keyQueue_.pop();
}

void VirtualMachine::discardKeys() {
    deliverDueKeys();
    keyQueue_.clear();
}

bool VirtualMachine::takeBreakRequest() {
    deliverDueKeys();
    return std::exchange(breakPending_, false);
}

std::uint64_t VirtualMachine::readTimeOfDayUnits() {
    const std::uint64_t timeOfDay = (settings_.startTimeOfDayUnits + nowUnits_) % kUnitsPerDay;
    spendUnits(settings_.readCostUnits);
    return timeOfDay;
}

void VirtualMachine::countEmpty(std::uint32_t counts) {
    // A count cost near its largest would overflow: the cost then counts as endless.
    const std::uint64_t cost =
        counts > kNoLimit / settings_.countCostUnits ? kNoLimit : counts * settings_.countCostUnits;
    spendUnits(cost);
}

void VirtualMachine::spendUnits(std::uint64_t costUnits) {
    const std::uint64_t leftUnits = settings_.untilUnits - std::min(nowUnits_, settings_.untilUnits);
    advanceTo(nowUnits_ + std::min(costUnits, leftUnits));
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
    if (nextScriptKey_ < settings_.keys.size()) next = std::min(next, settings_.keys[nextScriptKey_].atUnits);
    if (settings_.stopRequestUnits > nowUnits_) next = std::min(next, settings_.stopRequestUnits);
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
    if (callStartObserver_) callStartObserver_(nowUnits_);
    if (nowUnits_ >= settings_.untilUnits) throw VirtualTimeLimitReached{};
}

void VirtualMachine::writeDiagnostic(std::string_view line) {
    diagnostics_.emplace_back(line);
    if (echoDiagnostics_) std::cerr << line << '\n';
}

}  // namespace platform::virt
