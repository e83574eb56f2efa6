#include "program/key_commands.h"

#include <array>
#include <string>
#include <variant>

#include "program/editions/edition_texts.h"
#include "program/number_conventions.h"
#include "program/screen_layout.h"
#include "program/setting_limits.h"
#include "program/shared_texts.h"
#include "program/worm_program.h"

namespace program {

namespace {

using namespace std::string_view_literals;

// The key strings, compared whole.
constexpr std::string_view kLeft = "\0K"sv;
constexpr std::string_view kRight = "\0M"sv;
constexpr std::string_view kEnd = "\0O"sv;
constexpr std::string_view kHome = "\0G"sv;
constexpr std::string_view kUp = "\0H"sv;
constexpr std::string_view kDown = "\0P"sv;
constexpr std::string_view kPageUp = "\0I"sv;
constexpr std::string_view kPageDown = "\0Q"sv;
constexpr std::string_view kInsert = "\0R"sv;
constexpr std::string_view kDelete = "\0S"sv;
constexpr std::string_view kF10 = "\0D"sv;
constexpr std::string_view kF11 = "\0\x85"sv;
constexpr std::string_view kF12 = "\0\x86"sv;
constexpr std::string_view kSpace = " "sv;
constexpr std::string_view kZero = "0"sv;
constexpr std::string_view kFullStop = "."sv;
constexpr std::string_view kPlus = "+"sv;
constexpr std::string_view kMinus = "-"sv;
constexpr std::string_view kEsc = "\x1b"sv;
constexpr std::string_view kEnter = "\r"sv;
constexpr std::string_view kNoKey = ""sv;

// The limits of the settings are in setting_limits.h. Each key tests its limit before its change, except the ring
// count, which changes first and is corrected afterwards (its most is trackTop).
// Background colours run 0 to 14, ring and head colours 0 to 15.
constexpr std::int16_t kBackgroundColours = 15;
constexpr std::int16_t kColours = 16;

// The colour of the messages that concern no worm part: the delay and the toggles.
constexpr std::int16_t kPlainMessageColour = 7;
// A message stays until the first pass without a key this long after it.
constexpr double kStatusSeconds = 2.0;

// A picture of printUsing with its value.
struct Picture {
    std::string_view picture;
    std::variant<std::int16_t, float> value;
};
// What a status message prints: a picture with its value, or a text.
using StatusMessage = std::variant<Picture, std::string_view>;

// What a key command works on in one pass.
struct KeyPass {
    console::ConsoleServices& console;
    WormState& worm;
    const EditionTexts& edition;

