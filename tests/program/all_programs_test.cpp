// The tests every program passes, each run with the four programs: their editions and console variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/virtual/screen_png.h"
#include "program/editions/edition_texts.h"
#include "program/shared_texts.h"
#include "tests/program/program_run.h"

namespace {

using platform::kUnitsPerSecond;
using program_test::ProgramRun;

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte <= 0x7E && c != '"' && c != '\\') {
            result += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            result += "\\x";
            result += kHex[byte >> 4];
            result += kHex[byte & 15];
        }
    }
    return result + "\"";
}

const std::string kTitleTune = "playMusic \"l21o4c+<b-a>ga-cd\"";

class EveryProgram : public program_test::EachProgram {
protected:
    [[nodiscard]] std::string promptPrint() const { return "printLine " + quoted(build().edition.promptText); }
    // The title screen of the program's edition.
    [[nodiscard]] std::string goldenTitle() const {
        return std::string(WORM_GOLDEN_FOLDER) +
               (&build().edition == &program::dutchTexts() ? "/title_dutch.png" : "/title_english.png");
    }
};

class TitleScreen : public EveryProgram {};
class Prompt : public EveryProgram {};
class Enter : public EveryProgram {};
class Keys : public EveryProgram {};
class BreakKey : public EveryProgram {};
// The programs of the second variant only.
class SecondVariantBreakKey : public EveryProgram {};

TEST_P(TitleScreen, EqualsTheGoldenImageAtTheBlinkingPrompt) {
    // Regenerate with: wormsim --program NAME --until 1.9 --png tests/golden/title_EDITION.png
    const ProgramRun run = runScript("", 1.9);
    const auto golden = platform::virt::readScreenPng(goldenTitle().c_str());
    ASSERT_EQ(golden.error, "");
    std::size_t differing = 0;
    for (std::size_t i = 0; i < golden.pixels.size(); ++i) differing += golden.pixels[i] != run.screen[i] ? 1u : 0u;
    EXPECT_EQ(differing, 0u);
}

TEST_P(TitleScreen, ComesAfterTheTuneInItsOrderOfRowsAndColours) {
    const ProgramRun run = runScript("", 1.9);
    const auto calls = run.commandCalls(0, 40);
    std::vector<std::string> expected = {"setScreenMode 12",
                                         kTitleTune,
                                         "setTextColour 13",
                                         "locateCursor 2 1",
                                         "printLine " + quoted(program::texts::kBanner),
                                         "printLine \"\"",
                                         "setTextColour 11",
                                         "printLine " + quoted(program::texts::kPatternRow4),
                                         "setTextColour 10",
                                         "printLine " + quoted(program::texts::kPatternRow5),
                                         "setTextColour 11",
                                         "printLine " + quoted(program::texts::kPatternRow6),
                                         "setTextColour 10",
                                         "printLine " + quoted(program::texts::kPatternRow7),
                                         "setTextColour 7",
                                         "locateCursor 10 1"};
    for (const auto row : build().edition.keyRows) expected.push_back("printLine " + quoted(row));
    for (const std::string& call : {std::string("setTextColour 14"), std::string("locateCursor 25 17"),
                                    "printLine " + quoted(program::texts::kCreditLine)})
        expected.push_back(call);
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    // Then the seed from the clock, the short note and the prompt.
    EXPECT_EQ(calls[expected.size()].rfind("seedRandom ", 0), 0u);
    EXPECT_EQ(calls[expected.size() + 1], "playMusic \"o4l12d\"");
    EXPECT_EQ(calls[expected.size() + 2], "setTextColour 11");
    EXPECT_EQ(calls[expected.size() + 3], "locateCursor 28 18");
    EXPECT_EQ(calls[expected.size() + 4], promptPrint());
}

TEST_P(Prompt, BlinksEveryHalfSecondInElevenAndFive) {
    const ProgramRun run = runScript("", 4.6);
    std::vector<std::uint64_t> times;
    std::vector<std::string> colours;
    for (std::size_t i = run.find(promptPrint()); i < run.trace.size(); i = run.find(promptPrint(), i + 1)) {
        times.push_back(run.trace[i].atUnits);
        colours.push_back(run.trace[i - 2].call);
    }
    ASSERT_EQ(times.size(), 6u);
    EXPECT_EQ(colours, (std::vector<std::string>{"setTextColour 11", "setTextColour 5", "setTextColour 11",
                                                 "setTextColour 5", "setTextColour 11", "setTextColour 5"}));
    // Half a second on the clock: the first variant's counts hundredths, the second's whole ticks of 54.9 ms.
    const double longest = secondVariant() ? 0.5 + 0.055 : 0.51;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double seconds = static_cast<double>(times[i] - times[i - 1]) / kUnitsPerSecond;
        EXPECT_GE(seconds, 0.49);
        EXPECT_LE(seconds, longest);
    }
}

TEST_P(Prompt, AKeyPressedDuringTheTuneLeavesAfterTheFirstHalfSecondAndOpensTheWormScreen) {
    const ProgramRun run = runScript("0.1 F5\n", 4.0);  // an extended key leaves it like any other
    const std::size_t prompt = run.find(promptPrint());
    ASSERT_LT(prompt, run.trace.size());
    EXPECT_EQ(run.find(promptPrint(), prompt + 1), run.trace.size());
    EXPECT_EQ(run.commandCalls(prompt + 1, 7),
              (std::vector<std::string>{"readKey = \"\\x00?\"", "clearScreen", "fillBox 0 16 640 480 4",
                                        "setTextColour 11", "locateCursor 1 1", "printLine \"WORM\"", kTitleTune}));
    const double leftAt =
        static_cast<double>(run.trace[run.find("clearScreen")].atUnits - run.trace[prompt].atUnits) / kUnitsPerSecond;
    EXPECT_NEAR(leftAt, 0.5, 0.06);
    // Then the first rings, and the worm crawls.
    EXPECT_LT(run.find("drawCircle", run.find("printLine \"WORM\"")), run.trace.size());
}

