// The first variant's queue: every entry on its own in the packed 192-byte ToneQueue, so a note's sounding entry
// can go in while its silent entry finds the queue full. Holds at most 38 entries.
#pragma once

#include "console/music/sound_queue.h"
#include "console/music/tone_queue.h"

namespace console::music {

class EntryQueue final : public SoundQueue {
public:
    [[nodiscard]] QueuedParts append(const SoundEntries& sound, bool soundingQueued) override;
    [[nodiscard]] std::optional<TakenSound> take() override;
    [[nodiscard]] bool hasRoom() const override { return ring_.hasRoom(); }
    [[nodiscard]] std::size_t size() const override { return ring_.entryCount(); }
    void clear() override { ring_.clear(); }

private:
    ToneQueue ring_;
};

}  // namespace console::music
