// The saver's language from the locale's variables, in the C library's order.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "saver/saver_language.h"

namespace {

using saver::Language;

TEST(SaverLanguage, TheFirstVariableSetDecides) {
    struct Case {
        std::map<std::string, std::string> environment;
        Language expected;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. The first one with a value decides
    // alone: a German LC_MESSAGES gives English and does not fall through to a Dutch LANG. The
    // match is on lower case, so "nld" is Dutch and "NL" is not.
    const std::vector<Case> cases{
        {{}, Language::English},
        {{{"LANG", "nl_NL.UTF-8"}}, Language::Dutch},
        {{{"LANG", "nl_BE"}}, Language::Dutch},
        {{{"LANG", "en_GB.UTF-8"}}, Language::English},
        {{{"LANG", "C"}}, Language::English},
        {{{"LANG", "en_US"}, {"LC_MESSAGES", "nl_NL"}}, Language::Dutch},
        {{{"LANG", "nl_NL"}, {"LC_MESSAGES", "de_DE"}}, Language::English},
        {{{"LANG", "nl_NL"}, {"LC_MESSAGES", "nl_NL"}, {"LC_ALL", "C.UTF-8"}}, Language::English},
        {{{"LANG", "nl_NL"}, {"LC_ALL", ""}}, Language::Dutch},  // set but empty counts as not set
        {{{"LANG", "nld"}}, Language::Dutch},
        {{{"LANG", "NL"}}, Language::English},
    };
    for (const Case& c : cases) {
        // Stands in for getenv, with null for a name that is not set. The pointer stays valid
        // during the call because the map in the case owns the text.
        const Language language = saver::languageOfLocale([&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        std::string shown;
        for (const auto& [name, value] : c.environment) shown += name + "=" + value + " ";
        EXPECT_EQ(language, c.expected) << shown;
    }
}

}  // namespace
