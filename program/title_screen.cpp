#include "program/title_screen.h"

#include "program/editions/edition_texts.h"
#include "program/number_conventions.h"
#include "program/shared_texts.h"
#include "program/worm_program.h"

namespace program {

void showTitle(console::ConsoleServices& console, const EditionTexts& edition) {
    console.playMusic(texts::kTitleTune);
    console.setTextColour(13);
    console.locateCursor(2, 1);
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
    console.locateCursor(10, 1);
    for (const auto row : edition.keyRows) console.printLine(row);
    console.setTextColour(14);
    console.locateCursor(25, 17);
    console.printLine(texts::kCreditLine);
}

void promptForKey(console::ConsoleServices& console, const EditionTexts& edition, WormState& worm) {
    console.playMusic(texts::kPromptNote);
    float promptColour = 11.0f;
    worm.backgroundColour = 4;
    while (worm.lastKey.empty()) {
        console.setTextColour(toInt16(promptColour));
        console.locateCursor(28, 18);
        console.printLine(edition.promptText);
        // Half a second, also when it spans midnight.
        worm.statusTime = console.clockSeconds();
        while (secondsBetween(worm.statusTime, console.clockSeconds()) < 0.5) {
        }
        worm.lastKey = console.readKey();
        promptColour = promptColour == 11.0f ? 5.0f : 11.0f;
    }
    console.clearScreen();
    console.fillBox(0, 16, 640, 480, worm.backgroundColour);
    worm.lastKey.clear();
    console.setTextColour(worm.ringColour);
    console.locateCursor(1, 1);
    console.printLine(texts::kStatusTitle);
    console.playMusic(texts::kTitleTune);
}

}  // namespace program
