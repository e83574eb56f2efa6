#include "platform/sdl/sdl_platform.h"

#include <chrono>
#include <cstdio>

#include "platform/host/local_time.h"
#include "platform/sdl/busy_count.h"
#include "platform/sdl/stop_signals.h"

namespace platform::sdl {

namespace {
// waitForEvent's longest nap: short against the music tick (about 1.7 ms), so a waiter never misses much.
constexpr auto kLongestEventWait = std::chrono::milliseconds(1);
}  // namespace

SdlPlatform::SdlPlatform(const BackendTexts& texts)
    : audio_([this](std::string_view line) { writeDiagnostic(line); }, texts, [this] { wake(); }) {}

void SdlPlatform::showGraphicsScreen() { graphicsShown_.store(true, std::memory_order_release); }

void SdlPlatform::restoreStartDisplay() { graphicsShown_.store(false, std::memory_order_release); }

std::optional<PcKey> SdlPlatform::takeKey() {
    std::optional<PcKey> key = keyboard_.takeKey();
    if (measure_ != nullptr) {
        std::uint64_t changeCount = 0;
        {
            const auto guard = screen_.lock();
            changeCount = screen_.changeCount;
        }
        measure_->keyRead(key.has_value(), changeCount);
    }
    return key;
}

void SdlPlatform::discardKeys() { keyboard_.discardKeys(); }

bool SdlPlatform::takeBreakRequest() { return keyboard_.takeBreakPress(); }

bool SdlPlatform::stopRequested() {
    // The signal flags are read directly, so a SIGTERM counts at once, not only when the main thread has seen it.
    return stop_.load(std::memory_order_acquire) || StopSignals::stopSignalled();
}

std::uint64_t SdlPlatform::readTimeOfDayUnits() { return host::localTimeOfDayUnits(); }

std::uint32_t SdlPlatform::delayTurns(std::uint32_t counts, std::uint32_t /*turns*/) {
    if (measure_ != nullptr) measure_->turnMade(counts);
    audio_.letTimePass();
    countEmpty(counts);
    return 1;
}

void SdlPlatform::waitForEvent() {
    audio_.letTimePass();
    std::unique_lock lock(wakeMutex_);
    // Only news ends the wait early: a caller may be waiting for something else (the music) while keys are
    // queued. A key that comes just before the wait costs at most the 1 ms.
    if (stopRequested()) return;
    const std::uint64_t seen = wakeCount_;
    wakeCondition_.wait_for(lock, kLongestEventWait, [&] { return wakeCount_ != seen; });
}

void SdlPlatform::sleepUnits(std::uint64_t units) {
    const auto duration = std::chrono::nanoseconds(static_cast<std::int64_t>(unitsToNanoseconds(units)));
    const auto deadline = std::chrono::steady_clock::now() + duration;
    audio_.letTimePass();
    std::unique_lock lock(wakeMutex_);
    wakeCondition_.wait_until(lock, deadline, [&] { return stopRequested(); });
}

ToneOutput& SdlPlatform::toneOutput() { return audio_; }
void SdlPlatform::startMusicTicks(MusicTickSink& sink) { audio_.startMusicTicks(sink); }
void SdlPlatform::stopMusicTicks() { audio_.stopMusicTicks(); }
void SdlPlatform::holdTicks() { audio_.holdTicks(); }
void SdlPlatform::releaseTicks() { audio_.releaseTicks(); }

void SdlPlatform::writeDiagnostic(std::string_view line) {
    std::lock_guard guard(diagnosticMutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void SdlPlatform::deliverStroke(const KeyStroke& stroke) {
    // Stamped before the delivery: once the key is in the queue the program's thread may take it (and stamp that)
    // at once.
    const std::int64_t receivedNs = measure_ != nullptr ? MeasureLog::nowNs() : 0;
    const Keyboard::Delivery delivery = keyboard_.deliver(effectOf(stroke));
    if (delivery == Keyboard::Delivery::NoCode) return;
    if (measure_ != nullptr && delivery != Keyboard::Delivery::BreakPress) {
        measure_->keyReceived(receivedNs, delivery == Keyboard::Delivery::Queued);
    }
    wake();
}

void SdlPlatform::deliverBreakPress() {
    keyboard_.pressBreak();
    wake();
}

void SdlPlatform::requestStop() {
    stop_.store(true, std::memory_order_release);
    wake();
}

void SdlPlatform::wake() {
    {
        std::lock_guard guard(wakeMutex_);
        ++wakeCount_;
    }
    wakeCondition_.notify_all();
}

}  // namespace platform::sdl
