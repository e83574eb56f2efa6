/*
 * Takes the first locale variable that is set and not empty as decisive, so LC_ALL=C gives English
 * even beside LANG=nl_NL.
 */
#include "saver/saver_language.h"

namespace saver {

Language languageOfLocale(const std::function<const char*(const char*)>& variable) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* const value = variable(name);
        if (value == nullptr || *value == '\0') continue;
        return std::string_view(value).starts_with("nl") ? Language::Dutch : Language::English;
    }
    return Language::English;
}

}  // namespace saver
