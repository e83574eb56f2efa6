// The virtual machine's keyboard as the Platform interface promises it: the scripted keys reach the queue at their
// time, and takeBreakRequest is true once for each press of the break key, however many came since the last call.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/virtual/virtual_machine.h"

namespace {

using platform::KeyEffect;
using platform::PcKey;
using platform::virt::ScriptedKey;
using platform::virt::VirtualMachine;
using platform::virt::VirtualMachineSettings;

ScriptedKey breakPress(std::uint64_t atUnits) { return {atUnits, {KeyEffect::Kind::BreakKey, {}}}; }
ScriptedKey key(std::uint64_t atUnits, char character) {
    return {atUnits, {KeyEffect::Kind::Key, {static_cast<std::uint8_t>(character), 0x1E}}};
}

struct BreakCase {
    const char* name;
    std::vector<ScriptedKey> script;
    std::uint64_t takeAtUnits;  // when the presses are taken, all at once
    int presses;                // how many of them are due by then
    std::string keys;           // the characters the queue holds then, in order
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class BreakPresses : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakPresses, AreTakenOnceEachAndLeaveTheKeysAlone) {
    const BreakCase& c = GetParam();
    VirtualMachineSettings settings;
    settings.keys = c.script;
    VirtualMachine machine(settings);
    machine.sleepUnits(c.takeAtUnits);

    int taken = 0;
    while (machine.takeBreakRequest()) {
        ++taken;
        ASSERT_LE(taken, static_cast<int>(c.script.size())) << "more break requests than presses";
    }
    EXPECT_EQ(taken, c.presses);
    EXPECT_FALSE(machine.takeBreakRequest()) << "a press is taken only once";

    std::string queued;
    for (std::optional<PcKey> k = machine.takeKey(); k; k = machine.takeKey()) {
        queued += static_cast<char>(k->character);
    }
    EXPECT_EQ(queued, c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    VirtualMachine, BreakPresses,
    testing::Values(BreakCase{"OnePress", {breakPress(10)}, 100, 1, ""},
                    BreakCase{"TwoAtTheSameTime", {breakPress(10), breakPress(10)}, 100, 2, ""},
                    BreakCase{"ThreeApart", {breakPress(10), breakPress(20), breakPress(30)}, 100, 3, ""},
                    BreakCase{"AmongKeys", {key(5, 'a'), breakPress(10), key(15, 'b'), breakPress(20)}, 100, 2, "ab"},
                    BreakCase{
                        "OnlyThoseDue", {breakPress(10), breakPress(50), breakPress(200), key(300, 'c')}, 100, 2, ""}),
    [](const testing::TestParamInfo<BreakCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(VirtualMachineBreak, APressThatComesLaterIsTakenThenToo) {
    VirtualMachineSettings settings;
    settings.keys = {breakPress(10), breakPress(10), breakPress(200)};
    VirtualMachine machine(settings);
    machine.sleepUnits(100);
    EXPECT_TRUE(machine.takeBreakRequest());
    // Emptying the keyboard queue leaves the presses pending.
    machine.discardKeys();
    machine.sleepUnits(100);
    EXPECT_TRUE(machine.takeBreakRequest());
    EXPECT_TRUE(machine.takeBreakRequest());
    EXPECT_FALSE(machine.takeBreakRequest());
}

}  // namespace
