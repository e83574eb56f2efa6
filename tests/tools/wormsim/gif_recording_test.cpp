// The recorder's animated GIF, read back with giflib as a viewer would show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "platform/palette.h"
#include "platform/time_units.h"
#include "tests/tools/wormsim/clip_reading.h"
#include "tests/tools/wormsim/wormsim_fixture.h"

namespace {

using recorder_test::CommandResult;
using recorder_test::GifFrame;
using recorder_test::GifRead;
using recorder_test::readGif;
using recorder_test::readPng;
using recorder_test::RgbPicture;
using recorder_test::scaledUp;
using recorder_test::Wormsim;
namespace fs = std::filesystem;

// The two digits matter: 104 becomes "1.04", where a plain %d would give "1.4". Whole numbers also
// keep the rounding of floating point out of the times.
std::string hundredthsAsSeconds(int hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
    return text;
}

// The start of each frame in hundredths, and after the last the GIF's whole length.
std::vector<int> frameStarts(const GifRead& gif) {
    // The list has one entry more than there are frames: delays of 4 and 8 give 0, 4, 12.
    std::vector<int> starts{0};
    for (const GifFrame& frame : gif.frames) starts.push_back(starts.back() + frame.delayHundredths);
    return starts;
}

// The frame a viewer shows `hundredths` after the start.
const GifFrame& frameAt(const GifRead& gif, int hundredths) {
    const std::vector<int> starts = frameStarts(gif);
    // A frame counts from its own start up to, but not including, the next one's. With starts 0,
    // 4, 12 the time 4 already gives the second frame. The last frame also answers for times after
    // the end, and the GIF must have at least one frame.
    std::size_t i = 0;
    while (i + 1 < gif.frames.size() && starts[i + 1] <= hundredths) ++i;
    return gif.frames[i];
}

// A rectangle as one value, so that a test compares four numbers at once.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// The smallest rectangle holding every pixel in which the two pictures differ (empty when none does).
Box changedBox(const RgbPicture& before, const RgbPicture& after) {
    // The edges start inside out, so the first differing pixel sets all four. If right is still -1
    // at the end, nothing differed.
    int left = after.width, top = after.height, right = -1, bottom = -1;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            // One offset serves both pictures, so they must have the same size.
            const std::size_t at = after.at(x, y);
            if (before.rgb[at] == after.rgb[at] && before.rgb[at + 1] == after.rgb[at + 1] &&
                before.rgb[at + 2] == after.rgb[at + 2])
                continue;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    // Right and bottom are the last changed column and row themselves, hence the + 1: a single
    // changed pixel gives a box of 1x1.
    return {left, top, right - left + 1, bottom - top + 1};
}

// The title, a few keys, a new screen (Space) and F12, which keeps the rings from then on.
constexpr const char* kKeyScript = "0.1 x\n3 Right\n3.5 Right\n4 Space\n4.5 F12\n5 Up\n";

TEST_F(Wormsim, EachGifFrameIsTheScreenshotOfItsTimeAndOnlyWhatChangedIsStored) {
    // The stream is a temporary that closes at the end of the statement, so the script is on disk
    // before the program is run.
    std::ofstream(path("keys")) << kKeyScript;
    // 175 frames of 4 hundredths each; the screenshots are asked for at the same times, 0.00, 0.04
    // and so on up to 6.96.
    constexpr int kFrames = 7 * 25;  // the default rate over 7 s
    std::string screenshots;
    for (int k = 0; k < kFrames; ++k)
        screenshots += " --png-at " + hundredthsAsSeconds(4 * k) + "=" + path("at" + std::to_string(k) + ".png");
    // Kept apart because the second run at the end must differ in nothing but the output file and
    // the screenshots.
    const std::string common = "--program worm --until 7 --keys " + path("keys");
    const CommandResult r = run(common + " --gif " + path("a.gif") + screenshots);
    ASSERT_EQ(r.status, 0) << r.err;
    const GifRead gif = readGif(path("a.gif"));
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.width, 640);
    EXPECT_EQ(gif.height, 480);
    EXPECT_TRUE(gif.loopsForever);
    std::vector<std::uint8_t> palette;
    for (const platform::Rgb& c : platform::kPalette) palette.insert(palette.end(), {c.red, c.green, c.blue});
    EXPECT_EQ(gif.globalColours, palette);
    // The last entry is the sum of the delays, so time lost or added by folding frames would show
    // here.
    EXPECT_EQ(frameStarts(gif).back(), 700);  // the run's length in hundredths
    // The title screen stands still for a while: its frames are folded into one.
    ASSERT_GT(gif.frames.size(), 20u);
    // Fewer than 155 of the 175, so more than 20 frames must have been folded into the one before
    // them.
    EXPECT_LT(gif.frames.size(), static_cast<std::size_t>(kFrames) - 20);

