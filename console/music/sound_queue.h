// The queue between the reader and the player, as a variant lays it out. The reader appends the sounds it reads
// (a sounding entry and an optional silent one, see music_rules.h); the player takes them in order.
//
// Not synchronised by itself: the player holds it under the music tick lock (see music_player.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/music/music_rules.h"
#include "console/music/tone_entry.h"

namespace console::music {

// How much of a sound is in the queue after an append.
enum class QueuedParts : std::uint8_t {
    None,          // nothing: the queue was full
    SoundingOnly,  // the sounding entry, but its silent entry found the queue full
    Whole,         // the sounding entry and the silent one, if it has one
};

// What the player takes in one go: an entry, and from a queue that keeps a note whole, the silent part that
// follows it.
struct TakenSound {
    ToneEntry entry;
    std::optional<ToneEntry> silentPart;
};

class SoundQueue {
public:
    virtual ~SoundQueue() = default;

    // Appends what is still to go of `sound`: its sounding entry unless `soundingQueued` (an earlier append left
    // it at SoundingOnly), then its silent entry, as far as the queue has room.
    [[nodiscard]] virtual QueuedParts append(const SoundEntries& sound, bool soundingQueued) = 0;
    // The oldest sound, if any.
    [[nodiscard]] virtual std::optional<TakenSound> take() = 0;
    // Whether the queue takes another sound now (the reader waits for this when it is full).
    [[nodiscard]] virtual bool hasRoom() const = 0;
    // Entries or whole notes, as the queue keeps them.
    [[nodiscard]] virtual std::size_t size() const = 0;
    virtual void clear() = 0;
};

}  // namespace console::music
