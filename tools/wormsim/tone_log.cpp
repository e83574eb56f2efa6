/*
 * Writes a tone change as one line, its time first: divisor 1193 set at 500 units gives "500
 * divisor 1193".
 */
#include "tools/wormsim/tone_log.h"

namespace recorder {

void writeToneLogLine(std::ostream& out, const platform::ToneEvent& event) {
    out << event.atUnits << ' ';
    switch (event.kind) {
    case platform::ToneEventKind::SetToneDivisor: out << "divisor " << event.divisor; break;
    case platform::ToneEventKind::SpeakerOn: out << "speaker on"; break;
    case platform::ToneEventKind::SpeakerOff: out << "speaker off"; break;
    }
    out << '\n';
}

}  // namespace recorder
