// wormsim: the recorder of all four programs; --program picks one.
#include "tools/wormsim/recorder.h"

int main(int argc, char** argv) { return recorder::runRecorder(argc, argv); }
