// The sound rendered while the run goes is, byte for byte, the sound rendered from the whole tone log at the end.
#include "tools/wormsim/wav_recording.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/wav_writer.h"

namespace {

namespace fs = std::filesystem;
using Kind = platform::ToneEventKind;

// Builds the expected bytes in memory: each event's time is turned into a sample position, the
// whole list is rendered in one call, and the samples follow the header as 16-bit little-endian
// values.
std::string wholeRendering(const std::vector<platform::ToneEvent>& log, std::uint64_t endUnits) {
    std::vector<platform::ToneSampleEvent> events;
    for (const auto& event : log) {
        events.push_back({platform::toneSamplePosition(event.atUnits), event.kind, event.divisor});
    }
    const auto samples = platform::renderToneEvents(events, platform::toneSamplePosition(endUnits));
    // The header takes the data size in bytes, and a sample is two bytes.
    const auto header = platform::wavHeader(static_cast<std::uint32_t>(2 * samples.size()));
    std::string bytes(header.begin(), header.end());
    for (const std::int16_t sample : samples) {
        // Low byte first. Going through uint16_t keeps the sign out of the shift: -2 becomes
        // 0xFFFE and is written as FE, then FF.
        bytes += static_cast<char>(static_cast<std::uint16_t>(sample) & 0xFFu);
        bytes += static_cast<char>(static_cast<std::uint16_t>(sample) >> 8);
    }
    return bytes;
}

// Feeds the same log to the recorder one event at a time, then reads back the file it leaves on
// disk.
std::string streamedRendering(const std::vector<platform::ToneEvent>& log, std::uint64_t endUnits) {
    // The process id keeps test processes that run at the same time off each other's file.
    const fs::path path = fs::temp_directory_path() / ("wav_recording_test_" + std::to_string(::getpid()) + ".wav");
    {
        recorder::OutputFile file("the WAV file", path.string());
        EXPECT_TRUE(file.open());
        recorder::WavRecording wav(file);
        for (const auto& event : log) wav.add(event);
        // The end time is given only here, after the last event, so a tone still sounding can be
        // carried up to it. This has to come before the commit.
        wav.finish(endUnits);
        // EXPECT, not ASSERT: an ASSERT returns without a value, which a function returning a
        // string cannot do.
        EXPECT_TRUE(file.commit()) << file.error();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    fs::remove(path);
    return bytes.str();
}

TEST(WavRecording, GivesTheSameBytesAsRenderingTheWholeLog) {
    constexpr std::uint64_t kSecond = platform::kUnitsPerSecond;
    struct Case {
        const char* what;
        std::vector<platform::ToneEvent> log;
        std::uint64_t endUnits;
    };
    // Events stand in time order within each log, and those sharing a time, such as divisors 18
    // and 900 at 40000, keep their listed order in both renderings.
    const std::vector<Case> cases{
        {"silence", {}, kSecond / 3},
        {"nothing at all", {}, 0},
        {"a tone cut off by the end", {{0, Kind::SetToneDivisor, 1193}, {10, Kind::SpeakerOn, 0}}, kSecond},
        {"notes, rests and changes at one time",
         {{100, Kind::SetToneDivisor, 2000},
          {100, Kind::SpeakerOn, 0},
          {40000, Kind::SetToneDivisor, 18},
          {40000, Kind::SetToneDivisor, 900},
          {90000, Kind::SpeakerOff, 0},
          {90001, Kind::SpeakerOn, 0},
          {700000, Kind::SpeakerOff, 0}},
         kSecond},
        {"changes at the very end, left out of the sound",
         {{0, Kind::SetToneDivisor, 1500},
          {5, Kind::SpeakerOn, 0},
          {kSecond, Kind::SpeakerOff, 0},
          {kSecond, Kind::SetToneDivisor, 300}},
         kSecond},
        {"a change in the synthesiser's delay at the start",
         {{1, Kind::SetToneDivisor, 100}, {2, Kind::SpeakerOn, 0}},
         200},
        {"a long run, many blocks",
         {{0, Kind::SetToneDivisor, 2711}, {0, Kind::SpeakerOn, 0}, {7 * kSecond, Kind::SpeakerOff, 0}},
         11 * kSecond + 17},
    };
    for (const Case& c : cases) {
        const std::string expected = wholeRendering(c.log, c.endUnits);
        const std::string streamed = streamedRendering(c.log, c.endUnits);
        EXPECT_EQ(streamed.size(), expected.size()) << c.what;
        // A plain true-or-false check, so a mismatch does not print whole binary files; the sizes
        // above give the readable hint.
        EXPECT_TRUE(streamed == expected) << c.what;
    }
}

}  // namespace
