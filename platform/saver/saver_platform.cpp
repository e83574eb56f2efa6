#include "platform/saver/saver_platform.h"

#include <cstdio>
#include <utility>

#include "platform/host/local_time.h"

namespace platform::saver {

namespace {
// A pass that ends later than this after its due time (the machine was suspended, the process stopped) starts a
// new schedule from now instead of racing to catch up.
constexpr auto kLongestLag = std::chrono::milliseconds(250);
// waitForEvent's longest nap: nothing here ever wakes a waiter but a stop, so it only bounds the wait.
constexpr auto kLongestEventWait = std::chrono::milliseconds(10);
}  // namespace

SaverPlatform::SaverPlatform(std::chrono::nanoseconds countPeriod, KeySource keys)
    : countPeriod_(countPeriod), keys_(std::move(keys)) {}

std::uint64_t SaverPlatform::readTimeOfDayUnits() {
    if (!delayStarted_ && readingsBeforeDelay_++ > 0) clockAheadUnits_ += kUnitsPerSecond;
    return (host::localTimeOfDayUnits() + clockAheadUnits_) % kUnitsPerDay;
}

std::uint32_t SaverPlatform::delayTurns(std::uint32_t counts, std::uint32_t turns) {
    // The whole pass's delay is one sleep: the turns make no difference to the pace, only the counts of each.
    const auto now = Clock::now();
    if (!delayStarted_) {
        delayStarted_ = true;
        passDeadline_ = now;
    }
    passDeadline_ += countPeriod_ * counts;
    if (passDeadline_ + kLongestLag < now) passDeadline_ = now;
    sleepUntil(passDeadline_);
    return turns;
}

void SaverPlatform::waitForEvent() { sleepUntil(Clock::now() + kLongestEventWait); }

void SaverPlatform::sleepUnits(std::uint64_t units) {
    sleepUntil(Clock::now() + std::chrono::nanoseconds(static_cast<std::int64_t>(unitsToNanoseconds(units))));
}

void SaverPlatform::sleepUntil(Clock::time_point deadline) {
    std::unique_lock lock(wakeMutex_);
    wakeCondition_.wait_until(lock, deadline, [&] { return stopRequested(); });
}

void SaverPlatform::writeDiagnostic(std::string_view line) {
    std::lock_guard guard(diagnosticMutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void SaverPlatform::requestStop() {
    {
        std::lock_guard guard(wakeMutex_);
        stop_.store(true, std::memory_order_release);
    }
    wakeCondition_.notify_all();
}

}  // namespace platform::saver
