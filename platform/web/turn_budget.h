// When the program's one flow must give the browser its turn, decided without a look at the clock in every turn of
// a busy loop. The flow spends work (an empty count is one unit, a console call a fixed number of them); only when
// the work since the last look reaches an allowance is the clock read. Each look measures the work done per
// millisecond since the one before and sets the next allowance to about kLookEveryMs of it, so the clock is read
// about that often whatever the work costs on this machine, and a run between two turns overshoots kLongestRunMs
// by about one allowance at most.
#pragma once

#include <cstdint>

namespace platform::web {

class TurnBudget {
public:
    // About how often the clock is looked at while the flow runs.
    static constexpr double kLookEveryMs = 0.5;
    // The first allowance, before anything has been measured: small, so the first look comes soon.
    static constexpr std::uint64_t kFirstAllowance = 1024;

    // `longestRunMs`: a run longer than this is due for a turn.
    explicit TurnBudget(double longestRunMs) : longestRunMs_(longestRunMs) {}

    // Spends `work` units; true when the allowance is used up and the clock must be looked at (lookAt).
    [[nodiscard]] bool spend(std::uint64_t work) {
        if (work < left_) {
            left_ -= work;
            return false;
        }
        overshoot_ = work - left_;
        left_ = 0;
        return true;
    }

    // Whether `work` can be spent without using up the allowance (spend would return false).
    [[nodiscard]] bool covers(std::uint64_t work) const { return work < left_; }

    // The clock read at a look: sets the next allowance and says whether the run is due for a turn.
    [[nodiscard]] bool dueAt(double nowMs);

    // A turn has ended at `nowMs`: a new run begins. The work rate measured so far is kept.
    void runStarts(double nowMs);

    [[nodiscard]] std::uint64_t allowance() const { return allowance_; }
    [[nodiscard]] std::uint64_t looks() const { return looks_; }

private:
    double longestRunMs_;
    double runStartMs_ = 0;
    double lastLookMs_ = 0;
    std::uint64_t allowance_ = kFirstAllowance;
    std::uint64_t left_ = kFirstAllowance;
    std::uint64_t overshoot_ = 0;  // work of the last spend beyond the allowance
    std::uint64_t looks_ = 0;
};

}  // namespace platform::web
