// delayTurns must make its turns exactly as that many calls for one turn each would: the same break, stop and limit
// at the same time, the same keys, the same tones. Each case runs once turn by turn and once in runs of turns.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using platform::KeyEffect;
using platform::kUnitsPerSecond;
using platform::virt::VirtualMachineSettings;

struct DelayCase {
    const char* name;
    VirtualMachineSettings settings;
    std::uint16_t counts;
    std::uint32_t turns;
    const char* music = nullptr;           // played before the delay
    std::vector<std::uint64_t> observeAt;  // times the call-start observer asks for
};

struct Outcome {
    std::optional<int> exitStatus;  // unset: the time limit ended the run
    bool reachedLimit = false;
    std::uint64_t endUnits = 0;
    platform::IndexedPixels pixels{};
    std::vector<platform::ToneEvent> tones;
    std::size_t keysQueued = 0, mostKeysQueued = 0, keysDropped = 0;
    std::vector<std::uint64_t> observedUnits;
};

Outcome runDelay(const DelayCase& delay, bool inRuns) {
    ConsoleOnMachine c(delay.settings);
    Outcome outcome;
    if (!delay.observeAt.empty()) {
        c.machine.setCallStartObserver([&](std::uint64_t nowUnits) {
            std::uint64_t next = platform::virt::kNoLimit;
            for (const auto at : delay.observeAt) {
                if (at > nowUnits) next = std::min(next, at);
            }
            outcome.observedUnits.push_back(nowUnits);
            return next;
        });
    }
    try {
        c.console.setScreenMode(12);
        if (delay.music != nullptr) c.console.playMusic(delay.music);
        for (std::uint32_t made = 0; made < delay.turns;) {
            if (inRuns) {
                const std::uint32_t run = c.console.delayTurns(delay.counts, delay.turns - made);
                EXPECT_GE(run, 1u);
                EXPECT_LE(run, delay.turns - made);
                made += run;
            } else {
                c.console.delayTurns(delay.counts, 1);
                ++made;
            }
        }
    } catch (const console::ProgramEnded& ended) {
        outcome.exitStatus = ended.exitStatus;
    } catch (const platform::virt::VirtualTimeLimitReached&) {
        outcome.reachedLimit = true;
    }
    outcome.endUnits = c.machine.nowUnits();
    outcome.pixels = c.machine.pixels();
    outcome.tones = c.machine.toneLog();
    outcome.keysQueued = c.machine.keysQueued();
    outcome.mostKeysQueued = c.machine.mostKeysQueued();
    outcome.keysDropped = c.machine.keysDropped();
    return outcome;
}

VirtualMachineSettings withKeys(std::vector<platform::virt::ScriptedKey> keys,
                                std::uint64_t untilUnits = 3 * kUnitsPerSecond) {
    VirtualMachineSettings settings;
    settings.keys = std::move(keys);
    settings.untilUnits = untilUnits;
    return settings;
}

DelayCase delayOf(const char* name, VirtualMachineSettings settings, std::uint16_t counts, std::uint32_t turns,
                  const char* music = nullptr, std::vector<std::uint64_t> observeAt = {}) {
    return {name, std::move(settings), counts, turns, music, std::move(observeAt)};
}

constexpr KeyEffect kBreak{KeyEffect::Kind::BreakKey, {}};
constexpr KeyEffect kLetter{KeyEffect::Kind::Key, {'a', 0x1E}};

