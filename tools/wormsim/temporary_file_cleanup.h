// Removes the temporary files of outputs still being written when a signal ends the recorder (Ctrl+C, a closed
// terminal, kill, a pipe whose reader went away, a processor time limit: every signal that ends a process and can
// be caught), so that an interrupted run leaves no partial file behind either; only SIGKILL can. A write beyond the
// file size limit is an ordinary write error ("File too large"), not the end of the process.
#pragma once

#include <signal.h>

namespace recorder {

// While one lives, the signals that would remove the files wait: a file created and noted under it is never left
// behind by a signal that comes in between.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Notes a temporary file, by its name in the folder open as `folderFd`, to remove should a signal end the process;
// false when too many are noted already or the name is too long (the file is then only removed on the ordinary
// paths). The folder stays open until the file is forgotten.
bool removeOnSignal(int folderFd, const char* name);
// Forgets a noted file: it has been renamed into place or removed.
void keepOnSignal(int folderFd, const char* name);

}  // namespace recorder