    for (int k = 0; k < kFrames; ++k) {
        const RgbPicture screenshot = readPng(path("at" + std::to_string(k) + ".png"));
        ASSERT_EQ(screenshot.width, 640) << k;
        // Looked up by time and not by index, because one stored frame may stand for several of
        // the 175 times. This also shows that a partial frame laid over the earlier ones gives the
        // full screen.
        EXPECT_TRUE(frameAt(gif, 4 * k).shown == screenshot) << "at " << hundredthsAsSeconds(4 * k) << " s";
    }
    bool someFrameIsPartial = false;
    for (std::size_t i = 0; i < gif.frames.size(); ++i) {
        const GifFrame& frame = gif.frames[i];
        EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT) << i;
        // At 25 frames a second a frame lasts 4 hundredths, and folding can only make it longer.
        EXPECT_GE(frame.delayHundredths, 4) << i;
        // The first frame has nothing before it to differ from, so it must hold the whole screen.
        if (i == 0) {
            EXPECT_EQ((Box{frame.left, frame.top, frame.width, frame.height}), (Box{0, 0, 640, 480}));
            continue;
        }
        // Each stored frame changes something, and holds exactly the rectangle of its change.
        const Box changed = changedBox(gif.frames[i - 1].shown, frame.shown);
        EXPECT_GT(changed.width, 0) << "frame " << i << " changes nothing";
        EXPECT_EQ(changed, (Box{frame.left, frame.top, frame.width, frame.height})) << "frame " << i;
        // The exact boxes would also pass if every change covered the whole screen; at least one
        // must be under a quarter of it, 76800 pixels.
        someFrameIsPartial = someFrameIsPartial || frame.width * frame.height < 640 * 480 / 4;
    }
    EXPECT_TRUE(someFrameIsPartial);

    // The same run again gives the same bytes.
    ASSERT_EQ(run(common + " --gif " + path("b.gif")).status, 0);
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print the bytes of both files on a failure.
    EXPECT_TRUE(readFile(path("a.gif")) == readFile(path("b.gif")));
}

TEST_F(Wormsim, GifDelaysAddUpToTheRunsLengthAtAnyRate) {
    // The end time is kept as text because it goes into the command line as it stands.
    struct Case {
        unsigned rate;
        const char* keys;
        const char* until;
    };
    // The last case ends by its Enter key, at a time of the program's own.
    for (const Case& c : {Case{25, "", "3"}, Case{30, "0.1 x\n", "4.01"}, Case{7, "0.1 x\n2 Up\n", "3.33"},
                          Case{50, "0.1 x\n", "2.5"}, Case{12, "0.1 x\n3 Enter\n", "60"}}) {
        // Opening the stream empties the file, so no keys of the case before are left, not even
        // when this case has none.
        std::ofstream(path("keys")) << c.keys;
        const CommandResult r =
            run("--program kevrin --keys " + path("keys") + " --until " + c.until + " --frame-rate " +
                std::to_string(c.rate) + " --gif " + path("g.gif") + " --trace " + path("t"));
        ASSERT_EQ(r.status, 0) << r.err;
        // The last line of the trace begins with the time at which the run ended. It is read from
        // there because a run that a key ends stops before its --until. stoull takes the leading
        // digits and ignores the rest of the line.
        const std::uint64_t endUnits = std::stoull(lines(readFile(path("t"))).back());
        // Hundredths rounded to the nearest in whole numbers: doubling both sides lets half a
        // hundredth be added without a fraction. A run of 3.33 s gives 333.5 before the division
        // drops the rest, so 333.
        const auto runHundredths =
            static_cast<int>((endUnits * 200 + platform::kUnitsPerSecond) / (2 * platform::kUnitsPerSecond));
        const GifRead gif = readGif(path("g.gif"));
        ASSERT_EQ(gif.error, "") << c.rate;
        const std::vector<int> starts = frameStarts(gif);
        EXPECT_EQ(starts.back(), runHundredths) << c.rate << " " << c.until;
        // Every frame starts at a frame time of the rate, k / rate seconds rounded to the hundredth: the delays
        // vary to keep that time, they do not drift from it.
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            // Finds the nearest frame number for the start, then works out that frame's time again
            // and expects the same start. At rate 30 a start of 7 gives k = (210 + 50) / 100 = 2,
            // and back (400 + 30) / 60 = 7. The starts 0, 3, 7, 10 thus have delays of 3, 4 and 3.
            // The loop leaves out the last entry, the end of the run, which need not be a frame
            // time.
            const long k = (starts[i] * static_cast<long>(c.rate) + 50) / 100;
            EXPECT_EQ((200 * k + c.rate) / (2 * c.rate), starts[i]) << "rate " << c.rate << " frame " << i;
        }
    }
}

