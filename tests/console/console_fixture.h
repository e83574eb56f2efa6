// A console of either variant on a fresh virtual machine, with helpers to look at its screen, and the parameters of
// the suites that hold for both variants.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/program_end.h"
#include "console/variant.h"
#include "platform/virtual/virtual_machine.h"

namespace console_test {

struct ConsoleOnMachine {
    explicit ConsoleOnMachine(platform::virt::VirtualMachineSettings settings = {})
        : ConsoleOnMachine(console::firstVariant(), std::move(settings)) {}
    explicit ConsoleOnMachine(const console::Variant& variant, platform::virt::VirtualMachineSettings settings = {})
        : machine(std::move(settings)), console(machine, variant, "WORM") {}

    [[nodiscard]] std::uint8_t pixel(int x, int y) const {
        return machine.pixels()[platform::ScreenBuffer::indexOf(x, y)];
    }
    [[nodiscard]] std::size_t countPixels(std::uint8_t colour) const {
        std::size_t count = 0;
        for (const auto p : machine.pixels()) count += p == colour ? 1u : 0u;
        return count;
    }
    // Whether any pixel of text row `row` (1 to 30) is lit.
    [[nodiscard]] bool rowHasText(int row) const {
        for (int y = 16 * (row - 1); y < 16 * row; ++y)
            for (int x = 0; x < 640; ++x)
                if (pixel(x, y) != 0) return true;
        return false;
    }

    platform::virt::VirtualMachine machine;
    console::Console console;
};

// A machine with one key pressed at `seconds`, to answer the closing sequence's "Hit any key".
inline platform::virt::VirtualMachineSettings keyPressedAt(double seconds) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({static_cast<std::uint64_t>(seconds * platform::kUnitsPerSecond),
                             {platform::KeyEffect::Kind::Key, {'x', 0x2D}}});
    return settings;
}

// Runs `body`, which must end the program, and gives the exit status it ended with.
inline int exitStatusOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const console::ProgramEnded& ended) {
        return ended.exitStatus;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
}

// A suite run once with each variant: TEST_P(Suite, ...) over `class Suite : public EachVariant {}`, instantiated
// with INSTANTIATE_TEST_SUITE_P(Variants, Suite, kBothVariants, variantName).
class EachVariant : public testing::TestWithParam<const console::Variant*> {
protected:
    [[nodiscard]] const console::Variant& variant() const { return *GetParam(); }
};

inline const auto kBothVariants = testing::Values(&console::firstVariant(), &console::secondVariant());

inline std::string variantName(const testing::TestParamInfo<const console::Variant*>& info) {
    return info.param == &console::firstVariant() ? "FirstVariant" : "SecondVariant";
}

}  // namespace console_test
