// The worm program as the saver starts it, on the virtual machine: straight onto the worm screen, in the saver's
// settings, with Esc still giving the program's defaults; and silent.
#include <gtest/gtest.h>

#include <optional>

#include "console/console.h"
#include "console/program_end.h"
#include "platform/virtual/virtual_machine.h"
#include "program/worm_program.h"
#include "saver/saver_console.h"

namespace {

struct Pass {
    std::uint64_t atUnits;
    program::WormSettings settings;
};

class Passes final : public program::PassObserver {
public:
    explicit Passes(platform::virt::VirtualMachine& machine) : machine_(machine) {}
    void afterPass(const program::WormState& worm) override { passes.push_back({machine_.nowUnits(), worm}); }
    std::vector<Pass> passes;

private:
    platform::virt::VirtualMachine& machine_;
};

TEST(SaverStart, TheWormCrawlsAtOnceInTheSaversSettingsAndEscGivesTheDefaults) {
    constexpr std::uint64_t kEscUnits = 3 * platform::kUnitsPerSecond;
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({kEscUnits, platform::KeyEffect{platform::KeyEffect::Kind::Key, platform::PcKey{0x1B, 1}}});
    settings.untilUnits = 4 * platform::kUnitsPerSecond;
    platform::virt::VirtualMachine machine(settings);
    console::Console console(machine, console::firstVariant(), "WORMSAVER");
    saver::SaverConsole silent(console, std::nullopt, true);
    Passes observer(machine);
    program::WormSettings start;
    start.ringCount = 20;
    start.ringRadius = 12;
    start.keepRings = 1;
    try {
        (void)console::runToExitStatus([&] {
            program::runWormProgram(silent, program::englishTexts(), &observer,
                                    {.titleScreen = false, .settings = start});
        });
        FAIL() << "the program ended";
    } catch (const platform::virt::VirtualTimeLimitReached&) {}
    ASSERT_FALSE(observer.passes.empty());
    // The calibration's second, then the first pass: no title screen, no tune and no prompt waiting for a key.
    EXPECT_LT(observer.passes.front().atUnits, platform::kUnitsPerSecond * 11 / 10);
    EXPECT_EQ(observer.passes.front().settings.ringCount, 20);
    EXPECT_EQ(observer.passes.front().settings.ringRadius, 12);
    EXPECT_EQ(observer.passes.front().settings.keepRings, 1);
    const Pass& last = observer.passes.back();
    EXPECT_GT(last.atUnits, kEscUnits);
    EXPECT_EQ(last.settings.ringCount, program::WormSettings{}.ringCount);
    EXPECT_EQ(last.settings.keepRings, 0);
    // Not a tone, the Esc's tune included.
    EXPECT_TRUE(machine.toneLog().empty());
}

}  // namespace
