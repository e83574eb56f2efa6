// The points in which the two variants of the console differ, as one value the console is constructed with:
// firstVariant() and secondVariant() are the two instances (first_variant.cpp, second_variant.cpp). One console
// library holds both; a program picks its variant when it is built, the recorder when it is told which program
// to run.
#pragma once

#include <cstdint>

#include "console/music/music_variant.h"

namespace console {

// When and how the break key ends the program.
enum class BreakRule : std::uint8_t {
    // At the program's next step (any console call, every turn of its delay, every wait), with "*Break*" and the
    // closing sequence.
    AtNextStepWithMessage,
    // Only marked; acted on at the next text output (which is not drawn) or at a key reading that finds another
    // key waiting, ending quietly as endProgram does.
    AtTextOrKeyQuietly,
};

// Whether the end of the program cuts the music off or waits until it has finished.
enum class MusicAtEnd : std::uint8_t { CutOff, PlayToEnd };

class Variant {
public:
    virtual ~Variant() = default;

    // clockSeconds from the time of day in timer units since midnight.
    [[nodiscard]] virtual float clockSecondsOf(std::uint64_t unitsSinceMidnight) const = 0;

    // The random generator over its state.
    [[nodiscard]] virtual float nextRandomUnit(std::uint32_t& randomState) const = 0;
    virtual void seedRandomState(std::uint32_t& randomState, double seed) const = 0;

    // Whether readKey delivers an extended key with this scan code (the others are taken from the queue and
    // dropped).
    [[nodiscard]] virtual bool keepsExtendedKey(std::uint8_t scanCode) const = 0;

    [[nodiscard]] virtual BreakRule breakRule() const = 0;

    // The variant's music: how notes and rests become tone entries, the queue, and when foreground play returns.
    [[nodiscard]] virtual const music::MusicVariant& music() const = 0;
    [[nodiscard]] virtual MusicAtEnd musicAtEnd() const = 0;

    // The processor the variant needs, checked before anything else happens. `level` is the processor generation
    // (386 for an 80386 and later, as the host reports it).
    [[nodiscard]] virtual bool processorSupported(unsigned level) const = 0;
};

// The message when the processor is not supported: written without a line end.
inline constexpr const char* kProcessorMessage = "No 80386+";

// The one instance of each variant.
[[nodiscard]] const Variant& firstVariant();
[[nodiscard]] const Variant& secondVariant();

}  // namespace console
