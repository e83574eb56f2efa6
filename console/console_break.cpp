// The break key, all of it: the backend reports a press (Platform::takeBreakRequest) and the console takes it at
// every step of the program: every console call (enterCall), every turn of the delay and every pass of the music's
// waiting loops (watchBreak). What happens then is the variant's BreakRule:
//   AtNextStepWithMessage  at once: "*Break*" at the cursor and the closing sequence (quietly before the graphics
//                          screen is set); exit status 0
//   AtTextOrKeyQuietly     only marked; the next text output (printLine, printUsing: not drawn) or a key reading
//                          that finds a key waiting drops the pending keys and ends as endProgram does, the music
//                          allowed to play to its end
#include "console/console.h"

namespace console {

void Console::checkBreak() {
    if (!platform_.takeBreakRequest()) return;
    if (variant_.breakRule() == BreakRule::AtTextOrKeyQuietly) {
        breakMarked_ = true;
        return;
    }
    if (state_.screenMode == kStartDisplayMode) endWithStatus(0);
    actOnBreak();
}

void Console::endIfBreakMarked() {
    if (!breakMarked_) return;
    platform_.discardKeys();
    endWithStatus(0, true);
}

void Console::actOnBreak() {
    platform_.discardKeys();
    text_.writeBytes("*Break*");
    closingSequence();
    endWithStatus(0);
}

void Console::watchBreak() {
    if (platform_.stopRequested()) endWithStatus(statusIfStopped_);
    checkBreak();
}

}  // namespace console
