// The square-wave synthesis: pitch, silence above the Nyquist frequency, band-limiting, exact placement of the
// changes, and renders that do not depend on how they are split.
#include "platform/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iostream>
#include <numbers>
#include <stdexcept>

#include "tests/platform/tone_analysis.h"

namespace {

using platform::kDefaultToneAmplitude;
using platform::kToneSampleRateHz;
using platform::ToneEventKind;
using platform::ToneSampleEvent;
using platform::ToneSynth;

constexpr double kRateHz = kToneSampleRateHz;
constexpr int kHalfAmplitude = kDefaultToneAmplitude / 2;

double toneHz(unsigned divisor) { return static_cast<double>(platform::kUnitsPerSecond) / divisor; }

std::vector<std::int16_t> renderSteadyTone(std::uint16_t divisor, std::size_t sampleCount) {
    ToneSynth synth;
    synth.setToneDivisor(divisor);
    synth.speakerOn();
    std::vector<std::int16_t> samples(sampleCount);
    synth.render(samples);
    return samples;
}

TEST(ToneSamplePosition, RoundsUnitsToTheNearestSample) {
    struct Case {
        std::uint64_t units;
        std::uint64_t sample;
    };
    const Case cases[] = {
        {0, 0},
        {12, 0},
        {13, 1},
        {2048, 82},
        {49 * 2048, 4037},
        {385 * 2048, 31719},
        {1193180, 48000},
        {1193180ULL * 3600, 48000ULL * 3600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::toneSamplePosition(c.units), c.sample) << c.units << " units";
    }
}

TEST(ToneSynth, SoundsAtTheTimersFrequency) {
    // From the lowest tone the timer makes (divisor 0, 65536) to one of about 12 kHz.
    const std::uint16_t divisors[] = {0, 65535, 5000, 1355, 1280, 1075, 1015, 760, 718, 200, 100};
    for (const std::uint16_t divisor : divisors) {
        const unsigned effective = divisor == 0 ? 65536U : divisor;
        const auto samples = renderSteadyTone(divisor, 2 * kToneSampleRateHz);
        const auto tones = audio_test::measureTones(samples, kRateHz, kHalfAmplitude);
        ASSERT_EQ(tones.size(), 1U) << "divisor " << divisor;
        EXPECT_NEAR(tones[0].pitchHz, toneHz(effective), 0.001) << "divisor " << divisor;
    }
}

TEST(ToneSynth, TonesAboveTheNyquistFrequencyAndASilentSpeakerAreSilence) {
    // 1193180 / 49 is 24350 Hz, just above the 24000 Hz that 48 kHz samples can carry; 18 is the rests' divisor.
    for (const std::uint16_t divisor : {std::uint16_t{1}, std::uint16_t{18}, std::uint16_t{49}}) {
        const auto samples = renderSteadyTone(divisor, 4800);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }))
            << "divisor " << divisor;
    }
    ToneSynth speakerOff;
    speakerOff.setToneDivisor(1075);
    std::vector<std::int16_t> samples(4800, 1);
    speakerOff.render(samples);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
}

// The level of the frequency `hz` in the samples, by a Blackman-Harris windowed transform, in dB re full scale.
double levelDb(std::span<const std::int16_t> samples, double hz) {
    const double n = static_cast<double>(samples.size());
    std::complex<double> sum = 0;
    double windowSum = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double x = 2 * std::numbers::pi * static_cast<double>(i) / (n - 1);
        const double window = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        windowSum += window;
        sum += samples[i] * window * std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(i) / kRateHz);
    }
    return 20 * std::log10(std::abs(sum) * 2 / windowSum / 32768.0 + 1e-30);
}

