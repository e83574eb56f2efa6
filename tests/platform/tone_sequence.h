// A small sequencer for the audio tests: plays a list of tones on the music tick the way the music player plays
// its entries (each entry sounds for its ticks; the tick after the last one switches the speaker off and stops
// the ticks), so the real sound path can be checked without the player.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "platform/tone_synth.h"

namespace audio_test {

struct SequencedTone {
    std::uint16_t ticks = 0;
    std::uint16_t divisor = 0;
};

inline constexpr std::uint16_t kSilentDivisor = 18;

// The title tune as tone entries: seven notes of 49 sounding ticks, each followed by 6 silent ticks.
std::vector<SequencedTone> titleTuneTones();

// What a ToneSequencer does to the tone output when its ticks start at `originSample`, as events for
// renderToneEvents: tick n falls on originSample + toneSamplePosition(n * 2048), the first one tick after the start.
std::vector<platform::ToneSampleEvent> sequenceEvents(std::span<const SequencedTone> tones, std::uint64_t originSample);

class ToneSequencer final : public platform::MusicTickSink {
public:
    // `stopTicks` is called from inside the tick after the last entry.
    ToneSequencer(platform::ToneOutput& output, std::function<void()> stopTicks, std::vector<SequencedTone> tones);

    // Switches the speaker on; the caller then starts the ticks, and the first tick takes the first entry.
    void begin();
    platform::AfterTick musicTick() override;
    // Waits until the tick after the last entry has stopped the ticks; false on time-out.
    bool waitUntilFinished(std::chrono::milliseconds limit);

private:
    platform::ToneOutput& output_;
    std::function<void()> stopTicks_;
    std::vector<SequencedTone> tones_;
    std::size_t next_ = 0;
    std::uint16_t ticksLeft_ = 0;
    std::mutex finishedMutex_;
    std::condition_variable finishedSignal_;
    bool finished_ = false;
};

}  // namespace audio_test
