#include "platform/web/web_app.h"

#include <exception>
#include <string>

#include "platform/web/web_platform.h"

namespace platform::web {

RunEnding runProgram(std::string_view programName, const std::function<int(Platform&)>& program) {
    WebPlatform platform;
    const std::string prefix = std::string(programName) + ": the program stopped on an internal error: ";
    RunEnding ending{1, false};
    try {
        ending.exitStatus = program(platform);
    } catch (const std::exception& error) {
        platform.writeDiagnostic(prefix + error.what());
    } catch (...) {
        platform.writeDiagnostic(prefix + "unknown exception");
    }
    ending.byBreakKey = platform.breakTaken();
    // The end of the music is heard as on the desktop: what was rendered plays out before the page closes its sound.
    platform.finishSound();
    return ending;
}

}  // namespace platform::web
