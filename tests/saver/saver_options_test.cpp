// The saver's command line: what each option sets, and the refusals with their reason and range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "saver/saver_options.h"
#include "saver/saver_ranges.h"

namespace {

using saver::CommandLine;

// Takes the vector by value so that a test can write the arguments as a braced list. The program's
// name is not among them, and the refusals come in English.
CommandLine parse(std::vector<std::string_view> arguments) { return saver::parseCommandLine(arguments); }

TEST(SaverOptions, NoArgumentsGiveTheDefaults) {
    const CommandLine line = parse({});
    // Asserted first, because the options are only worth checking when the line was accepted as a
    // run.
    ASSERT_EQ(line.kind, CommandLine::Kind::Run);
    EXPECT_EQ(line.options.settings.ringCount, program::WormSettings{}.ringCount);
    EXPECT_EQ(line.options.speed, saver::kSpeedRange.defaultValue);
    EXPECT_EQ(line.options.changeSeconds, saver::kChangeRange.defaultValue);
    EXPECT_TRUE(line.options.showStatus);
    EXPECT_FALSE(line.options.seed.has_value());
    EXPECT_FALSE(line.options.root);
    EXPECT_FALSE(line.options.windowId.has_value());
}

TEST(SaverOptions, EachOptionInEachOfItsSpellings) {
    // Mixes the spellings on purpose: one dash or two, and the value as the next argument or after
    // an equals sign. The last option also shows that a window id may be hexadecimal.
    const CommandLine line =
        parse({"--rings", "50", "-radius", "20", "--spacing=1", "--speed", "240", "-change=0", "--seed", "7", "--cycle",
               "-keep-rings", "--no-status", "-root", "-window-id", "0x1a"});
    ASSERT_EQ(line.kind, CommandLine::Kind::Run) << line.error;
    const saver::SaverOptions& o = line.options;
    EXPECT_EQ(o.settings.ringCount, 50);
    EXPECT_EQ(o.settings.ringRadius, 20);
    EXPECT_EQ(o.settings.ringSpacing, 1);
    EXPECT_EQ(o.speed, 240);
    // Zero is inside this option's range of 0 to 600, so it must arrive as a value and not be
    // taken for an option left out.
    EXPECT_EQ(o.changeSeconds, 0);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.settings.colourCycling, 1);
    EXPECT_EQ(o.settings.keepRings, 1);
    EXPECT_FALSE(o.showStatus);
    EXPECT_TRUE(o.root);
    EXPECT_EQ(o.windowId, 0x1au);
    // The settings no option names keep the program's defaults.
    EXPECT_EQ(o.settings.delayCount, program::WormSettings{}.delayCount);
    EXPECT_EQ(o.settings.headColour, program::WormSettings{}.headColour);
}

// Zero is inside the accepted range, yet it leaves the seed empty, just as when the option is not
// given.
TEST(SaverOptions, SeedZeroIsANewSeedEveryStart) { EXPECT_FALSE(parse({"--seed", "0"}).options.seed.has_value()); }

// Each line has an error before the winning option, a number out of range or an unknown name, so
// the parser may not return at the first error it meets.
TEST(SaverOptions, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(parse({"--rings", "999", "--help"}).kind, CommandLine::Kind::Help);
    EXPECT_EQ(parse({"--bogus", "--version"}).kind, CommandLine::Kind::Version);
}

