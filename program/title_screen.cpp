#include "program/title_screen.h"

#include "program/editions/edition_texts.h"
#include "program/number_conventions.h"
#include "program/screen_layout.h"
#include "program/shared_texts.h"
#include "program/worm_program.h"

namespace program {

namespace {

// The title screen in text rows and columns; every line but the credit and the prompt starts in column 1.
constexpr std::int16_t kFirstColumn = 1;
constexpr std::int16_t kBannerRow = 2;     // then the empty row 3 and the pattern rows 4 to 7
constexpr std::int16_t kKeyTableRow = 10;  // rows 10 to 22
constexpr std::int16_t kCreditRow = 25;
constexpr std::int16_t kCreditColumn = 17;
constexpr std::int16_t kPromptRow = 28;
constexpr std::int16_t kPromptColumn = 18;

// The prompt is printed again, in its other colour, every half second.
constexpr double kBlinkSeconds = 0.5;
constexpr float kPromptColour = 11.0f;
constexpr float kPromptOtherColour = 5.0f;

}  // namespace

void showTitle(console::ConsoleServices& console, const EditionTexts& edition) {
    console.playMusic(texts::kTitleTune);
    console.setTextColour(13);
    console.locateCursor(kBannerRow, kFirstColumn);
    console.printLine(texts::kBanner);
    console.printLine("");
    console.setTextColour(11);
    console.printLine(texts::kPatternRow4);
    console.setTextColour(10);
    console.printLine(texts::kPatternRow5);
    console.setTextColour(11);
    console.printLine(texts::kPatternRow6);
    console.setTextColour(10);
    console.printLine(texts::kPatternRow7);
    console.setTextColour(7);
    console.locateCursor(kKeyTableRow, kFirstColumn);
    for (const auto row : edition.keyRows) console.printLine(row);
    console.setTextColour(14);
    console.locateCursor(kCreditRow, kCreditColumn);
    console.printLine(texts::kCreditLine);
}

void promptForKey(console::ConsoleServices& console, const EditionTexts& edition, WormState& worm) {
    console.playMusic(texts::kPromptNote);
    float promptColour = kPromptColour;
    worm.backgroundColour = WormSettings{}.backgroundColour;
    while (worm.lastKey.empty()) {
        console.setTextColour(toInt16(promptColour));
        console.locateCursor(kPromptRow, kPromptColumn);
        console.printLine(edition.promptText);
        // Half a second, also when it spans midnight; statusTime holds its start.
        worm.statusTime = console.clockSeconds();
        while (secondsBetween(worm.statusTime, console.clockSeconds()) < kBlinkSeconds) {}
        worm.lastKey = console.readKey();
        promptColour = promptColour == kPromptColour ? kPromptOtherColour : kPromptColour;
    }
    openWormScreen(console, worm);
}

void openWormScreen(console::ConsoleServices& console, WormState& worm) {
    openPlayArea(console, worm.backgroundColour);
    worm.lastKey.clear();
    console.setTextColour(worm.ringColour);
    console.locateCursor(kStatusRow, kStatusColumn);
    console.printLine(texts::kStatusTitle);
    console.playMusic(texts::kTitleTune);
}

}  // namespace program
