// The web backend's Platform. The program runs in the page's one thread, as one synchronous flow whose stack is set
// aside whenever it gives the browser its turn (browser::takeTurn). It does so at every wait, and from its busy
// counts and console calls at least every kLongestRunMs, so the page keeps answering; at each turn's return the
// keys that came meanwhile are taken in and the sound is rendered ahead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/web/web_sound.h"

namespace platform::web {

class WebPlatform final : public Platform {
public:
    // The longest the program runs without giving the browser its turn.
    static constexpr double kLongestRunMs = 4.0;
    // The longest nap of a wait: the sound is rendered ahead at least this often.
    static constexpr double kLongestWaitMs = 8.0;

    WebPlatform();

    ScreenBuffer& screen() override { return screen_; }
    void showGraphicsScreen() override;
    void restoreStartDisplay() override;
    std::optional<PcKey> takeKey() override;
    void discardKeys() override { keys_.clear(); }
    bool takeBreakRequest() override;
    bool stopRequested() override { return false; }  // closing or reloading the page ends everything at once
    std::uint64_t readTimeOfDayUnits() override;
    void countEmpty(std::uint32_t counts) override;
    void waitForEvent() override;
    void sleepUnits(std::uint64_t units) override;
    ToneOutput& toneOutput() override { return sound_; }
    void startMusicTicks(MusicTickSink& sink) override { sound_.startMusicTicks(sink); }
    void stopMusicTicks() override { sound_.stopMusicTicks(); }
    void atCallStart() override { turnIfDue(); }
    void writeDiagnostic(std::string_view line) override;

    // Whether the break key has ended a wait or a step of this run: for the page's ending text.
    [[nodiscard]] bool breakTaken() const { return breakTaken_; }

protected:
    void holdTicks() override { sound_.holdTicks(); }
    void releaseTicks() override { sound_.releaseTicks(); }

private:
    // Gives the browser its turn until `wakeAtMs` (at once when it has passed), then takes in keys and sound.
    void takeTurn(double wakeAtMs);
    void turnIfDue();
    void takeInKeys();

    ScreenBuffer screen_;
    KeyQueue keys_;
    unsigned pendingBreakPresses_ = 0;
    bool breakTaken_ = false;
    std::uint64_t delayTurns_ = 0;  // countEmpty calls, for the page's figures
    double lastTurnEndMs_ = 0;
    WebSound sound_;
};

}  // namespace platform::web
