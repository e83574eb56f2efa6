#include "platform/sdl/sdl_platform.h"

#include <chrono>
#include <cstdio>

#include "platform/sdl/busy_count.h"
#include "platform/sdl/local_time.h"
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
    std::optional<PcKey> key = keys_.pop();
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

void SdlPlatform::discardKeys() { keys_.clear(); }

bool SdlPlatform::takeBreakRequest() {
    unsigned pending = pendingBreakPresses_.load(std::memory_order_acquire);
    while (pending > 0) {
        if (pendingBreakPresses_.compare_exchange_weak(pending, pending - 1, std::memory_order_acq_rel)) return true;
    }
    return false;
}

bool SdlPlatform::stopRequested() {
    // The signal flags are read directly, so a SIGTERM counts at once, not only when the main thread has seen it.
    return stop_.load(std::memory_order_acquire) || StopSignals::stopSignalled();
}

std::uint64_t SdlPlatform::readTimeOfDayUnits() { return localTimeOfDayUnits(); }

void SdlPlatform::countEmpty(std::uint32_t counts) {
    if (measure_ != nullptr) measure_->delayTurn(counts);
    audio_.letTimePass();
    countEmptyLoop(counts);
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
    constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
    // Whole seconds and the rest apart, so that no product overflows.
    const std::uint64_t nanoseconds = units / kUnitsPerSecond * kNanosecondsPerSecond +
                                      units % kUnitsPerSecond * kNanosecondsPerSecond / kUnitsPerSecond;
    const auto duration = std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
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
    const KeyEffect effect = effectOf(stroke);
    switch (effect.kind) {
    case KeyEffect::Kind::Key: {
        // Stamped before the push: once the key is in the queue the program's thread may take it (and stamp that)
        // at once.
        const std::int64_t receivedNs = measure_ != nullptr ? MeasureLog::nowNs() : 0;
        const bool queued = keys_.push(effect.key);  // a full queue drops the key, as the PC's buffer does
        if (measure_ != nullptr) measure_->keyReceived(receivedNs, queued);
        wake();
        break;
    }
    case KeyEffect::Kind::BreakKey: deliverBreakPress(); break;
    case KeyEffect::Kind::Nothing: break;
    }
}

void SdlPlatform::deliverBreakPress() {
    pendingBreakPresses_.fetch_add(1, std::memory_order_acq_rel);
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
