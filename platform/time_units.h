// Time on the PC is counted in units of the programmable interval timer's input clock, 1193180 Hz: the units, the
// ticks made of them, and their conversion to the nanoseconds of the host's clocks.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint64_t kUnitsPerSecond = 1193180;
// The music player's tick: 1193180 / 2048 Hz, about 582.61 Hz.
inline constexpr std::uint64_t kUnitsPerMusicTick = 2048;
// The PC clock's tick, about 54.9 ms.
inline constexpr std::uint64_t kUnitsPerClockTick = 65536;
inline constexpr std::uint64_t kSecondsPerDay = 86400;
inline constexpr std::uint64_t kUnitsPerDay = kSecondsPerDay * kUnitsPerSecond;
inline constexpr std::uint64_t kSecondsPerHour = 3600;
// 12:00:00.00, where a run of the virtual machine starts unless told otherwise.
inline constexpr std::uint64_t kNoonUnits = 12 * kSecondsPerHour * kUnitsPerSecond;

inline constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

// `units` in nanoseconds, rounded down: the whole seconds and the rest apart, so that no product overflows for any
// span a program can run (the result itself overflows only past about 584 years).
[[nodiscard]] constexpr std::uint64_t unitsToNanoseconds(std::uint64_t units) {
    return units / kUnitsPerSecond * kNanosecondsPerSecond +
           units % kUnitsPerSecond * kNanosecondsPerSecond / kUnitsPerSecond;
}

}  // namespace platform
