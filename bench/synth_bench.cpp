// Square-wave synthesis speed, in samples a second (items/s): a steady tone at several pitches (the cost grows with
// the number of edges, each a band-limited step), silence, and the title tune rendered for a WAV file. Real time
// needs 48000 samples a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/tone_synth.h"

namespace {

constexpr std::size_t kBufferSamples = 512;  // one audio callback's worth

void BM_RenderTone(benchmark::State& state) {
    platform::ToneSynth synth;
    synth.setToneDivisor(static_cast<std::uint16_t>(state.range(0)));
    synth.speakerOn();
    std::vector<std::int16_t> buffer(kBufferSamples);
    for (auto _ : state) {
        synth.render(buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBufferSamples));
}
// 18: a rest (silence); 65535: 18 Hz; 1075: the tune's first note, 1110 Hz; 100: 11.9 kHz; 50: 23.9 kHz.
BENCHMARK(BM_RenderTone)->Arg(18)->Arg(65535)->Arg(1075)->Arg(100)->Arg(50);

void BM_RenderTitleTuneForWav(benchmark::State& state) {
    using platform::ToneEventKind;
    const std::uint16_t divisors[] = {1075, 1280, 1355, 760, 718, 1139, 1015};
    std::vector<platform::ToneSampleEvent> events{{0, ToneEventKind::SpeakerOn, 0}};
    std::uint64_t tick = 1;
    for (const std::uint16_t divisor : divisors) {
        events.push_back({platform::toneSamplePosition(tick * 2048), ToneEventKind::SetToneDivisor, divisor});
        tick += 49;
        events.push_back({platform::toneSamplePosition(tick * 2048), ToneEventKind::SetToneDivisor, 18});
        tick += 6;
    }
    events.push_back({platform::toneSamplePosition(tick * 2048), ToneEventKind::SpeakerOff, 0});
    const std::uint64_t samples = platform::toneSamplePosition((tick + 10) * 2048);
    for (auto _ : state) {
        auto rendered = platform::renderToneEvents(events, samples);
        benchmark::DoNotOptimize(rendered.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(samples));
}
BENCHMARK(BM_RenderTitleTuneForWav);

}  // namespace
