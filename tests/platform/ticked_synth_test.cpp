// The ticked synthesiser that the desktop's and the web page's sound share: the ticks on their own samples however
// the rendering is split, a tick's tone calls on its sample, runs started and stopped from inside a tick, the
// origin moved when the ticks change hands, and each tick's answer handed back.
#include "platform/ticked_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "platform/tone_synth.h"

namespace {

using platform::AfterTick;
using platform::kUnitsPerMusicTick;
using platform::TickedSynth;
using platform::toneSamplePosition;

// Notes the sample of each tick and runs `onTick` in it; answers ProgramMayAct on the ticks listed.
class Sink final : public platform::MusicTickSink {
public:
    Sink(TickedSynth& synth, std::function<void(std::size_t tick)> onTick = {}, std::vector<std::size_t> mayAct = {})
        : synth_(synth), onTick_(std::move(onTick)), mayAct_(std::move(mayAct)) {}
    AfterTick musicTick() override {
        tickSamples.push_back(synth_.samplePosition());
        const std::size_t tick = tickSamples.size();
        if (onTick_) onTick_(tick);
        for (const std::size_t acting : mayAct_)
            if (acting == tick) return AfterTick::ProgramMayAct;
        return AfterTick::GoOn;
    }
    std::vector<std::uint64_t> tickSamples;

private:
    TickedSynth& synth_;
    std::function<void(std::size_t)> onTick_;
    std::vector<std::size_t> mayAct_;
};

// Renders `total` samples in calls of `split` samples, each call as far as its next tick; gives the samples and
// the answers of the ticks, in order.
std::pair<std::vector<std::int16_t>, std::vector<AfterTick>> renderAll(TickedSynth& synth, std::size_t total,
                                                                       std::size_t split) {
    std::vector<std::int16_t> samples(total);
    std::vector<AfterTick> answers;
    std::span<std::int16_t> rest(samples);
    while (!rest.empty()) {
        const TickedSynth::Piece piece = synth.renderToNextTick(rest.first(std::min(split, rest.size())));
        rest = rest.subspan(piece.samples);
        if (piece.tick) answers.push_back(*piece.tick);
    }
    return {samples, answers};
}

TEST(TickedSynth, TicksFallOnTheirSamplesAndTheirToneCallsLandThereHoweverTheRenderingIsSplit) {
    constexpr std::size_t kTotal = 48000;  // a second: 582 ticks
    std::vector<std::vector<std::int16_t>> renders;
    for (const std::size_t split : {std::size_t{1}, std::size_t{77}, std::size_t{256}, std::size_t{512}, kTotal}) {
        TickedSynth synth;
        // Every tick sets another tone; the fourth answers that the program may act.
        Sink sink(synth, [&synth](std::size_t tick) { synth.setToneDivisor(tick % 2 == 0 ? 1075 : 760); }, {4});
        synth.speakerOn();
        synth.startTicks(sink);
        const auto [samples, answers] = renderAll(synth, kTotal, split);
        ASSERT_EQ(sink.tickSamples.size(), answers.size()) << "split " << split;
        for (std::size_t k = 0; k < sink.tickSamples.size(); ++k) {
            ASSERT_EQ(sink.tickSamples[k], toneSamplePosition((k + 1) * kUnitsPerMusicTick)) << "tick " << k + 1;
            ASSERT_EQ(answers[k], k + 1 == 4 ? AfterTick::ProgramMayAct : AfterTick::GoOn) << "tick " << k + 1;
        }
        EXPECT_EQ(sink.tickSamples.size(), 582U);
        renders.push_back(samples);
    }
    for (const auto& render : renders) EXPECT_EQ(render, renders.front());

    // The same sound as the tone log rendered whole: each tick's divisor on its own sample.
    std::vector<platform::ToneSampleEvent> events{{0, platform::ToneEventKind::SpeakerOn, 0}};
    for (std::uint64_t tick = 1; toneSamplePosition(tick * kUnitsPerMusicTick) < kTotal; ++tick) {
        events.push_back({toneSamplePosition(tick * kUnitsPerMusicTick), platform::ToneEventKind::SetToneDivisor,
                          static_cast<std::uint16_t>(tick % 2 == 0 ? 1075 : 760)});
    }
    // The live output runs kOutputDelaySamples behind the changes; the whole render has that delay taken out.
    const std::vector<std::int16_t> live(renders.front().begin() + platform::ToneSynth::kOutputDelaySamples,
                                         renders.front().end());
    EXPECT_EQ(live, platform::renderToneEvents(events, live.size()));
}

TEST(TickedSynth, ARunStartedOrStoppedInsideATickCountsFromThatTick) {
    TickedSynth synth;
    // The fifth tick starts a new run, whose ticks then come one tick after the fifth's sample; its third stops.
    Sink restarted(synth, [&synth](std::size_t tick) {
        if (tick == 3) synth.stopTicks();
    });
    Sink first(synth, [&](std::size_t tick) {
        if (tick == 5) synth.startTicks(restarted);
    });
    synth.startTicks(first);
    static_cast<void>(renderAll(synth, 4000, 512));
    ASSERT_EQ(first.tickSamples.size(), 5U);
    ASSERT_EQ(restarted.tickSamples.size(), 3U);
    const std::uint64_t origin = first.tickSamples.back();
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(restarted.tickSamples[k], origin + toneSamplePosition((k + 1) * kUnitsPerMusicTick));
    EXPECT_FALSE(synth.ticking());
    EXPECT_EQ(synth.nextTickSample(), std::numeric_limits<std::uint64_t>::max());
}

TEST(TickedSynth, TicksMadeWithoutSamplesCountAndTheMovedOriginStartsFromTheNextSample) {
    TickedSynth synth;
    Sink sink(synth);
    synth.startTicks(sink);
    // Three ticks without sound (the desktop's timer), then the samples take over.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(synth.makeTick(), AfterTick::GoOn);
    EXPECT_EQ(synth.ticksSinceOrigin(), 3U);
    // The samples take over: the next tick one tick after the next sample.
    synth.moveTickOrigin();
    EXPECT_EQ(synth.ticksSinceOrigin(), 0U);
    EXPECT_EQ(synth.nextTickSample(), toneSamplePosition(kUnitsPerMusicTick));
    static_cast<void>(renderAll(synth, 1000, 256));
    ASSERT_EQ(sink.tickSamples.size(), 3U + 12U);  // ticks at samples 82, 165, ... 988
    EXPECT_EQ(sink.tickSamples[3], toneSamplePosition(kUnitsPerMusicTick));
    synth.moveTickOrigin();
    EXPECT_EQ(synth.nextTickSample(), 1000 + toneSamplePosition(kUnitsPerMusicTick));
}

}  // namespace
