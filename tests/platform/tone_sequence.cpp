/*
 * Plays a list of tones one music tick at a time, and also writes the same run down as events
 * stamped with their samples. The two must keep the same timing: the first tick takes the first
 * entry, and the speaker goes off on the tick after the last one. The ticks may come on one thread
 * while another waits for the end.
 */
#include "tests/platform/tone_sequence.h"

#include <array>

namespace audio_test {

std::vector<SequencedTone> titleTuneTones() {
    constexpr std::array<std::uint16_t, 7> kDivisors{1075, 1280, 1355, 760, 718, 1139, 1015};
    constexpr std::uint16_t kSoundingTicks = 49;
    constexpr std::uint16_t kSilentTicks = 6;
    std::vector<SequencedTone> tones;
    for (const std::uint16_t divisor : kDivisors) {
        tones.push_back({kSoundingTicks, divisor});
        tones.push_back({kSilentTicks, kSilentDivisor});
    }
    return tones;
}

std::vector<platform::ToneSampleEvent> sequenceEvents(std::span<const SequencedTone> tones,
                                                      std::uint64_t originSample) {
    using platform::ToneEventKind;
    // Each tick is rounded from the origin on its own, so rounding errors do not add up: ticks 1
    // and 2 fall 82 and 165 samples after it.
    auto tickSample = [originSample](std::uint64_t tick) {
        return originSample + platform::toneSamplePosition(tick * platform::kUnitsPerMusicTick);
    };
    std::vector<platform::ToneSampleEvent> events{{originSample, ToneEventKind::SpeakerOn, 0}};
    std::uint64_t tick = 1;
    for (const SequencedTone& tone : tones) {
        events.push_back({tickSample(tick), ToneEventKind::SetToneDivisor, tone.divisor});
        tick += tone.ticks;
    }
    events.push_back({tickSample(tick), ToneEventKind::SpeakerOff, 0});
    return events;
}

ToneSequencer::ToneSequencer(platform::ToneOutput& output, std::function<void()> stopTicks,
                             std::vector<SequencedTone> tones)
    : output_(output), stopTicks_(std::move(stopTicks)), tones_(std::move(tones)) {}

void ToneSequencer::begin() { output_.speakerOn(); }

platform::AfterTick ToneSequencer::musicTick() {
    // The tick that counts down to 0 also takes the next entry: 49 ticks loaded on tick 1 run out
    // on tick 50, where the next divisor is set.
    if (ticksLeft_ > 0) {
        --ticksLeft_;
        if (ticksLeft_ > 0) {
            return platform::AfterTick::GoOn;
        }
    }
    if (next_ == tones_.size()) {
        output_.speakerOff();
        stopTicks_();
        // Notified under the lock: the waiter may destroy the sequencer as soon as it sees the end.
        const std::lock_guard guard(finishedMutex_);
        finished_ = true;
        finishedSignal_.notify_all();
        return platform::AfterTick::GoOn;
    }
    ticksLeft_ = tones_[next_].ticks;
    output_.setToneDivisor(tones_[next_].divisor);
    ++next_;
    return platform::AfterTick::GoOn;
}

bool ToneSequencer::waitUntilFinished(std::chrono::milliseconds limit) {
    std::unique_lock lock(finishedMutex_);
    // The predicate covers spurious wake-ups and a run that finished before the wait began.
    return finishedSignal_.wait_for(lock, limit, [this] { return finished_; });
}

}  // namespace audio_test
