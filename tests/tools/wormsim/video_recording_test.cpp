// The recorder's video, decoded with FFmpeg's libraries: its streams and frames, its colours against the timed
// screenshots, its sound's pitch against the tone log.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/time_units.h"
#include "tests/tools/wormsim/clip_reading.h"
#include "tests/tools/wormsim/video_reading.h"
#include "tests/tools/wormsim/wormsim_fixture.h"

namespace {

using recorder_test::CommandResult;
using recorder_test::readPng;
using recorder_test::readVideo;
using recorder_test::RgbPicture;
using recorder_test::VideoRead;
using recorder_test::Wormsim;
namespace fs = std::filesystem;

// The title, a few keys, a new screen (Space) and F12, which keeps the rings from then on.
constexpr const char* kKeyScript = "0.1 x\n3 Right\n3.5 Right\n4 Space\n4.5 F12\n5 Up\n";

// How far the video's colours lie from the screenshot's, over the pixels of the screenshot's colours other than
// the background's: the largest difference of one channel, at the median pixel and at the 99th percentile.
struct ColourDistance {
    int median = 0;
    int percentile99 = 0;
    std::size_t pixels = 0;
};

ColourDistance colourDistance(const RgbPicture& screenshot, const RgbPicture& frame, int backgroundColour) {
    const platform::Rgb background = platform::kPalette[static_cast<std::size_t>(backgroundColour)];
    std::vector<int> distances;
    for (int y = 0; y < screenshot.height; ++y) {
        for (int x = 0; x < screenshot.width; ++x) {
            const std::size_t at = screenshot.at(x, y);
            if (screenshot.rgb[at] == background.red && screenshot.rgb[at + 1] == background.green &&
                screenshot.rgb[at + 2] == background.blue)
                continue;
            int largest = 0;
            for (std::size_t c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(screenshot.rgb[at + c] - frame.rgb[at + c]));
            distances.push_back(largest);
        }
    }
    if (distances.empty()) return {};
    std::sort(distances.begin(), distances.end());
    return {distances[distances.size() / 2], distances[distances.size() * 99 / 100], distances.size()};
}

// The frequency of the sound between two times, from its rising zero crossings (placed between samples by
// straight lines).
double measuredHz(const VideoRead& video, double fromSeconds, double toSeconds) {
    const auto first = static_cast<std::size_t>((fromSeconds - video.soundStartSeconds) * video.sampleRateHz);
    const auto last = static_cast<std::size_t>((toSeconds - video.soundStartSeconds) * video.sampleRateHz);
    std::vector<double> crossings;
    for (std::size_t i = first; i + 1 <= last && i + 1 < video.samples.size(); ++i) {
        const float a = video.samples[i], b = video.samples[i + 1];
        if (a < 0 && b >= 0) crossings.push_back(static_cast<double>(i) + a / (a - b));
    }
    if (crossings.size() < 3) return 0;
    return (static_cast<double>(crossings.size()) - 1) * video.sampleRateHz / (crossings.back() - crossings.front());
}

struct Note {
    double startSeconds, endSeconds, hz;
};

// The tone log's sounding notes: the speaker on with a divisor set, till the next change.
std::vector<Note> notesOf(const std::string& toneLog) {
    std::vector<Note> notes;
    std::istringstream in(toneLog);
    bool on = false;
    double hz = 0, since = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::uint64_t units = 0;
        std::string kind, detail;
        fields >> units >> kind >> detail;
        const double seconds = static_cast<double>(units) / platform::kUnitsPerSecond;
        if (on && hz > 0 && seconds > since) notes.push_back({since, seconds, hz});
        if (kind == "divisor") hz = static_cast<double>(platform::kUnitsPerSecond) / std::stod(detail);
        if (kind == "speaker") on = detail == "on";
        since = seconds;
    }
    return notes;
}

