// The Dutch edition's --help and its own messages: the words of its title screen's key table where they fit.
#include "desktop/usage_text.h"

namespace usage {

namespace {

// Every line here carries its own line end, the last one too, so printHelp adds only the blank
// lines between the blocks.
constexpr std::string_view kSummary =
    "Een worm van ringen kruipt over het scherm. Met een toets verander je zijn\n"
    "ringen, zijn snelheid, zijn kop en zijn kleuren; de statusregel bovenaan\n"
    "meldt elke verandering twee seconden lang.\n";

constexpr std::string_view kOptions =
    "  --help      deze tekst\n"
    "  --version   alleen het versienummer\n"
    "Andere argumenten worden genegeerd: het programma neemt er geen.\n";

// The columns are lined up with spaces by hand: each description starts after 17 characters, so
// "Insert, Delete" is followed by three spaces and "Links, Rechts" by four. A longer key name or
// description needs the whole table shifted. The ranges are plain text and must agree with the
// English table.
constexpr std::string_view kKeys =
    "Toets            Wat ze doet                                   Bereik\n"
    "Links, Rechts    een wormring minder, een meer                 1 tot 50 ringen\n"
    "Omhoog, Omlaag   grotere, kleinere wormringen                  straal 1 tot 20\n"
    "Insert, Delete   wormringen verder uit elkaar, dichterbij      1 tot 40 pixels\n"
    "Home, End        sneller (de pauze halveert), trager           pauze 1 tot 16384\n"
    "PgUp, PgDn       een grotere, een kleinere wormkop             100% tot 200%\n"
    "'+', '-'         de worm draait scherper, minder scherp        50% tot 200%\n"
    "'0'              de volgende kleur van de wormringen           0 tot 15\n"
    "'.'              de volgende kleur van de wormkop              0 tot 15\n"
    "F10              de staart laat een zwart spoor na, of niet    aan/uit\n"
    "F11              de kleur van de ringen wisselt bij elke stap  aan/uit\n"
    "F12              oude wormringen blijven op het scherm staan   aan/uit\n"
    "Spatie           nieuw scherm in de volgende achtergrondkleur\n"
    "Esc              de melodie, dan de default instellingen\n"
    "Enter            de melodie, dan STOP\n";

// Ctrl+C stands beside Ctrl+Break because the key table turns both into the same break key effect.
constexpr std::string_view kEndings =
    "Elke toets verlaat het titelscherm. Ctrl+Break of Ctrl+C stopt het programma,\n"
    "het venster sluiten ook. Alt+Enter schakelt tussen venster en volledig scherm.\n";

}  // namespace

// The version line comes first, from the function both editions share. The line end before
// "Gebruik" makes the blank line after the summary; the options follow the usage line directly.
void printHelp(std::ostream& out, std::string_view programName, std::string_view version) {
    printVersion(out, programName, version);
    out << kSummary << "\nGebruik: " << programName << " [--help | --version]\n"
        << kOptions << '\n'
        << kKeys << '\n'
        << kEndings;
}

// Goes to a separate stream, since standard output is the one that has just failed.
void printWriteFailure(std::ostream& err, std::string_view programName) {
    err << programName << ": kan niet naar de standaarduitvoer schrijven\n";
}

}  // namespace usage
