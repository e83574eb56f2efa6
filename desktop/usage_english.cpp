// The English edition's --help and its own messages: the words of its title screen's key table where they fit.
#include "desktop/usage_text.h"

namespace usage {

namespace {

// The constants sit in an unnamed namespace, but printHelp and printWriteFailure have the same
// signatures as in the Dutch file, so linking both files into one program would define them twice.
constexpr std::string_view kSummary =
    "A worm of rings crawls over the screen. Single keys change its rings, its\n"
    "speed, its head and its colors; the status line at the top reports each\n"
    "change for two seconds.\n";

// commandLineAnswer compares whole arguments with these two spellings, so a renamed option has to
// change in both places.
constexpr std::string_view kOptions =
    "  --help      this text\n"
    "  --version   the version only\n"
    "Any other argument is ignored: the program takes none.\n";

// The delay range runs between powers of two: 16384 is 2 to the 14th, so fourteen halvings lead
// from the slowest setting to 1.
constexpr std::string_view kKeys =
    "Key              What it does                                  Range\n"
    "Left, Right      one worm ring fewer, one more                 1 to 50 rings\n"
    "Up, Down         larger, smaller worm rings                    radius 1 to 20\n"
    "Insert, Delete   rings further apart, closer together          1 to 40 pixels\n"
    "Home, End        faster (the delay halves), slower             delay 1 to 16384\n"
    "PgUp, PgDn       a larger, a smaller worm head                 100% to 200%\n"
    "'+', '-'         the worm turns more, less sharply             50% to 200%\n"
    "'0'              the next color of the worm rings              0 to 15\n"
    "'.'              the next color of the worm head               0 to 15\n"
    "F10              the tail leaves a black trace, or none        toggle\n"
    "F11              the ring color cycles at every step           toggle\n"
    "F12              old worm rings stay on the screen             toggle\n"
    "Space            a new screen in the next background color\n"
    "Esc              the tune, then the defaults\n"
    "Enter            the tune, then STOP\n";

// Starts without a blank line of its own; printHelp writes the one that separates it from the key
// table.
constexpr std::string_view kEndings =
    "Any key leaves the title screen. Ctrl+Break or Ctrl+C stops the program, and\n"
    "so does closing the window. Alt+Enter switches between window and full screen.\n";

}  // namespace

// Does not look at the state of the stream. The caller flushes afterwards and tests it once, which
// covers the version line and all the blocks together.
void printHelp(std::ostream& out, std::string_view programName, std::string_view version) {
    printVersion(out, programName, version);
    out << kSummary << "\nUsage: " << programName << " [--help | --version]\n"
        << kOptions << '\n'
        << kKeys << '\n'
        << kEndings;
}

// The caller follows this message with exit status 1.
void printWriteFailure(std::ostream& err, std::string_view programName) {
    err << programName << ": cannot write to standard output\n";
}

}  // namespace usage
