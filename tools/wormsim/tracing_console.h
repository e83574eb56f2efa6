// Wraps the console the program talks to and writes one trace line for each of the program's calls: the virtual
// time at the start of the call, the operation, its arguments and, for an operation with a result, " = " and it.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "console/console_services.h"

namespace recorder {

class TracingConsole final : public console::ConsoleServices {
public:
    TracingConsole(console::ConsoleServices& inner, std::ostream& out, std::function<std::uint64_t()> nowUnits);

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
    std::uint32_t delayTurns(std::uint16_t counts, std::uint32_t turns) override;  // not traced: the busy loop
    [[noreturn]] void endProgram() override;

    // Writes the lines kept so far to the stream. Lines are written in blocks; the run calls this once the
    // program has ended, before the trace's last line.
    void flush();

private:
    // Starts a line with the time and the operation's name; arguments follow through arg(), and end() writes it.
    void begin(const char* operation);
    TracingConsole& arg(std::int64_t value);
    TracingConsole& arg(std::string_view formatted);
    TracingConsole& argReal(float value);
    TracingConsole& argReal(double value);
    void end();
    // Runs `call` and writes its result with `format` on the line.
    template <typename Call, typename Format>
    auto withResult(const char* operation, Call&& call, Format&& format);

    console::ConsoleServices& inner_;
    std::ostream& out_;
    std::function<std::uint64_t()> nowUnits_;
    // Whole lines not yet written, and the line being put together at their end.
    std::string pending_;
};

}  // namespace recorder
