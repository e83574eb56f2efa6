// Speed of the drawing, of one main-loop pass and of the virtual machine.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "console/program_end.h"
#include "platform/virtual/virtual_machine.h"
#include "program/run_program.h"
#include "program/worm_step.h"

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
            benchmark::DoNotOptimize(program::runToExitStatus(console, program::dutchTexts()));
        } catch (const platform::virt::VirtualTimeLimitReached&) {
        }
    }
    state.counters["virtual_s_per_real_s"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(virtualMachineRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