TEST_F(Wormsim, AScreenThatStandsLongerThanAGifDelayHoldsIsKeptUpByFramesThatChangeNothing) {
    // A clock reading that costs more than the run: the screen of the first call stands for all of the 1400 s.
    const CommandResult r = run("--program worm --until 1400 --read-cost 999999999999 --gif " + path("g.gif") +
                                " --png " + path("end.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    const GifRead gif = readGif(path("g.gif"));
    ASSERT_EQ(gif.error, "");
    // A GIF stores a delay in 16 bits, so 65535 hundredths is the most for one frame. The 140000
    // of this run need two full delays and a third of 140000 - 131070 = 8930.
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].delayHundredths, 65535);
    EXPECT_EQ(gif.frames[1].delayHundredths, 65535);
    EXPECT_EQ(gif.frames[2].delayHundredths, 140000 - 2 * 65535);
    for (const GifFrame& frame : gif.frames) EXPECT_TRUE(frame.shown == readPng(path("end.png")));
    // A frame cannot be empty, so those that only add time hold a single pixel, the least a frame
    // can store.
    EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, 1);
    EXPECT_EQ(gif.frames[2].width * gif.frames[2].height, 1);
}

TEST_F(Wormsim, ScaleMakesEveryPictureAndClipLargerPixelForPixel) {
    std::ofstream(path("keys")) << "0.1 x\n2.5 Space\n";
    const std::string common = "--program worm --until 3 --keys " + path("keys");
    // The run without --scale is the reference: its pictures, enlarged here, are what the scaled
    // runs must give.
    ASSERT_EQ(run(common + " --png " + path("end1.png") + " --png-at 2=" + path("at1.png") + " --gif " + path("g1.gif"))
                  .status,
              0);
    for (const int scale : {2, 3, 4}) {
        const std::string s = std::to_string(scale);
        const CommandResult r = run(common + " --scale " + s + " --png " + path("end.png") +
                                    " --png-at 2=" + path("at.png") + " --gif " + path("g.gif"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(readPng(path("end.png")) == scaledUp(readPng(path("end1.png")), scale)) << scale;
        EXPECT_TRUE(readPng(path("at.png")) == scaledUp(readPng(path("at1.png")), scale)) << scale;
        const GifRead small = readGif(path("g1.gif")), large = readGif(path("g.gif"));
        ASSERT_EQ(large.error, "");
        EXPECT_EQ(large.width, 640 * scale);
        // An assertion, because the loop below reads both lists with one index.
        ASSERT_EQ(large.frames.size(), small.frames.size()) << scale;
        for (std::size_t i = 0; i < large.frames.size(); ++i) {
            const GifFrame &a = small.frames[i], &b = large.frames[i];
            // The rectangle of a frame grows with the picture, position included: at scale 3 a box
            // at 10, 20 of 8x16 becomes one at 30, 60 of 24x48.
            EXPECT_EQ((Box{b.left, b.top, b.width, b.height}),
                      (Box{a.left * scale, a.top * scale, a.width * scale, a.height * scale}));
            EXPECT_EQ(b.delayHundredths, a.delayHundredths);
            EXPECT_TRUE(b.shown == scaledUp(a.shown, scale)) << "scale " << scale << " frame " << i;
        }
    }
}

TEST_F(Wormsim, BadClipOptionsAreUsageErrorsAndFailedWritesSayWhy) {
    std::ofstream(path("keys")) << "0.5 x\n";
    ASSERT_EQ(run("--version").status, 0);  // its own output files are there from now on
    std::size_t entries = 0;
    // Counts the files before the refused commands, so that the loop can show that none of them
    // leaves a new one behind.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
    // Rates just outside their limits, with a higher limit for video than for a GIF; scales
    // outside 1 to 4; video names without the right ending, a bare "mp4" among them; and outputs
    // that share a file with each other or with the key script.
    for (const std::string& arguments : std::vector<std::string>{
             "--gif " + path("g.gif") + " --frame-rate 51", "--gif " + path("g.gif") + " --frame-rate 0",
             "--video " + path("v.mp4") + " --frame-rate 121", "--gif " + path("g.gif") + " --frame-rate 2.5",
             "--gif " + path("g.gif") + " --frame-rate=", "--scale 0", "--scale 5", "--scale x", "--scale -1",
             "--video " + path("v.avi"), "--video " + path("v"), "--video " + path("mp4"),
             "--gif " + path("s") + " --png " + path("s"), "--gif " + path("keys"),
             "--video " + path("v.mp4") + " --gif " + path("v.mp4")}) {
        // The rest of the command is the same each time, so the refusal comes from the arguments
        // under test.
        const CommandResult r = run("--program worm --until 1 --keys " + path("keys") + " " + arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << arguments;
        std::size_t now = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++now;
        // Compares with the count from before the loop, so a file left by one case also fails the
        // cases after it.
        EXPECT_EQ(now, entries) << arguments;
    }
    const auto help = lines(run("--help").out);
    for (const char* option : {"--gif FILE ", "--video FILE ", "--frame-rate N ", "--scale K "}) {
        // Each option must start exactly one line of the help, and that line may have at most 120
        // characters.
        EXPECT_EQ(std::count_if(help.begin(), help.end(),
                                [&](const std::string& line) {
                                    return line.rfind(std::string("  ") + option, 0) == 0 && line.size() <= 120;
                                }),
                  1)
            << option;
    }
    // /dev/full can be opened, but writing to it fails for lack of space, so this reaches the
    // failure during the write. The status is 1, not the 2 of a usage error, since the command
    // itself was valid.
    const CommandResult full = run("--program worm --until 1 --gif /dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "wormsim: cannot write the GIF /dev/full: No space left on device\n");
    // Here the directory does not exist, so it is the opening that fails, and the message gives
    // the system's reason for that.
    const CommandResult missing = run("--program worm --until 1 --gif " + path("no/such/g.gif"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "wormsim: cannot write the GIF " + path("no/such/g.gif") + ": No such file or directory\n");
}

using recorder_test::kAddressSpaceLimitWorks;

TEST_F(Wormsim, TheGifGoesToTheFileAsTheRunGoesWithinAMemoryLimit) {
    if (!kAddressSpaceLimitWorks) GTEST_SKIP() << "an address-space limit does not work under a sanitizer";
    // Ten minutes of the worm at 25 frames a second, in 60 MB of address space.
    std::ofstream(path("keys")) << "0.1 x\n";
    // The second argument goes before the command in the shell. ulimit counts in units of 1024
    // bytes, and the limit holds for the program but not for this test, which reads the GIF back
    // outside it.
    const CommandResult r =
        run("--program worm --until 600 --keys " + path("keys") + " --gif " + path("long.gif"), "ulimit -v 60000; ");
    ASSERT_EQ(r.status, 0) << r.err;
    // Without the pictures, because more than 10000 of 921600 bytes each would take over 9 GB.
    const GifRead gif = readGif(path("long.gif"), false);
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(frameStarts(gif).back(), 60000);
    // The run has 600 * 25 = 15000 frame times. Demanding that most of them are stored makes sure
    // the limit was tested on a long recording and not on one folded into a few frames.
    EXPECT_GT(gif.frames.size(), 10000u);
}

}  // namespace