TEST(ToneSynth, HarmonicsAboveTheBandDoNotFoldBackAsAliases) {
    // A plain square wave at these pitches would put harmonics above 24 kHz back into the audible band about
    // 20 to 40 dB below the fundamental; band-limited, each alias must stay 70 dB below it.
    for (const std::uint16_t divisor : {std::uint16_t{100}, std::uint16_t{263}, std::uint16_t{1075}}) {
        const double fundamentalHz = toneHz(divisor);
        const auto samples = renderSteadyTone(divisor, kToneSampleRateHz + 1000);
        const std::span<const std::int16_t> steady = std::span(samples).subspan(1000);
        const double fundamentalDb = levelDb(steady, fundamentalHz);
        EXPECT_GT(fundamentalDb, -20.0) << "divisor " << divisor;
        double worstAliasDb = -300;
        double worstAliasHz = 0;
        for (int harmonic = 3; harmonic * fundamentalHz < 40 * kRateHz; harmonic += 2) {
            const double harmonicHz = harmonic * fundamentalHz;
            if (harmonicHz < kRateHz / 2) {
                continue;  // a true harmonic, inside the band
            }
            const double folded = std::fmod(harmonicHz, kRateHz);
            const double aliasHz = folded > kRateHz / 2 ? kRateHz - folded : folded;
            if (aliasHz > 18000) {
                continue;
            }
            // Skip aliases that fall onto (or right beside) a true harmonic.
            const double nearestOdd = std::round((aliasHz / fundamentalHz - 1) / 2) * 2 + 1;
            if (std::abs(aliasHz - nearestOdd * fundamentalHz) < 20) {
                continue;
            }
            const double aliasDb = levelDb(steady, aliasHz);
            if (aliasDb > worstAliasDb) {
                worstAliasDb = aliasDb;
                worstAliasHz = aliasHz;
            }
        }
        std::cout << "divisor " << divisor << " (" << fundamentalHz << " Hz): worst alias "
                  << worstAliasDb - fundamentalDb << " dB re the fundamental, at " << worstAliasHz << " Hz\n";
        EXPECT_LT(worstAliasDb - fundamentalDb, -70.0)
            << "divisor " << divisor << ": alias at " << worstAliasHz << " Hz";
    }
}

std::vector<ToneSampleEvent> switchingEvents() {
    // Speaker and pitch changes at all sorts of positions, the chunk borders of 256 included.
    std::vector<ToneSampleEvent> events;
    std::uint64_t position = 0;
    const std::uint16_t divisors[] = {1075, 18, 64000, 51, 760, 1, 100, 1355, 0, 718};
    for (int round = 0; round < 40; ++round) {
        events.push_back({position, ToneEventKind::SetToneDivisor, divisors[round % 10]});
        position += 255 + static_cast<std::uint64_t>(round * 37 % 301);
        if (round % 3 == 0) {
            events.push_back({position, ToneEventKind::SpeakerOff});
            position += 256;
            events.push_back({position, ToneEventKind::SpeakerOn});
        }
        if (round == 0) {
            events.insert(events.begin(), ToneSampleEvent{0, ToneEventKind::SpeakerOn});
        }
    }
    return events;
}

TEST(ToneSynth, RendersTheSameSamplesHoweverTheyAreSplit) {
    const auto events = switchingEvents();
    const std::uint64_t total = events.back().samplePosition + 2000;
    const auto whole = platform::renderToneEvents(events, total);
    for (const std::size_t piece : {1UL, 7UL, 255UL, 256UL, 257UL, 1000UL}) {
        ToneSynth synth;
        std::vector<std::int16_t> pieces;
        std::size_t next = 0;
        while (pieces.size() < total + ToneSynth::kOutputDelaySamples) {
            while (next < events.size() && events[next].samplePosition == synth.samplePosition()) {
                const ToneSampleEvent& e = events[next++];
                if (e.kind == ToneEventKind::SetToneDivisor) {
                    synth.setToneDivisor(e.divisor);
                } else if (e.kind == ToneEventKind::SpeakerOn) {
                    synth.speakerOn();
                } else {
                    synth.speakerOff();
                }
            }
            std::size_t count = piece;
            if (next < events.size()) {
                count = std::min<std::size_t>(count, events[next].samplePosition - synth.samplePosition());
            }
            std::vector<std::int16_t> block(count);
            synth.render(block);
            pieces.insert(pieces.end(), block.begin(), block.end());
        }
        pieces.erase(pieces.begin(), pieces.begin() + ToneSynth::kOutputDelaySamples);
        pieces.resize(total);
        EXPECT_EQ(pieces, whole) << "pieces of " << piece;
    }
}

