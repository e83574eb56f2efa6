// Time on the PC is counted in units of the programmable interval timer's input clock, 1193180 Hz.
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

}  // namespace platform
