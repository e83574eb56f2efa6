// The web backend's entry point: runs a program on a fresh WebPlatform in the page.
#pragma once

#include <functional>
#include <string_view>

#include "platform/platform.h"

namespace platform::web {

// How a run ended, for the page's start screen.
struct RunEnding {
    int exitStatus = 0;
    bool byBreakKey = false;
};

// Runs `program` to its end. An exception that escapes it is reported as a diagnostic line, exit status 1.
RunEnding runProgram(std::string_view programName, const std::function<int(Platform&)>& program);

}  // namespace platform::web
