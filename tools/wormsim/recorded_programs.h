// The programs the recorder runs, each as its build makes it: its module name, edition and console variant. They are
// the programs of the build's table (cmake/worm_programs.cmake).
#pragma once

#include <cstdint>
#include <string_view>

#include "console/variant.h"
#include "program/editions/edition_texts.h"

namespace recorder {

struct ProgramBuild {
    std::string_view programName;  // as --program names it: "worm", ...
    std::string_view moduleName;   // the name in capitals, for the fatal-error report
    const program::EditionTexts& edition;
    const console::Variant& variant;
    // What a clock reading and an empty count of the delay cost when the command line does not say.
    std::uint64_t defaultReadCostUnits;
    std::uint64_t defaultCountCostUnits;
};

// The program that --program names, or nullptr for a name that is none of the four.
[[nodiscard]] const ProgramBuild* findProgramBuild(std::string_view programName);

}  // namespace recorder
