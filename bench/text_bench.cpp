// Text output speed: a full line of text, and a real laid out in a picture and drawn, as the status line does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "console/picture.h"
#include "console/text.h"

namespace {

// The writer is built from the state and the screen, so both must stay declared before it: members
// are initialised in the order of declaration.
struct TextBench {
    console::ConsoleState state{};
    std::unique_ptr<platform::ScreenBuffer> screen = std::make_unique<platform::ScreenBuffer>();
    console::TextWriter writer{state, *screen, [] {}};
};

void BM_PrintLine80(benchmark::State& benchState) {
    TextBench bench;
    const std::string line(80, 'W');
    for (auto _ : benchState) {
        // Row 2 to keep scrolling out of the measurement.
        bench.state.cursorRow = 2;
        // Printing moves the cursor, so every pass puts it back; from column 1 the 80 characters
        // just fill the row.
        bench.state.cursorColumn = 1;
        bench.writer.printLine(line);
        benchmark::DoNotOptimize(bench.screen->pixels.data());
    }
    // An item is one character, 80 for each line.
    benchState.SetItemsProcessed(benchState.iterations() * 80);
}
BENCHMARK(BM_PrintLine80);

void BM_PrintLine80Scrolling(benchmark::State& benchState) {
    TextBench bench;
    const std::string line(80, 'W');
    // Set once only, unlike in BM_PrintLine80: each pass goes on from where the last one left the
    // cursor.
    bench.state.cursorRow = 29;
    for (auto _ : benchState) {
        bench.writer.printLine(line);
        benchmark::DoNotOptimize(bench.screen->pixels.data());
    }
}
BENCHMARK(BM_PrintLine80Scrolling);

void BM_PrintUsingReal(benchmark::State& benchState) {
    TextBench bench;
    float flexibility = 0.1F;
    for (auto _ : benchState) {
        bench.state.cursorRow = 1;
        bench.state.cursorColumn = 1;
        const auto drawn = console::layOutPicture("###%  ", flexibility * 100.0F);
        bench.writer.printPictureText(*drawn);
        // Climbs by 0.1 and starts again once it reaches 2.0, so the values drawn run from about
        // 10 to about 200.
        flexibility = flexibility < 2.0F ? flexibility + 0.1F : 0.1F;
        benchmark::DoNotOptimize(bench.screen->pixels.data());
    }
}
BENCHMARK(BM_PrintUsingReal);

void BM_LayOutPictureReal(benchmark::State& benchState) {
    float value = 49.99999237F;
    for (auto _ : benchState) {
        auto drawn = console::layOutPicture("###%  ", value);
        benchmark::DoNotOptimize(drawn);
        value += 0.5F;
        // Keeps the value within the three digit positions of the picture: 999.0 is still laid
        // out, 999.5 becomes 0.
        if (value > 999.0F) value = 0.0F;
    }
}
BENCHMARK(BM_LayOutPictureReal);

}  // namespace
