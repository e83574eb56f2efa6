// The measurement the sound tests rely on: checked on a plainly made signal, then shown to catch a wrong pitch and
// a short note in a rendered tune.
#include "tests/platform/tone_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/tone_synth.h"

namespace {

constexpr double kRateHz = platform::kToneSampleRateHz;
constexpr std::int16_t kAmplitude = 6000;

// A plain (not band-limited) square wave of `hz`, sounding from sample `first` up to `last` inclusive.
void addPlainSquare(std::vector<std::int16_t>& samples, double hz, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i <= last; ++i) {
        const double phase = std::fmod(hz * static_cast<double>(i - first) / kRateHz, 1.0);
        samples[i] = phase < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    }
}

TEST(MeasureTones, FindsEachToneWithItsEdgesAndPitch) {
    std::vector<std::int16_t> samples(20000, 0);
    addPlainSquare(samples, 1000.0, 1000, 4999);
    addPlainSquare(samples, 1234.567, 5500, 9499);  // 500 silent samples between, as a tune's silent parts
    addPlainSquare(samples, 65.4, 10000, 19000);
    const auto tones = audio_test::measureTones(samples, kRateHz, kAmplitude / 2);
    ASSERT_EQ(tones.size(), 3U);
    // Between a silent sample and a full one the half-way crossing is half a sample out.
    EXPECT_DOUBLE_EQ(tones[0].startSample, 999.5);
    EXPECT_DOUBLE_EQ(tones[0].endSample, 4999.5);
    EXPECT_NEAR(tones[0].pitchHz, 1000.0, 0.01);
    EXPECT_DOUBLE_EQ(tones[1].startSample, 5499.5);
    EXPECT_DOUBLE_EQ(tones[1].endSample, 9499.5);
    EXPECT_NEAR(tones[1].pitchHz, 1234.567, 0.05);
    EXPECT_NEAR(tones[2].pitchHz, 65.4, 0.01);
}

TEST(CompareWithSequence, ReportsAWrongPitchAndAShortNote) {
    const auto tones = audio_test::titleTuneTones();
    auto faulty = tones;
    faulty[2].divisor = 1281;  // the second note about 0.73 Hz low
    faulty[8].ticks = 47;      // the fifth note two ticks (3.4 ms) short, its silent part two ticks longer
    faulty[9].ticks = 8;

    constexpr std::uint64_t kOrigin = 512;
    const std::uint64_t length = kOrigin + platform::toneSamplePosition(400 * platform::kUnitsPerMusicTick);
    const auto good = platform::renderToneEvents(audio_test::sequenceEvents(tones, kOrigin), length);
    const auto bad = platform::renderToneEvents(audio_test::sequenceEvents(faulty, kOrigin), length);

    const auto goodMeasured = audio_test::measureTones(good, kRateHz, kAmplitude / 2);
    const auto goodComparison = audio_test::compareWithSequence(goodMeasured, tones, kRateHz);
    ASSERT_EQ(goodComparison.size(), 7U);
    const auto goodErrors = audio_test::largestErrors(goodComparison);
    // Each change lands on the nearest whole sample to its exact time, so a start or a length is within a sample
    // (and a little for the measuring) of its ticks.
    constexpr double kSampleMs = 1000 / kRateHz;
    EXPECT_LT(goodErrors.pitchHz, 0.01);
    EXPECT_LT(goodErrors.startMs, 1.25 * kSampleMs);
    EXPECT_LT(goodErrors.lengthMs, 1.25 * kSampleMs);

    const auto badMeasured = audio_test::measureTones(bad, kRateHz, kAmplitude / 2);
    const auto badComparison = audio_test::compareWithSequence(badMeasured, tones, kRateHz);
    ASSERT_EQ(badComparison.size(), 7U);
    EXPECT_NEAR(badComparison[1].pitchErrorHz(), 1193180.0 / 1281 - 1193180.0 / 1280, 0.01);
    EXPECT_NEAR(badComparison[4].lengthErrorMs(), -2 * 2048 * 1000.0 / 1193180, 0.05);
    EXPECT_NEAR(badComparison[5].startErrorMs(), 0.0, 0.05);  // the short note's silent part made up for it
    EXPECT_GT(audio_test::largestErrors(badComparison).lengthMs, 2.0);
}

TEST(CompareWithSequence, RefusesADifferentNumberOfTones) {
    const auto tones = audio_test::titleTuneTones();
    const std::vector<audio_test::MeasuredTone> sixTones(6);
    EXPECT_TRUE(audio_test::compareWithSequence(sixTones, tones, kRateHz).empty());
}

}  // namespace
