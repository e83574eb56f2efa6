// What the programs answer on the command line. They take no arguments; --help and --version are answered on
// standard output before any window opens. A build links the texts of its own edition only (usage_dutch.cpp or
// usage_english.cpp), in the same language as its title screen.
#pragma once

#include <ostream>
#include <string_view>

namespace usage {

// The usage, the table of the keys and the version, in the edition's language.
void printHelp(std::ostream& out, std::string_view programName, std::string_view version);

// One line: the program's name and its version, the same in both editions.
void printVersion(std::ostream& out, std::string_view programName, std::string_view version);

// One line, in the edition's language: the answer could not be written to standard output.
void printWriteFailure(std::ostream& err, std::string_view programName);

}  // namespace usage
