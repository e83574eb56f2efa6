/*
 * Carries the web backend's requests over to C functions supplied by the page's JavaScript and
 * converts the values on the way. Counts of 64 bits passed by value travel as doubles, flags as 0
 * or 1, and samples, text and watched counters as pointers into the program's memory.
 */
#include "platform/web/browser.h"

// The imports from the module's JavaScript library (platform/web/browser_library.js).
extern "C" {
double worm_now_ms();
double worm_wall_clock_ms();
int worm_take_turn(double wakeAtMs);  // asynchronous: the program's stack is set aside meanwhile
int worm_take_key_name(char* buffer, int size);
double worm_played_samples();
void worm_queue_samples(const std::int16_t* samples, int count);
void worm_take_back_silence(double idleSamples);
void worm_sound_ending();
void worm_attach_screen(const std::uint8_t* pixels, const std::uint64_t* changeCount);
void worm_attach_clock_readings(const std::uint64_t* clockReadings);
void worm_first_clock_reading(double clockUnits);
void worm_show_graphics(int shown);
void worm_key_read(int found, double changeCount, double delayTurns);
void worm_write_diagnostic(const char* line);
}

namespace platform::web::browser {

double nowMs() { return worm_now_ms(); }

double wallClockMs() { return worm_wall_clock_ms(); }

// True tells the caller that the page was hidden meanwhile; WebPlatform then renews its
// time-of-day base.
bool takeTurn(double wakeAtMs) { return worm_take_turn(wakeAtMs) != 0; }

std::string takeKeyName() {
    char buffer[64];
    const int length = worm_take_key_name(buffer, static_cast<int>(sizeof buffer));
    // A length of 0 or less, or of 64 and more, which the buffer could not hold with a terminating
    // zero, comes back as the empty string that callers read as no key.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::uint64_t playedSamples() {
    const double played = worm_played_samples();
    // Converting a negative double to an unsigned type is undefined, so anything not above zero,
    // NaN included, counts as 0; fractions are cut off.
    return played > 0 ? static_cast<std::uint64_t>(played) : 0;
}

void queueSamples(std::span<const std::int16_t> samples) {
    // The count is in samples, not bytes.
    worm_queue_samples(samples.data(), static_cast<int>(samples.size()));
}

// A double holds whole numbers exactly up to 2^53.
void takeBackSilence(std::uint64_t idleSamples) { worm_take_back_silence(static_cast<double>(idleSamples)); }

void soundEnding() { worm_sound_ending(); }

// Only the addresses cross over, so both objects must outlive the page's use of them.
void attachScreen(const std::uint8_t* pixels, const std::uint64_t* changeCount) {
    worm_attach_screen(pixels, changeCount);
}

void attachClockReadings(const std::uint64_t* clockReadings) { worm_attach_clock_readings(clockReadings); }

void firstClockReading(std::uint64_t clockUnits) { worm_first_clock_reading(static_cast<double>(clockUnits)); }

void showGraphics(bool shown) { worm_show_graphics(shown ? 1 : 0); }

void keyRead(bool found, std::uint64_t changeCount, std::uint64_t delayTurns) {
    worm_key_read(found ? 1 : 0, static_cast<double>(changeCount), static_cast<double>(delayTurns));
}

void writeDiagnostic(const std::string& line) { worm_write_diagnostic(line.c_str()); }

}  // namespace platform::web::browser
