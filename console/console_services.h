// The console operations the worm program calls. The program sees only this interface; the console implements it
// and the recorder wraps it to write its trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The screen mode of the 640 by 480, 16-colour graphics screen, cleared to colour 0; the only mode setScreenMode
// takes.
inline constexpr std::int16_t kGraphicsScreenMode = 12;

class ConsoleServices {
public:
    virtual ~ConsoleServices() = default;

    // Screen and drawing.
    virtual void setScreenMode(std::int16_t mode) = 0;
    virtual void clearScreen() = 0;
    virtual void drawCircle(std::int16_t x, std::int16_t y, float radius, std::int16_t colour) = 0;
    virtual void plotPoint(std::int16_t x, std::int16_t y, std::int16_t colour) = 0;
    virtual void fillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour) = 0;

    // Clock and random numbers.
    virtual float clockSeconds() = 0;
    virtual float randomUnit() = 0;
    virtual void seedRandom(double seed) = 0;

    // Text.
    virtual void setTextColour(std::int16_t colour) = 0;
    virtual void locateCursor(std::int16_t row, std::int16_t column) = 0;
    virtual void printLine(std::string_view text) = 0;
    virtual void printUsing(std::string_view picture, std::int16_t value) = 0;
    virtual void printUsing(std::string_view picture, float value) = 0;

    // Keyboard: "" for no key, one byte for an ordinary key, NUL and the scan code for an extended key.
    virtual std::string readKey() = 0;

    // Music.
    virtual void playMusic(std::string_view text) = 0;

    // Turns of the program's busy delay, each the break check and then `counts` empty counts: up to `turns` (at
    // least 1) in a row, exactly as that many calls for one turn each would make them; returns how many were made,
    // at least one. A backend that knows the break checks of the next turns can find nothing makes them in one
    // step; otherwise this is one turn.
    virtual std::uint32_t delayTurns(std::uint16_t counts, std::uint32_t turns) = 0;

    // Ends the program with exit status 0; does not return.
    [[noreturn]] virtual void endProgram() = 0;
};

}  // namespace console
