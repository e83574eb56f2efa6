/*
 * Puts eleven settings of an existing worm state back to fixed values; track, heading, calibration
 * and background colour stay untouched.
 */
#include "program/worm_state.h"

namespace program {

void applyDefaultSettings(WormState& worm) {
    worm.ringCount = 10;
    worm.ringRadius = 5;
    worm.headScale = 1.0f;
    worm.ringSpacing = 8;
    worm.flexibility = 1.0f;
    worm.ringColour = 11;
    worm.headColour = 13;
    worm.delayCount = 10;
    worm.keepRings = 0;
    worm.colourCycling = 0;
    worm.hidePath = 0;
}

}  // namespace program
