// A small program for the window tests: draws a test picture through the real SDL backend and writes each key it
// reads (Platform::takeKey) and each break press to standard output, one line each:
//   "shown"            the test picture is on the graphics screen
//   "key 43"           an ordinary key, its character code
//   "key 0 133"        an extended key: NUL and the scan code
//   "break"            a press of the break key combination
// It ends, with exit status 0 (or the one given by --exit-status), when the backend asks it to stop.
//
// Options: --show-after-key     keep the start display (black) until the first key
//          --sleep-ms N         sleep N ms through Platform::sleepUnits before anything else
//          --exit-status N      the status to end with
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/sdl_app.h"
#include "tests/platform/sdl/probe_picture.h"

namespace {

struct ProbeOptions {
    bool showAfterKey = false;
    long sleepMs = 0;
    int exitStatus = 0;
};

void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void echoKey(const platform::PcKey& key) {
    if (key.isExtended()) {
        std::printf("key 0 %u\n", static_cast<unsigned>(key.scanCode));
    } else {
        std::printf("key %u\n", static_cast<unsigned>(key.character));
    }
    std::fflush(stdout);
}

void showPicture(platform::Platform& platform) {
    platform.showGraphicsScreen();
    say("shown");
}

int runProbe(platform::Platform& platform, const ProbeOptions& options) {
    if (options.sleepMs > 0) {
        platform.sleepUnits(static_cast<std::uint64_t>(options.sleepMs) * platform::kUnitsPerSecond / 1000);
        say("slept");
    }
    {
        auto lock = platform.screen().lock();
        probe::drawTestPicture(platform.screen().pixels);
        ++platform.screen().changeCount;
    }
    bool shown = false;
    if (!options.showAfterKey) {
        showPicture(platform);
        shown = true;
    }
    unsigned keysRead = 0;
    while (!platform.stopRequested()) {
        if (platform.takeBreakRequest()) say("break");
        if (const auto key = platform.takeKey()) {
            echoKey(*key);
            ++keysRead;
            {
                // Every key read changes the screen, so a test sees that a change reaches the window.
                auto lock = platform.screen().lock();
                probe::drawKeyCountBox(platform.screen().pixels, keysRead);
                ++platform.screen().changeCount;
            }
            if (!shown) {
                showPicture(platform);
                shown = true;
            }
            continue;
        }
        platform.waitForEvent();
    }
    platform.restoreStartDisplay();
    say("stopped");
    return options.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    ProbeOptions options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--show-after-key") {
            options.showAfterKey = true;
        } else if (argument == "--sleep-ms" && index + 1 < argc) {
            options.sleepMs = std::strtol(argv[++index], nullptr, 10);
        } else if (argument == "--exit-status" && index + 1 < argc) {
            options.exitStatus = static_cast<int>(std::strtol(argv[++index], nullptr, 10));
        } else {
            std::fprintf(stderr, "window_probe: unknown argument \"%s\"\n", argv[index]);
            return 2;
        }
    }
    return platform::sdl::runProgram("window_probe", platform::sdl::MessageLanguage::English,
                                     [&](platform::Platform& platform) { return runProbe(platform, options); });
}
