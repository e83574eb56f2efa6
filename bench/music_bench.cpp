// The reader of playMusic on the title tune: parsing and queueing alone (background play, the queue emptied by
// stopMusic each time), and the whole foreground call with its wait on the virtual machine's music ticks.
#include <benchmark/benchmark.h>

#include <string_view>

#include "console/music/music.h"
#include "platform/virtual/virtual_machine.h"

namespace {

constexpr std::string_view kTitleTune = "l21o4c+<b-a>ga-cd";

struct BenchHost final : console::music::MusicHost {
    platform::virt::VirtualMachine machine{platform::virt::VirtualMachineSettings{}};
    platform::Platform& platform() override { return machine; }
    [[noreturn]] void musicFault(console::music::MusicFault) override { throw 0; }
    void watchBreak() override {}
};

void BM_ReadTitleTuneInBackground(benchmark::State& state) {
    BenchHost host;
    console::music::Music music(host);
    music.initMusic();
    music.playMusic("mb");
    for (auto _ : state) {
        music.playMusic(kTitleTune);
        music.stopMusic();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 14);  // entries queued
}
BENCHMARK(BM_ReadTitleTuneInBackground);

void BM_PlayTitleTuneInForeground(benchmark::State& state) {
    BenchHost host;
    console::music::Music music(host);
    music.initMusic();
    for (auto _ : state) {
        music.playMusic(kTitleTune);  // waits through 324 virtual ticks
        music.stopMusic();
    }
}
BENCHMARK(BM_PlayTitleTuneInForeground);

}  // namespace

BENCHMARK_MAIN();
