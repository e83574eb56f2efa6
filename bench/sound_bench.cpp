// The audio callback's work for the title tune at 48 kHz, shaped as the real backend's callback: buffers of 512
// samples, each rendered by the ticked synthesiser in runs split at the music ticks that fall in it, a tick sink
// called at every tick making the tune's tone changes at theirs. The counter work_per_sound_second is the processor time per second of sound (1 s would be all of one core).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/ticked_synth.h"
#include "platform/time_units.h"

namespace {

struct TickChange {
    std::uint64_t tick = 0;
    bool speakerOff = false;
    std::uint16_t divisor = 0;
};

// The first variant's title tune as the player makes it: seven notes of 49 ticks, each followed by a rest of 6
// (divisor 18, above hearing), then the speaker off on the tick after the last entry.
std::vector<TickChange> titleTuneChanges() {
    const std::uint16_t divisors[] = {1075, 1280, 1355, 760, 718, 1139, 1015};
    std::vector<TickChange> changes;
    std::uint64_t tick = 1;
    for (const std::uint16_t divisor : divisors) {
        changes.push_back({tick, false, divisor});
        tick += 49;
        changes.push_back({tick, false, 18});
        tick += 6;
    }
    changes.push_back({tick, true, 0});
    return changes;
}

// Plays the changes at their ticks, as the player does.
class TuneSink final : public platform::MusicTickSink {
public:
    TuneSink(platform::TickedSynth& synth, const std::vector<TickChange>& changes) : synth_(synth), changes_(changes) {}
    platform::AfterTick musicTick() override {
        ++tick_;
        while (next_ < changes_.size() && changes_[next_].tick == tick_) {
            const TickChange& change = changes_[next_++];
            if (change.speakerOff) {
                synth_.speakerOff();
                synth_.stopTicks();
            } else {
                synth_.setToneDivisor(change.divisor);
            }
        }
        return platform::AfterTick::GoOn;
    }

private:
    platform::TickedSynth& synth_;
    const std::vector<TickChange>& changes_;
    std::uint64_t tick_ = 0;
    std::size_t next_ = 0;
};

void renderBuffer(platform::TickedSynth& synth, std::span<std::int16_t> out) {
    while (!out.empty()) out = out.subspan(synth.renderToNextTick(out).samples);
}

void BM_CallbackRendersTitleTune(benchmark::State& state) {
    constexpr std::size_t kBufferSamples = 512;
    const std::vector<TickChange> changes = titleTuneChanges();
    const std::uint64_t totalSamples =
        platform::toneSamplePosition((changes.back().tick + 1) * platform::kUnitsPerMusicTick);
    const std::uint64_t buffers = (totalSamples + kBufferSamples - 1) / kBufferSamples;
    const double soundSeconds = static_cast<double>(buffers * kBufferSamples) / platform::kToneSampleRateHz;
    std::vector<std::int16_t> buffer(kBufferSamples);
    for (auto _ : state) {
        platform::TickedSynth synth;
        TuneSink sink(synth, changes);
        synth.speakerOn();
        synth.startTicks(sink);
        for (std::uint64_t b = 0; b < buffers; ++b) {
            renderBuffer(synth, buffer);
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(buffers * kBufferSamples));
    // Processor time over seconds of sound: printed as the time of work for each second of sound.
    state.counters["work_per_sound_second"] =
        benchmark::Counter(soundSeconds * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CallbackRendersTitleTune);

}  // namespace
