// One change of the tone output, as ToneOutput's three calls make it, and when it came: the virtual machine's tone
// log and the recorder's tone log, WAV and video are made of these.
#pragma once

#include <cstdint>

namespace platform {

enum class ToneEventKind : std::uint8_t { SetToneDivisor, SpeakerOn, SpeakerOff };

struct ToneEvent {
    std::uint64_t atUnits = 0;  // since the run began
    ToneEventKind kind = ToneEventKind::SpeakerOff;
    std::uint16_t divisor = 0;  // for SetToneDivisor
    friend bool operator==(const ToneEvent&, const ToneEvent&) = default;
};

}  // namespace platform
