// The recorder built with one program; the front command `wormsim` runs it.
#include "tools/wormsim/recorder.h"

#ifndef WORM_PROGRAM_NAME
#error "WORM_PROGRAM_NAME must name the program"
#endif

int main(int argc, char** argv) {
    const recorder::ProgramBuild build{WORM_PROGRAM_NAME, WORM_MODULE_NAME, WORM_READ_COST_UNITS, WORM_COUNT_COST_UNITS};
    return recorder::runRecorder(argc, argv, build);
}
