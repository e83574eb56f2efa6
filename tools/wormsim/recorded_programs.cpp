/*
 * The table of programs is turned into ProgramBuild records once, at the first lookup, and
 * searched by exact name. The result points into a static array, so it stays valid while the
 * program runs.
 */
#include "tools/wormsim/recorded_programs.h"

#include <array>
#include <cstddef>
#include <utility>

#include "generated/worm_programs.h"

namespace recorder {

namespace {

// A clock reading of the second variant costs less time than the first's.
constexpr std::uint64_t kFirstVariantReadCostUnits = 30;
constexpr std::uint64_t kSecondVariantReadCostUnits = 12;
constexpr std::uint64_t kCountCostUnits = 1;

const program::EditionTexts& editionTexts(program_table::Edition edition) {
    switch (edition) {
    case program_table::Edition::Dutch: return program::dutchTexts();
    case program_table::Edition::English: return program::englishTexts();
    }
    // Reached only by a value that is neither enumerator.
    return program::englishTexts();
}

ProgramBuild buildOf(const program_table::ProgramFacts& facts) {
    // Anything other than First gets the second variant together with its read cost, so the two
    // always match.
    const bool first = facts.variant == program_table::VariantNumber::First;
    return {facts.name,
            facts.moduleName,
            editionTexts(facts.edition),
            first ? console::firstVariant() : console::secondVariant(),
            first ? kFirstVariantReadCostUnits : kSecondVariantReadCostUnits,
            kCountCostUnits};
}

// Every program of the build's table, in its order.
const std::array<ProgramBuild, program_table::kPrograms.size()>& programBuilds() {
    // ProgramBuild has reference members, so an array of them cannot be default-made and filled
    // afterwards; expanding the indices 0, 1, 2 and so on initialises each element in place.
    static const auto builds = []<std::size_t... index>(std::index_sequence<index...>) {
        return std::array<ProgramBuild, sizeof...(index)>{buildOf(program_table::kPrograms[index])...};
    }
    (std::make_index_sequence<program_table::kPrograms.size()>());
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
