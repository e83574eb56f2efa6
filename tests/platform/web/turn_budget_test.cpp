// The web backend's turn budget (plain C++): the clock is looked at about every kLookEveryMs of work whatever the
// work costs, a run is due for its turn once it has lasted the longest run, and a coarse clock that shows no time
// passing does not make the allowance run away.
#include "platform/web/turn_budget.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform::web {
namespace {

// Spends `work` a unit at a time on a clock that advances `nsPerUnit` per unit, looking when told to; gives the
// looks and whether any of them found the run due.
struct Spent {
    std::uint64_t looks = 0;
    bool due = false;
    double nowMs = 0;
};

Spent spendAtRate(TurnBudget& budget, double startMs, std::uint64_t work, double nsPerUnit, std::uint64_t chunk) {
    Spent run{0, false, startMs};
    for (std::uint64_t done = 0; done < work; done += chunk) {
        run.nowMs += static_cast<double>(chunk) * nsPerUnit / 1e6;
        if (budget.spend(chunk)) {
            ++run.looks;
            run.due = budget.dueAt(run.nowMs) || run.due;
        }
    }
    return run;
}

TEST(TurnBudget, LooksAboutEveryHalfMillisecondWhateverTheWorkCosts) {
    // (ns a unit of work, work spent at a time): counts of the busy loop, console calls, slow calls.
    const struct {
        double nsPerUnit;
        std::uint64_t chunk;
    } cases[] = {{0.4, 10}, {0.4, 16384}, {0.4, 1}, {100.0 / 256, 256}, {5.0, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nsPerUnit << " ns a unit, " << c.chunk << " at a time");
        TurnBudget budget(1e9);  // no turns: only the looks count here
        budget.runStarts(0);
        // Settle the rate over 20 ms, then count the looks in the next 100 ms.
        const double settleWork = 20e6 / c.nsPerUnit;
        const Spent settled = spendAtRate(budget, 0, static_cast<std::uint64_t>(settleWork), c.nsPerUnit, c.chunk);
        const std::uint64_t before = budget.looks();
        spendAtRate(budget, settled.nowMs, static_cast<std::uint64_t>(100e6 / c.nsPerUnit), c.nsPerUnit, c.chunk);
        const double looksPerMs = static_cast<double>(budget.looks() - before) / 100.0;
        EXPECT_GT(looksPerMs, 0.5 / TurnBudget::kLookEveryMs);
        EXPECT_LT(looksPerMs, 2.0 / TurnBudget::kLookEveryMs);
    }
}

TEST(TurnBudget, ARunIsDueOnceItHasLastedTheLongestRun) {
    TurnBudget budget(4.0);
    budget.runStarts(100.0);
    EXPECT_FALSE(budget.dueAt(101.0));
    EXPECT_FALSE(budget.dueAt(103.9));
    EXPECT_TRUE(budget.dueAt(104.0));
    // A turn: a new run, not due until it has lasted as long again.
    budget.runStarts(110.0);
    EXPECT_FALSE(budget.dueAt(113.0));
    EXPECT_TRUE(budget.dueAt(114.5));
}

TEST(TurnBudget, AClockThatShowsNoTimeLetsTheAllowanceOnlyDouble) {
    TurnBudget budget(4.0);
    budget.runStarts(0);
    std::uint64_t allowance = budget.allowance();
    for (int look = 0; look < 10; ++look) {
        while (!budget.spend(1)) {}
        static_cast<void>(budget.dueAt(0));  // a coarse clock: still 0
        EXPECT_LE(budget.allowance(), 2 * allowance);
        allowance = budget.allowance();
    }
    // Once time shows again, the allowance comes back to the work of a look's interval.
    while (!budget.spend(1)) {}
    static_cast<void>(budget.dueAt(1000.0));  // the work of 10 looks took a second: a slow machine
    EXPECT_LT(budget.allowance(), allowance);
}

TEST(TurnBudget, CoversSaysWhetherASpendWouldLeaveTheClockUnread) {
    // A run of quiet turns made without a look spends while covers() says so: the spend that would make the budget
    // look is left to the caller, so every look still comes from a spend, at the same work as before.
    const std::uint64_t works[] = {1, 10, 266, TurnBudget::kFirstAllowance - 1, TurnBudget::kFirstAllowance};
    for (const std::uint64_t work : works) {
        SCOPED_TRACE(testing::Message() << work << " units a turn");
        TurnBudget budget(4.0);
        budget.runStarts(0);
        std::uint64_t spent = 0;
        while (budget.covers(work)) {
            EXPECT_FALSE(budget.spend(work));
            spent += work;
        }
        EXPECT_LT(spent, TurnBudget::kFirstAllowance);
        EXPECT_GE(spent + work, TurnBudget::kFirstAllowance);
        EXPECT_TRUE(budget.spend(work));
    }
}

}  // namespace
}  // namespace platform::web
