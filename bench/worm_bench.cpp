// Speed of the drawing, of one main-loop pass and of the virtual machine.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "console/program_end.h"
#include "platform/virtual/virtual_machine.h"
#include "program/worm_program.h"
#include "program/worm_step.h"
#include "tests/console/music/inert_platform.h"

namespace {

void circle(benchmark::State& state) {
    platform::virt::VirtualMachine machine({});
    console::Console console(machine, console::firstVariant(), "WORM");
    console.setScreenMode(12);
    const auto radius = static_cast<float>(state.range(0));
    std::int16_t colour = 0;
    for (auto _ : state) {
        console.drawCircle(320, 240, radius, colour);
        colour = static_cast<std::int16_t>((colour + 1) & 15);
    }
}
BENCHMARK(circle)->Arg(5)->Arg(40);

// One pass of the main loop without its delay: the step with its drawing, and a key reading that finds no key.
void passWithoutDelay(benchmark::State& state) {
    platform::virt::VirtualMachine machine({});
    console::Console console(machine, console::firstVariant(), "WORM");
    console.setScreenMode(12);
    program::WormState worm;
    program::buildTrack(console, worm);
    for (auto _ : state) {
        program::stepWorm(console, worm);
        benchmark::DoNotOptimize(console.readKey());
    }
}
BENCHMARK(passWithoutDelay);

// The default program on the virtual machine: a key leaves the title screen at once and the worm crawls with the
// default settings until 10 s of virtual time. Virtual seconds run per real second.
void virtualMachineRun(benchmark::State& state) {
    const std::uint64_t untilUnits = 10 * platform::kUnitsPerSecond;
    for (auto _ : state) {
        platform::virt::VirtualMachineSettings settings;
        settings.untilUnits = untilUnits;
        settings.keys.push_back({platform::kUnitsPerSecond / 10, {platform::KeyEffect::Kind::Key, {'x', 0x2D}}});
        platform::virt::VirtualMachine machine(settings);
        console::Console console(machine, console::firstVariant(), "WORM");
        try {
            benchmark::DoNotOptimize(
                console::runToExitStatus([&] { program::runWormProgram(console, program::dutchTexts()); }));
        } catch (const platform::virt::VirtualTimeLimitReached&) {}
    }
    state.counters["virtual_s_per_real_s"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(virtualMachineRun)->Unit(benchmark::kMillisecond);

// The delay on a backend that makes every turn on its own, as the real one does: the console's checks and the
// empty counts of each turn, really performed. The figure per turn is the time over 1000 turns.
class CountingPlatform final : public music_test::InertPlatform {
public:
    std::uint32_t delayTurns(std::uint32_t counts, std::uint32_t /*turns*/) override {
        for (std::uint32_t count = 0; count < counts; ++count) asm volatile("" ::: "memory");
        return 1;
    }
    platform::ToneOutput& toneOutput() override { return tones_; }
    void startMusicTicks(platform::MusicTickSink&) override {}
    void stopMusicTicks() override {}
    void waitForEvent() override {}

protected:
    void holdTicks() override {}
    void releaseTicks() override {}

private:
    class SilentTones final : public platform::ToneOutput {
        void setToneDivisor(std::uint16_t) override {}
        void speakerOn() override {}
        void speakerOff() override {}
    } tones_;
};

void delayTurnsOneByOne(benchmark::State& state) {
    CountingPlatform machine;
    console::Console console(machine, console::firstVariant(), "WORM");
    program::WormState worm;
    worm.calibrationFactor = 1000.0f;
    worm.delayCount = 10;
    for (auto _ : state) program::delayPass(console, worm);
    state.counters["ns_per_turn"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(delayTurnsOneByOne);

}  // namespace

BENCHMARK_MAIN();
