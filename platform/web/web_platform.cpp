#include "platform/web/web_platform.h"

#include <algorithm>

#include "platform/key_table.h"
#include "platform/sdl/local_time.h"
#include "platform/web/browser.h"
#include "platform/web/busy_count.h"

namespace platform::web {

namespace {
// Counts between two looks at the clock: a few microseconds of work.
constexpr std::uint32_t kCountsPerClockLook = 16384;
}  // namespace

WebPlatform::WebPlatform() : sound_([](std::span<const std::int16_t> samples) { browser::queueSamples(samples); }) {
    browser::attachScreen(screen_.pixels.data(), &screen_.changeCount);
    lastTurnEndMs_ = browser::nowMs();
}

void WebPlatform::showGraphicsScreen() { browser::showGraphics(true); }
void WebPlatform::restoreStartDisplay() { browser::showGraphics(false); }

std::optional<PcKey> WebPlatform::takeKey() {
    std::optional<PcKey> key = keys_.pop();
    browser::keyRead(key.has_value(), screen_.changeCount, delayTurns_);
    return key;
}

bool WebPlatform::takeBreakRequest() {
    if (pendingBreakPresses_ == 0) return false;
    --pendingBreakPresses_;
    breakTaken_ = true;
    return true;
}

std::uint64_t WebPlatform::readTimeOfDayUnits() { return sdl::localTimeOfDayUnits(); }

void WebPlatform::countEmpty(std::uint32_t counts) {
    // Every count is performed; the browser only gets its turns in between.
    ++delayTurns_;
    while (counts > 0) {
        const std::uint32_t part = std::min(counts, kCountsPerClockLook);
        countEmptyLoop(part);
        counts -= part;
        turnIfDue();
    }
}

void WebPlatform::waitForEvent() { takeTurn(browser::nowMs() + kLongestWaitMs); }

void WebPlatform::sleepUnits(std::uint64_t units) {
    const double deadlineMs =
        browser::nowMs() + static_cast<double>(units) * 1000.0 / static_cast<double>(kUnitsPerSecond);
    for (double now = browser::nowMs(); now < deadlineMs; now = browser::nowMs()) {
        takeTurn(std::min(deadlineMs, now + kLongestWaitMs));
    }
}

void WebPlatform::writeDiagnostic(std::string_view line) { browser::writeDiagnostic(std::string(line)); }

void WebPlatform::turnIfDue() {
    if (browser::nowMs() - lastTurnEndMs_ >= kLongestRunMs) takeTurn(0);
}

void WebPlatform::takeTurn(double wakeAtMs) {
    browser::takeTurn(wakeAtMs);
    lastTurnEndMs_ = browser::nowMs();
    takeInKeys();
    sound_.renderAhead(browser::playedSamples());
}

void WebPlatform::takeInKeys() {
    for (std::string name = browser::takeKeyName(); !name.empty(); name = browser::takeKeyName()) {
        const KeyNameParse parsed = parseKeyName(name);
        if (!parsed.stroke) {
            browser::writeDiagnostic("The page sent a key the key table does not know: " + name);
            continue;
        }
        const KeyEffect effect = effectOf(*parsed.stroke);
        switch (effect.kind) {
        case KeyEffect::Kind::Key: keys_.push(effect.key); break;  // a full queue drops it, as the PC's does
        case KeyEffect::Kind::BreakKey: ++pendingBreakPresses_; break;
        case KeyEffect::Kind::Nothing: break;
        }
    }
}

}  // namespace platform::web
