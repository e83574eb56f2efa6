#include "program/key_commands.h"

#include <string>

#include "program/editions/edition_texts.h"
#include "program/number_conventions.h"
#include "program/shared_texts.h"
#include "program/worm_program.h"

namespace program {

namespace {

using namespace std::string_literals;

// The key strings, compared whole.
const std::string kLeft = "\0K"s;
const std::string kRight = "\0M"s;
const std::string kEnd = "\0O"s;
const std::string kHome = "\0G"s;
const std::string kUp = "\0H"s;
const std::string kDown = "\0P"s;
const std::string kPageUp = "\0I"s;
const std::string kPageDown = "\0Q"s;
const std::string kInsert = "\0R"s;
const std::string kDelete = "\0S"s;
const std::string kF10 = "\0D"s;
const std::string kF11 = "\0\x85"s;
const std::string kF12 = "\0\x86"s;
const std::string kSpace = " ";
const std::string kZero = "0";
const std::string kFullStop = ".";
const std::string kPlus = "+";
const std::string kMinus = "-";
const std::string kEsc = "\x1b";
const std::string kEnter = "\r";

void finishStatus(console::ConsoleServices& console, WormState& worm) {
    worm.statusTime = console.clockSeconds();
    worm.statusShown = 1;
}

void showStatus(console::ConsoleServices& console, WormState& worm, std::int16_t colour, std::string_view picture,
                std::int16_t value) {
    console.setTextColour(colour);
    console.locateCursor(1, 1);
    console.printUsing(picture, value);
    finishStatus(console, worm);
}

void showStatus(console::ConsoleServices& console, WormState& worm, std::int16_t colour, std::string_view picture,
                float value) {
    console.setTextColour(colour);
    console.locateCursor(1, 1);
    console.printUsing(picture, value);
    finishStatus(console, worm);
}

void showStatusText(console::ConsoleServices& console, WormState& worm, std::int16_t colour, std::string_view text) {
    console.setTextColour(colour);
    console.locateCursor(1, 1);
    console.printLine(text);
    finishStatus(console, worm);
}

// A setting that moves in tenths: the single-precision 0.1 added in wider precision, stored as single.
float stepTenth(float value, int direction) {
    return static_cast<float>(static_cast<double>(value) + direction * static_cast<double>(kTenth));
}
float timesHundred(float value) { return static_cast<float>(static_cast<double>(value) * 100.0); }

std::int16_t toggled(std::int16_t flag) { return flag == 0 ? std::int16_t{1} : std::int16_t{0}; }

void newScreen(console::ConsoleServices& console, const WormState& worm) {
    console.clearScreen();
    console.fillBox(0, 16, 640, 480, worm.backgroundColour);
}

}  // namespace

void handleKey(console::ConsoleServices& console, const EditionTexts& edition, WormState& worm) {
    worm.lastKey = console.readKey();
    const std::string& key = worm.lastKey;

    if (key == kLeft) {
        --worm.ringCount;
        if (worm.ringCount < 1) worm.ringCount = 1;
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kRingCountPicture, worm.ringCount);
    } else if (key == kRight) {
        ++worm.ringCount;
        if (worm.ringCount > worm.trackTop) worm.ringCount = worm.trackTop;
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kRingCountPicture, worm.ringCount);
    } else if (key == kEnd) {
        if (worm.delayCount < 10000) worm.delayCount = static_cast<std::int16_t>(worm.delayCount * 2);
        showStatus(console, worm, 7, texts::kDelayCountPicture, worm.delayCount);
    } else if (key == kHome) {
        worm.delayCount = worm.delayCount > 1 ? toInt16(worm.delayCount * 0.5) : std::int16_t{1};
        showStatus(console, worm, 7, texts::kDelayCountPicture, worm.delayCount);
    } else if (key == kUp) {
        if (worm.ringRadius < 20) ++worm.ringRadius;
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kRingRadiusPicture, worm.ringRadius);
    } else if (key == kDown) {
        if (worm.ringRadius > 1) --worm.ringRadius;
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kRingRadiusPicture, worm.ringRadius);
    } else if (key == kSpace) {
        console.clearScreen();
        worm.backgroundColour = static_cast<std::int16_t>((worm.backgroundColour + 1) % 15);
        console.fillBox(0, 16, 640, 480, worm.backgroundColour);
        showStatus(console, worm, visibleColour(worm.backgroundColour), texts::kColourPicture, worm.backgroundColour);
    } else if (key == kZero) {
        worm.ringColour = static_cast<std::int16_t>((worm.ringColour + 1) % 16);
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kColourPicture, worm.ringColour);
    } else if (key == kFullStop) {
        worm.headColour = static_cast<std::int16_t>((worm.headColour + 1) % 16);
        showStatus(console, worm, visibleColour(worm.headColour), texts::kColourPicture, worm.headColour);
    } else if (key == kPageUp) {
        if (worm.headScale < 2.0f) worm.headScale = stepTenth(worm.headScale, +1);
        showStatus(console, worm, visibleColour(worm.headColour), texts::kPercentPicture, timesHundred(worm.headScale));
    } else if (key == kPageDown) {
        if (worm.headScale > 1.0f) worm.headScale = stepTenth(worm.headScale, -1);
        showStatus(console, worm, visibleColour(worm.headColour), texts::kPercentPicture, timesHundred(worm.headScale));
    } else if (key == kInsert) {
        if (worm.ringSpacing < 40) ++worm.ringSpacing;
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kRingSpacingPicture, worm.ringSpacing);
    } else if (key == kDelete) {
        if (worm.ringSpacing > 1) --worm.ringSpacing;
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kRingSpacingPicture, worm.ringSpacing);
    } else if (key == kF12) {
        worm.keepRings = toggled(worm.keepRings);
        showStatusText(console, worm, 7, edition.keepRingsWord);
    } else if (key == kF11) {
        worm.colourCycling = toggled(worm.colourCycling);
        showStatusText(console, worm, 7, edition.colourCyclingWord);
    } else if (key == kF10) {
        worm.hidePath = toggled(worm.hidePath);
        showStatusText(console, worm, 7, edition.hidePathWord);
    } else if (key == kPlus) {
        if (worm.flexibility < 2.0f) worm.flexibility = stepTenth(worm.flexibility, +1);
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kPercentPicture, timesHundred(worm.flexibility));
    } else if (key == kMinus) {
        if (worm.flexibility > 0.5f) worm.flexibility = stepTenth(worm.flexibility, -1);
        showStatus(console, worm, visibleColour(worm.ringColour), texts::kPercentPicture, timesHundred(worm.flexibility));
    } else if (key == kEsc) {
        // The tune plays first, over the old worm.
        console.playMusic(texts::kTitleTune);
        applyDefaultSettings(worm);
        worm.backgroundColour = 4;
        newScreen(console, worm);
        showStatusText(console, worm, visibleColour(worm.ringColour), texts::kResetWord);
    } else if (key.empty()) {
        // The title text returns in the first pass without a key more than two seconds after the last message,
        // also when midnight came in between. No colour is set: it keeps the last message's.
        if (secondsBetween(worm.statusTime, console.clockSeconds()) > 2.0 && worm.statusShown == 1) {
            worm.statusShown = 0;
            console.locateCursor(1, 1);
            console.printLine(texts::kStatusTitleRestore);
        }
    } else if (key == kEnter) {
        console.playMusic(texts::kTitleTune);
        console.endProgram();
    }
}

}  // namespace program
