// The real program: the worm program on the console over the SDL backend. The name, the edition (its texts and the
// language of the backend's messages) and the variant come from the build (desktop/CMakeLists.txt, from the table
// of programs), which links only this edition's texts.
#include <iostream>
#include <span>
#include <string_view>

#include "console/console.h"
#include "console/program_end.h"
#include "console/variant.h"
#include "desktop/usage_text.h"
#include "platform/sdl/sdl_app.h"
#include "program/editions/edition_texts.h"
#include "program/worm_program.h"

#ifndef WORM_PROGRAM_NAME
#error "WORM_PROGRAM_NAME must name the program"
#endif
#ifndef WORM_MODULE_NAME
#error "WORM_MODULE_NAME must give the program's name in capitals"
#endif
#if !defined(WORM_EDITION_TEXTS) || !defined(WORM_CONSOLE_VARIANT)
#error "WORM_EDITION_TEXTS and WORM_CONSOLE_VARIANT must name the edition (dutchTexts, englishTexts) and variant"
#endif
#ifndef WORM_MESSAGE_LANGUAGE
#error "WORM_MESSAGE_LANGUAGE must name the edition's language for the backend's messages (Dutch, English)"
#endif
#ifndef WORM_VERSION
#error "WORM_VERSION must give the project's version"
#endif

namespace {

// The program itself takes no arguments. --help and --version are answered here, before the window opens, so
// they work without a display; the first of them wins and every other argument is ignored.
enum class Answer { Run, Help, Version };

Answer commandLineAnswer(std::span<char* const> arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--help") return Answer::Help;
        if (argument == "--version") return Answer::Version;
    }
    return Answer::Run;
}

// 0 when the text reached standard output; 1 when it could not be written (a closed pipe, a full disk).
int answer(Answer what) {
    if (what == Answer::Help) {
        usage::printHelp(std::cout, WORM_PROGRAM_NAME, WORM_VERSION);
    } else {
        usage::printVersion(std::cout, WORM_PROGRAM_NAME, WORM_VERSION);
    }
    std::cout.flush();
    if (std::cout) return 0;
    usage::printWriteFailure(std::cerr, WORM_PROGRAM_NAME);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char* const> arguments(argv, argc > 0 ? static_cast<std::size_t>(argc) : 0);
    const Answer what = commandLineAnswer(arguments.empty() ? arguments : arguments.subspan(1));
    if (what != Answer::Run) return answer(what);

    return platform::sdl::runProgram(
        WORM_PROGRAM_NAME, platform::sdl::MessageLanguage::WORM_MESSAGE_LANGUAGE, [](platform::Platform& platform) {
            console::Console console(platform, console::WORM_CONSOLE_VARIANT(), WORM_MODULE_NAME);
            return console::runToExitStatus([&] { program::runWormProgram(console, program::WORM_EDITION_TEXTS()); });
        });
}
