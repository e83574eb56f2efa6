// The saver's demo: every so often it presses one of the worm program's keys itself, chosen at random among those
// that change the worm (its rings, their size and spacing, the speed, the head, how sharply it turns, the colours,
// the three toggles and a new screen); now and then Esc, which brings the defaults back; never Enter.
//
// Speed keys are pressed only while the pass rate they give stays inside the demo's range: the demo follows the
// program's delay (Home halves it, End doubles it, Esc gives the default back) to know it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

#include "platform/pc_key.h"

namespace saver {

// The pass rates the demo keeps the worm between, as delays: a pass at delay d takes d / defaultDelay as long as
// one at the default delay.
struct DelayRange {
    int shortest = 1;
    int longest = 1;
};

// The delays whose pass rate (speed x defaultDelay / delay) lies between a quarter of `speed` and four times it,
// and within lowestSpeed to highestSpeed.
[[nodiscard]] DelayRange demoDelayRange(int speed, int defaultDelay, int lowestSpeed, int highestSpeed);

class DemoKeys {
public:
    using Clock = std::chrono::steady_clock;

    // A key every `every` (none when it is zero), the first one `every` after the first call of next(). The same
    // `seed` gives the same keys.
    DemoKeys(std::chrono::milliseconds every, std::uint32_t seed, DelayRange delays, int defaultDelay);

    // The key due at `now`, if one is.
    [[nodiscard]] std::optional<platform::PcKey> next(Clock::time_point now);

    // The next key of the sequence, whenever it is asked for.
    [[nodiscard]] platform::PcKey choose();

    // The program's delay as the demo's keys have left it.
    [[nodiscard]] int delay() const { return delay_; }

private:
    std::chrono::milliseconds every_;
    std::mt19937 random_;
    DelayRange delays_;
    int defaultDelay_;
    int delay_;
    std::optional<Clock::time_point> due_;
};

}  // namespace saver