TEST(ToneSynth, ChangesLandOnTheirSamplesAtTheSetVolume) {
    // A note of 4037 samples (49 ticks) from sample 4800, as the player's entries would make it; in between the
    // speaker is on at the silent divisor 18.
    const std::vector<ToneSampleEvent> events = {
        {0, ToneEventKind::SetToneDivisor, 18},      {0, ToneEventKind::SpeakerOn},
        {4800, ToneEventKind::SetToneDivisor, 1075}, {4800 + 4037, ToneEventKind::SetToneDivisor, 18},
        {12000, ToneEventKind::SetToneDivisor, 760}, {12000 + 4037, ToneEventKind::SpeakerOff},
    };
    const auto samples = platform::renderToneEvents(events, 20000);
    const auto tones = audio_test::measureTones(samples, kRateHz, kHalfAmplitude);
    ASSERT_EQ(tones.size(), 2U);
    // A tone out of silence starts a fresh cycle on its sample. Its end can come a few samples after an edge of the
    // wave, whose ringing moves the half-way crossing by up to a few tenths of a sample.
    EXPECT_NEAR(tones[0].startSample, 4800.0, 0.05);
    EXPECT_NEAR(tones[0].endSample, 4800.0 + 4037, 0.5);
    EXPECT_NEAR(tones[1].startSample, 12000.0, 0.05);
    EXPECT_NEAR(tones[1].endSample, 12000.0 + 4037, 0.5);

    std::vector<int> magnitudes;
    for (std::size_t i = 5000; i < 8600; ++i) {
        magnitudes.push_back(std::abs(samples[i]));
    }
    std::sort(magnitudes.begin(), magnitudes.end());
    EXPECT_NEAR(magnitudes[magnitudes.size() / 2], kDefaultToneAmplitude, kDefaultToneAmplitude * 0.03);
    // The band-limited edges overshoot by about 9 % of their height of twice the amplitude.
    EXPECT_LT(magnitudes.back(), kDefaultToneAmplitude * 1.2);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 4700, [](std::int16_t s) { return s == 0; }));
    EXPECT_TRUE(std::all_of(samples.begin() + 16100, samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(ToneSynth, ReturnsToExactSilenceAfterAMinuteOfSwitching) {
    // Integer steps settle exactly: no slow drift of the level, however many edges went before.
    ToneSynth synth;
    std::vector<std::int16_t> block(4800);
    for (int second = 0; second < 60; ++second) {
        synth.setToneDivisor(static_cast<std::uint16_t>(500 + second * 97));
        synth.speakerOn();
        synth.render(block);
        synth.speakerOff();
        synth.render(std::span(block).first(static_cast<std::size_t>(second * 13 + 1)));
        synth.speakerOn();
        for (int piece = 0; piece < 9; ++piece) {
            synth.render(block);
        }
    }
    synth.speakerOff();
    synth.render(std::span(block).first(2 * ToneSynth::kOutputDelaySamples + 2));
    synth.render(block);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(RenderToneEvents, RefusesEventsOutOfOrder) {
    const std::vector<ToneSampleEvent> events = {
        {100, ToneEventKind::SpeakerOn},
        {50, ToneEventKind::SetToneDivisor, 1075},
    };
    EXPECT_THROW(static_cast<void>(platform::renderToneEvents(events, 1000)), std::invalid_argument);
}

TEST(RenderToneEvents, RendersExactlyTheRequestedLengthIgnoringLaterEvents) {
    const std::vector<ToneSampleEvent> events = {
        {0, ToneEventKind::SetToneDivisor, 1075},
        {10, ToneEventKind::SpeakerOn},
        {900, ToneEventKind::SpeakerOff},
        {5000, ToneEventKind::SpeakerOn},
    };
    const auto samples = platform::renderToneEvents(events, 1000);
    ASSERT_EQ(samples.size(), 1000U);
    const auto tones = audio_test::measureTones(samples, kRateHz, kHalfAmplitude);
    ASSERT_EQ(tones.size(), 1U);
    EXPECT_NEAR(tones[0].startSample, 10.0, 0.05);
    EXPECT_NEAR(tones[0].endSample, 900.0, 0.5);
}

}  // namespace
