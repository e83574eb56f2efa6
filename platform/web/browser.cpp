#include "platform/web/browser.h"

#include <emscripten.h>

// The page's side is Module.wormHost, which the page hands to the module (web/site/worm_host.js). Each call here is
// one line of JavaScript handing over to it, so the behaviour lives in one place on each side.

// An asynchronous import: the program's stack is set aside while the browser runs, and taken up again by wakeUp.
// The bodies are JavaScript, which the C++ formatter would break (!== into != =).
// clang-format off
EM_JS(void, worm_take_turn, (double wakeAtMs), {
    Asyncify.handleSleep(function(wakeUp) { Module.wormHost.takeTurn(wakeAtMs, wakeUp); });
});
EM_JS(int, worm_take_key_name, (char* buffer, int size), {
    var name = Module.wormHost.takeKeyName();
    if (!name) return 0;
    stringToUTF8(name, buffer, size);
    return lengthBytesUTF8(name);
});
EM_JS(double, worm_played_samples, (), { return Module.wormHost.playedSamples(); });
EM_JS(void, worm_queue_samples, (const std::int16_t* samples, int count), {
    Module.wormHost.queueSamples(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
});
EM_JS(void, worm_attach_screen, (const std::uint8_t* pixels, const std::uint64_t* changeCount), {
    Module.wormHost.attachScreen(HEAPU8, pixels, HEAPU32, changeCount >> 2);
});
EM_JS(void, worm_show_graphics, (int shown), { Module.wormHost.showGraphics(shown !== 0); });
EM_JS(void, worm_key_read, (int found, double changeCount, double delayTurns), {
    Module.wormHost.keyRead(found !== 0, changeCount, delayTurns);
});
EM_JS(void, worm_write_diagnostic, (const char* line), { Module.wormHost.writeDiagnostic(UTF8ToString(line)); });
// clang-format on

namespace platform::web::browser {

double nowMs() { return emscripten_get_now(); }

void takeTurn(double wakeAtMs) { worm_take_turn(wakeAtMs); }

std::string takeKeyName() {
    char buffer[64];
    const int length = worm_take_key_name(buffer, static_cast<int>(sizeof buffer));
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::uint64_t playedSamples() {
    const double played = worm_played_samples();
    return played > 0 ? static_cast<std::uint64_t>(played) : 0;
}

void queueSamples(std::span<const std::int16_t> samples) {
    worm_queue_samples(samples.data(), static_cast<int>(samples.size()));
}

void attachScreen(const std::uint8_t* pixels, const std::uint64_t* changeCount) {
    worm_attach_screen(pixels, changeCount);
}

void showGraphics(bool shown) { worm_show_graphics(shown ? 1 : 0); }

void keyRead(bool found, std::uint64_t changeCount, std::uint64_t delayTurns) {
    worm_key_read(found ? 1 : 0, static_cast<double>(changeCount), static_cast<double>(delayTurns));
}

void writeDiagnostic(const std::string& line) { worm_write_diagnostic(line.c_str()); }

}  // namespace platform::web::browser
