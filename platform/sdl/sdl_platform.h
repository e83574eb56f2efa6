// The real backend's Platform: what the program's thread calls, and what the main thread (events, presenting)
// feeds into it. No SDL video calls here: the main thread owns the window; the two meet in this object's atomics,
// the screen buffer's lock, the keyboard and one condition variable.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/key_table.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/sdl/backend_texts.h"
#include "platform/sdl/measure_log.h"
#include "platform/sdl/sdl_audio.h"

namespace platform::sdl {

class SdlPlatform final : public Platform {
public:
    // `texts`: the language of the sound's diagnostic line.
    explicit SdlPlatform(const BackendTexts& texts = backendTexts(MessageLanguage::English));

    // --- Platform: called on the program's thread ---
    ScreenBuffer& screen() override { return screen_; }
    void showGraphicsScreen() override;
    void restoreStartDisplay() override;
    std::optional<PcKey> takeKey() override;
    void discardKeys() override;
    bool takeBreakRequest() override;
    bool stopRequested() override;
    std::uint64_t readTimeOfDayUnits() override;
    std::uint32_t delayTurns(std::uint32_t counts, std::uint32_t turns) override;
    void waitForEvent() override;
    void sleepUnits(std::uint64_t units) override;
    ToneOutput& toneOutput() override;
    void startMusicTicks(MusicTickSink& sink) override;
    void stopMusicTicks() override;
    void atCallStart() override {}
    void writeDiagnostic(std::string_view line) override;

    // --- Fed by the main thread ---
    // A key press: into the keyboard queue, or a press of the break key combination.
    void deliverStroke(const KeyStroke& stroke);
    void deliverBreakPress();
    // Asks the program to end (window closed, a termination signal); wakes it from any wait.
    void requestStop();
    [[nodiscard]] bool graphicsShown() const { return graphicsShown_.load(std::memory_order_acquire); }

    // The sound device (opened by the main thread before the program starts).
    SdlAudio& audio() { return audio_; }

    // The measuring log (WORM_MEASURE_LOG), nullptr when it is off.
    [[nodiscard]] MeasureLog* measureLog() const { return measure_; }

protected:
    void holdTicks() override;
    void releaseTicks() override;

private:
    void wake();

    ScreenBuffer screen_;
    Keyboard keyboard_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> graphicsShown_{false};

    std::mutex wakeMutex_;
    std::condition_variable wakeCondition_;
    std::uint64_t wakeCount_ = 0;  // under wakeMutex_

    std::mutex diagnosticMutex_;
    MeasureLog* const measure_ = MeasureLog::fromEnvironment();
    // Last: its timer thread may write diagnostics from the start, and must be gone before the rest.
    SdlAudio audio_;
};

}  // namespace platform::sdl