    // Prints one status message in `colour`, then time-stamps the status line.
    void showStatus(std::int16_t colour, const StatusMessage& message) {
        console.setTextColour(colour);
        console.locateCursor(kStatusRow, kStatusColumn);
        if (const auto* text = std::get_if<std::string_view>(&message)) {
            console.printLine(*text);
        } else {
            const Picture& picture = std::get<Picture>(message);
            std::visit([&](auto value) { console.printUsing(picture.picture, value); }, picture.value);
        }
        worm.statusTime = console.clockSeconds();
        worm.statusShown = 1;
    }
};

// A setting that moves in tenths: the single-precision 0.1 added in wider precision, stored as single.
float stepTenth(float value, int direction) {
    return static_cast<float>(static_cast<double>(value) + direction * static_cast<double>(kTenth));
}
float timesHundred(float value) { return static_cast<float>(static_cast<double>(value) * 100.0); }

std::int16_t toggled(std::int16_t flag) { return flag == 0 ? std::int16_t{1} : std::int16_t{0}; }
std::int16_t nextColour(std::int16_t colour, std::int16_t colours) {
    return static_cast<std::int16_t>((colour + 1) % colours);
}

// The messages of the settings, after their change.
void showRingCount(KeyPass& p) {
    p.showStatus(visibleColour(p.worm.ringColour), Picture{texts::kRingCountPicture, p.worm.ringCount});
}
void showDelayCount(KeyPass& p) {
    p.showStatus(kPlainMessageColour, Picture{texts::kDelayCountPicture, p.worm.delayCount});
}
void showRingRadius(KeyPass& p) {
    p.showStatus(visibleColour(p.worm.ringColour), Picture{texts::kRingRadiusPicture, p.worm.ringRadius});
}
void showHeadScale(KeyPass& p) {
    p.showStatus(visibleColour(p.worm.headColour), Picture{texts::kPercentPicture, timesHundred(p.worm.headScale)});
}
void showRingSpacing(KeyPass& p) {
    p.showStatus(visibleColour(p.worm.ringColour), Picture{texts::kRingSpacingPicture, p.worm.ringSpacing});
}
void showFlexibility(KeyPass& p) {
    p.showStatus(visibleColour(p.worm.ringColour), Picture{texts::kPercentPicture, timesHundred(p.worm.flexibility)});
}

struct KeyCommand {
    std::string_view key;
    void (*act)(KeyPass&);
};

// The keys and what they do; a key string that is not here does nothing at all. Nearly every pass reads no key,
// so that entry is looked at first.
constexpr std::array<KeyCommand, 21> kKeyCommands{{
    {kNoKey,
     [](KeyPass& p) {
         // The title text returns in the first pass without a key more than two seconds after the last message,
         // also when midnight came in between. No colour is set: it keeps the last message's.
         if (secondsBetween(p.worm.statusTime, p.console.clockSeconds()) > kStatusSeconds && p.worm.statusShown == 1) {
             p.worm.statusShown = 0;
             p.console.locateCursor(kStatusRow, kStatusColumn);
             p.console.printLine(texts::kStatusTitleRestore);
         }
     }},
    {kLeft,
     [](KeyPass& p) {
         --p.worm.ringCount;
         if (p.worm.ringCount < kFewestRings) p.worm.ringCount = kFewestRings;
         showRingCount(p);
     }},
    {kRight,
     [](KeyPass& p) {
         ++p.worm.ringCount;
         if (p.worm.ringCount > p.worm.trackTop) p.worm.ringCount = p.worm.trackTop;
         showRingCount(p);
     }},
    {kEnd,
     [](KeyPass& p) {
         if (p.worm.delayCount < kDelayDoublesBelow) {
             p.worm.delayCount = static_cast<std::int16_t>(p.worm.delayCount * 2);
         }
         showDelayCount(p);
     }},
    {kHome,
     [](KeyPass& p) {
         p.worm.delayCount = p.worm.delayCount > kShortestDelay ? toInt16(p.worm.delayCount * 0.5) : kShortestDelay;
         showDelayCount(p);
     }},
    {kUp,
     [](KeyPass& p) {
         if (p.worm.ringRadius < kLargestRingRadius) ++p.worm.ringRadius;
         showRingRadius(p);
     }},
    {kDown,
     [](KeyPass& p) {
         if (p.worm.ringRadius > kSmallestRingRadius) --p.worm.ringRadius;
         showRingRadius(p);
     }},
    {kSpace,
     [](KeyPass& p) {
         p.worm.backgroundColour = nextColour(p.worm.backgroundColour, kBackgroundColours);
         openPlayArea(p.console, p.worm.backgroundColour);
         p.showStatus(visibleColour(p.worm.backgroundColour), Picture{texts::kColourPicture, p.worm.backgroundColour});
     }},
    {kZero,
     [](KeyPass& p) {
         p.worm.ringColour = nextColour(p.worm.ringColour, kColours);
         p.showStatus(visibleColour(p.worm.ringColour), Picture{texts::kColourPicture, p.worm.ringColour});
     }},
    {kFullStop,
     [](KeyPass& p) {
         p.worm.headColour = nextColour(p.worm.headColour, kColours);
         p.showStatus(visibleColour(p.worm.headColour), Picture{texts::kColourPicture, p.worm.headColour});
     }},
    {kPageUp,
     [](KeyPass& p) {
         if (p.worm.headScale < kLargestHeadScale) p.worm.headScale = stepTenth(p.worm.headScale, +1);
         showHeadScale(p);
     }},
    {kPageDown,
     [](KeyPass& p) {
         if (p.worm.headScale > kSmallestHeadScale) p.worm.headScale = stepTenth(p.worm.headScale, -1);
         showHeadScale(p);
     }},
    {kInsert,
     [](KeyPass& p) {
         if (p.worm.ringSpacing < kWidestRingSpacing) ++p.worm.ringSpacing;
         showRingSpacing(p);
     }},
    {kDelete,
     [](KeyPass& p) {
         if (p.worm.ringSpacing > kNarrowestRingSpacing) --p.worm.ringSpacing;
         showRingSpacing(p);
     }},
    {kF12,
     [](KeyPass& p) {
         p.worm.keepRings = toggled(p.worm.keepRings);
         p.showStatus(kPlainMessageColour, p.edition.keepRingsWord);
     }},
    {kF11,
     [](KeyPass& p) {
         p.worm.colourCycling = toggled(p.worm.colourCycling);
         p.showStatus(kPlainMessageColour, p.edition.colourCyclingWord);
     }},
    {kF10,
     [](KeyPass& p) {
         p.worm.hidePath = toggled(p.worm.hidePath);
         p.showStatus(kPlainMessageColour, p.edition.hidePathWord);
     }},
    {kPlus,
     [](KeyPass& p) {
         if (p.worm.flexibility < kMostFlexibility) p.worm.flexibility = stepTenth(p.worm.flexibility, +1);
         showFlexibility(p);
     }},
    {kMinus,
     [](KeyPass& p) {
         if (p.worm.flexibility > kLeastFlexibility) p.worm.flexibility = stepTenth(p.worm.flexibility, -1);
         showFlexibility(p);
     }},
    {kEsc,
     [](KeyPass& p) {
         // The tune plays first, over the old worm.
         p.console.playMusic(texts::kTitleTune);
         applyDefaultSettings(p.worm);
         openPlayArea(p.console, p.worm.backgroundColour);
         p.showStatus(visibleColour(p.worm.ringColour), texts::kResetWord);
     }},
    {kEnter,
     [](KeyPass& p) {
         p.console.playMusic(texts::kTitleTune);
         p.console.endProgram();
     }},
}};

}  // namespace

void handleKey(console::ConsoleServices& console, const EditionTexts& edition, WormState& worm) {
    worm.lastKey = console.readKey();
    KeyPass pass{console, worm, edition};
    for (const KeyCommand& command : kKeyCommands) {
        if (worm.lastKey == command.key) {
            command.act(pass);
            return;
        }
    }
}

}  // namespace program
