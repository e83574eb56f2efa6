// wormsaver's own texts, in English and in Dutch: the help and the usage errors. Each "%s" is a place for a value,
// filled in order; the comments name the values.
#pragma once

#include <string_view>

#include "saver/saver_language.h"

namespace saver {

struct SaverTexts {
    std::string_view summary;  // the help's paragraph after the version line
    std::string_view usage;    // program
    std::string_view windowIdHelp;
    std::string_view ringsHelp;
    std::string_view radiusHelp;
    std::string_view spacingHelp;
    std::string_view speedHelp;
    std::string_view changeHelp;
    std::string_view changeZero;
    std::string_view seedHelp;
    std::string_view seedZero;
    std::string_view cycleHelp;
    std::string_view keepRingsHelp;
    std::string_view noStatusHelp;
    std::string_view rootHelp;
    std::string_view helpHelp;
    std::string_view versionHelp;
    std::string_view range;                      // low, high
    std::string_view defaults;                   // the default
    std::string_view closing;                    // the help's last paragraph
    std::string_view unexpectedArgument;         // the argument
    std::string_view unknownOption;              // the argument
    std::string_view needsWindowId;              // option
    std::string_view takesWindowId;              // option, the value
    std::string_view needsNumber;                // option, range
    std::string_view takesNumber;                // option, range, the value
    std::string_view takesNoValue;               // option
    std::string_view notAWindowIdInEnvironment;  // the value
    std::string_view cannotWrite;
};

[[nodiscard]] const SaverTexts& saverTexts(Language language);

}  // namespace saver
