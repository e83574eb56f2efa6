// The headless recorder: runs one of the four programs on the virtual machine and writes what it showed and did.
#pragma once

namespace recorder {

// The whole command: parses the arguments, runs, writes the outputs; returns the exit status.
[[nodiscard]] int runRecorder(int argc, const char* const* argv);

}  // namespace recorder
