// The recorder built with one program.
#include "tools/wormsim/recorder.h"

int main(int argc, char** argv) {
    const recorder::ProgramBuild build{"worm", "WORM", 30, 1};
    return recorder::runRecorder(argc, argv, build);
}