TEST_F(Wormsim, AVideoHasItsFramesItsColoursAndTheTunesPitch) {
    std::ofstream(path("keys")) << kKeyScript;
    // Frames 330, 600 and 900 at 60 a second; the screenshots at the video's scale.
    const CommandResult r =
        run("--program worm --until 20 --keys " + path("keys") + " --video " + path("v.mp4") + " --tones " +
            path("tones") + " --scale 2 --png-at 1.8=" + path("title.png") + " --png-at 5.5=" + path("a.png") +
            " --png-at 10=" + path("b.png") + " --png-at 15=" + path("c.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const VideoRead video = readVideo(path("v.mp4"), {108, 330, 600, 900});
    ASSERT_EQ(video.error, "");
    EXPECT_EQ(video.container.find("mp4") != std::string::npos, true) << video.container;
    EXPECT_EQ(video.videoCodec, "h264");
    EXPECT_EQ(video.audioCodec, "aac");
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 960);
    EXPECT_EQ(video.frameRateNumerator, 60 * video.frameRateDenominator);
    ASSERT_EQ(video.frameSeconds.size(), 1200u);
    for (std::size_t k = 0; k < video.frameSeconds.size(); ++k)
        ASSERT_NEAR(video.frameSeconds[k], static_cast<double>(k) / 60, 1e-6) << k;
    EXPECT_NEAR(video.durationSeconds, 20, 1.0 / 60);
    EXPECT_NEAR(video.soundStartSeconds, 0, 1e-6);
    EXPECT_NEAR(static_cast<double>(video.samples.size()) / video.sampleRateHz, 20, 0.03);

    // Background 0 on the title, 4 on the worm's first screen and 5 after the Space.
    const struct {
        int frame;
        const char* screenshot;
        int background;
    } shots[] = {{108, "title.png", 0}, {330, "a.png", 5}, {600, "b.png", 5}, {900, "c.png", 5}};
    for (const auto& shot : shots) {
        const RgbPicture screenshot = readPng(path(shot.screenshot));
        ASSERT_EQ(screenshot.width, 1280) << shot.screenshot;
        ASSERT_EQ(video.pictures.count(shot.frame), 1u);
        const ColourDistance d = colourDistance(screenshot, video.pictures.at(shot.frame), shot.background);
        EXPECT_GT(d.pixels, 1000u) << shot.screenshot;
        // Measured: medians of 2 to 6 levels, 99th percentiles of 13 to 21 (the rings' edges).
        EXPECT_LE(d.median, 8) << shot.screenshot;
        EXPECT_LE(d.percentile99, 32) << shot.screenshot;
    }

    // The opening tune's notes, away from their edges.
    int measured = 0;
    for (const Note& note : notesOf(readFile(path("tones")))) {
        if (note.startSeconds > 2.5 || note.endSeconds - note.startSeconds < 0.05) continue;
        const double hz = measuredHz(video, note.startSeconds + 0.015, note.endSeconds - 0.015);
        EXPECT_NEAR(hz, note.hz, 1.0) << "the note at " << note.startSeconds << " s";
        ++measured;
    }
    EXPECT_GE(measured, 5);
}

TEST_F(Wormsim, PictureAndSoundAreStillInStepAfterTenMinutes) {
    // Esc at 590 s clears the screen and plays the tune again: both must land at their own times in the video.
    std::ofstream(path("keys")) << "0.1 x\n590 Esc\n";
    std::string arguments;
    const std::vector<int> frames{5895, 5900, 5903, 5906, 5910, 5915};  // at 10 frames a second
    for (const int k : frames)
        arguments += " --png-at " + std::to_string(k / 10) + "." + std::to_string(k % 10) + "=" +
                     path(std::to_string(k) + ".png");
    const CommandResult r = run("--program worm --until 600 --keys " + path("keys") + " --frame-rate 10 --scale 1" +
                                " --video " + path("long.mp4") + " --tones " + path("tones") + arguments);
    ASSERT_EQ(r.status, 0) << r.err;
    const VideoRead video = readVideo(path("long.mp4"), std::set<int>(frames.begin(), frames.end()));
    ASSERT_EQ(video.error, "");
    ASSERT_EQ(video.frameSeconds.size(), 6000u);
    EXPECT_NEAR(video.frameSeconds.back(), 599.9, 1e-6);
    // Each frame is nearer the screenshot of its own time than any of the others, a few frames before or after.
    std::vector<RgbPicture> screenshots;
    for (const int k : frames) screenshots.push_back(readPng(path(std::to_string(k) + ".png")));
    const auto difference = [](const RgbPicture& a, const RgbPicture& b) {
        long sum = 0;
        for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
        return sum;
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(screenshots[i].width, 640);
        const RgbPicture& frame = video.pictures.at(frames[i]);
        const long own = difference(frame, screenshots[i]);
        for (std::size_t j = 0; j < frames.size(); ++j) {
            if (j == i || screenshots[j] == screenshots[i]) continue;
            EXPECT_LT(own, difference(frame, screenshots[j])) << "frame " << frames[i] << " against " << frames[j];
        }
    }
    int measured = 0;
    for (const Note& note : notesOf(readFile(path("tones")))) {
        if (note.startSeconds < 589 || note.endSeconds - note.startSeconds < 0.05) continue;
        EXPECT_NEAR(measuredHz(video, note.startSeconds + 0.015, note.endSeconds - 0.015), note.hz, 1.0)
            << "the note at " << note.startSeconds << " s";
        ++measured;
    }
    EXPECT_GE(measured, 5);
}

TEST_F(Wormsim, EachContainerGetsItsCodecsAndTheOptionsTheirRateAndScale) {
    std::ofstream(path("keys")) << "0.1 x\n2 Space\n";
    struct Case {
        const char* file;
        const char* options;
        const char* videoCodec;
        const char* audioCodec;
        int width;
        int framesPerSecond;
    };
    for (const Case& c : {Case{"v.webm", "", "vp9", "opus", 1280, 60}, Case{"v.mkv", "", "h264", "aac", 1280, 60},
                          Case{"v.MP4", "--frame-rate 24 --scale 1", "h264", "aac", 640, 24},
                          Case{"v.mkv", "--frame-rate 30 --scale 3", "h264", "aac", 1920, 30}}) {
        const std::string scale = std::to_string(c.width / 640);
        const CommandResult r =
            run("--program kevrin --until 3 --keys " + path("keys") + " " + c.options + " --video " + path(c.file) +
                " --png-at 2.5=" + path("at.png") + " --scale " + scale);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        const std::string firstBytes = readFile(path(c.file));
        ASSERT_EQ(run("--program kevrin --until 3 --keys " + path("keys") + " " + c.options + " --video " +
                      path(c.file) + " --scale " + scale)
                      .status,
                  0);
        EXPECT_TRUE(readFile(path(c.file)) == firstBytes) << c.file << ": the same run gave other bytes";
        const int checked = c.framesPerSecond * 5 / 2;  // the frame at 2.5 s
        const VideoRead video = readVideo(path(c.file), {checked});
        ASSERT_EQ(video.error, "") << c.file;
        EXPECT_EQ(video.videoCodec, c.videoCodec) << c.file;
        EXPECT_EQ(video.audioCodec, c.audioCodec) << c.file;
        EXPECT_EQ(video.pixelFormat, "yuv420p") << c.file;
        EXPECT_EQ(video.width, c.width) << c.file;
        ASSERT_EQ(video.frameSeconds.size(), static_cast<std::size_t>(3 * c.framesPerSecond)) << c.file;
        // Matroska counts in milliseconds and has no edit list: both streams start later by the sound encoder's
        // own delay (21 ms for AAC, 6.5 ms for Opus), which the sound's first packets fill. The frames keep their
        // spacing from the first.
        const double first = video.frameSeconds.front();
        EXPECT_LT(std::abs(first), 0.025) << c.file;
        for (std::size_t k = 0; k < video.frameSeconds.size(); ++k)
            ASSERT_NEAR(video.frameSeconds[k] - first, static_cast<double>(k) / c.framesPerSecond, 0.0015)
                << c.file << " frame " << k;
        EXPECT_NEAR(video.durationSeconds, 3, 0.03) << c.file;
        EXPECT_NEAR(static_cast<double>(video.samples.size()) / video.sampleRateHz, 3, 0.03) << c.file;
        // After the Space the background is colour 5; at 1x the chroma of a single pixel is shared with three
        // others, so only the median is near.
        const ColourDistance d = colourDistance(readPng(path("at.png")), video.pictures.at(checked), 5);
        EXPECT_GT(d.pixels, 1000u) << c.file;
        EXPECT_LE(d.median, c.width == 640 ? 16 : 8) << c.file;
    }
}

TEST_F(Wormsim, AVideoThatCannotBeWrittenIsStatusOneWithTheReason) {
    fs::create_symlink("/dev/full", path("full.mkv"));
    const CommandResult full = run("--program worm --until 2 --video " + path("full.mkv"));
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "wormsim: cannot write the video " + path("full.mkv") + ": No space left on device\n");
    // Matroska goes into a pipe as it is made; MP4, which seeks back at its end, is refused.
    const CommandResult piped = run("--program worm --until 2 --video " + path("pipe.webm"),
                                    "mkfifo " + path("pipe.webm") + " " + path("pipe.mp4") + " && { cat " +
                                        path("pipe.webm") + " >" + path("piped.webm") + " & } && ");
    ASSERT_EQ(piped.status, 0) << piped.err;
    ::sleep(1);  // cat's end of the pipe
    const VideoRead video = readVideo(path("piped.webm"), {});
    EXPECT_EQ(video.error, "");
    EXPECT_EQ(video.frameSeconds.size(), 120u);
    const CommandResult mp4 = run("--program worm --until 2 --video " + path("pipe.mp4"),
                                  "{ cat " + path("pipe.mp4") + " >/dev/null & } && ");
    EXPECT_EQ(mp4.status, 1);
    EXPECT_EQ(mp4.err, "wormsim: cannot write the video " + path("pipe.mp4") +
                           ": an MP4 file is finished by seeking back, which a pipe or a device cannot do\n");
    const CommandResult missing = run("--program worm --until 2 --video " + path("no/such/v.webm"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "wormsim: cannot write the video " + path("no/such/v.webm") + ": No such file or directory\n");
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPlainBuild = false;
#elif defined(__has_feature)
constexpr bool kPlainBuild = !(__has_feature(address_sanitizer) || __has_feature(thread_sanitizer));
#else
constexpr bool kPlainBuild = true;
#endif

// The largest resident set of a run of the recorder, in KiB: its VmHWM, read while it runs (the kernel's figure
// for a waited-for child would count this process's pages, which the child had before its exec).
long largestResidentKib(const std::vector<std::string>& arguments) {
    std::vector<std::string> copies = arguments;
    std::string program = WORMSIM_PATH;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(WORMSIM_PATH, argv.data());
        ::_exit(127);
    }
    if (child < 0) return -1;
    long largest = 0;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        std::ifstream in("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("VmHWM:", 0) == 0) largest = std::max(largest, std::stol(line.substr(6)));
        }
        ::usleep(5000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? largest : -1;
}

TEST_F(Wormsim, AVideoTakesNoMoreMemoryForALongerRun) {
    if (!kPlainBuild) GTEST_SKIP() << "a sanitizer's own memory grows with the run";
    std::ofstream(path("keys")) << "0.1 x\n";
    const auto runFor = [&](const char* seconds) {
        return largestResidentKib({"--program", "worm", "--keys", path("keys"), "--until", seconds, "--frame-rate",
                                   "10", "--video", path("v.mp4")});
    };
    const long shortRun = runFor("10");
    const long longRun = runFor("300");  // thirty times as long
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
    EXPECT_LT(longRun, shortRun + 8 * 1024) << shortRun << " KiB for 10 s, " << longRun << " KiB for 300 s";
}

}  // namespace
