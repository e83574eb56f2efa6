#include <gtest/gtest.h>

#include <sstream>

#include "tools/wormsim/key_script.h"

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
    for (const char* bad : {"", "-1", "1e3", "1.2.3", "abc", "1 "}) EXPECT_FALSE(recorder::parseSecondsAsUnits(bad)) << bad;
}

TEST(KeyScript, ReadsTimesAndKeysSkippingBlanksAndComments) {
    std::istringstream in("# a comment\n\n1 Right\n1.5 +\n2 Ctrl+Break\n2 F11\n3 Shift+a\n");
    const auto script = parseKeyScript(in);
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
    for (const Case& c : {Case{"1 Left\n0.5 Right\n", "line 2: "}, Case{"1 Left\nRight\n", "line 2: "},
                          Case{"x Left\n", "line 1: "}, Case{"# c\n1 Shift+1\n", "line 2: "},
                          Case{"1 Nokey\n", "line 1: "}, Case{"1 Ctrl+Ctrl+a\n", "line 1: "}}) {
        std::istringstream in(c.script);
        const auto script = parseKeyScript(in);
        EXPECT_TRUE(script.keys.empty()) << c.script;
        EXPECT_EQ(script.error.rfind(c.prefix, 0), 0u) << c.script << " -> " << script.error;
    }
}

}  // namespace
