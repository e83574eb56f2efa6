// The web backend's sound rendered ahead of the page's output (plain C++, so it runs in the desktop's test suite):
// the music tick on its exact samples, tone calls from a tick on that tick's sample, nothing while the ticks are
// held, no burst of ticks after the page was held up, and only idle silence offered back when a sound begins.
#include "platform/web/web_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/tone_synth.h"

namespace platform::web {
namespace {

class RecordingSink final : public MusicTickSink {
public:
    explicit RecordingSink(std::function<void(RecordingSink&)> onTick = {}) : onTick_(std::move(onTick)) {}
    AfterTick musicTick() override {
        tickSamples.push_back(sound->renderedSamples());
        if (onTick_) onTick_(*this);
        return AfterTick::GoOn;
    }
    WebSound* sound = nullptr;
    std::vector<std::uint64_t> tickSamples;

private:
    std::function<void(RecordingSink&)> onTick_;
};

struct Output {
    // A take-back: the idle samples offered, and how many samples had been queued then.
    struct TakeBack {
        std::uint64_t idleSamples = 0;
        std::size_t queued = 0;
    };
    std::vector<std::int16_t> samples;
    std::vector<TakeBack> takeBacks;
    WebSound sound{
        [this](std::span<const std::int16_t> piece) { samples.insert(samples.end(), piece.begin(), piece.end()); },
        [this](std::uint64_t idleSamples) {
            takeBacks.push_back({idleSamples, samples.size()});
        }};

