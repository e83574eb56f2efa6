/*
 * Wraps a console so that each traced operation adds a line to the trace and is then passed on to
 * the inner console. A line is built in pending_ by begin, the arg calls and end, in that order,
 * and starts with the time. Operations with a result go through withResult, which keeps the line
 * open until the result is known. Full blocks go to the stream from end, and flush writes what
 * remains.
 */
#include "tools/wormsim/tracing_console.h"

#include <charconv>
#include <exception>

#include "tools/wormsim/trace_format.h"

namespace recorder {

namespace {

// A trace runs to gigabytes of short lines: they are written a block at a time, not a stream call a line.
constexpr std::size_t kBlockBytes = 64 * 1024;

void appendNumber(std::string& line, auto value) {
    // Room for the longest 64-bit value, which takes 20 characters with its sign.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, result.ptr);
}

}  // namespace

TracingConsole::TracingConsole(console::ConsoleServices& inner, std::ostream& out,
                               std::function<std::uint64_t()> nowUnits)
    : inner_(inner), out_(out), nowUnits_(std::move(nowUnits)) {
    // The extra 4096 bytes take the line that crosses the block limit, so that ordinary lines
    // cause no reallocation.
    pending_.reserve(kBlockBytes + 4096);
}

void TracingConsole::begin(const char* operation) {
    // The time is read before the inner call, so a line carries the moment its operation starts.
    appendNumber(pending_, nowUnits_());
    pending_ += ' ';
    pending_ += operation;
}

TracingConsole& TracingConsole::arg(std::int64_t value) {
    pending_ += ' ';
    appendNumber(pending_, value);
    return *this;
}

TracingConsole& TracingConsole::arg(std::string_view formatted) {
    pending_ += ' ';
    // Appended as it stands, so text from the program must pass through quoteBytes first.
    pending_ += formatted;
    return *this;
}

TracingConsole& TracingConsole::argReal(float value) {
    pending_ += ' ';
    appendReal(pending_, value);
    return *this;
}

TracingConsole& TracingConsole::argReal(double value) {
    pending_ += ' ';
    appendReal(pending_, value);
    return *this;
}

void TracingConsole::end() {
    pending_ += '\n';
    // Tested only after a whole line, so a block written from here never ends in the middle of
    // one.
    if (pending_.size() >= kBlockBytes) flush();
}

void TracingConsole::flush() {
    // Lines since the last full block reach the stream only through this call, so it is needed
    // once more after the last operation.
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

void TracingConsole::setScreenMode(std::int16_t mode) {
    begin("setScreenMode");
    // The line is complete before the inner call, so it stays whole even if that call throws to
    // end the program. Mode 7 at 1200 units gives "1200 setScreenMode 7".
    arg(mode).end();
    inner_.setScreenMode(mode);
}

void TracingConsole::clearScreen() {
    begin("clearScreen");
    end();
    inner_.clearScreen();
}

void TracingConsole::drawCircle(std::int16_t x, std::int16_t y, float radius, std::int16_t colour) {
    begin("drawCircle");
    arg(x).arg(y).argReal(radius).arg(colour).end();
    inner_.drawCircle(x, y, radius, colour);
}

void TracingConsole::plotPoint(std::int16_t x, std::int16_t y, std::int16_t colour) {
    begin("plotPoint");
    arg(x).arg(y).arg(colour).end();
    inner_.plotPoint(x, y, colour);
}

void TracingConsole::fillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour) {
    begin("fillBox");
    arg(x1).arg(y1).arg(x2).arg(y2).arg(colour).end();
    inner_.fillBox(x1, y1, x2, y2, colour);
}

// An operation with a result writes its line once the result is known; when the call ends the program instead,
// the line stands without a result. The line is kept aside over the call: nothing the call does can trace.
template <typename Call, typename Format>
auto TracingConsole::withResult(const char* operation, Call&& call, Format&& format) {
    begin(operation);
    try {
        // pending_ holds an unfinished line during this call; another begin here would run two
        // lines together.
        auto result = call();
        pending_ += " = ";
        format(result);
        end();
        return result;
    } catch (...) {
        // Closes the line so that the next one starts fresh, then lets the exception travel on to
        // end the program.
        end();
        throw;
    }
}

float TracingConsole::clockSeconds() {
    return withResult(
        "clockSeconds", [&] { return inner_.clockSeconds(); }, [&](float v) { appendReal(pending_, v); });
}

float TracingConsole::randomUnit() {
    return withResult(
        "randomUnit", [&] { return inner_.randomUnit(); }, [&](float v) { appendReal(pending_, v); });
}

void TracingConsole::seedRandom(double seed) {
    begin("seedRandom");
    argReal(seed).end();
    inner_.seedRandom(seed);
}

void TracingConsole::setTextColour(std::int16_t colour) {
    begin("setTextColour");
    arg(colour).end();
    inner_.setTextColour(colour);
}

void TracingConsole::locateCursor(std::int16_t row, std::int16_t column) {
    begin("locateCursor");
    arg(row).arg(column).end();
    inner_.locateCursor(row, column);
}

void TracingConsole::printLine(std::string_view text) {
    begin("printLine");
    // Quoting turns a line break in the text into \x0a, which keeps each operation on one line.
    arg(quoteBytes(text)).end();
    inner_.printLine(text);
}

void TracingConsole::printUsing(std::string_view picture, std::int16_t value) {
    begin("printUsing");
    arg(quoteBytes(picture)).arg(value).end();
    inner_.printUsing(picture, value);
}

void TracingConsole::printUsing(std::string_view picture, float value) {
    begin("printUsing");
    arg(quoteBytes(picture)).argReal(value).end();
    inner_.printUsing(picture, value);
}

std::string TracingConsole::readKey() {
    // An empty key still shows, as a pair of quotes.
    return withResult(
        "readKey", [&] { return inner_.readKey(); }, [&](const std::string& key) { pending_ += quoteBytes(key); });
}

void TracingConsole::playMusic(std::string_view text) {
    begin("playMusic");
    arg(quoteBytes(text)).end();
    inner_.playMusic(text);
}

std::uint32_t TracingConsole::delayTurns(std::uint16_t counts, std::uint32_t turns) {
    // Passed straight on with no line, so neither the arguments nor the result appear in the
    // trace.
    return inner_.delayTurns(counts, turns);
}

void TracingConsole::endProgram() {
    begin("endProgram");
    // Must come before the inner call, as no code after that call gets to finish the line.
    end();
    inner_.endProgram();
    std::terminate();  // endProgram never returns
}

}  // namespace recorder
