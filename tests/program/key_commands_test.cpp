/*
 * Feeds timed key scripts to a whole simulated run and checks the command keys by the calls left
 * in its trace. scriptOf turns a list of keys into a script, runProgram plays it up to a given
 * second, and messagesOf picks the status messages out of the trace. A setting's value is mostly
 * seen only through the message that reports it, so the tests count the messages before they index
 * them. Times in a script are seconds from the start of the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/program/program_run.h"

namespace {

using program_test::ProgramRun;
using program_test::runProgram;

// A key leaves the title prompt at once; the command keys come once the worm crawls.
constexpr const char* kLeavePrompt = "0.1 x\n";
constexpr double kCommandsFrom = 6.0;

// The script: the prompt key, then `keys` one per hundredth of a second from kCommandsFrom on.
std::string scriptOf(const std::vector<std::string>& keys, double spacing = 0.01) {
    // The prompt key must come first, as the program waits at the title until a key is pressed.
    // With the default spacing the second key's line reads "6.010000 Right".
    std::string script = kLeavePrompt;
    for (std::size_t i = 0; i < keys.size(); ++i)
        script += std::to_string(kCommandsFrom + spacing * static_cast<double>(i)) + " " + keys[i] + "\n";
    return script;
}

// Each message the run printed on the status line: its colour and the call that printed it.
struct Message {
    std::string colour;
    // The whole call as the trace writes it, picture and value included, such as printUsing "L
    // =###" 9.
    std::string print;
    friend bool operator==(const Message&, const Message&) = default;
};
// GoogleTest finds this by its name and argument type and uses it to show a Message in a failed
// comparison.
void PrintTo(const Message& m, std::ostream* out) { *out << "{" << m.colour << ", " << m.print << "}"; }

// A message is recognised by three calls in a row: a colour, the cursor to 1 1, and a print. The
// title restore sets no colour and so isn't counted.
std::vector<Message> messagesOf(const ProgramRun& run) {
    std::vector<Message> messages;
    // The worm screen's own title has the same three calls. Starting after its print leaves it
    // out, and the title screen before it too. If it was never printed, find gives the trace's
    // size and the list stays empty.
    const std::size_t start = run.find("printLine \"WORM\"");
    for (std::size_t i = start + 1; i + 2 < run.trace.size(); ++i) {
        if (run.trace[i].call.rfind("setTextColour", 0) != 0 || run.trace[i + 1].call != "locateCursor 1 1") continue;
        // "setTextColour " is 14 characters long, so what remains is the colour number alone.
        messages.push_back({run.trace[i].call.substr(14), run.trace[i + 2].call});
    }
    return messages;
}

struct KeyCase {
    const char* key;
    Message message;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.key; }

// Test names: the key's name in letters.
std::string nameOfKey(const testing::TestParamInfo<KeyCase>& param) {
    // GoogleTest takes only letters, digits and underscores in a test's name, so the signs need a
    // word of their own.
    const std::string key = param.param.key;
    if (key == "0") return "Zero";
    if (key == ".") return "FullStop";
    if (key == "+") return "Plus";
    if (key == "-") return "Minus";
    return key;
}

class EachKeyFromTheDefaults : public testing::TestWithParam<KeyCase> {};

// One key is pressed in a new run, so the reported value is one step from the default. The run
// ends 1.5 s after the key, before the two seconds of the message are up.
TEST_P(EachKeyFromTheDefaults, ChangesItsSettingAndReportsIt) {
    const ProgramRun run = runProgram(scriptOf({GetParam().key}), kCommandsFrom + 1.5);  // Esc plays its tune first
    const auto messages = messagesOf(run);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], GetParam().message);
    // The message is followed by the time stamp of the status line.
    const std::size_t printed = run.find(GetParam().message.print, run.find("printLine \"WORM\"") + 1);
    ASSERT_LT(printed + 1, run.trace.size());
    EXPECT_EQ(run.trace[printed + 1].call.rfind("clockSeconds = ", 0), 0u);
}

// The values show the defaults: 10 rings, delay 10, radius 5, background 4, colours 11 and 13,
// spacing 8 and both percentages 100. Space, 0 and the full stop report in the colour just chosen.
// PageDown reports 100 because the head is already at its lower limit. The words are those of the
// Dutch edition.
INSTANTIATE_TEST_SUITE_P(
    Keys, EachKeyFromTheDefaults,
    testing::Values(
        KeyCase{"Left", {"11", "printUsing \"L =###\" 9"}}, KeyCase{"Right", {"11", "printUsing \"L =###\" 11"}},
        KeyCase{"End", {"7", "printUsing \" #####\" 20"}}, KeyCase{"Home", {"7", "printUsing \" #####\" 5"}},
        KeyCase{"Up", {"11", "printUsing \"r =###\" 6"}}, KeyCase{"Down", {"11", "printUsing \"r =###\" 4"}},
        KeyCase{"Space", {"5", "printUsing \"##    \" 5"}}, KeyCase{"0", {"12", "printUsing \"##    \" 12"}},
        KeyCase{".", {"14", "printUsing \"##    \" 14"}}, KeyCase{"PageUp", {"13", "printUsing \"###%  \" 110.0"}},
        KeyCase{"PageDown", {"13", "printUsing \"###%  \" 100.0"}},
        KeyCase{"Insert", {"11", "printUsing \"###   \" 9"}}, KeyCase{"Delete", {"11", "printUsing \"###   \" 7"}},
        KeyCase{"F12", {"7", "printLine \"wissen\""}}, KeyCase{"F11", {"7", "printLine \"cyclen\""}},
        KeyCase{"F10", {"7", "printLine \"wrmpad\""}}, KeyCase{"+", {"11", "printUsing \"###%  \" 110.0"}},
        KeyCase{"-", {"11", "printUsing \"###%  \" 90.0"}}, KeyCase{"Esc", {"11", "printLine \"reset \""}}),
    nameOfKey);

struct LimitCase {
    const char* name;
    std::vector<std::string> keys;
    // The print that reaches the limit and the one after it. They are equal when the last key
    // changed nothing.
    std::vector<std::string> lastTwoPrints;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class Limits : public testing::TestWithParam<LimitCase> {};

// The count must match too: a key at its limit still gives a message, so none may be missing from
// the list.
TEST_P(Limits, AKeyAtItsLimitKeepsTheValueAndReportsItAgain) {
    // Long delays make long passes: leave time for every key to be read.
    const ProgramRun run = runProgram(scriptOf(GetParam().keys), kCommandsFrom + 12.0);
    const auto messages = messagesOf(run);
    ASSERT_EQ(messages.size(), GetParam().keys.size());
    EXPECT_EQ(messages[messages.size() - 2].print, GetParam().lastTwoPrints[0]);
    EXPECT_EQ(messages[messages.size() - 1].print, GetParam().lastTwoPrints[1]);
}

std::vector<std::string> times(int n, const std::string& key) {
    return std::vector<std::string>(static_cast<std::size_t>(n), key);
}

// The key counts are mostly the steps to the limit plus one: 9 times Left takes 10 rings to 1, and
// the tenth repeats it. Ten doublings take the delay from 10 to 10240, where the eleventh End
// leaves it. Values such as 200.00003 and 49.999992 are the rounding of repeated single-precision
// steps, and they must match to the last digit.
INSTANTIATE_TEST_SUITE_P(
    Keys, Limits,
    testing::Values(
        LimitCase{"RingsDownToOne", times(10, "Left"), {"printUsing \"L =###\" 1", "printUsing \"L =###\" 1"}},
        LimitCase{"RingsUpToFifty", times(41, "Right"), {"printUsing \"L =###\" 50", "printUsing \"L =###\" 50"}},
        LimitCase{"RadiusUpToTwenty", times(16, "Up"), {"printUsing \"r =###\" 20", "printUsing \"r =###\" 20"}},
        LimitCase{"RadiusDownToOne", times(5, "Down"), {"printUsing \"r =###\" 1", "printUsing \"r =###\" 1"}},
        LimitCase{"SpacingUpToForty", times(33, "Insert"), {"printUsing \"###   \" 40", "printUsing \"###   \" 40"}},
        LimitCase{"SpacingDownToOne", times(8, "Delete"), {"printUsing \"###   \" 1", "printUsing \"###   \" 1"}},
        LimitCase{"HeadUpToTwoHundredPercent",
                  times(11, "PageUp"),
                  {"printUsing \"###%  \" 200.00003", "printUsing \"###%  \" 200.00003"}},
        LimitCase{"HeadDownAtOneHundredPercent",
                  times(2, "PageDown"),
                  {"printUsing \"###%  \" 100.0", "printUsing \"###%  \" 100.0"}},
        LimitCase{"FlexibilityDownToFiftyPercent",
                  times(6, "-"),
                  {"printUsing \"###%  \" 49.999992", "printUsing \"###%  \" 49.999992"}},
        LimitCase{"FlexibilityUpToTwoHundredPercent",
                  times(11, "+"),
                  {"printUsing \"###%  \" 200.00003", "printUsing \"###%  \" 200.00003"}},
        LimitCase{"DelayUpTo10240", times(11, "End"), {"printUsing \" #####\" 10240", "printUsing \" #####\" 10240"}},
        LimitCase{"DelayDownToOne", times(5, "Home"), {"printUsing \" #####\" 1", "printUsing \" #####\" 1"}}),
    [](const testing::TestParamInfo<LimitCase>& param) { return param.param.name; });

std::vector<std::string> printsOf(const ProgramRun& run) {
    std::vector<std::string> prints;
    for (const auto& m : messagesOf(run)) prints.push_back(m.print);
    return prints;
}

// Index 9 is the last PageUp and index 19 the last PageDown. The rounding gathered on the way up,
// seen in 200.00003, must be gone on the way down, or the last print would not be exactly 100.0.
TEST(KeySequences, PageUpTenTimesThenPageDownTenTimesReturnsExactlyToOneHundredPercent) {
    std::vector<std::string> keys = times(10, "PageUp");
    for (const auto& key : times(10, "PageDown")) keys.push_back(key);
    const auto prints = printsOf(runProgram(scriptOf(keys), kCommandsFrom + 0.5));
    ASSERT_EQ(prints.size(), 20u);
    EXPECT_EQ(prints[9], "printUsing \"###%  \" 200.00003");
    EXPECT_EQ(prints[19], "printUsing \"###%  \" 100.0");
}

// Halving drops the remainder, so 5 becomes 2 and the way back doesn't pass through 10 again: from
// 1 the delay runs through the powers of two. Print 12 is the first End with 2, and print 24 the
// thirteenth with 8192. 8192 is still doubled, while 16384 is kept by the last two keys. Long
// delays make long passes, hence the 30 seconds.
TEST(KeySequences, EndAndHomeRunThroughTheirValues) {
    std::vector<std::string> keys = times(12, "Home");  // 10 -> 5 -> 2 -> 1 ...
    for (const auto& key : times(16, "End")) keys.push_back(key);
    const auto prints = printsOf(runProgram(scriptOf(keys), kCommandsFrom + 30.0));
    ASSERT_EQ(prints.size(), 28u);
    EXPECT_EQ(prints[0], "printUsing \" #####\" 5");
    EXPECT_EQ(prints[1], "printUsing \" #####\" 2");
    EXPECT_EQ(prints[2], "printUsing \" #####\" 1");
    EXPECT_EQ(prints[11], "printUsing \" #####\" 1");
    EXPECT_EQ(prints[12], "printUsing \" #####\" 2");
    EXPECT_EQ(prints[24], "printUsing \" #####\" 8192");
    EXPECT_EQ(prints[25], "printUsing \" #####\" 16384");
    EXPECT_EQ(prints[27], "printUsing \" #####\" 16384");
}

// The colour starts at 11, so four presses give 12, 13, 14 and 15 and the fifth wraps to 0. Until
// then the number is shown in its own colour, but 0 is shown in 15.
TEST(KeySequences, ZeroFromFifteenGivesColourZeroShownInFifteen) {
    const auto messages = messagesOf(runProgram(scriptOf(times(5, "0")), kCommandsFrom + 0.5));
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[3], (Message{"15", "printUsing \"##    \" 15"}));
    EXPECT_EQ(messages[4], (Message{"15", "printUsing \"##    \" 0"}));
}

// The background starts at 4, so ten presses lead to 14 and the eleventh wraps to 0. Unlike the
// key 0, Space leaves out 15 as a value, though it shows the 0 in that colour.
TEST(KeySequences, SpaceFromFourteenGivesBackgroundZeroShownInFifteen) {
    const ProgramRun run = runProgram(scriptOf(times(11, "Space")), kCommandsFrom + 0.5);
    const auto messages = messagesOf(run);
    ASSERT_EQ(messages.size(), 11u);
    EXPECT_EQ(messages[9], (Message{"14", "printUsing \"##    \" 14"}));
    EXPECT_EQ(messages[10], (Message{"15", "printUsing \"##    \" 0"}));
    // The field is filled again in the new background. The box starts at 16, below the status
    // line.
    EXPECT_LT(run.find("fillBox 0 16 640 480 0"), run.trace.size());
}

TEST(TitleRestore, ComesInTheFirstPassWithoutAKeyMoreThanTwoSecondsAfterTheMessage) {
    const ProgramRun run = runProgram(scriptOf({"Left"}), kCommandsFrom + 3.0);
    const std::size_t message = run.find("printUsing \"L =###\" 9");
    ASSERT_LT(message + 1, run.trace.size());
    const std::size_t restore = run.find("printLine \"WORM      \"", message);
    ASSERT_LT(restore, run.trace.size());
    // No colour is set: locateCursor, then the title text.
    EXPECT_EQ(run.trace[restore - 1].call, "locateCursor 1 1");
    // The clock reading that allowed it is the one just before, more than 2 s after the message's time stamp.
    const std::string stampCall = run.trace[message + 1].call;
    // The number starts two characters after the equals sign, past the space. The trace is the
    // only source for the time the program itself read.
    const float stamp = std::stof(stampCall.substr(stampCall.find('=') + 2));
    const std::string readingCall = run.trace[restore - 2].call;
    const float reading = std::stof(readingCall.substr(readingCall.find('=') + 2));
    // The floats are widened first, so the subtraction adds no rounding of its own near the limit
    // of 2.0.
    EXPECT_GT(static_cast<double>(reading) - static_cast<double>(stamp), 2.0);
    // The clock reading of the pass before did not allow it yet.
    std::size_t before = restore - 3;
    while (run.trace[before].call.rfind("clockSeconds", 0) != 0) --before;
    // Together with the reading above, this pins the limit from both sides: 2.0 or less must not
    // restore the title, and the first reading beyond it must.
    const float earlier = std::stof(run.trace[before].call.substr(run.trace[before].call.find('=') + 2));
    EXPECT_LE(static_cast<double>(earlier) - static_cast<double>(stamp), 2.0);
    // Once the title is back, later passes must not print it again.
    EXPECT_EQ(run.find("printLine \"WORM      \"", restore + 1), run.trace.size());
}

TEST(TitleRestore, AKeyNotInTheTableChangesNothingAndDelaysTheRestoreToTheNextPass) {
    // The message at 6.00 s; a letter and F1 pressed at 8.01 s, the moment the two seconds are up.
    std::string script = scriptOf({"Left"});
    // Both keys have the same time, so they wait together and are read one to a pass, the letter
    // first.
    script += "8.01 a\n8.01 F1\n";
    const ProgramRun run = runProgram(script, kCommandsFrom + 3.0);
    const std::size_t letter = run.find("readKey = \"a\"");
    ASSERT_LT(letter, run.trace.size());
    const std::size_t f1 = run.find("readKey = \"\\x00;\"", letter);
    ASSERT_LT(f1, run.trace.size());
    // The letter's pass restores nothing, nor F1's; the first pass without a key does.
    const std::size_t restore = run.find("printLine \"WORM      \"");
    // This search starts at the beginning of the trace, so it would also find a restore that came
    // too early, in the letter's pass or before it.
    EXPECT_GT(restore, f1);
    EXPECT_EQ(run.commandCalls(letter + 1, 4),
              (std::vector<std::string>{"readKey = \"\\x00;\"", "locateCursor 1 1", "printLine \"WORM      \""}));
    // Only Left gave a message. A key without a command reports nothing, and so can't restart the
    // two seconds.
    EXPECT_EQ(messagesOf(run).size(), 1u);
}

// The keys come at 6.0 s and 7.5 s. If the second message kept the first one's time stamp, the
// title would be back soon after 8.0 s.
TEST(TitleRestore, AMessageReplacesTheOneShowingAtOnceAndRestartsTheTwoSeconds) {
    const ProgramRun run = runProgram(scriptOf({"Left", "Right"}, 1.5), kCommandsFrom + 4.5);
    const auto messages = messagesOf(run);
    ASSERT_EQ(messages.size(), 2u);
    // The second message at 7.5 s: no restore before 9.5 s.
    const std::size_t restore = run.find("printLine \"WORM      \"");
    ASSERT_LT(restore, run.trace.size());
    EXPECT_GT(run.trace[restore].atUnits,
              static_cast<std::uint64_t>((kCommandsFrom + 3.5) * platform::kUnitsPerSecond));
}

// The message is stamped about one second before midnight, and the run goes on for three seconds
// after it. A plain difference of the two times of day would turn negative there and never pass
// two seconds, so the title would stay away.
TEST(TitleRestore, WorksAcrossMidnight) {
    platform::virt::VirtualMachineSettings settings;
    // The message comes about a second before midnight.
    settings.startTimeOfDayUnits =
        platform::kUnitsPerDay - static_cast<std::uint64_t>((kCommandsFrom + 1.0) * platform::kUnitsPerSecond);
    const ProgramRun run = runProgram(scriptOf({"Left"}), kCommandsFrom + 4.0, settings);
    EXPECT_LT(run.find("printLine \"WORM      \""), run.trace.size());
}

// The keys before Esc move the settings off their defaults, and those after it move them once
// more. A setting that was not restored would show a second step, such as 8 rings instead of 9 or
// a delay of 40 instead of 20.
TEST(Esc, PlaysTheTuneFirstThenRestoresEveryDefault) {
    const std::vector<std::string> changes = {"Left",   "End", "Up",  "Space", "0", ".",  "PageUp",
                                              "Insert", "F12", "F11", "F10",   "+", "Esc"};
    std::vector<std::string> keys = changes;
    // After Esc, one of each reports the default plus or minus one step.
    for (const char* key : {"Left", "End", "Up", "Space", "0", ".", "PageUp", "Insert", "+"}) keys.emplace_back(key);
    const ProgramRun run = runProgram(scriptOf(keys, 0.05), kCommandsFrom + 2.0);
    const std::size_t esc = run.find("readKey = \"\\x1b\"");
    ASSERT_LT(esc, run.trace.size());
    // The order matters here: the tune is started before the screen is cleared and the field
    // filled in background 4, and the word comes last, in colour 11.
    EXPECT_EQ(run.commandCalls(esc + 1, 6),
              (std::vector<std::string>{"playMusic \"l21o4c+<b-a>ga-cd\"", "clearScreen", "fillBox 0 16 640 480 4",
                                        "setTextColour 11", "locateCursor 1 1", "printLine \"reset \""}));
    auto messages = messagesOf(run);
    ASSERT_EQ(messages.size(), keys.size());
    // Drops the messages of the first 13 keys, Esc's own included, and leaves the nine reports
    // made from the defaults.
    messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(changes.size()));
    // The colours of the last three lines follow from the keys before them: the full stop has set
    // 14, which PageUp reports in, and 0 has set 12, used by Insert and plus.
    EXPECT_EQ(messages, (std::vector<Message>{{"11", "printUsing \"L =###\" 9"},
                                              {"7", "printUsing \" #####\" 20"},
                                              {"11", "printUsing \"r =###\" 6"},
                                              {"5", "printUsing \"##    \" 5"},
                                              {"12", "printUsing \"##    \" 12"},
                                              {"14", "printUsing \"##    \" 14"},
                                              {"14", "printUsing \"###%  \" 110.0"},
                                              {"12", "printUsing \"###   \" 9"},
                                              {"12", "printUsing \"###%  \" 110.0"}}));
}

// The three calls must be neighbours and the last in the trace: no drawing, clock reading or
// message may come between reading the key and the end, or after it.
TEST(Enter, PlaysTheTuneAndEndsWithStatusZeroInThePassThatReadsIt) {
    const ProgramRun run = runProgram(scriptOf({"Enter"}), kCommandsFrom + 2.0);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitStatus, 0);
    const std::size_t enter = run.find("readKey = \"\\x0d\"");
    ASSERT_LT(enter + 2, run.trace.size());
    EXPECT_EQ(run.trace[enter + 1].call, "playMusic \"l21o4c+<b-a>ga-cd\"");
    EXPECT_EQ(run.trace[enter + 2].call, "endProgram");
    EXPECT_EQ(run.trace.size(), enter + 3);
}

}  // namespace