std::vector<DelayCase> delayCases() {
    std::vector<DelayCase> cases;
    cases.push_back(delayOf("quiet", withKeys({}), 10, 5000));
    cases.push_back(delayOf("limit inside a turn", withKeys({}, 12'345), 10, 5000));
    cases.push_back(delayOf("limit at a turn's end", withKeys({}, 12'340), 10, 5000));
    // The break key in the middle of a turn, at a turn's start and one unit after it; a key to end the closing
    // sequence comes later.
    for (const std::uint64_t at : {1'005u, 1'000u, 1'001u, 999u}) {
        cases.push_back(delayOf("break", withKeys({{at, kBreak}, {kUnitsPerSecond, kLetter}}), 10, 5000));
    }
    cases.push_back(delayOf("break with a key pressed beside it",
                            withKeys({{777, kLetter}, {777, kBreak}, {2 * kUnitsPerSecond, kLetter}}), 7, 3000));
    // Keys arriving during the delay stay queued; a flood fills the queue and drops the rest.
    std::vector<platform::virt::ScriptedKey> flood;
    for (int i = 0; i < 20; ++i) flood.push_back({static_cast<std::uint64_t>(500 + 3 * i), kLetter});
    cases.push_back(delayOf("keys during the delay", withKeys(flood), 10, 500));
    VirtualMachineSettings stopped = withKeys({});
    stopped.stopRequestUnits = 4'321;
    cases.push_back(delayOf("stop from outside", stopped, 10, 5000));
    stopped.stopRequestUnits = 4'320;
    cases.push_back(delayOf("stop at a turn's start", stopped, 10, 5000));
    // The tune plays in the background while the turns pass; its ticks and tones keep their times.
    cases.push_back(delayOf("music", withKeys({}), 10, 20000, "MBT255L64CDEFGAB"));
    cases.push_back(delayOf("music and a break", withKeys({{50'000, kBreak}, {kUnitsPerSecond, kLetter}}), 13, 20000,
                            "MBT200L32CEGCEG"));
    cases.push_back(delayOf("observer", withKeys({}), 10, 5000, nullptr, {0, 3'333, 3'340, 40'000}));
    cases.push_back(
        delayOf("long turns", withKeys({{2'000'000, kBreak}, {3'000'000, kLetter}}, 5 * kUnitsPerSecond), 16384, 300));
    return cases;
}

TEST(DelayTurns, MakeTheTurnsAsOneCallPerTurnWould) {
    for (const DelayCase& delay : delayCases()) {
        SCOPED_TRACE(delay.name);
        const Outcome single = runDelay(delay, false);
        const Outcome runs = runDelay(delay, true);
        EXPECT_EQ(runs.exitStatus, single.exitStatus);
        EXPECT_EQ(runs.reachedLimit, single.reachedLimit);
        EXPECT_EQ(runs.endUnits, single.endUnits);
        EXPECT_TRUE(runs.pixels == single.pixels);
        EXPECT_EQ(runs.tones, single.tones);
        EXPECT_EQ(runs.keysQueued, single.keysQueued);
        EXPECT_EQ(runs.mostKeysQueued, single.mostKeysQueued);
        EXPECT_EQ(runs.keysDropped, single.keysDropped);
        EXPECT_EQ(runs.observedUnits, single.observedUnits);
    }
}

TEST(DelayTurns, ShowTheBreakAndReachTheEndsTheCasesAreAbout) {
    // Guards against a table that no longer tests anything: the break cases end with "*Break*" and status 0,
    // the limit cases at the limit, the music case with tones.
    for (const DelayCase& delay : delayCases()) {
        SCOPED_TRACE(delay.name);
        const Outcome single = runDelay(delay, false);
        const std::string name = delay.name;
        if (name.rfind("break", 0) == 0 || name == "long turns") {
            EXPECT_EQ(single.exitStatus, 0);
        }
        if (name.rfind("limit", 0) == 0) {
            EXPECT_TRUE(single.reachedLimit);
        }
        if (name == "music") {
            EXPECT_GE(single.tones.size(), 7u);  // a tone at least for each of the seven notes
        }
        if (name == "observer") {
            // The first call, the first turn at or after 3333 (3340, which also covers 3340), and 40000.
            EXPECT_EQ(single.observedUnits, (std::vector<std::uint64_t>{0, 3'340, 40'000}));
        }
    }
}

TEST(DelayTurns, TheMachineMakesEveryTurnThatEndsBeforeItsNextEventInOneStep) {
    platform::virt::VirtualMachine quiet(withKeys({}));
    EXPECT_EQ(quiet.delayTurns(10, 5000), 5000u);
    EXPECT_EQ(quiet.nowUnits(), 50'000u);

    platform::virt::VirtualMachine keyed(withKeys({{20'005, kLetter}}));
    EXPECT_EQ(keyed.delayTurns(10, 5000), 2000u);  // the turns that end before the key
    EXPECT_EQ(keyed.delayTurns(10, 3000), 1u);     // the turn in which it comes, alone
    EXPECT_EQ(keyed.delayTurns(10, 2999), 1u);     // and one at a time until a check has taken it in
    EXPECT_FALSE(keyed.takeBreakRequest());
    EXPECT_EQ(keyed.delayTurns(10, 2998), 2998u);
    EXPECT_EQ(keyed.nowUnits(), 50'000u);
    EXPECT_EQ(keyed.keysQueued(), 1u);

    // The limit: the last turn of a run ends before it, the turn that reaches it is made alone and, as every cost,
    // ends at the limit.
    platform::virt::VirtualMachine limited(withKeys({}, 12'345));
    EXPECT_EQ(limited.delayTurns(10, 5000), 1234u);
    EXPECT_EQ(limited.nowUnits(), 12'340u);
    EXPECT_EQ(limited.delayTurns(10, 5000), 1u);
    EXPECT_EQ(limited.nowUnits(), 12'345u);
}

}  // namespace
