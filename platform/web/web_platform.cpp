#include "platform/web/web_platform.h"

#include <algorithm>

#include "platform/host/local_time.h"
#include "platform/key_table.h"
#include "platform/web/browser.h"
#include "platform/web/busy_count.h"

namespace platform::web {

WebPlatform::WebPlatform()
    : clock_([] { return host::localTimeOfDayUnits(); }),
      sound_([](std::span<const std::int16_t> samples) { browser::queueSamples(samples); },
             [](std::uint64_t idleSamples) { browser::takeBackSilence(idleSamples); }) {
    browser::attachScreen(screen_.pixels.data(), &screen_.changeCount);
    browser::attachClockReadings(&clockReadings_);
    budget_.runStarts(browser::nowMs());
}

void WebPlatform::showGraphicsScreen() { browser::showGraphics(true); }
void WebPlatform::restoreStartDisplay() { browser::showGraphics(false); }

std::optional<PcKey> WebPlatform::takeKey() {
    std::optional<PcKey> key = keyboard_.takeKey();
    browser::keyRead(key.has_value(), screen_.changeCount, delayTurns_);
    return key;
}

bool WebPlatform::takeBreakRequest() {
    if (!keyboard_.takeBreakPress()) return false;
    breakTaken_ = true;
    return true;
}

std::uint64_t WebPlatform::readTimeOfDayUnits() {
    const std::uint64_t units = clock_.unitsAt(browser::wallClockMs());
    if (++clockReadings_ == 1) browser::firstClockReading(units);
    return units;
}

// A delay turn made through the console's call path costs the page about two and a half times what it costs the
// desktop (25 against 10 to 17 ns at the default delay on the machine of docs/performance.md): every frame that may
// give the browser its turn is instrumented to set the stack aside, and its calls are indirect. A turn made here, in
// a loop that cannot give the browser its turn, costs about half the desktop's (6 ns). Each turn of the console is
// followed by kQuietTurnsAfterEach made here, so that a turn costs the page about what it costs the desktop (16 ns;
// with two made here the page made 1.6 times the desktop's passes at the default delay, with none 0.45 times).
// Their starts could find nothing new: keys, the break key and a stop come in only at the browser's turns. The
// budget is charged for each of them as the console's call and the counts would charge it, up to the turn whose
// charge would make it look at the clock: that one goes through the console.
std::uint32_t WebPlatform::delayTurns(std::uint32_t counts, std::uint32_t turns) {
    // Every count is performed; the browser only gets its turns in between.
    ++delayTurns_;
    for (std::uint32_t left = counts; left > 0;) {
        const std::uint32_t part = std::min(left, kMostCountsAtOnce);
        countEmpty(part);
        left -= part;
        spend(part);
    }
    std::uint32_t made = 1;
    if (counts >= kMostCountsAtOnce || keyboard_.breakPressPending() || screen_.changeCount != changesSpent_) {
        return made;
    }
    const std::uint64_t turnWork = kWorkPerCall + counts;
    const std::uint32_t most = std::min(turns, 1 + kQuietTurnsAfterEach);
    while (made < most && budget_.covers(turnWork)) {
        (void)budget_.spend(turnWork);
        ++delayTurns_;
        countEmpty(counts);
        ++made;
    }
    return made;
}

void WebPlatform::look() {
    if (budget_.dueAt(browser::nowMs())) {
        takeTurn(0);
    }
    sound_.renderAhead(browser::playedSamples());
}

void WebPlatform::waitForEvent() { waitStep(browser::nowMs() + kLongestWaitMs); }

void WebPlatform::sleepUnits(std::uint64_t units) {
    const double deadlineMs =
        browser::nowMs() + static_cast<double>(units) * 1000.0 / static_cast<double>(kUnitsPerSecond);
    while (browser::nowMs() < deadlineMs) waitStep(deadlineMs);
}

void WebPlatform::waitStep(double deadlineMs) {
    const std::uint64_t played = browser::playedSamples();
    // A piece rendered is a return: a tick in it may have brought what the caller waits for.
    if (sound_.renderPieceIfDue(played)) return;
    const double nowMs = browser::nowMs();
    takeTurn(std::min(deadlineMs, nowMs + sound_.msUntilDue(played)));
}

void WebPlatform::finishSound() {
    sound_.finish();
    browser::soundEnding();
    for (;;) {
        const std::uint64_t played = browser::playedSamples();
        const std::uint64_t rendered = sound_.renderedSamples();
        if (played >= rendered) break;
        const double leftMs = static_cast<double>(rendered - played) * 1000.0 / kToneSampleRateHz;
        takeTurn(browser::nowMs() + std::min(leftMs, kLongestWaitMs));
    }
}

void WebPlatform::writeDiagnostic(std::string_view line) { browser::writeDiagnostic(std::string(line)); }

void WebPlatform::takeTurn(double wakeAtMs) {
    // A page that was hidden meanwhile may have been asleep for hours: the time of day takes a new base.
    if (browser::takeTurn(wakeAtMs)) clock_.renewBase();
    budget_.runStarts(browser::nowMs());
    takeInKeys();
}

void WebPlatform::takeInKeys() {
    for (std::string name = browser::takeKeyName(); !name.empty(); name = browser::takeKeyName()) {
        const KeyNameParse parsed = parseKeyName(name);
        if (!parsed.stroke) {
            browser::writeDiagnostic("The page sent a key the key table does not know: " + name);
            continue;
        }
        keyboard_.deliver(effectOf(*parsed.stroke));
    }
}

}  // namespace platform::web
