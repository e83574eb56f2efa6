// Long runs on the virtual machine with a random key script, and floods of keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "platform/virtual/virtual_machine.h"
#include "program/number_conventions.h"
#include "program/worm_program.h"
#include "tests/program/program_run.h"
#include "tools/wormsim/key_script.h"

namespace {

using platform::kUnitsPerSecond;
using program::WormState;

// How long the soak runs, in virtual seconds: WORM_SOAK_SECONDS, two hours when unset.
double soakSeconds() {
    const char* text = std::getenv("WORM_SOAK_SECONDS");
    return text != nullptr ? std::atof(text) : 7200.0;
}

// A few keys a second: every key of the table but Enter, and keys that are not in it.
std::string randomKeyScript(double fromSeconds, double untilSeconds, std::uint32_t seed) {
    // Enter is left out because it ends the program, and the soak has to run up to its time limit.
    static const std::vector<std::string> kKeys = {"Left", "Right", "End", "Home", "Up", "Down", "Space", "0", ".",
                                                   "PageUp", "PageDown", "Insert", "Delete", "F12", "F11", "F10", "+",
                                                   "-", "Esc",
                                                   // not in the table
                                                   "a", "F1", "Tab", "Ctrl+Up", "Alt+x", "Shift+F5", "Backspace", "Z"};
    // The seed repeats the script on one standard library; how the distributions work is left to
    // each library, so another may give other keys.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> gap(0.05, 0.6);
    std::uniform_int_distribution<std::size_t> pick(0, kKeys.size() - 1);
    std::ostringstream script;
    script << "0.1 x\n";
    // Gaps average 0.325 seconds, about three keys a second. The stream writes six significant
    // digits, so 7199.1234 becomes 7199.12, still finer than the smallest gap of 0.05, and the
    // times stay in order.
    for (double t = fromSeconds; t < untilSeconds; t += gap(random)) script << t << ' ' << kKeys[pick(random)] << '\n';
    return script.str();
}

// Checks every setting and the newest track point after every pass.
class InvariantChecker final : public program::PassObserver {
public:
    void afterPass(const WormState& worm) override {
        ++passes;
        // Passes go on being counted after a violation, but only the first one is kept, since
        // later ones may just follow from it.
        if (!firstViolation.empty()) return;
        const auto check = [&](bool holds, const char* what) {
            if (!holds && firstViolation.empty())
                firstViolation = std::string(what) + " after pass " + std::to_string(passes);
        };
        check(worm.ringCount >= 1 && worm.ringCount <= worm.trackTop && worm.trackTop == 50, "ringCount");
        check(worm.ringRadius >= 1 && worm.ringRadius <= 20, "ringRadius");
        check(worm.ringSpacing >= 1 && worm.ringSpacing <= 40, "ringSpacing");
        // Ten float steps of a tenth up from 1 end at 2.0000002, and five down at 0.49999991, so
        // bounds of 2 and 0.5 would fail on values the keys can reach.
        check(worm.headScale >= 1.0f && worm.headScale <= 2.0000002f, "headScale");
        check(worm.flexibility >= 0.49999991f && worm.flexibility <= 2.0000002f, "flexibility");
        check(worm.ringColour >= 0 && worm.ringColour <= 15, "ringColour");
        check(worm.headColour >= 0 && worm.headColour <= 15, "headColour");
        check(worm.backgroundColour >= 0 && worm.backgroundColour <= 14, "backgroundColour");
        check(worm.delayCount >= 1 && worm.delayCount <= 16384, "delayCount");
        // The OR exceeds 1 as soon as one flag has a higher bit set: 2 and 1 give 3. A negative
        // flag could slip through, as -1 makes the whole OR -1, hence the separate tests against
        // 0.
        check((worm.keepRings | worm.colourCycling | worm.hidePath | worm.statusShown) <= 1 && worm.keepRings >= 0 &&
                  worm.colourCycling >= 0 && worm.hidePath >= 0 && worm.statusShown >= 0,
              "a flag");
        // Zero means no factor seen yet; the first pass's factor is kept, and later passes must
        // match it exactly.
        if (calibrationFactor == 0.0f) calibrationFactor = worm.calibrationFactor;
        check(worm.calibrationFactor == calibrationFactor && calibrationFactor >= 1.0f, "calibrationFactor");
        // The newest point, clamped in this pass's step with the head radius of the settings the step saw: those
        // of the pass before, since this pass's key came after the step.
        const double headRadius = static_cast<float>(stepRingRadius * static_cast<double>(stepHeadScale));
        // Saved only after headRadius is worked out, so the next pass is checked with the settings
        // its step will see.
        stepRingRadius = worm.ringRadius;
        stepHeadScale = worm.headScale;
        const std::int16_t x = worm.trackX[50];
        const std::int16_t y = worm.trackY[50];
        // With radius 5 and scale 1.1 the head radius is 5.5, so x runs from 6 to 634, as 634.5
        // goes to the even side; y runs from 22 to 474, the extra 16 keeping the head below the
        // top rows.
        check(x >= program::toInt16(headRadius) && x <= program::toInt16(640.0 - headRadius), "the newest x");
        check(y >= program::toInt16(headRadius + 16.0) && y <= program::toInt16(480.0 - headRadius), "the newest y");
    }

