// The web backend's Platform. The program runs in the page's one thread, as one synchronous flow whose stack is set
// aside whenever it gives the browser its turn (browser::takeTurn). It does so at every wait, and from its busy
// counts and console calls whenever a run has lasted kLongestRunMs, so the page keeps answering; at each turn's
// return the keys that came meanwhile are taken in. How long a run has lasted is known without reading the clock
// at every call: a TurnBudget says when to look. At those looks the sound is rendered ahead as well.
//
// The time of day is one cheap reading of the page's clock added to a base (TimeOfDayClock), so a clock reading
// costs about what it costs on the desktop and the program's speed calibration finds about the desktop's factor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/web/time_of_day_clock.h"
#include "platform/web/turn_budget.h"
#include "platform/web/web_sound.h"

namespace platform::web {

class WebPlatform final : public Platform {
public:
    // The longest the program runs without giving the browser its turn.
    static constexpr double kLongestRunMs = 4.0;
    // The longest nap of a wait.
    static constexpr double kLongestWaitMs = 8.0;
    // What a console call weighs against one empty count in the turn budget (about 100 ns against 0.4 ns), and
    // what each change of the screen since the last call adds: drawing costs far more than reading the clock, and
    // a budget measured on cheap calls must not let a run of drawing calls keep the browser waiting.
    static constexpr std::uint64_t kWorkPerCall = 256;
    static constexpr std::uint64_t kWorkPerScreenChange = 8192;
    // The most empty counts made between two spends of the budget (under a millisecond).
    static constexpr std::uint32_t kMostCountsAtOnce = 1u << 20;

    // Delay turns made in the backend after each one the console makes (delayTurns says why).
    static constexpr std::uint32_t kQuietTurnsAfterEach = 1;

    WebPlatform();

    ScreenBuffer& screen() override { return screen_; }
    void showGraphicsScreen() override;
    void restoreStartDisplay() override;
    std::optional<PcKey> takeKey() override;
    void discardKeys() override { keyboard_.discardKeys(); }
    bool takeBreakRequest() override;
    bool stopRequested() override { return false; }  // closing or reloading the page ends everything at once
    std::uint64_t readTimeOfDayUnits() override;
    std::uint32_t delayTurns(std::uint32_t counts, std::uint32_t turns) override;
    void waitForEvent() override;
    void sleepUnits(std::uint64_t units) override;
    ToneOutput& toneOutput() override { return sound_; }
    void startMusicTicks(MusicTickSink& sink) override { sound_.startMusicTicks(sink); }
    void stopMusicTicks() override { sound_.stopMusicTicks(); }
    void atCallStart() override {
        const std::uint64_t changes = screen_.changeCount - changesSpent_;
        changesSpent_ = screen_.changeCount;
        spend(kWorkPerCall + changes * kWorkPerScreenChange);
    }
    void writeDiagnostic(std::string_view line) override;

    // At the end of a run: the sound rendered so far is played out to its end before this returns.
    void finishSound();

    // Whether the break key has ended a wait or a step of this run: for the page's ending text.
    [[nodiscard]] bool breakTaken() const { return breakTaken_; }

protected:
    void holdTicks() override { sound_.holdTicks(); }
    void releaseTicks() override { sound_.releaseTicks(); }

private:
    void spend(std::uint64_t work) {
        if (budget_.spend(work)) look();
    }
    // The budget is used up: the clock says whether the run is due for a turn; if not, the sound is topped up.
    void look();
    // Gives the browser its turn until `wakeAtMs` (at once when it has passed), then takes in the keys.
    void takeTurn(double wakeAtMs);
    // One step of a wait until `deadlineMs`: renders a piece of sound if one is due, else naps.
    void waitStep(double deadlineMs);
    void takeInKeys();

    ScreenBuffer screen_;
    Keyboard keyboard_;
    bool breakTaken_ = false;
    std::uint64_t delayTurns_ = 0;     // turns made, for the page's figures
    std::uint64_t clockReadings_ = 0;  // time-of-day readings, for the page's figures of the calibration
    std::uint64_t changesSpent_ = 0;   // the screen's change count the budget has been charged for
    TurnBudget budget_{kLongestRunMs};
    TimeOfDayClock clock_;
    WebSound sound_;
};

}  // namespace platform::web