    // Renders as an output playing in steps of 480 samples would have it, until `samples` have been rendered.
    void renderUntil(std::uint64_t rendered) {
        for (std::uint64_t played = 0; sound.renderedSamples() < rendered; played += 480) {
            for (int call = 0; call < 16 && sound.renderedSamples() < rendered; ++call) sound.renderAhead(played);
        }
    }
};

TEST(WebSound, RendersTheLeadAheadOfWhatWasPlayedInWholePiecesAndNoMore) {
    Output output;
    output.sound.renderAhead(0);
    EXPECT_EQ(output.samples.size(), WebSound::kLeadSamples);
    output.sound.renderAhead(0);
    EXPECT_EQ(output.samples.size(), WebSound::kLeadSamples);
    // 1000 played: pieces until at least the lead beyond it.
    output.sound.renderAhead(1000);
    const std::uint64_t pieces =
        (1000 + WebSound::kLeadSamples + WebSound::kPieceSamples - 1) / WebSound::kPieceSamples;
    EXPECT_EQ(output.samples.size(), pieces * WebSound::kPieceSamples);
}

TEST(WebSound, AWaitRendersOnePieceWhenDueAndSaysHowLongUntilTheNext) {
    Output output;
    EXPECT_TRUE(output.sound.renderPieceIfDue(0));
    EXPECT_EQ(output.samples.size(), WebSound::kPieceSamples);
    output.sound.renderAhead(0);
    EXPECT_FALSE(output.sound.renderPieceIfDue(0));
    EXPECT_EQ(output.samples.size(), WebSound::kLeadSamples);
    // Due again once one more sample has been played.
    EXPECT_NEAR(output.sound.msUntilDue(0), 1000.0 / kToneSampleRateHz, 1e-9);
    EXPECT_EQ(output.sound.msUntilDue(1), 0.0);
}

TEST(WebSound, RenderingStopsAtEachTickSoTheProgramSeesWhatItChanged) {
    Output output;
    RecordingSink sink;
    sink.sound = &output.sound;
    output.sound.startMusicTicks(sink);
    // Each call ends at the next tick: one tick a call, however far behind the output is.
    for (std::size_t k = 1; k <= 5; ++k) {
        output.sound.renderAhead(10000);
        EXPECT_EQ(sink.tickSamples.size(), k);
        EXPECT_EQ(output.sound.renderedSamples(), toneSamplePosition(k * kUnitsPerMusicTick));
    }
    output.sound.stopMusicTicks();
    output.sound.renderAhead(10000);
    EXPECT_EQ(output.sound.renderedSamples(),
              std::max<std::uint64_t>(10000 + WebSound::kLeadSamples, output.samples.size()));
}

TEST(WebSound, MusicIsRenderedFurtherAheadThanSilenceAndTheLeadShrinksWhenItStops) {
    Output output;
    RecordingSink sink;
    sink.sound = &output.sound;
    output.sound.startMusicTicks(sink);
    for (int call = 0; call < 64; ++call) output.sound.renderAhead(0);
    EXPECT_GE(output.sound.renderedSamples(), WebSound::kMusicLeadSamples);
    EXPECT_LT(output.sound.renderedSamples(), WebSound::kMusicLeadSamples + WebSound::kPieceSamples);
    EXPECT_FALSE(output.sound.renderPieceIfDue(0));
    // Once the music stops, the idle lead holds: nothing is due until the output has played past it.
    output.sound.stopMusicTicks();
    const std::uint64_t rendered = output.sound.renderedSamples();
    const std::uint64_t played = rendered - WebSound::kLeadSamples;
    output.sound.renderAhead(played);
    EXPECT_EQ(output.sound.renderedSamples(), rendered);
    EXPECT_NEAR(output.sound.msUntilDue(played), 1000.0 / kToneSampleRateHz, 1e-9);
    output.sound.renderAhead(played + 1);
    EXPECT_EQ(output.sound.renderedSamples(), rendered + WebSound::kPieceSamples);
}

TEST(WebSound, TheEndRendersOneMorePieceForTheLastChangesTail) {
    Output output;
    output.sound.setToneDivisor(1075);
    output.sound.speakerOn();
    output.sound.renderAhead(0);
    output.sound.speakerOff();
    const std::size_t before = output.samples.size();
    output.sound.finish();
    ASSERT_EQ(output.samples.size(), before + WebSound::kPieceSamples);
    // The speaker's switch off is heard whole: the piece ends in silence.
    EXPECT_EQ(output.samples.back(), 0);
    EXPECT_NE(*std::max_element(output.samples.begin() + static_cast<std::ptrdiff_t>(before), output.samples.end()), 0);
}

TEST(WebSound, TicksFallOnTheSamplesOfTheirTimesFromTheStartOfTheRun) {
    Output output;
    output.sound.renderAhead(0);  // the run starts at the lead, the next sample to be rendered
    RecordingSink sink;
    sink.sound = &output.sound;
    output.sound.startMusicTicks(sink);
    for (std::uint64_t played = 0; played < 48000; played += 137) output.sound.renderAhead(played);
    ASSERT_GE(sink.tickSamples.size(), 20u);
    for (std::size_t k = 0; k < sink.tickSamples.size(); ++k) {
        EXPECT_EQ(sink.tickSamples[k], WebSound::kLeadSamples + toneSamplePosition((k + 1) * kUnitsPerMusicTick))
            << "tick " << k + 1;
    }
}

TEST(WebSound, ToneCallsFromATickSoundFromThatTicksSample) {
    Output output;
    RecordingSink sink([](RecordingSink& self) {
        if (self.tickSamples.size() == 3) {
            self.sound->setToneDivisor(1075);
            self.sound->speakerOn();
        } else if (self.tickSamples.size() == 52) {
            self.sound->speakerOff();
        }
    });
    sink.sound = &output.sound;
    output.sound.startMusicTicks(sink);
    for (std::uint64_t played = 0; played < 24000; played += 480) {
        for (int call = 0; call < 16; ++call) output.sound.renderAhead(played);
    }
    ASSERT_GE(sink.tickSamples.size(), 52u);
    // The same changes at the same samples, rendered in one go, with the synthesiser's delay put back.
    constexpr auto kDelay = ToneSynth::kOutputDelaySamples;
    const std::vector<ToneSampleEvent> events{{sink.tickSamples[2] + kDelay, ToneEventKind::SetToneDivisor, 1075},
                                              {sink.tickSamples[2] + kDelay, ToneEventKind::SpeakerOn, 0},
                                              {sink.tickSamples[51] + kDelay, ToneEventKind::SpeakerOff, 0}};
    const std::vector<std::int16_t> expected = renderToneEvents(events, output.samples.size());
    EXPECT_EQ(output.samples, expected);
}

TEST(WebSound, HeldTicksRenderNothing) {
    Output output;
    RecordingSink sink;
    sink.sound = &output.sound;
    output.sound.startMusicTicks(sink);
    output.sound.holdTicks();
    output.sound.renderAhead(10000);
    EXPECT_TRUE(output.samples.empty());
    EXPECT_TRUE(sink.tickSamples.empty());
    output.sound.releaseTicks();
    for (int call = 0; call < 1000; ++call) output.sound.renderAhead(10000);
    EXPECT_GE(output.samples.size(), 10000 + WebSound::kLeadSamples);
    EXPECT_FALSE(sink.tickSamples.empty());
}

TEST(WebSound, AnOutputFarAheadSkipsInsteadOfFiringTheMissedTicksAtOnce) {
    Output output;
    RecordingSink sink;
    sink.sound = &output.sound;
    output.sound.startMusicTicks(sink);
    output.sound.renderAhead(0);
    const std::size_t ticksBefore = sink.tickSamples.size();
    // Ten seconds held up: only the lead's worth of ticks comes (the music's lead: the ticks run), not ten seconds'.
    for (int call = 0; call < 1000; ++call) output.sound.renderAhead(480000);
    const auto ticksInLead = (WebSound::kMusicLeadSamples + WebSound::kPieceSamples) * kUnitsPerSecond /
                                 kToneSampleRateHz / kUnitsPerMusicTick +
                             1;
    EXPECT_LE(sink.tickSamples.size() - ticksBefore, ticksInLead);
    EXPECT_GE(output.sound.renderedSamples(), 480000 + WebSound::kMusicLeadSamples);
    EXPECT_LT(output.sound.renderedSamples(), 480000 + WebSound::kMusicLeadSamples + WebSound::kPieceSamples);
}

// A sink that plays a short tune the way the music player does: each tick may change the tone; at its last tick it
// switches the speaker off and stops its own ticks.
class TuneSink final : public MusicTickSink {
public:
    TuneSink(WebSound& sound, std::function<void(WebSound&, std::size_t tick)> onTick)
        : sound_(sound), onTick_(std::move(onTick)) {}
    AfterTick musicTick() override {
        ++ticks;
        lastTickSample = sound_.renderedSamples();
        onTick_(sound_, ticks);
        return AfterTick::GoOn;
    }
    std::size_t ticks = 0;
    std::uint64_t lastTickSample = 0;

private:
    WebSound& sound_;
    std::function<void(WebSound&, std::size_t)> onTick_;
};

// Starts a tune as the music player does: speaker on, then the ticks.
void startTune(WebSound& sound, TuneSink& sink, std::uint16_t divisor) {
    sound.setToneDivisor(divisor);
    sound.speakerOn();
    sound.startMusicTicks(sink);
}

// Each case runs its sounds and gives the take-backs it must have made (the idle samples offered, in order).
struct TakeBackCase {
    const char* name;
    std::function<std::vector<std::uint64_t>(Output&)> run;
};

TEST(WebSound, OnlyIdleSilenceIsOfferedBackWhenASoundBegins) {
    constexpr std::uint64_t kTail = WebSound::kSwitchOffTailSamples;
    const std::vector<TakeBackCase> cases{
        {"before the first sound, everything rendered",
         [](Output& output) {
             output.renderUntil(3000);
             const std::uint64_t idle = output.sound.renderedSamples();
             output.sound.setToneDivisor(1075);
             output.sound.speakerOn();
             return std::vector<std::uint64_t>{idle};
         }},
        {"nothing rendered yet: nothing to offer",
         [](Output& output) {
             output.sound.speakerOn();
             return std::vector<std::uint64_t>{};
         }},
        {"a tune that stopped itself, then a key's tune: the silence after the first's switch off",
         [](Output& output) {
             TuneSink first(output.sound, [](WebSound& sound, std::size_t tick) {
                 if (tick == 8) {
                     sound.speakerOff();
                     sound.stopMusicTicks();
                 }
             });
             startTune(output.sound, first, 1075);
             output.renderUntil(20000);
             const std::uint64_t idle = output.sound.renderedSamples() - (first.lastTickSample + kTail);
             TuneSink second(output.sound, [](WebSound&, std::size_t) {});
             startTune(output.sound, second, 2000);
             return std::vector<std::uint64_t>{idle};
         }},
        {"the program stopping its music between renderings",
         [](Output& output) {
             TuneSink tune(output.sound, [](WebSound&, std::size_t) {});
             startTune(output.sound, tune, 1075);
             output.renderUntil(5000);
             output.sound.stopMusicTicks();
             const std::uint64_t stoppedAt = output.sound.renderedSamples();
             output.sound.speakerOff();
             output.renderUntil(9000);
             const std::uint64_t idle = output.sound.renderedSamples() - (stoppedAt + kTail);
             output.sound.speakerOn();
             return std::vector<std::uint64_t>{idle};
         }},
        {"rests inside a tune (speaker off, then a rest's divisor) are never offered",
         [](Output& output) {
             TuneSink tune(output.sound, [](WebSound& sound, std::size_t tick) {
                 if (tick == 5) sound.speakerOff();
                 if (tick == 30) sound.speakerOn();
                 if (tick == 40) sound.setToneDivisor(18);
                 if (tick == 60) sound.setToneDivisor(1500);
             });
             startTune(output.sound, tune, 1075);
             output.renderUntil(30000);
             return std::vector<std::uint64_t>{};
         }},
        {"a new tune straight after the last one stopped: its switch off's tail is kept",
         [](Output& output) {
             TuneSink first(output.sound, [](WebSound& sound, std::size_t tick) {
                 if (tick == 4) {
                     sound.speakerOff();
                     sound.stopMusicTicks();
                 }
             });
             startTune(output.sound, first, 1075);
             output.renderUntil(1);
             while (first.ticks < 4) output.sound.renderAhead(output.sound.renderedSamples());
             TuneSink second(output.sound, [](WebSound&, std::size_t) {});
             startTune(output.sound, second, 2000);
             return std::vector<std::uint64_t>{};
         }},
        {"the speaker off while the ticks run: idle only from the ticks' stop",
         [](Output& output) {
             TuneSink tune(output.sound, [](WebSound&, std::size_t) {});
             startTune(output.sound, tune, 1075);
             output.renderUntil(4000);
             output.sound.speakerOff();
             output.renderUntil(8000);
             output.sound.stopMusicTicks();
             const std::uint64_t stoppedAt = output.sound.renderedSamples();
             output.renderUntil(12000);
             const std::uint64_t idle = output.sound.renderedSamples() - (stoppedAt + kTail);
             output.sound.startMusicTicks(tune);
             return std::vector<std::uint64_t>{idle};
         }},
    };
    for (const TakeBackCase& test : cases) {
        SCOPED_TRACE(test.name);
        Output output;
        const std::vector<std::uint64_t> expected = test.run(output);
        std::vector<std::uint64_t> offered;
        for (const Output::TakeBack& takeBack : output.takeBacks) {
            offered.push_back(takeBack.idleSamples);
            // What is offered is silence, to its first sample, and it is what was queued last.
            ASSERT_LE(takeBack.idleSamples, takeBack.queued);
            const auto first =
                output.samples.begin() + static_cast<std::ptrdiff_t>(takeBack.queued - takeBack.idleSamples);
            const auto end = output.samples.begin() + static_cast<std::ptrdiff_t>(takeBack.queued);
            EXPECT_TRUE(std::all_of(first, end, [](std::int16_t sample) { return sample == 0; }))
                << "a sound's sample offered back";
        }
        EXPECT_EQ(offered, expected);
    }
}

}  // namespace
}  // namespace platform::web
