/*
 * Checks that readKey hands over queued keys one per call and returns at once when none waits. An
 * ordinary key comes back as one character, an extended key as a zero character followed by its
 * code, and an empty string means no key was delivered. Keys are scripted for time 0, so they are
 * queued before the first read.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/console/console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using platform::KeyEffect;

// Every key gets time 0, so the order of the list alone decides the order in which they are read.
platform::virt::VirtualMachineSettings withKeys(std::initializer_list<platform::PcKey> keys) {
    platform::virt::VirtualMachineSettings settings;
    for (const auto key : keys) settings.keys.push_back({0, {KeyEffect::Kind::Key, key}});
    return settings;
}

class ReadKey : public console_test::EachVariant {};

TEST_P(ReadKey, GivesNothingAtOnceWhenNoKeyWaits) {
    ConsoleOnMachine c(variant());
    EXPECT_EQ(c.console.readKey(), "");
    EXPECT_EQ(c.machine.nowUnits(), 0u);
}

TEST(FirstVariantReadKey, GivesOrdinaryAndExtendedKeysInOrderAndDropsUnlistedExtendedOnes) {
    ConsoleOnMachine c(withKeys({{'+', 0x0D}, {0, 133}, {0, 141} /* Ctrl+Up */, {0, 75}, {27, 1}}));
    EXPECT_EQ(c.console.readKey(), "+");
    // The length is given because a plain literal would end at its leading zero character; 0x85 is
    // the code 133 scripted above.
    EXPECT_EQ(c.console.readKey(), std::string("\0\x85", 2));
    // An empty result therefore does not prove the queue empty in this variant: the next call
    // still finds the key with code 75.
    EXPECT_EQ(c.console.readKey(), "");  // taken from the queue and dropped
    EXPECT_EQ(c.console.readKey(), std::string("\0K", 2));
    EXPECT_EQ(c.console.readKey(), "\x1b");
    EXPECT_EQ(c.console.readKey(), "");
}

TEST_P(ReadKey, TheQueueKeepsFifteenKeysAndDropsTheRest) {
    platform::virt::VirtualMachineSettings settings;
    for (int i = 0; i < 20; ++i)
        settings.keys.push_back({0, {KeyEffect::Kind::Key, {static_cast<std::uint8_t>('a' + i), 0x1E}}});
    ConsoleOnMachine c(variant(), settings);
    std::string got;
    // Stopping at the first empty string is sound here because only ordinary keys are scripted. Of
    // the 20 letters a to t, a to o fit and the last 5 are dropped.
    for (std::string key = c.console.readKey(); !key.empty(); key = c.console.readKey()) got += key;
    EXPECT_EQ(got, "abcdefghijklmno");
    EXPECT_EQ(c.machine.keysDropped(), 5u);
}

TEST(SecondVariantReadKey, EveryExtendedKeyIsDelivered) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({0, {KeyEffect::Kind::Key, {0, 141}}});  // Ctrl+Up, which the first variant drops
    settings.keys.push_back({0, {KeyEffect::Kind::Key, {0, 1}}});    // Alt+Esc
    ConsoleOnMachine c(console::secondVariant(), settings);
    EXPECT_EQ(c.console.readKey(), std::string("\0\x8d", 2));
    EXPECT_EQ(c.console.readKey(), std::string("\0\x01", 2));
    EXPECT_EQ(c.console.readKey(), "");
}

INSTANTIATE_TEST_SUITE_P(Variants, ReadKey, console_test::kBothVariants, console_test::variantName);

}  // namespace
