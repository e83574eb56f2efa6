// The frame times of a clip at a fixed rate: frame k shows the screen at k / rate seconds of virtual time, which in
// units is round(k * 1193180 / rate), as the same seconds given to --png-at would be.
#pragma once

#include <cstdint>

#include "platform/time_units.h"

namespace recorder {

class FrameClock {
public:
    explicit FrameClock(unsigned framesPerSecond) : rate_(framesPerSecond) {}

    [[nodiscard]] unsigned framesPerSecond() const { return rate_; }
    // The frame the clip takes next.
    [[nodiscard]] std::uint64_t nextFrame() const { return next_; }
    [[nodiscard]] std::uint64_t nextFrameUnits() const { return unitsOfFrame(next_); }
    void advance() { ++next_; }

    [[nodiscard]] std::uint64_t unitsOfFrame(std::uint64_t frame) const {
        return (frame * platform::kUnitsPerSecond * 2 + rate_) / (2 * std::uint64_t{rate_});
    }
    // The hundredth of a second at which the frame starts, rounded to the nearest (halves up).
    [[nodiscard]] std::uint64_t hundredthsOfFrame(std::uint64_t frame) const {
        return (frame * 200 + rate_) / (2 * std::uint64_t{rate_});
    }
    [[nodiscard]] static std::uint64_t hundredthsOfUnits(std::uint64_t units) {
        return (units * 200 + platform::kUnitsPerSecond) / (2 * platform::kUnitsPerSecond);
    }

private:
    unsigned rate_;
    std::uint64_t next_ = 0;
};

}  // namespace recorder
