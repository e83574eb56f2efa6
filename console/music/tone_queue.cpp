/*
 * Implements two ring buffers that hand sounds from the reader to the player in order. ByteRing
 * packs each entry into five bytes and may accept only the first half of a sound, so the caller
 * repeats the append with toneQueued set until it gets Whole. NoteRing stores a sound in one slot
 * and counts its slots.
 */
#include "console/music/tone_queue.h"

namespace console::music {

// --- ByteRing -------------------------------------------------------------------------------------------------

QueuedParts ByteRing::append(const Sound& sound, bool toneQueued) {
    // Skipping the tone on a repeated append keeps it from being queued twice.
    if (!toneQueued && !appendEntry(sound.tone)) return QueuedParts::None;
    if (sound.silentPart && !appendEntry(*sound.silentPart)) return QueuedParts::ToneOnly;
    return QueuedParts::Whole;
}

std::optional<Sound> ByteRing::take() {
    if (bytesInUse() < kEntryBytes) return std::nullopt;
    ToneEntry entry;
    entry.kind = takeByte();
    // The low byte is read in its own statement because the operands of | have no fixed evaluation
    // order. Bytes 35 and 1 give 35 + 256 = 291.
    const auto ticksLow = takeByte();
    entry.ticks = static_cast<std::uint16_t>(ticksLow | (takeByte() << 8U));
    const auto divisorLow = takeByte();
    entry.divisor = static_cast<std::uint16_t>(divisorLow | (takeByte() << 8U));
    return Sound{entry, std::nullopt};
}

void ByteRing::clear() {
    head_ = 0;
    tail_ = 0;
}

bool ByteRing::appendEntry(const ToneEntry& entry) {
    // Equal head_ and tail_ mean empty, so the ring must not fill up completely. With 185 bytes in
    // use a last entry makes 190, and the next one is refused.
    if (!hasRoom()) return false;
    putByte(entry.kind);
    putByte(static_cast<std::uint8_t>(entry.ticks & 0xFFU));
    putByte(static_cast<std::uint8_t>(entry.ticks >> 8U));
    putByte(static_cast<std::uint8_t>(entry.divisor & 0xFFU));
    putByte(static_cast<std::uint8_t>(entry.divisor >> 8U));
    return true;
}

void ByteRing::putByte(std::uint8_t byte) {
    ring_[tail_] = byte;
    // Wrapping works per byte, so an entry that starts at index 190 continues at 0.
    tail_ = (tail_ + 1) % kRingBytes;
}

std::uint8_t ByteRing::takeByte() {
    const std::uint8_t byte = ring_[head_];
    head_ = (head_ + 1) % kRingBytes;
    return byte;
}

// --- NoteRing -------------------------------------------------------------------------------------------------

QueuedParts NoteRing::append(const Sound& sound, bool toneQueued) {
    if (!hasRoom()) return toneQueued ? QueuedParts::ToneOnly : QueuedParts::None;
    // This ring never leaves a sound half queued; should a caller hold a tone queued elsewhere, its silent part
    // goes in as a sound of its own.
    if (toneQueued) {
        if (!sound.silentPart) return QueuedParts::Whole;
        ring_[(head_ + count_) % kMostSounds] = {*sound.silentPart, std::nullopt};
    } else {
        // The slot after the newest sound: with head_ 30 and count_ 5 it is 35 % 32 = 3.
        ring_[(head_ + count_) % kMostSounds] = sound;
    }
    ++count_;
    return QueuedParts::Whole;
}

std::optional<Sound> NoteRing::take() {
    if (count_ == 0) return std::nullopt;
    const Sound sound = ring_[head_];
    head_ = (head_ + 1) % kMostSounds;
    --count_;
    return sound;
}

void NoteRing::clear() {
    head_ = 0;
    count_ = 0;
}

}  // namespace console::music
