#include "tools/wormsim/tracing_console.h"

#include <exception>

#include "tools/wormsim/trace_format.h"

namespace recorder {

TracingConsole::TracingConsole(console::ConsoleServices& inner, std::ostream& out,
                               std::function<std::uint64_t()> nowUnits)
    : inner_(inner), out_(out), nowUnits_(std::move(nowUnits)) {}

std::ostream& TracingConsole::begin(const char* operation) { return out_ << nowUnits_() << ' ' << operation; }

void TracingConsole::setScreenMode(std::int16_t mode) {
    begin("setScreenMode") << ' ' << mode << '\n';
    inner_.setScreenMode(mode);
}

void TracingConsole::clearScreen() {
    begin("clearScreen") << '\n';
    inner_.clearScreen();
}

void TracingConsole::drawCircle(std::int16_t x, std::int16_t y, float radius, std::int16_t colour) {
    begin("drawCircle") << ' ' << x << ' ' << y << ' ' << formatReal(radius) << ' ' << colour << '\n';
    inner_.drawCircle(x, y, radius, colour);
}

void TracingConsole::plotPoint(std::int16_t x, std::int16_t y, std::int16_t colour) {
    begin("plotPoint") << ' ' << x << ' ' << y << ' ' << colour << '\n';
    inner_.plotPoint(x, y, colour);
}

void TracingConsole::fillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour) {
    begin("fillBox") << ' ' << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << ' ' << colour << '\n';
    inner_.fillBox(x1, y1, x2, y2, colour);
}

// An operation with a result writes its line once the result is known; when the call ends the program instead,
// the line stands without a result.
template <typename Call, typename Format>
auto TracingConsole::withResult(const char* operation, Call&& call, Format&& format) {
    std::ostream& line = begin(operation);
    try {
        auto result = call();
        line << " = " << format(result) << '\n';
        return result;
    } catch (...) {
        line << '\n';
        throw;
    }
}

float TracingConsole::clockSeconds() {
    return withResult("clockSeconds", [&] { return inner_.clockSeconds(); }, [](float v) { return formatReal(v); });
}

float TracingConsole::randomUnit() {
    return withResult("randomUnit", [&] { return inner_.randomUnit(); }, [](float v) { return formatReal(v); });
}

void TracingConsole::seedRandom(double seed) {
    begin("seedRandom") << ' ' << formatReal(seed) << '\n';
    inner_.seedRandom(seed);
}

void TracingConsole::setTextColour(std::int16_t colour) {
    begin("setTextColour") << ' ' << colour << '\n';
    inner_.setTextColour(colour);
}

void TracingConsole::locateCursor(std::int16_t row, std::int16_t column) {
    begin("locateCursor") << ' ' << row << ' ' << column << '\n';
    inner_.locateCursor(row, column);
}

void TracingConsole::printLine(std::string_view text) {
    begin("printLine") << ' ' << quoteBytes(text) << '\n';
    inner_.printLine(text);
}

void TracingConsole::printUsing(std::string_view picture, std::int16_t value) {
    begin("printUsing") << ' ' << quoteBytes(picture) << ' ' << value << '\n';
    inner_.printUsing(picture, value);
}

void TracingConsole::printUsing(std::string_view picture, float value) {
    begin("printUsing") << ' ' << quoteBytes(picture) << ' ' << formatReal(value) << '\n';
    inner_.printUsing(picture, value);
}

std::string TracingConsole::readKey() {
    return withResult("readKey", [&] { return inner_.readKey(); }, [](const std::string& key) { return quoteBytes(key); });
}

void TracingConsole::playMusic(std::string_view text) {
    begin("playMusic") << ' ' << quoteBytes(text) << '\n';
    inner_.playMusic(text);
}

void TracingConsole::delayTurn(std::uint16_t counts) { inner_.delayTurn(counts); }

void TracingConsole::endProgram() {
    begin("endProgram") << '\n';
    inner_.endProgram();
    std::terminate();  // endProgram never returns
}

}  // namespace recorder
