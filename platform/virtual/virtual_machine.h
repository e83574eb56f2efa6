// The deterministic virtual machine: a backend with virtual time, scripted keys, an inspectable screen and a log
// of tone events. Single-threaded; the same settings always give the same run.
//
// Virtual time counts timer units (1/1193180 s) since the run began. Reading the clock costs `readCostUnits` after
// the reading is taken, one empty count of the delay `countCostUnits`; nothing else costs time. Waits jump straight
// to the next event (a music tick, a scripted key, the time limit), and so do the turns of the program's delay that
// end before it (delayTurns). Time never passes the limit: a call whose cost would carry it further ends at the
// limit, and the run stops at the start of the next call.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_table.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/tone_event.h"

namespace platform::virt {

// A key of the script: from `atUnits` on it is in the keyboard queue (or, for the break key, a pending press).
struct ScriptedKey {
    std::uint64_t atUnits = 0;
    KeyEffect effect{};
};

inline constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

struct VirtualMachineSettings {
    std::uint64_t startTimeOfDayUnits = kNoonUnits;
    std::uint64_t readCostUnits = 30;
    std::uint64_t countCostUnits = 1;
    // The run stops (VirtualTimeLimitReached) at the first call or wait at this time, which it never passes.
    std::uint64_t untilUnits = kNoLimit;
    std::vector<ScriptedKey> keys;  // in time order
    // When set, the keys instead, taken one at a time as the run comes to them (nullopt after the last one), so that
    // a script of any length is never held whole; what it throws comes out of the program's call. Keys timed after
    // `untilUnits` can never be delivered: the first of them ends the script, unkept, and nothing more is taken.
    std::function<std::optional<ScriptedKey>()> keySource;
    // From this time on the program is asked to end from outside, as when its window is closed.
    std::uint64_t stopRequestUnits = kNoLimit;
};

// Thrown out of the program when virtual time reaches the limit.
struct VirtualTimeLimitReached {};

// Thrown when the program waits for an event that can never come (no ticks, no more keys, no limit).
struct VirtualMachineStalled {};

class VirtualMachine final : public Platform {
public:
    explicit VirtualMachine(VirtualMachineSettings settings);

    // --- Platform ---
    ScreenBuffer& screen() override { return screen_; }
    void showGraphicsScreen() override { graphicsShown_ = true; }
    void restoreStartDisplay() override { graphicsShown_ = false; }
    std::optional<PcKey> takeKey() override;
    void discardKeys() override;
    bool takeBreakRequest() override;
    bool stopRequested() override { return nowUnits_ >= settings_.stopRequestUnits; }
    std::uint64_t readTimeOfDayUnits() override;
    std::uint32_t delayTurns(std::uint32_t counts, std::uint32_t turns) override;
    void waitForEvent() override;
    void sleepUnits(std::uint64_t units) override;
    ToneOutput& toneOutput() override { return tones_; }
    void startMusicTicks(MusicTickSink& sink) override;
    void stopMusicTicks() override;
    void atCallStart() override;
    void writeDiagnostic(std::string_view line) override;

    // --- Inspection ---
    [[nodiscard]] std::uint64_t nowUnits() const { return nowUnits_; }
    [[nodiscard]] const IndexedPixels& pixels() const { return screen_.pixels; }
    [[nodiscard]] bool graphicsShown() const { return graphicsShown_; }
    [[nodiscard]] const std::vector<ToneEvent>& toneLog() const { return tones_.log; }
    [[nodiscard]] const std::vector<std::string>& diagnostics() const { return diagnostics_; }
    [[nodiscard]] bool musicTicking() const { return tickSink_ != nullptr; }
    // The most keys the keyboard queue ever held, and how many scripted keys a full queue dropped.
    [[nodiscard]] std::size_t mostKeysQueued() const { return mostKeysQueued_; }
    [[nodiscard]] std::size_t keysDropped() const { return keysDropped_; }
    [[nodiscard]] std::size_t keysQueued() const { return keyboard_.keysQueued(); }

    // Called at the start of a console call with the virtual time, before the time limit is checked, at the first
    // call and then at the first call at or after the time it returned (kNoLimit: never again). Until that time the
    // observer has nothing to do, so the turns of a delay before it may be accounted together.
    using CallStartObserver = std::function<std::uint64_t(std::uint64_t nowUnits)>;
    void setCallStartObserver(CallStartObserver observer) {
        callStartObserver_ = std::move(observer);
        observerDueUnits_ = 0;
    }
    // Hands every tone event to `observer` as it happens instead of keeping it in toneLog(), so that a long run's
    // sound needs no memory.
    void setToneObserver(std::function<void(const ToneEvent&)> observer) { tones_.observer = std::move(observer); }
    // Whether diagnostics are also written to standard error (off by default, for tests).
    void setEchoDiagnostics(bool echo) { echoDiagnostics_ = echo; }

protected:
    void holdTicks() override {}
    void releaseTicks() override {}

private:
    class LoggingToneOutput final : public ToneOutput {
    public:
        explicit LoggingToneOutput(const std::uint64_t& now) : now_(now) {}
        void setToneDivisor(std::uint16_t divisor) override { add({now_, ToneEventKind::SetToneDivisor, divisor}); }
        void speakerOn() override { add({now_, ToneEventKind::SpeakerOn, 0}); }
        void speakerOff() override { add({now_, ToneEventKind::SpeakerOff, 0}); }
        std::vector<ToneEvent> log;
        std::function<void(const ToneEvent&)> observer;

    private:
        void add(const ToneEvent& event) {
            if (observer) {
                observer(event);
            } else {
                log.push_back(event);
            }
        }
        const std::uint64_t& now_;
    };

    // Moves virtual time forward to `targetUnits`, delivering every music tick on the way at its own time.
    void advanceTo(std::uint64_t targetUnits);
    // Moves scripted keys that are due into the keyboard queue (or the break presses), in script order.
    void deliverDueKeys();
    // Advances to `targetUnits`, or to the limit and out of the run when the target lies at or beyond it.
    void waitUntil(std::uint64_t targetUnits);
    // Advances by the cost of a call, or to the limit when the cost would carry time beyond it.
    void spendUnits(std::uint64_t costUnits);
    // The cost of `counts` empty counts (kNoLimit when it would overflow).
    [[nodiscard]] std::uint64_t countCostOf(std::uint32_t counts) const;
    // The first time at which a call start could find something new: a music tick, a scripted key, the stop, the
    // time limit, the observer's next time.
    [[nodiscard]] std::uint64_t nextEventUnits();
    // The script's next key, taken from the script when none is held; nullptr after the last one that can come.
    [[nodiscard]] const ScriptedKey* nextScriptKey();

    VirtualMachineSettings settings_;
    ScreenBuffer screen_{ScreenBuffer::Sharing::OneThreadOnly};
    bool graphicsShown_ = false;
    std::uint64_t nowUnits_ = 0;
    LoggingToneOutput tones_{nowUnits_};
    MusicTickSink* tickSink_ = nullptr;
    std::uint64_t nextTickUnits_ = 0;
    Keyboard keyboard_;
    std::size_t nextScriptKey_ = 0;
    std::optional<ScriptedKey> heldScriptKey_;  // taken from the script, not yet due
    bool scriptEnded_ = false;
    std::size_t mostKeysQueued_ = 0;
    std::size_t keysDropped_ = 0;
    std::vector<std::string> diagnostics_;
    bool echoDiagnostics_ = false;
    CallStartObserver callStartObserver_;
    std::uint64_t observerDueUnits_ = kNoLimit;
};

}  // namespace platform::virt
