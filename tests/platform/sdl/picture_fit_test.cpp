/*
 * Checks how a 640 by 480 picture is placed in an output of a given size: at the largest whole
 * scale, centred, or reduced in 4:3 when the output is too small. The expected rectangles hold
 * left, top, width, height and scale, with scale 0 for the reduced picture.
 */
#include <gtest/gtest.h>

#include "platform/sdl/picture_fit.h"

namespace platform::sdl {
namespace {

TEST(PictureFit, TheLargestWholeScaleThatFitsAndAtLeastOne) {
    struct Case {
        int width, height, scale;
    };
    // The tighter side decides: 1280x959 allows 2 across but 1 down, so 1; 10000x479 would give 0
    // and is raised to 1.
    const Case cases[] = {
        {640, 480, 1},   {1280, 1024, 2}, {1279, 1024, 1}, {1280, 959, 1}, {1920, 1080, 2},
        {2560, 1440, 3}, {3840, 2160, 4}, {600, 400, 1},   {0, 0, 1},      {10000, 479, 1},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(wholeScaleFitting(each.width, each.height), each.scale) << each.width << "x" << each.height;
    }
}

TEST(PictureFit, ThePictureIsCentredOnTheBorder) {
    EXPECT_EQ(pictureRectIn(1280, 960), (PictureRect{0, 0, 1280, 960, 2}));
    EXPECT_EQ(pictureRectIn(1500, 1100), (PictureRect{110, 70, 1280, 960, 2}));
    // The 639 spare columns halve to 319, so the odd one falls on the right.
    EXPECT_EQ(pictureRectIn(1919, 1000), (PictureRect{319, 20, 1280, 960, 2}));
    EXPECT_EQ(pictureRectIn(700, 500), (PictureRect{30, 10, 640, 480, 1}));
    EXPECT_EQ(pictureRectIn(640, 480), (PictureRect{0, 0, 640, 480, 1}));
}

TEST(PictureFit, AnOutputSmallerThanThePictureShowsItWholeScaledDown) {
    // The side that limits the 4:3 picture sets its size, the border goes on the other.
    EXPECT_EQ(pictureRectIn(320, 240), (PictureRect{0, 0, 320, 240, 0}));
    // The height limits here: 400 * 4 / 3 gives 533, and the 67 spare columns leave 33 at the
    // left.
    EXPECT_EQ(pictureRectIn(600, 400), (PictureRect{33, 0, 533, 400, 0}));
    EXPECT_EQ(pictureRectIn(400, 400), (PictureRect{0, 50, 400, 300, 0}));
    EXPECT_EQ(pictureRectIn(1024, 300), (PictureRect{312, 0, 400, 300, 0}));  // wide, but too low for 480
    EXPECT_EQ(pictureRectIn(639, 2000), (PictureRect{0, 760, 639, 479, 0}));  // tall, but too narrow for 640
    // Even an empty output gives a rectangle of 1 by 1, not an empty one.
    EXPECT_EQ(pictureRectIn(0, 0), (PictureRect{0, 0, 1, 1, 0}));
}

}  // namespace
}  // namespace platform::sdl
