// The console: the screen and its drawing, the clock, random numbers, text, the keyboard, music and the end of the
// program, on top of a platform backend.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_services.h"
#include "console/console_state.h"
#include "console/fatal_error.h"
#include "console/music/music.h"
#include "console/music/music_host.h"
#include "console/picture.h"
#include "console/text.h"
#include "console/variant.h"
#include "platform/platform.h"

namespace console {

// The location of the fatal-error report: four upper-case hexadecimal digits.
[[nodiscard]] std::string hex4(std::uint16_t value);

class Console final : public ConsoleServices, private music::MusicHost {
public:
    // `variant` is the console's variant (firstVariant() or secondVariant()); it must outlive the console.
    // `moduleName` is the program's name in capitals, as the fatal-error report shows it. `processorLevel` is the
    // generation of the processor the program runs on (386 for an 80386 or anything later, which every processor
    // that runs this build is); tests pass a lower one to see the refusal of a variant that needs more.
    Console(platform::Platform& platform, const Variant& variant, std::string_view moduleName,
            unsigned processorLevel = kHostProcessorLevel);

    static constexpr unsigned kHostProcessorLevel = 386;

    void setScreenMode(std::int16_t mode) override;
    void clearScreen() override;
    void drawCircle(std::int16_t x, std::int16_t y, float radius, std::int16_t colour) override;
    void plotPoint(std::int16_t x, std::int16_t y, std::int16_t colour) override;
    void fillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour) override;

    float clockSeconds() override;
    float randomUnit() override;
    void seedRandom(double seed) override;

    void setTextColour(std::int16_t colour) override;
    void locateCursor(std::int16_t row, std::int16_t column) override;
    void printLine(std::string_view text) override;
    void printUsing(std::string_view picture, std::int16_t value) override;
    void printUsing(std::string_view picture, float value) override;
    std::string readKey() override;
    void playMusic(std::string_view text) override;
    std::uint32_t delayTurns(std::uint16_t counts, std::uint32_t turns) override;
    [[noreturn]] void endProgram() override;

    // The fatal-error report: the message and its location, the closing sequence, exit status 1.
    [[noreturn]] void fatalError(FatalMessage message, FatalSite where);

    [[nodiscard]] const ConsoleState& state() const { return state_; }

private:
    // The start of every operation: the backend's call boundary, a stop from outside, the break key.
    void enterCall();
    // The break key (console_break.cpp): taken at every step, acted on as the variant's BreakRule says.
    void checkBreak();
    // A break key that the variant only marks ends the program quietly at a text output or a key reading.
    void endIfBreakMarked();
    // The first call: the processor check of the variant.
    void checkProcessor();
    // Restores the start display, ends the music and unwinds the program. `letMusicFinish`: the variant may let
    // the music play to its end first (never for a stop from outside, which ends at once).
    [[noreturn]] void endWithStatus(int exitStatus, bool letMusicFinish = false);
    // Waits until the player has played everything queued, unless a stop comes from outside.
    void waitForMusicToFinish();
    void requireGraphicsScreen(std::uint16_t operation);
    // Every pixel to colour 0.
    void blankScreen();
    void printPicture(std::string_view picture, PictureValue value);
    // "*Break*" at the cursor, then the closing sequence; exit status 0.
    [[noreturn]] void actOnBreak();
    // A new line, "Hit any key to return to system", a short pause, pending keys discarded, one key awaited.
    void closingSequence();
    void beep();

    // music::MusicHost
    platform::Platform& platform() override { return platform_; }
    [[noreturn]] void musicFault(music::MusicFault fault) override;
    void watchBreak() override;

    platform::Platform& platform_;
    const Variant& variant_;
    std::string moduleName_;
    ConsoleState state_{};
    TextWriter text_;
    music::Music music_;
    bool reportingFatalError_ = false;
    unsigned processorLevel_;
    bool processorChecked_ = false;
    bool breakMarked_ = false;
    // The status the program ends with when it is stopped from outside right now: 1 while the fatal-error report
    // waits for its key, 0 otherwise.
    int statusIfStopped_ = 0;
};

}  // namespace console
