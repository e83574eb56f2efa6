// ToneQueue: the first-in first-out ring between the reader and the player. Entries lie packed, five bytes each
// (kind, ticks low and high, divisor low and high), in a ring of 192 bytes, and may wrap around its end.
//
// Not synchronised by itself: the player holds it under the music tick lock (see music_player.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/music/tone_entry.h"

namespace console::music {

class ToneQueue {
public:
    static constexpr std::size_t kRingBytes = 192;
    static constexpr std::size_t kEntryBytes = 5;
    // An entry is refused while more than this many bytes are in use, so at most 38 entries are queued.
    static constexpr std::size_t kMostBytesBeforeAppend = 187;
    static constexpr std::size_t kMostEntries = kMostBytesBeforeAppend / kEntryBytes + 1;

    // Appends the entry; false (and nothing queued) when the queue is full.
    [[nodiscard]] bool append(const ToneEntry& entry);
    // Takes the oldest entry, if any.
    [[nodiscard]] std::optional<ToneEntry> take();
    void clear();

    [[nodiscard]] std::size_t bytesInUse() const { return (tail_ + kRingBytes - head_) % kRingBytes; }
    [[nodiscard]] std::size_t entryCount() const { return bytesInUse() / kEntryBytes; }
    [[nodiscard]] bool hasRoom() const { return bytesInUse() <= kMostBytesBeforeAppend; }
    [[nodiscard]] bool empty() const { return head_ == tail_; }

private:
    void putByte(std::uint8_t byte);
    [[nodiscard]] std::uint8_t takeByte();

    std::array<std::uint8_t, kRingBytes> ring_{};
    std::size_t head_ = 0;  // next byte to take
    std::size_t tail_ = 0;  // next byte to fill
};

static_assert(ToneQueue::kMostEntries == 38);

}  // namespace console::music