    std::uint64_t passes = 0;
    std::string firstViolation;
    float calibrationFactor = 0.0f;
    std::int16_t stepRingRadius = 5;  // the defaults, for the first pass
    float stepHeadScale = 1.0f;
};

class Soak : public program_test::EachProgram {};

// Starts the clock half the run before midnight: a run of two hours starts at 23:00. Half the run
// must fit in one day, as the start time is an unsigned difference.
TEST_P(Soak, RandomKeysAcrossMidnightKeepEverySettingInRange) {
    const double seconds = soakSeconds();
    std::istringstream in(randomKeyScript(5.0, seconds, 20261222));
    auto keys = recorder::parseKeyScript(in);
    ASSERT_EQ(keys.error, "");
    platform::virt::VirtualMachineSettings settings;
    settings.keys = keys.keys;
    // Midnight comes halfway.
    settings.startTimeOfDayUnits = platform::kUnitsPerDay - static_cast<std::uint64_t>(seconds / 2 * kUnitsPerSecond);
    settings.untilUnits = static_cast<std::uint64_t>(seconds * kUnitsPerSecond);
    platform::virt::VirtualMachine machine(settings);
    console::Console console(machine, build().variant, build().moduleName);
    InvariantChecker checker;
    bool reachedTheEnd = false;
    try {
        (void)console::runToExitStatus([&] { program::runWormProgram(console, build().edition, &checker); });
    } catch (const platform::virt::VirtualTimeLimitReached&) {
        // The time limit's exception is the expected way out; a program that returns by itself
        // leaves this false.
        reachedTheEnd = true;
    }
    EXPECT_TRUE(reachedTheEnd) << "the program ended before the soak was over";
    EXPECT_EQ(checker.firstViolation, "");
    // Without enough passes an empty firstViolation would prove little.
    EXPECT_GT(checker.passes, 1000u);
    EXPECT_LE(machine.mostKeysQueued(), 15u);
    RecordProperty("passes", std::to_string(checker.passes));
    RecordProperty("keys", std::to_string(keys.keys.size()));
}

// 1000 keys at one virtual instant: the first 15 are kept and read in order, the rest dropped.
void expectFloodKeepsFifteen(const recorder::ProgramBuild& build, double atSeconds) {
    std::string script;
    if (atSeconds > 3.0) script += "0.1 x\n";
    const std::string keys = "abcdefghijklmnopqrstuvwxyz";
    // The letters cycle, so the first fifteen are a to o, and a sixteenth key kept would show as
    // p.
    for (int i = 0; i < 1000; ++i)
        script += std::to_string(atSeconds) + " " + keys[static_cast<std::size_t>(i) % 26] + "\n";
    const auto run = program_test::runProgram(build, script, atSeconds + 3.0);
    std::string read;
    for (const auto& entry : run.trace) {
        // Skips empty readings and the opening x; x is only the 24th letter of the flood, so the
        // expected fifteen lose nothing. The prefix is 11 characters long, so position 11 holds
        // the key.
        if (entry.call.rfind("readKey = \"", 0) == 0 && entry.call != "readKey = \"\"" &&
            entry.call != "readKey = \"x\"")
            read += entry.call.substr(11, 1);
    }
    EXPECT_EQ(read, "abcdefghijklmno");
}

class KeyFlood : public program_test::EachProgram {};

TEST_P(KeyFlood, ThousandKeysAtOnceKeepTheFirstFifteen) { expectFloodKeepsFifteen(build(), 5.0); }

// At 1.2 seconds no x goes first, so the flood holds the first keys the program gets.
TEST_P(KeyFlood, ThousandKeysWhileTheTunePlaysKeepTheFirstFifteen) { expectFloodKeepsFifteen(build(), 1.2); }

INSTANTIATE_TEST_SUITE_P(Programs, Soak, program_test::kAllPrograms, program_test::programName);
INSTANTIATE_TEST_SUITE_P(Programs, KeyFlood, program_test::kAllPrograms, program_test::programName);

}  // namespace