TEST(SaverOptions, RefusalsSayWhyAndGiveTheRange) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string expected;  // the start of the reason
    };
    // The numbers lie just outside the ranges where they can: 0 and 51 for 1 to 50, and 2147483648
    // for a top of 2147483647. A value that is wrong reads "takes", one that is absent reads
    // "needs". The "-1" after --spacing must be read as its value, not as another option.
    const std::vector<Case> cases{
        {{"--rings", "51"}, "--rings takes a whole number from 1 to 50, not '51'"},
        {{"--rings", "0"}, "--rings takes a whole number from 1 to 50, not '0'"},
        {{"--radius", "21"}, "--radius takes a whole number from 1 to 20"},
        {{"--spacing", "-1"}, "--spacing takes a whole number from 1 to 40"},
        {{"--speed", "0"}, "--speed takes a whole number from 1 to 240"},
        {{"--speed", "241"}, "--speed takes a whole number from 1 to 240"},
        {{"--change", "601"}, "--change takes a whole number from 0 to 600"},
        {{"--seed", "2147483648"}, "--seed takes a whole number from 0 to 2147483647"},
        {{"--rings", "1.5"}, "--rings takes a whole number"},
        {{"--rings", ""}, "--rings takes a whole number"},
        {{"--speed"}, "--speed needs a whole number from 1 to 240"},
        {{"--window-id", "zz"}, "--window-id takes a window id"},
        {{"--window-id", "0"}, "--window-id takes a window id"},
        {{"--window-id"}, "--window-id needs a window id"},
        {{"--cycle=1"}, "--cycle takes no value"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.kind, CommandLine::Kind::UsageError) << c.expected;
        // With 0 as its second argument rfind can match only at the very start, so this tests a
        // prefix. The printed range or the text after it need not be repeated in every case.
        EXPECT_EQ(line.error.rfind(c.expected, 0), 0u) << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line: " << line.error;
    }
}

TEST(SaverOptions, RefusalsInDutchWithTheSameRanges) {
    const saver::SaverTexts& dutch = saver::saverTexts(saver::Language::Dutch);
    const std::vector<std::string_view> arguments{"--rings", "51"};
    // Compares the whole text, where the English cases compare only its start; a change to the end
    // of this message has to be made here too.
    EXPECT_EQ(saver::parseCommandLine(arguments, dutch).error,
              "--rings vraagt een geheel getal van 1 tot en met 50, niet '51'");
    const std::vector<std::string_view> unknown{"--bogus"};
    EXPECT_EQ(saver::parseCommandLine(unknown, dutch).error, "onbekende optie '--bogus' (zie --help)");
}

TEST(SaverOptions, TheHelpListsEveryOptionWithItsRangeInEachLanguage) {
    for (const saver::Language language : {saver::Language::English, saver::Language::Dutch}) {
        const saver::SaverTexts& texts = saver::saverTexts(language);
        const std::string help = saver::helpText("wormsaver", "1.0", texts);
        for (const std::string_view option : {"--window-id", "--rings", "--radius", "--spacing", "--speed", "--change",
                                              "--seed", "--cycle", "--keep-rings", "--no-status", "--root"}) {
            // The two spaces before and the one after tie the match to an entry of the list: a
            // mention in running text after a single space does not count, nor does a longer name
            // that starts the same way.
            EXPECT_NE(help.find("  " + std::string(option) + " "), std::string::npos) << option;
        }
        // The range of --rings, in the words of each language, stands for the check that the
        // numbers get into the help.
        const std::string range = language == saver::Language::Dutch ? "1 tot en met 50" : "1 to 50";
        EXPECT_NE(help.find(range), std::string::npos) << help;
    }
}

TEST(WindowId, DecimalOrHexadecimalAndNothingElse) {
    struct Case {
        std::string_view text;
        std::optional<unsigned long> id;
    };
    // A prefix without digits, trailing letters, a sign, a leading space and empty text are
    // refused. So is 0, although it is a number, and the last case, whose 23 digits are more than
    // 64 bits can hold.
    for (const Case& c :
         {Case{"4194305", 4194305ul}, Case{"0x400001", 0x400001ul}, Case{"0X1F", 0x1Ful}, Case{"0x", std::nullopt},
          Case{"12ab", std::nullopt}, Case{"-5", std::nullopt}, Case{"0", std::nullopt}, Case{"", std::nullopt},
          Case{" 5", std::nullopt}, Case{"99999999999999999999999", std::nullopt}}) {
        EXPECT_EQ(saver::parseWindowId(c.text), c.id) << "'" << c.text << "'";
    }
}

}  // namespace
