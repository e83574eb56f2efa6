/*
 * Checks readKey against keys that the virtual machine is set to press at time 0. An ordinary key
 * reads as one character, an extended key as a zero byte followed by its scan code, and an empty
 * string means that this reading gave no key.
 */
#include <gtest/gtest.h>

#include <string>

#include "console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using platform::KeyEffect;

platform::virt::VirtualMachineSettings withKeys(std::initializer_list<platform::PcKey> keys) {
    platform::virt::VirtualMachineSettings settings;
    for (const auto key : keys) settings.keys.push_back({0, {KeyEffect::Kind::Key, key}});
    return settings;
}

TEST(ReadKey, GivesNothingAtOnceWhenNoKeyWaits) {
    ConsoleOnMachine c;
    EXPECT_EQ(c.console.readKey(), "");
    EXPECT_EQ(c.machine.nowUnits(), 0u);
}

TEST(ReadKey, GivesOrdinaryAndExtendedKeysInOrderAndDropsUnlistedExtendedOnes) {
    ConsoleOnMachine c(withKeys({{'+', 0x0D}, {0, 133}, {0, 141} /* Ctrl+Up */, {0, 75}, {27, 1}}));
    EXPECT_EQ(c.console.readKey(), "+");
    // The length is given because the text starts with a zero byte, at which a plain literal would
    // end. 0x85 is 133, the scan code pressed.
    EXPECT_EQ(c.console.readKey(), std::string("\0\x85", 2));
    EXPECT_EQ(c.console.readKey(), "");  // taken from the queue and dropped
    EXPECT_EQ(c.console.readKey(), std::string("\0K", 2));
    EXPECT_EQ(c.console.readKey(), "\x1b");
    EXPECT_EQ(c.console.readKey(), "");
}

TEST(ReadKey, TheQueueKeepsFifteenKeysAndDropsTheRest) {
    platform::virt::VirtualMachineSettings settings;
    for (int i = 0; i < 20; ++i)
        settings.keys.push_back({0, {KeyEffect::Kind::Key, {static_cast<std::uint8_t>('a' + i), 0x1E}}});
    ConsoleOnMachine c(settings);
    std::string got;
    // An empty reading ends the loop, which works here because no key in this script is an
    // extended one that readKey drops.
    for (std::string key = c.console.readKey(); !key.empty(); key = c.console.readKey()) got += key;
    EXPECT_EQ(got, "abcdefghijklmno");
    EXPECT_EQ(c.machine.keysDropped(), 5u);
}

}  // namespace
