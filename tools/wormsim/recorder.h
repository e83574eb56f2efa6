// The headless recorder: runs one built program on the virtual machine and writes what it showed and did.
#pragma once

#include <cstdint>
#include <string_view>

namespace recorder {

// What the recorder needs of the program it was built with.
struct ProgramBuild {
    std::string_view programName;  // as --program names it: "worm", ...
    std::string_view moduleName;   // the name in capitals, for the fatal-error report
    std::uint64_t defaultReadCostUnits;
    std::uint64_t defaultCountCostUnits;
};

// The front command's own answers (usage, --help, --version) need no program.
inline constexpr ProgramBuild kFrontBuild{"", "", 30, 1};

// The whole command: parses the arguments, runs, writes the outputs; returns the exit status.
[[nodiscard]] int runRecorder(int argc, const char* const* argv, const ProgramBuild& build);

}  // namespace recorder
