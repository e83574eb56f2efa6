// The worm's track and the step that moves and draws it.
#pragma once

#include "console/console_services.h"
#include "program/worm_state.h"

namespace program {

// Changes the heading by a random amount in [-flexibility, +flexibility).
void steer(console::ConsoleServices& console, WormState& worm);

struct TrackPoint {
    std::int16_t x;
    std::int16_t y;
};
// The point one ringSpacing further along the heading.
[[nodiscard]] TrackPoint nextPoint(const WormState& worm, std::int16_t px, std::int16_t py);

// Lays the whole track: point 0 at (440, 240) and trackTop random steps ahead of it, unclamped.
void buildTrack(console::ConsoleServices& console, WormState& worm);

// One step: tail erase, shift, steer, the new newest point clamped to the play area, colour cycling, drawing.
void stepWorm(console::ConsoleServices& console, WormState& worm);

// The first drawing of the rings when the worm screen opens.
void drawFirstRings(console::ConsoleServices& console, const WormState& worm);

}  // namespace program
