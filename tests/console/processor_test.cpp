// The processor check each variant makes before anything else.
#include <gtest/gtest.h>

#include "tests/console/console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using console_test::exitStatusOf;

TEST(SecondVariantProcessor, AnOlderProcessorIsRefusedBeforeAnythingElse) {
    platform::virt::VirtualMachine machine({});
    // 286 is below the 80386 that the second variant asks for. Construction still succeeds; it is
    // the first call, setScreenMode, that ends the program with status 1, before the display
    // changes or the clock moves.
    console::Console console(machine, console::secondVariant(), "WORM2", 286);
    EXPECT_EQ(exitStatusOf([&] { console.setScreenMode(12); }), 1);
    ASSERT_EQ(machine.diagnostics().size(), 1u);
    EXPECT_EQ(machine.diagnostics()[0], "No 80386+");
    EXPECT_FALSE(machine.graphicsShown());
    EXPECT_EQ(machine.nowUnits(), 0u);
}

// The same 286 that stops the second variant is accepted here: the mode is set and no diagnostic
// is left.
TEST(FirstVariantProcessor, AnOlderProcessorRunsAsWell) {
    platform::virt::VirtualMachine machine({});
    console::Console console(machine, console::firstVariant(), "WORM", 286);
    console.setScreenMode(12);
    EXPECT_TRUE(machine.graphicsShown());
    EXPECT_TRUE(machine.diagnostics().empty());
}

class Processor : public console_test::EachVariant {};

TEST_P(Processor, ThisMachinePasses) {
    ConsoleOnMachine c(variant());
    c.console.setScreenMode(12);
    EXPECT_TRUE(c.machine.graphicsShown());
}

INSTANTIATE_TEST_SUITE_P(Variants, Processor, console_test::kBothVariants, console_test::variantName);

}  // namespace
