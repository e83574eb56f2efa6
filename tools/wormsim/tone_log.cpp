#include "tools/wormsim/tone_log.h"

namespace recorder {

void writeToneLogLine(std::ostream& out, const platform::virt::ToneEvent& event) {
    out << event.atUnits << ' ';
    switch (event.kind) {
    case platform::virt::ToneEvent::Kind::Divisor: out << "divisor " << event.divisor; break;
    case platform::virt::ToneEvent::Kind::SpeakerOn: out << "speaker on"; break;
    case platform::virt::ToneEvent::Kind::SpeakerOff: out << "speaker off"; break;
    }
    out << '\n';
}

}  // namespace recorder
