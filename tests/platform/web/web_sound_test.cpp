// The web backend's sound rendered ahead of the page's output (plain C++, so it runs in the desktop's test suite):
// the music tick on its exact samples, tone calls from a tick on that tick's sample, nothing while the ticks are
// held, and no burst of ticks after the page was held up.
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
    std::vector<std::int16_t> samples;
    WebSound sound{
        [this](std::span<const std::int16_t> piece) { samples.insert(samples.end(), piece.begin(), piece.end()); }};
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

}  // namespace
}  // namespace platform::web
