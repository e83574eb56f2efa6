// What the web backend asks of the page it runs in: the few calls into the page's own JavaScript. Each is one
// function of the module's JavaScript library (browser_library.js), handing over to the page's host
// (web/site/worm_host.js). Only this file's implementation knows the browser; the rest of platform/web is plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform::web::browser {

// Milliseconds on the page's monotonic clock (performance.now()), for the turns.
[[nodiscard]] double nowMs();
// Milliseconds since 1970 on the wall clock (Date.now()), whole ones: the cheapest clock of the page, several times
// cheaper to read than the monotonic one, for the time of day.
[[nodiscard]] double wallClockMs();

// Gives the browser its turn and comes back: at once after the browser has handled what is waiting (a zero-delay
// message, not a timer), or, with `wakeAtMs` in the future, then or at the next key, whichever comes first. While
// the page is hidden it does not come back; returns whether the page was hidden meanwhile.
bool takeTurn(double wakeAtMs);

// The next key the page has received since the last call, by its key-table name ("Right", "Ctrl+Break", "x"), or
// an empty string when there is none.
[[nodiscard]] std::string takeKeyName();

// Samples the sound output has played since the sound started: the audio clock's position, or the page's clock
// where there is no sound.
[[nodiscard]] std::uint64_t playedSamples();
// Hands rendered samples to the sound output, to be played after the ones before them.
void queueSamples(std::span<const std::int16_t> samples);
// The last `idleSamples` samples handed over are idle silence and a sound follows: the output drops what it has not
// played of them (if it holds nothing else unplayed), so that the sound is heard at once.
void takeBackSilence(std::uint64_t idleSamples);
// No more samples come: the output running dry after the last is the end, not a gap.
void soundEnding();

// Where the screen's colour numbers and its change count live, for the page to present them.
void attachScreen(const std::uint8_t* pixels, const std::uint64_t* changeCount);
// Where the count of the program's clock readings lives, for the page's figures of the calibration second.
void attachClockReadings(const std::uint64_t* clockReadings);
// The program's first clock reading, the time of day it gave in timer units: where the calibration second begins
// (the program's clock steps in hundredths of a second or in ticks, so that second does not end exactly 1000 ms later).
void firstClockReading(std::uint64_t clockUnits);
void showGraphics(bool shown);
// The program has looked for a key (`found`: and taken one), with the screen's change count and the number of busy
// turns begun so far (delayTurns calls): the page's figures of passes and delay turns.
void keyRead(bool found, std::uint64_t changeCount, std::uint64_t delayTurns);
// A line for the user outside the screen: the page's console and its ending text.
void writeDiagnostic(const std::string& line);

}  // namespace platform::web::browser
