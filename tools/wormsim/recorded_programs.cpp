#include "tools/wormsim/recorded_programs.h"

#include <array>

namespace recorder {

namespace {

// A clock reading of the second variant costs less time than the first's.
constexpr std::uint64_t kFirstVariantReadCostUnits = 30;
constexpr std::uint64_t kSecondVariantReadCostUnits = 12;
constexpr std::uint64_t kCountCostUnits = 1;

const std::array<ProgramBuild, 4>& programBuilds() {
    static const std::array<ProgramBuild, 4> builds{{
        {"worm", "WORM", program::dutchTexts(), console::firstVariant(), kFirstVariantReadCostUnits, kCountCostUnits},
        {"kevrin", "KEVRIN", program::englishTexts(), console::firstVariant(), kFirstVariantReadCostUnits,
         kCountCostUnits},
        {"worm2", "WORM2", program::dutchTexts(), console::secondVariant(), kSecondVariantReadCostUnits,
         kCountCostUnits},
        {"kevrin2", "KEVRIN2", program::englishTexts(), console::secondVariant(), kSecondVariantReadCostUnits,
         kCountCostUnits},
    }};
    return builds;
}

}  // namespace

const ProgramBuild* findProgramBuild(std::string_view programName) {
    for (const auto& build : programBuilds()) {
        if (build.programName == programName) return &build;
    }
    return nullptr;
}

}  // namespace recorder
