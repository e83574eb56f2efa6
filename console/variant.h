// The points in which the two variants of the console differ, chosen when the console is built: each variant is
// one implementation of these functions (variant_first.cpp, variant_second.cpp), and one console library is built
// per variant. Nothing outside the console depends on which one is linked.
#pragma once

#include <cstdint>

#include "console/music/music_variant.h"

namespace console::variant {

// clockSeconds from the time of day in timer units since midnight.
[[nodiscard]] float clockSecondsOf(std::uint64_t unitsSinceMidnight);

// The random generator over its state.
[[nodiscard]] float nextRandomUnit(std::uint32_t& randomState);
void seedRandomState(std::uint32_t& randomState, double seed);

// Whether readKey delivers an extended key with this scan code (the others are taken from the queue and dropped).
[[nodiscard]] bool keepsExtendedKey(std::uint8_t scanCode);

// When and how the break key ends the program.
enum class BreakRule : std::uint8_t {
    // At the program's next step (any console call, every turn of its delay, every wait), with "*Break*" and the
    // closing sequence.
    AtNextStepWithMessage,
    // Only marked; acted on at the next text output (which is not drawn) or at a key reading that finds another
    // key waiting, ending quietly as endProgram does.
    AtTextOrKeyQuietly,
};
[[nodiscard]] BreakRule breakRule();

// The variant's music: how notes and rests become tone entries, the queue, and when foreground play returns.
[[nodiscard]] const music::MusicVariant& musicVariant();

// Whether the end of the program cuts the music off or waits until it has finished.
enum class MusicAtEnd : std::uint8_t { CutOff, PlayToEnd };
[[nodiscard]] MusicAtEnd musicAtEnd();

// The processor the variant needs, checked before anything else happens. `level` is the processor generation
// (386 for an 80386 and later, as the host reports it).
[[nodiscard]] bool processorSupported(unsigned level);
// The message when it is not: written without a line end.
inline constexpr const char* kProcessorMessage = "No 80386+";

}  // namespace console::variant
