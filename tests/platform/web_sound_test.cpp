// The web backend's sound rendered ahead of the page's output (plain C++, so it runs in the desktop's test suite):
// the music tick on its exact samples, tone calls from a tick on that tick's sample, nothing while the ticks are
// held, and no burst of ticks after the page was held up.
#include "platform/web/web_sound.h"

#include <gtest/gtest.h>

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
    void musicTick() override {
        tickSamples.push_back(sound->renderedSamples());
        if (onTick_) onTick_(*this);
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

TEST(WebSound, RendersTheLeadAheadOfWhatWasPlayedAndNoMore) {
    Output output;
    output.sound.renderAhead(0);
    EXPECT_EQ(output.samples.size(), WebSound::kLeadSamples);
    output.sound.renderAhead(0);
    EXPECT_EQ(output.samples.size(), WebSound::kLeadSamples);
    output.sound.renderAhead(1000);
    EXPECT_EQ(output.samples.size(), WebSound::kLeadSamples + 1000);
}

TEST(WebSound, TicksFallOnTheSamplesOfTheirTimesFromTheStartOfTheRun) {
    Output output;
    output.sound.renderAhead(0);  // the run starts at sample 2400, the next to be rendered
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
    for (std::uint64_t played = 0; played < 24000; played += 480) output.sound.renderAhead(played);
    ASSERT_GE(sink.tickSamples.size(), 52u);
    // The same changes at the same samples, rendered in one go, with the synthesiser's delay put back.
    constexpr auto kDelay = ToneSynth::kOutputDelaySamples;
    const std::vector<ToneEvent> events{{sink.tickSamples[2] + kDelay, ToneEventKind::SetToneDivisor, 1075},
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
    output.sound.renderAhead(10000);
    EXPECT_EQ(output.samples.size(), 10000 + WebSound::kLeadSamples);
}

TEST(WebSound, AnOutputFarAheadSkipsInsteadOfFiringTheMissedTicksAtOnce) {
    Output output;
    RecordingSink sink;
    sink.sound = &output.sound;
    output.sound.startMusicTicks(sink);
    output.sound.renderAhead(0);
    const std::size_t ticksBefore = sink.tickSamples.size();
    // Ten seconds held up: only the lead's worth of ticks comes, not ten seconds' worth.
    output.sound.renderAhead(480000);
    const auto ticksInLead = WebSound::kLeadSamples * kUnitsPerSecond / kToneSampleRateHz / kUnitsPerMusicTick + 1;
    EXPECT_LE(sink.tickSamples.size() - ticksBefore, ticksInLead);
    EXPECT_EQ(output.sound.renderedSamples(), 480000 + WebSound::kLeadSamples);
}

}  // namespace
}  // namespace platform::web
