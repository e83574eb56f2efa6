// The second variant's queue: each note goes in whole, its sounding part and its silent part together, and the
// queue holds 32 of them. A rest is a note without a silent part. A note is never split, so the reader never
// has half a note queued.
#pragma once

#include <array>
#include <cstddef>

#include "console/music/sound_queue.h"

namespace console::music {

class NoteQueue final : public SoundQueue {
public:
    static constexpr std::size_t kMostNotes = 32;

    [[nodiscard]] QueuedParts append(const SoundEntries& sound, bool soundingQueued) override;
    [[nodiscard]] std::optional<TakenSound> take() override;
    [[nodiscard]] bool hasRoom() const override { return count_ < kMostNotes; }
    [[nodiscard]] std::size_t size() const override { return count_; }
    void clear() override;

private:
    std::array<TakenSound, kMostNotes> ring_{};
    std::size_t head_ = 0;   // the oldest note
    std::size_t count_ = 0;  // notes queued
};

}  // namespace console::music
