// Removes the temporary files of outputs still being written when a signal ends the recorder (Ctrl+C, a closed
// terminal, kill, a pipe whose reader went away), so that an interrupted run leaves no partial file behind either.
#pragma once

namespace recorder {

// Notes a temporary file to remove should a signal end the process; false when too many are noted already (the
// file is then only removed on the ordinary paths).
bool removeOnSignal(const char* path);
// Forgets a noted file: it has been renamed into place or removed.
void keepOnSignal(const char* path);

}  // namespace recorder
