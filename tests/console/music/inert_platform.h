// A platform without a screen to show, keys, a clock or a delay: the part of a backend that a test double of the
// music player does not need. Doubles derive from it and give the tone output, the music tick and the waits: the
// threaded platform of these tests, the fuzz target's and the delay benchmark's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace music_test {

class InertPlatform : public platform::Platform {
public:
    platform::ScreenBuffer& screen() override { return screen_; }
    void showGraphicsScreen() override {}
    void restoreStartDisplay() override {}
    std::optional<platform::PcKey> takeKey() override { return std::nullopt; }
    void discardKeys() override {}
    bool takeBreakRequest() override { return false; }
    bool stopRequested() override { return false; }
    std::uint64_t readTimeOfDayUnits() override { return 0; }
    std::uint32_t delayTurns(std::uint32_t, std::uint32_t) override { return 1; }
    void sleepUnits(std::uint64_t) override { waitForEvent(); }
    void atCallStart() override {}
    void writeDiagnostic(std::string_view) override {}

private:
    platform::ScreenBuffer screen_;
};

}  // namespace music_test
