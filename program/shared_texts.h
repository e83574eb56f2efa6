// The texts and tunes that both editions share.
#pragma once

#include <string_view>

namespace program::texts {

inline constexpr std::string_view kTitleTune = "l21o4c+<b-a>ga-cd";
inline constexpr std::string_view kPromptNote = "o4l12d";

inline constexpr std::string_view kBanner = "          WORMwormWORMwormWORMwormWORMwormWORMworm";
// The diagonal of ever larger ring-like characters: the small dot 0xF9, the degree sign 0xF8, "o" and "0".
inline constexpr std::string_view kPatternRow4 = "          \xF9\xF9\xF9\xF9\xF9\xF9\xF9\xF9\xF9\xF9";
inline constexpr std::string_view kPatternRow5 = "                    \xF8\xF8\xF8\xF8\xF8\xF8\xF8\xF8\xF8\xF8";
inline constexpr std::string_view kPatternRow6 = "                              oooooooooo";
inline constexpr std::string_view kPatternRow7 = "                                        0000000000";
// Row 25 from column 17: 25 characters, the same in both editions.
inline constexpr std::string_view kCreditLine = "(c) 2026 the worm authors";

inline constexpr std::string_view kStatusTitle = "WORM";
inline constexpr std::string_view kStatusTitleRestore = "WORM      ";
inline constexpr std::string_view kResetWord = "reset ";

inline constexpr std::string_view kRingCountPicture = "L =###";
inline constexpr std::string_view kDelayCountPicture = " #####";
inline constexpr std::string_view kRingRadiusPicture = "r =###";
inline constexpr std::string_view kColourPicture = "##    ";
inline constexpr std::string_view kPercentPicture = "###%  ";
inline constexpr std::string_view kRingSpacingPicture = "###   ";

}  // namespace program::texts
