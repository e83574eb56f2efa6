// wormsaver: the worm program as a screensaver of X11 desktops, on the saver's backend (platform/saver): the
// program's own start, steps, keys and status line, its keys pressed by the demo, without a sound.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "console/variant.h"
#include "platform/saver/saver_app.h"
#include "program/editions/edition_texts.h"
#include "program/worm_program.h"
#include "saver/demo_keys.h"
#include "saver/saver_console.h"
#include "saver/saver_language.h"
#include "saver/saver_options.h"
#include "saver/saver_ranges.h"

#ifndef WORM_VERSION
#error "WORM_VERSION must give the project's version"
#endif

namespace {

constexpr std::string_view kProgramName = "wormsaver";
// Given for a command line that cannot be parsed; an unusable window id in the environment gives
// kFailureStatus instead.
constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;
constexpr int kFramesPerSecond = 30;

int answer(const std::string& text, const saver::SaverTexts& texts) {
    std::cout << text;
    // Forces buffered text out now, so that a failed write, on a full disk for instance, shows in
    // the stream state before the status is chosen.
    std::cout.flush();
    if (std::cout) return 0;
    std::cerr << kProgramName << ": " << texts.cannotWrite << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Settled before the arguments are parsed, because the parser already words its errors in this
    // language.
    const saver::Language language = saver::languageOfLocale([](const char* name) { return std::getenv(name); });
    const saver::SaverTexts& texts = saver::saverTexts(language);
    std::vector<std::string_view> arguments;
    for (int at = 1; at < argc; ++at) arguments.emplace_back(argv[at]);
    const saver::CommandLine line = saver::parseCommandLine(arguments, texts);
    switch (line.kind) {
    case saver::CommandLine::Kind::Help: return answer(saver::helpText(kProgramName, WORM_VERSION, texts), texts);
    case saver::CommandLine::Kind::Version: return answer(std::string(kProgramName) + " " + WORM_VERSION + "\n", texts);
    case saver::CommandLine::Kind::UsageError:
        std::cerr << kProgramName << ": " << line.error << '\n';
        return kUsageStatus;
    case saver::CommandLine::Kind::Run: break;
    }
    const saver::SaverOptions& options = line.options;

    // The daemon's window first, whatever the command line says; then --window-id, --root, a window of its own.
    platform::saver::WindowChoice window;
    // A variable that is set but empty counts as unset. An id that cannot be parsed ends the
    // program instead of falling back to --window-id or --root.
    if (const char* given = std::getenv("XSCREENSAVER_WINDOW"); given != nullptr && *given != '\0') {
        const auto id = saver::parseWindowId(given);
        if (!id) {
            std::cerr << kProgramName << ": " << platform::sdl::fillIn(texts.notAWindowIdInEnvironment, {given})
                      << '\n';
            return kFailureStatus;
        }
        window = {platform::saver::WindowChoice::Kind::Given, *id, "XSCREENSAVER_WINDOW"};
    } else if (options.windowId) {
        window = {platform::saver::WindowChoice::Kind::Given, *options.windowId, "--window-id"};
    } else if (options.root) {
        window.kind = platform::saver::WindowChoice::Kind::Root;
    }

    const program::EditionTexts& edition =
        language == saver::Language::Dutch ? program::dutchTexts() : program::englishTexts();
    // This delay, 10, is the one at which a pass lasts 1 / speed seconds; the demo's range and the
    // count period both build on it.
    const int defaultDelay = program::WormSettings{}.delayCount;
    // A given seed repeats the demo's sequence of keys; otherwise the random device supplies one.
    const std::uint32_t demoSeed = options.seed.value_or(std::random_device{}());
    // At speed 20 the demo may range from 5 to 80 passes a second, if kSpeedRange allows both.
    // With 20 x 10 = 200 that gives delays from 200 / 80, rounded up to 3, to 200 / 5 = 40. A
    // changeSeconds of zero means no demo keys at all.
    saver::DemoKeys demo(std::chrono::seconds(options.changeSeconds), demoSeed,
                         saver::demoDelayRange(options.speed, defaultDelay, static_cast<int>(saver::kSpeedRange.low),
                                               static_cast<int>(saver::kSpeedRange.high)),
                         defaultDelay);

    platform::saver::SaverSetup setup;
    setup.programName = kProgramName;
    setup.language = language == saver::Language::Dutch ? platform::sdl::MessageLanguage::Dutch
                                                        : platform::sdl::MessageLanguage::English;
    setup.window = window;
    // A pass at the default delay lasts 1 / speed seconds.
    setup.countPeriod =
        std::chrono::nanoseconds(1'000'000'000LL / (static_cast<long long>(options.speed) * defaultDelay));
    // Holds demo by reference, so demo must outlive runSaver. Until a key is due the result is an
    // empty optional.
    setup.keys = [&demo] { return demo.next(saver::DemoKeys::Clock::now()); };
    setup.framesPerSecond = kFramesPerSecond;
    return platform::saver::runSaver(setup, [&](platform::Platform& platform) {
        console::Console console(platform, console::firstVariant(), "WORMSAVER");
        saver::SaverConsole saverConsole(
            console, options.seed ? std::optional<double>(static_cast<double>(*options.seed)) : std::nullopt,
            options.showStatus);
        // runWormProgram never returns, so the run can end only by an exception out of it, and the
        // exit status has to be made around the call.
        return console::runToExitStatus([&] {
            // Without the title screen nothing waits for a key. The settings are in place before
            // the track is built, so its first points already follow their spacing and
            // flexibility.
            program::runWormProgram(saverConsole, edition, nullptr,
                                    program::ProgramStart{.titleScreen = false, .settings = options.settings});
        });
    });
}
