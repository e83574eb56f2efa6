// The tone queue: what the reader appends and the music player takes, one sound at a time, in order. A sound is
// a note or a rest as ToneEntry records: its tone, and after a note the silent part that follows it. How the
// queue keeps them is the variant's: the first variant's byte ring holds the entries one by one, packed into 192
// bytes, the second variant's note ring holds 32 sounds whole.
//
// Not synchronised by itself: the player holds it under the music tick lock (see music_player.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace console::music {

inline constexpr std::uint8_t kSoundingKind = 1;
inline constexpr std::uint8_t kSilentKind = 0;

// One timed stretch of the tone output.
struct ToneEntry {
    // kSoundingKind for a note's sounding part or a rest (counted in pendingNotes), kSilentKind for the silent
    // part that follows a note.
    std::uint8_t kind = kSoundingKind;
    // How many music ticks the entry lasts.
    std::uint16_t ticks = 0;
    // The tone as a divisor of the timer's 1193180 Hz.
    std::uint16_t divisor = 0;

    friend bool operator==(const ToneEntry&, const ToneEntry&) = default;
};

// A sound as it goes into the queue and comes out of it: the tone to begin with (a note's sounding part or a
// rest), and the silent part that follows a note, where it has one. The byte ring hands out every entry on its
// own, a silent part too, as the tone of a sound without a silent part.
struct Sound {
    ToneEntry tone;
    std::optional<ToneEntry> silentPart;

    friend bool operator==(const Sound&, const Sound&) = default;
};

// How much of a sound is in the queue after an append.
enum class QueuedParts : std::uint8_t {
    None,      // nothing: the queue was full
    ToneOnly,  // the tone, but its silent part found the queue full
    Whole,     // the tone and its silent part, if it has one
};

class ToneQueue {
public:
    virtual ~ToneQueue() = default;

    // Appends what is still to go of `sound`: its tone unless `toneQueued` (an earlier append left it at
    // ToneOnly), then its silent part, as far as the queue has room.
    [[nodiscard]] virtual QueuedParts append(const Sound& sound, bool toneQueued) = 0;
    // The oldest sound, if any.
    [[nodiscard]] virtual std::optional<Sound> take() = 0;
    // Whether the queue takes another sound now (the reader waits for this when it is full).
    [[nodiscard]] virtual bool hasRoom() const = 0;
    // How many sounds take() would still hand out: entries from the byte ring, whole sounds from the note ring.
    [[nodiscard]] virtual std::size_t size() const = 0;
    virtual void clear() = 0;
};

// The first variant's byte ring: entries packed five bytes each (kind, ticks low and high, divisor low and high)
// in a ring of 192 bytes, where they may wrap around its end. A note's tone can go in while its silent part finds
// the ring full.
class ByteRing final : public ToneQueue {
public:
    static constexpr std::size_t kRingBytes = 192;
    static constexpr std::size_t kEntryBytes = 5;
    // An entry is refused while more than this many bytes are in use, so at most 38 entries are queued.
    static constexpr std::size_t kMostBytesBeforeAppend = 187;
    static constexpr std::size_t kMostEntries = kMostBytesBeforeAppend / kEntryBytes + 1;

    [[nodiscard]] QueuedParts append(const Sound& sound, bool toneQueued) override;
    [[nodiscard]] std::optional<Sound> take() override;
    [[nodiscard]] bool hasRoom() const override { return bytesInUse() <= kMostBytesBeforeAppend; }
    [[nodiscard]] std::size_t size() const override { return bytesInUse() / kEntryBytes; }
    void clear() override;

    [[nodiscard]] std::size_t bytesInUse() const { return (tail_ + kRingBytes - head_) % kRingBytes; }

private:
    // False (and nothing queued) when the ring is full.
    [[nodiscard]] bool appendEntry(const ToneEntry& entry);
    void putByte(std::uint8_t byte);
    [[nodiscard]] std::uint8_t takeByte();

    std::array<std::uint8_t, kRingBytes> ring_{};
    std::size_t head_ = 0;  // next byte to take
    std::size_t tail_ = 0;  // next byte to fill
};

static_assert(ByteRing::kMostEntries == 38);

// The second variant's note ring: 32 sounds, each a note with its silent part or a rest, kept whole, so the
// reader never has half a note queued.
class NoteRing final : public ToneQueue {
public:
    static constexpr std::size_t kMostSounds = 32;

    [[nodiscard]] QueuedParts append(const Sound& sound, bool toneQueued) override;
    [[nodiscard]] std::optional<Sound> take() override;
    [[nodiscard]] bool hasRoom() const override { return count_ < kMostSounds; }
    [[nodiscard]] std::size_t size() const override { return count_; }
    void clear() override;

private:
    std::array<Sound, kMostSounds> ring_{};
    std::size_t head_ = 0;   // the oldest sound
    std::size_t count_ = 0;  // sounds queued
};

}  // namespace console::music
