/*
 * Moves the worm along a track of points laid out ahead of its head. A step shifts the track down
 * one index, so the oldest point drops off and a new random one joins at trackTop, while the head
 * is drawn at index ringCount. With 10 rings and a track of 50, the head reaches a new point 40
 * steps after it was made. The track must be built and the first rings drawn before the first
 * step.
 */
#include "program/worm_step.h"

#include <cmath>

#include "program/number_conventions.h"
#include "program/screen_layout.h"

namespace program {

void steer(console::ConsoleServices& console, WormState& worm) {
    const double r = console.randomUnit();
    const double flexibility = worm.flexibility;
    // With flexibility 1, a draw of 0.75 turns the heading by -1 + 1.5 = +0.5 radians.
    worm.heading = static_cast<float>(static_cast<double>(worm.heading) - flexibility + r * 2.0 * flexibility);
}

TrackPoint nextPoint(const WormState& worm, std::int16_t px, std::int16_t py) {
    const double heading = worm.heading;
    return {toInt16(px + worm.ringSpacing * std::cos(heading)), toInt16(py + worm.ringSpacing * std::sin(heading))};
}

namespace {

// Where the track begins: point 0, the first tail.
constexpr TrackPoint kTrackStart{440, 240};

}  // namespace

void buildTrack(console::ConsoleServices& console, WormState& worm) {
    worm.trackX[0] = kTrackStart.x;
    worm.trackY[0] = kTrackStart.y;
    for (int i = 1; i <= worm.trackTop; ++i) {
        steer(console, worm);
        const auto i0 = static_cast<std::size_t>(i);
        const TrackPoint point = nextPoint(worm, worm.trackX[i0 - 1], worm.trackY[i0 - 1]);
        worm.trackX[i0] = point.x;
        worm.trackY[i0] = point.y;
    }
}

namespace {

// Keeps the newest point inside the play area, so the whole head circle stays below the status line.
void clampNewestPoint(WormState& worm, float headRadius) {
    // Radius 5 allows x from 5 to 635 and y from 21 to 475. The clamped point stays in the track,
    // so the next step starts from it.
    const auto top = static_cast<std::size_t>(worm.trackTop);
    std::int16_t& x = worm.trackX[top];
    std::int16_t& y = worm.trackY[top];
    const double radius = headRadius;
    const double highestX = kPlayAreaRight - radius;
    const double lowestX = kPlayAreaLeft + radius;
    const double highestY = kPlayAreaBottom - radius;
    const double lowestY = kPlayAreaTop + radius;
    if (x > highestX) x = toInt16(highestX);
    if (x < lowestX) x = toInt16(lowestX);
    if (y > highestY) y = toInt16(highestY);
    if (y < lowestY) y = toInt16(lowestY);
}

// The next ring colour of the cycle: never 0, 8 or 15.
void cycleRingColour(WormState& worm) {
    // Results 0 and 8 are bumped by one: 7 goes to 9, and 14 wraps to 0 and becomes 1.
    worm.ringColour = static_cast<std::int16_t>((worm.ringColour + 1) % 15);
    if (worm.ringColour % 8 == 0) ++worm.ringColour;
}

}  // namespace

void stepWorm(console::ConsoleServices& console, WormState& worm) {
    // Must be 1 to trackTop, since both n - 1 and n index the track below.
    const auto n = static_cast<std::size_t>(worm.ringCount);
    const auto top = static_cast<std::size_t>(worm.trackTop);

    const std::int16_t eraseColour = worm.hidePath == 0 ? std::int16_t{0} : worm.backgroundColour;
    // The tail has to be erased before the shift overwrites point 0.
    if (worm.keepRings == 0) {
        console.drawCircle(worm.trackX[0], worm.trackY[0], static_cast<float>(worm.ringRadius), eraseColour);
        console.plotPoint(worm.trackX[0], worm.trackY[0], eraseColour);
    }

    for (std::size_t i = 0; i < top; ++i) {
        worm.trackX[i] = worm.trackX[i + 1];
        worm.trackY[i] = worm.trackY[i + 1];
    }

    steer(console, worm);
    const TrackPoint newest = nextPoint(worm, worm.trackX[top], worm.trackY[top]);
    worm.trackX[top] = newest.x;
    worm.trackY[top] = newest.y;

    const float headRadius = static_cast<float>(worm.ringRadius * static_cast<double>(worm.headScale));
    clampNewestPoint(worm, headRadius);

    if (worm.colourCycling == 1) cycleRingColour(worm);

    // The shift has moved the old head to n - 1: its circle is painted over and a ring drawn
    // there, while its centre dot was plotted a step earlier.
    console.drawCircle(worm.trackX[n - 1], worm.trackY[n - 1], headRadius, worm.backgroundColour);
    console.drawCircle(worm.trackX[n - 1], worm.trackY[n - 1], static_cast<float>(worm.ringRadius), worm.ringColour);
    console.drawCircle(worm.trackX[n], worm.trackY[n], headRadius, worm.headColour);
    console.plotPoint(worm.trackX[n], worm.trackY[n], worm.headColour);
}

void drawFirstRings(console::ConsoleServices& console, const WormState& worm) {
    // Starts at 1 because the first step erases point 0 and then shifts point 1 into its place.
    for (std::size_t i = 1; i <= static_cast<std::size_t>(worm.ringCount); ++i) {
        console.drawCircle(worm.trackX[i], worm.trackY[i], static_cast<float>(worm.ringRadius), worm.ringColour);
        console.plotPoint(worm.trackX[i], worm.trackY[i], worm.headColour);
    }
}

}  // namespace program