TEST_P(Prompt, AHalfSecondThatSpansMidnightEnds) {
    platform::virt::VirtualMachineSettings settings;
    // The first prompt comes about 1.65 s into the run: here at 23:59:59.80.
    settings.startTimeOfDayUnits = platform::kUnitsPerDay - static_cast<std::uint64_t>(1.85 * kUnitsPerSecond);
    const ProgramRun run = runScript("", 3.0, settings);
    const std::size_t first = run.find(promptPrint());
    const std::size_t second = run.find(promptPrint(), first + 1);
    ASSERT_LT(second, run.trace.size());
    EXPECT_NEAR(static_cast<double>(run.trace[second].atUnits - run.trace[first].atUnits) / kUnitsPerSecond, 0.5, 0.06);
}

// The time of the tone log's last speaker switch, in seconds after the tune that Enter played.
double tuneHeardAfterEnter(const ProgramRun& run) {
    const std::size_t enter = run.find("readKey = \"\\x0d\"");
    const std::uint64_t playedAt = run.trace.at(enter + 1).atUnits;
    std::uint64_t lastSwitch = 0;
    for (const auto& event : run.tones)
        if (event.atUnits >= playedAt) lastSwitch = event.atUnits;
    return static_cast<double>(lastSwitch - playedAt) / kUnitsPerSecond;
}

TEST_P(Enter, PlaysTheStopTuneAndEndsWithStatusZero) {
    const ProgramRun run = runScript("0.1 x\n5 Enter\n", 10.0);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.trace.back().call, "endProgram");
    // The tune's 385 ticks last 0.66 s. The first variant cuts its last note off; the second plays it to its end.
    const double heard = tuneHeardAfterEnter(run);
    if (secondVariant()) {
        EXPECT_GE(heard, 385.0 * 2048 / kUnitsPerSecond);
    } else {
        EXPECT_LT(heard, 330.0 * 2048 / kUnitsPerSecond);
    }
}

TEST_P(Keys, AKeyTheFirstVariantDropsCountsAsAKeyNotInTheTableInTheSecond) {
    // A message at 5.00 s; Ctrl+Up read in the pass in which the two seconds are up.
    const ProgramRun run = runScript("0.1 x\n5 Left\n7.01 Ctrl+Up\n", 8.0);
    const std::size_t ctrlUp =
        run.find(secondVariant() ? "readKey = \"\\x00\\x8d\"" : "readKey = \"\"", run.find("printUsing \"L =###\" 9"));
    ASSERT_LT(ctrlUp, run.trace.size());
    const std::size_t restore = run.find("printLine \"WORM      \"");
    ASSERT_LT(restore, run.trace.size());
    if (secondVariant()) {
        EXPECT_GT(restore, ctrlUp);
        EXPECT_EQ(run.commandCalls(ctrlUp + 1, 2),
                  (std::vector<std::string>{"locateCursor 1 1", "printLine \"WORM      \""}));
    }
    // In both, the restore comes in the first pass that reads no key.
    EXPECT_EQ(run.trace[restore - 1].call, "locateCursor 1 1");
    EXPECT_EQ(run.trace[restore - 3].call, "readKey = \"\"");
}

TEST_P(BreakKey, EndsTheProgramWithStatusZero) {
    // The first variant: at once, with "*Break*", and a key after the closing pause. The second: at the next text
    // output, here the title restore, which is not drawn, and without a message.
    const ProgramRun run =
        runScript(secondVariant() ? "0.1 x\n5 Left\n6 Ctrl+Break\n" : "0.1 x\n5 Left\n6 Ctrl+Break\n7 x\n", 10.0);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0);
    const std::uint64_t endedAt = run.trace.back().atUnits;
    if (secondVariant()) {
        EXPECT_EQ(run.trace.back().call, "printLine \"WORM      \"");
        EXPECT_NEAR(static_cast<double>(endedAt) / kUnitsPerSecond, 7.0, 0.06);
    } else {
        EXPECT_NE(run.trace.back().call, "printLine \"WORM      \"");
        EXPECT_NEAR(static_cast<double>(endedAt) / kUnitsPerSecond, 6.0, 0.01);
    }
}

TEST_P(SecondVariantBreakKey, EndsAtAKeyReadingThatFindsAKey) {
    const ProgramRun run = runScript("0.1 x\n5 Ctrl+Break\n5.5 Right\n", 10.0);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.trace.back().call, "readKey");
    EXPECT_NEAR(static_cast<double>(run.trace.back().atUnits) / kUnitsPerSecond, 5.5, 0.01);
    EXPECT_EQ(run.find("printUsing"), run.trace.size());
}

INSTANTIATE_TEST_SUITE_P(Programs, TitleScreen, program_test::kAllPrograms, program_test::programName);
INSTANTIATE_TEST_SUITE_P(Programs, Prompt, program_test::kAllPrograms, program_test::programName);
INSTANTIATE_TEST_SUITE_P(Programs, Enter, program_test::kAllPrograms, program_test::programName);
INSTANTIATE_TEST_SUITE_P(Programs, Keys, program_test::kAllPrograms, program_test::programName);
INSTANTIATE_TEST_SUITE_P(Programs, BreakKey, program_test::kAllPrograms, program_test::programName);
INSTANTIATE_TEST_SUITE_P(Programs, SecondVariantBreakKey, testing::Values("worm2", "kevrin2"),
                         program_test::programName);

}  // namespace
