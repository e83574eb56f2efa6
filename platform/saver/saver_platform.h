// The screensaver's backend under the console: the delay at the end of a pass is a sleep that keeps the passes at
// a steady rate, the keys come from the saver itself, and there is no sound at all. The screen is presented by the
// main thread (saver_app.h); the two meet in this object's atomics, the screen buffer's lock and one condition
// variable.
//
// The clock is the time of day, except at the start: until the program's first delay, each reading lies a second
// after the one before, so that the speed calibration (the clock readings of one second) ends at its second
// reading with the smallest factor. The pace is this backend's sleep, not the factor; the clock stays those few
// seconds ahead, which only the status line's two seconds ever measure, from the same clock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/platform.h"

namespace platform::saver {

class SaverPlatform final : public Platform {
public:
    // The saver's keys: asked at every key reading of the program, on its thread; empty for no key.
    using KeySource = std::function<std::optional<PcKey>()>;

    // `countPeriod`: how long one empty count of the program's delay lasts, so that a pass with delay d lasts
    // d x countPeriod.
    SaverPlatform(std::chrono::nanoseconds countPeriod, KeySource keys);

    // --- Platform: called on the program's thread ---
    ScreenBuffer& screen() override { return screen_; }
    void showGraphicsScreen() override { graphicsShown_.store(true, std::memory_order_release); }
    void restoreStartDisplay() override { graphicsShown_.store(false, std::memory_order_release); }
    std::optional<PcKey> takeKey() override { return keys_(); }
    void discardKeys() override {}
    bool takeBreakRequest() override { return false; }
    bool stopRequested() override { return stop_.load(std::memory_order_acquire); }
    std::uint64_t readTimeOfDayUnits() override;
    std::uint32_t delayTurns(std::uint32_t counts, std::uint32_t turns) override;
    void waitForEvent() override;
    void sleepUnits(std::uint64_t units) override;
    ToneOutput& toneOutput() override { return silence_; }
    void startMusicTicks(MusicTickSink&) override {}
    void stopMusicTicks() override {}
    void atCallStart() override {}
    void writeDiagnostic(std::string_view line) override;

    // --- The main thread ---
    // Asks the program to end at its next console call; wakes it from its sleep.
    void requestStop();
    [[nodiscard]] bool graphicsShown() const { return graphicsShown_.load(std::memory_order_acquire); }

protected:
    void holdTicks() override {}
    void releaseTicks() override {}

private:
    class Silence final : public ToneOutput {
    public:
        void setToneDivisor(std::uint16_t) override {}
        void speakerOn() override {}
        void speakerOff() override {}
    };
    using Clock = std::chrono::steady_clock;

    // Sleeps until `deadline` or a stop request, whichever is first.
    void sleepUntil(Clock::time_point deadline);

    const std::chrono::nanoseconds countPeriod_;
    KeySource keys_;
    ScreenBuffer screen_;
    Silence silence_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> graphicsShown_{false};
    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    std::mutex diagnosticMutex_;

    // The program's thread only.
    bool delayStarted_ = false;
    std::uint64_t readingsBeforeDelay_ = 0;
    std::uint64_t clockAheadUnits_ = 0;
    Clock::time_point passDeadline_{};
};

}  // namespace platform::saver
