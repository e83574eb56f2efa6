#include "platform/web/turn_budget.h"

#include <algorithm>
#include <cmath>

namespace platform::web {

namespace {
// An allowance grows at most this much from one look to the next: a look on a coarse clock that saw no time pass
// (or a reading just after a tick of it) must not make the next allowance huge.
constexpr std::uint64_t kMostGrowth = 2;
constexpr std::uint64_t kSmallestAllowance = 64;
constexpr std::uint64_t kLargestAllowance = std::uint64_t{1} << 40;
}  // namespace

bool TurnBudget::dueAt(double nowMs) {
    ++looks_;
    const std::uint64_t spent = allowance_ - left_ + overshoot_;
    overshoot_ = 0;
    const double sinceLookMs = nowMs - lastLookMs_;
    std::uint64_t next = allowance_ * kMostGrowth;
    if (sinceLookMs > 0) {
        const double perMs = static_cast<double>(spent) / sinceLookMs;
        next = std::min(next, static_cast<std::uint64_t>(std::llround(perMs * kLookEveryMs)));
    }
    allowance_ = std::clamp(next, kSmallestAllowance, kLargestAllowance);
    left_ = allowance_;
    lastLookMs_ = nowMs;
    return nowMs - runStartMs_ >= longestRunMs_;
}

void TurnBudget::runStarts(double nowMs) {
    runStartMs_ = nowMs;
    lastLookMs_ = nowMs;
    left_ = allowance_;
    overshoot_ = 0;
}

}  // namespace platform::web
