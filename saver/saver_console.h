// The console as the saver gives it to the worm program: silent (a tune is skipped, so no sound device is ever
// needed), with the random seed fixed when one was given, and without the status line when it is hidden. Every
// other operation goes to the console underneath unchanged.
#pragma once

#include <cstdlib>
#include <optional>

#include "console/console_services.h"

namespace saver {

class SaverConsole final : public console::ConsoleServices {
public:
    // `seed`: the seed every seedRandom call uses instead of its own; empty: the program's own (the clock's).
    // `showText`: false drops the text output, which on the worm screen is the status line alone.
    SaverConsole(console::ConsoleServices& inner, std::optional<double> seed, bool showText)
        : inner_(inner), seed_(seed), showText_(showText) {}

    void setScreenMode(std::int16_t mode) override { inner_.setScreenMode(mode); }
    void clearScreen() override { inner_.clearScreen(); }
    void drawCircle(std::int16_t x, std::int16_t y, float radius, std::int16_t colour) override {
        inner_.drawCircle(x, y, radius, colour);
    }
    void plotPoint(std::int16_t x, std::int16_t y, std::int16_t colour) override { inner_.plotPoint(x, y, colour); }
    void fillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour) override {
        inner_.fillBox(x1, y1, x2, y2, colour);
    }
    float clockSeconds() override { return inner_.clockSeconds(); }
    float randomUnit() override { return inner_.randomUnit(); }
    void seedRandom(double seed) override { inner_.seedRandom(seed_.value_or(seed)); }
    void setTextColour(std::int16_t colour) override {
        if (showText_) inner_.setTextColour(colour);
    }
    void locateCursor(std::int16_t row, std::int16_t column) override {
        if (showText_) inner_.locateCursor(row, column);
    }
    void printLine(std::string_view text) override {
        if (showText_) inner_.printLine(text);
    }
    void printUsing(std::string_view picture, std::int16_t value) override {
        if (showText_) inner_.printUsing(picture, value);
    }
    void printUsing(std::string_view picture, float value) override {
        if (showText_) inner_.printUsing(picture, value);
    }
    std::string readKey() override { return inner_.readKey(); }
    void playMusic(std::string_view) override {}
    std::uint32_t delayTurns(std::uint16_t counts, std::uint32_t turns) override {
        return inner_.delayTurns(counts, turns);
    }
    [[noreturn]] void endProgram() override {
        inner_.endProgram();
        std::abort();  // not reached: the console underneath does not return either
    }

private:
    console::ConsoleServices& inner_;
    std::optional<double> seed_;
    bool showText_;
};

}  // namespace saver
