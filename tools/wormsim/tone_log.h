// The tone log: one line per change of the tone output, "UNITS divisor D", "UNITS speaker on", "UNITS speaker off".
#pragma once

#include <ostream>

#include "platform/virtual/virtual_machine.h"

namespace recorder {

void writeToneLogLine(std::ostream& out, const platform::ToneEvent& event);

}  // namespace recorder
