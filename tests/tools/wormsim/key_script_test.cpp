/*
 * Pins down how the text of a key script becomes timed keys and how bad text is refused.
 * parseKeyScript takes the whole text and gives either keys or an error. KeyScriptReader has to be
 * opened first, then hands out keys one at a time and throws when it meets a bad line. The last
 * test holds the reader's keys against those parseKeyScript gives for the same text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/wormsim/key_script.h"
#include "tools/wormsim/trace_format.h"

namespace {

using platform::KeyEffect;
using recorder::parseKeyScript;

TEST(Seconds, AreConvertedToRoundedUnits) {
    EXPECT_EQ(recorder::parseSecondsAsUnits("0"), 0u);
    EXPECT_EQ(recorder::parseSecondsAsUnits("1"), 1193180u);
    EXPECT_EQ(recorder::parseSecondsAsUnits("0.5"), 596590u);
    EXPECT_EQ(recorder::parseSecondsAsUnits("0.1"), 119318u);
    EXPECT_EQ(recorder::parseSecondsAsUnits("2.0000005"), 2386361u);  // 2386360.5966 rounds up
    EXPECT_EQ(recorder::parseSecondsAsUnits(".25"), 298295u);
    // The whole text has to be a plain decimal: "1 " and "1.2.3" begin with a valid number and are
    // refused all the same.
    for (const char* bad : {"", "-1", "1e3", "1.2.3", "abc", "1 "})
        EXPECT_FALSE(recorder::parseSecondsAsUnits(bad)) << bad;
}

TEST(KeyScript, ReadsTimesAndKeysSkippingBlanksAndComments) {
    // Covers a CRLF ending, two keys at the same time (2 s) and a last line without a newline.
    const auto script = parseKeyScript("# a comment\n\n1 Right\r\n1.5 +\n2 Ctrl+Break\n2 F11\n3 Shift+a");
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.keys.size(), 5u);
    EXPECT_EQ(script.keys[0].atUnits, 1193180u);
    EXPECT_EQ(script.keys[0].effect, (KeyEffect{KeyEffect::Kind::Key, {0, 77}}));
    EXPECT_EQ(script.keys[1].effect.key.character, '+');
    EXPECT_EQ(script.keys[2].effect.kind, KeyEffect::Kind::BreakKey);
    EXPECT_EQ(script.keys[3].effect, (KeyEffect{KeyEffect::Kind::Key, {0, 133}}));
    EXPECT_EQ(script.keys[4].effect.key.character, 'A');
}

TEST(KeyScript, ABadLineIsAnErrorThatNamesIt) {
    struct Case {
        const char* script;
        const char* prefix;
    };
    for (const Case& c :
         {Case{"1 Left\n0.5 Right\n", "line 2: "}, Case{"1 Left\nRight\n", "line 2: "}, Case{"x Left\n", "line 1: "},
          Case{"# c\n1 Shift+1\n", "line 2: "}, Case{"1 Nokey\n", "line 1: "}, Case{"1 Ctrl+Ctrl+a\n", "line 1: "}}) {
        const auto script = parseKeyScript(c.script);
        EXPECT_TRUE(script.keys.empty()) << c.script;
        // rfind from position 0 can match only at the start, so 0 means that the error begins with
        // the prefix.
        EXPECT_EQ(script.error.rfind(c.prefix, 0), 0u) << c.script << " -> " << script.error;
    }
}

TEST(KeyScript, ALineIsAtMostTheLimitAndItsQuoteShowsOnlyItsStartInPrintableBytes) {
    // 2 + 254 bytes is exactly the limit of 256, so the carriage return is not counted.
    EXPECT_EQ(parseKeyScript("# " + std::string(recorder::kMaxKeyScriptLineBytes - 2, 'c') + "\r\n1 Up\n").error, "");
    const auto overLimit = parseKeyScript("0.5 x\n#" + std::string(recorder::kMaxKeyScriptLineBytes, 'c') + "\n");
    EXPECT_EQ(overLimit.error, "line 2: longer than 256 bytes (\"#" + std::string(39, 'c') + "\"...)");
    EXPECT_TRUE(overLimit.keys.empty());
    // Without a newline at all, and cut anywhere: refused all the same.
    EXPECT_EQ(parseKeyScript(std::string(100000, '1')).error.rfind("line 1: longer than 256 bytes (\"1111", 0), 0u);

    struct Case {
        // A std::string, since one case holds a zero byte, which would end a C string.
        std::string line;
        const char* error;
    };
    for (const Case& c : {Case{"1 \x1b[2J", "line 1: a byte outside 0x20 to 0x7E (\"1 \\x1b[2J\")"},
                          Case{std::string("1\0 a", 4), "line 1: a byte outside 0x20 to 0x7E (\"1\\x00 a\")"},
                          Case{"1\tRight", "line 1: a byte outside 0x20 to 0x7E (\"1\\x09Right\")"},
                          Case{"1 \"Sideways\\", "line 1: key name: unknown key ("}}) {
        EXPECT_EQ(parseKeyScript(c.line + "\n").error.substr(0, std::string(c.error).size()), c.error) << c.line;
    }
    // A bad key name is quoted once, as the start of its line: at most 40 bytes of it, in the trace's quoting.
    for (const std::string& line : {std::string("1 \"Sideways\\"), "1 " + std::string(250, 'q')}) {
        const std::string error = parseKeyScript(line + "\n").error;
        // The second line has 252 bytes, within the limit, so it gets as far as the key name. Its
        // quote is "1 " and 38 q's, then the dots.
        const std::string quote = recorder::quoteBytes(line.substr(0, 40)) + (line.size() > 40 ? "..." : "");
        EXPECT_TRUE(error.ends_with(" (" + quote + ")")) << error;
        const std::string reason = error.substr(0, error.size() - quote.size() - 3);
        EXPECT_EQ(reason.find(line.substr(2, 8)), std::string::npos) << "quoted more than once: " << error;
    }
}

TEST(KeyScript, AFileIsReadInBlocksWithTheSameResultAsTheWholeText) {
    // Long enough that lines cross the reader's block boundaries.
    std::string text;
    // Times run from 0.0 to 1999.9 without going back, in about 249,000 bytes.
    for (int i = 0; i < 20000; ++i) text += std::to_string(i / 10) + "." + std::to_string(i % 10) + " Right\n";
    const auto path = std::filesystem::temp_directory_path() / ("key_script_test_" + std::to_string(::getpid()));
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the reader opens it.
    std::ofstream(path) << text;
    recorder::KeyScriptReader reader(path.string());
    ASSERT_FALSE(reader.open().has_value());
    std::vector<platform::virt::ScriptedKey> read;
    while (const auto key = reader.next()) read.push_back(*key);
    const auto parsed = parseKeyScript(text);
    ASSERT_EQ(read.size(), 20000u);
    ASSERT_EQ(parsed.keys.size(), read.size());
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].atUnits, parsed.keys[i].atUnits) << i;

    // A bad line far into the script: the keys before it come, then the refusal that names its line.
    std::ofstream(path) << text << "3000 Sideways\n";
    recorder::KeyScriptReader bad(path.string());
    ASSERT_FALSE(bad.open().has_value());
    std::size_t taken = 0;
    try {
        while (bad.next()) ++taken;
        ADD_FAILURE() << "the bad line was not refused";
    } catch (const recorder::KeyScriptRefused& refused) {
        EXPECT_EQ(refused.status, 2);
        // The reader puts the path before the line number, which parseKeyScript's errors do not
        // have.
        EXPECT_EQ(refused.error.rfind(path.string() + ": line 20001: key name: unknown key", 0), 0u) << refused.error;
    }
    std::filesystem::remove(path);
    // Keys of the blocks before the bad line's have come; the bad line's own block is refused whole.
    EXPECT_LT(taken, 20000u);
    // A reader that took the whole text as one block would have given no key at all.
    EXPECT_GT(taken, 10000u);
}

}  // namespace
