// The recorder's command line: its options, their checks, and the answers that need no run (usage, --help,
// --version).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/time_units.h"

namespace recorder {

inline constexpr int kMaxScale = 4;  // of the pictures and clips

struct TimedPng {
    std::uint64_t atUnits;
    std::string path;
    bool written = false;
};

struct Options {
    std::string program;
    std::uint64_t startUnits = 12 * 3600 * platform::kUnitsPerSecond;
    std::string keysPath;
    std::uint64_t untilUnits = 60 * platform::kUnitsPerSecond;
    std::string pngPath;
    std::vector<TimedPng> timedPngs;
    std::string tracePath;
    std::string tonesPath;
    std::string wavPath;
    std::string gifPath;
    std::string videoPath;
    std::optional<int> scale;                 // of every picture and clip; 1 for a picture or a GIF, 2 for a video
    std::optional<unsigned> framesPerSecond;  // of the clips; 25 for a GIF, 60 for a video
    std::optional<std::uint64_t> readCostUnits;
    std::optional<std::uint64_t> countCostUnits;
    bool help = false;
    bool version = false;
};

// Reads the arguments into `options`. Gives the exit status when the command is answered without a run: a usage
// error (the reason and the usage on standard error, 2; a --program that is none of the four programs among them),
// --help or --version (0, or 1 when standard output cannot take the text); nullopt when the run goes ahead.
[[nodiscard]] std::optional<int> readCommandLine(int argc, const char* const* argv, Options& options);

}  // namespace recorder
