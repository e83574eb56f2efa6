#include "console/music/tone_queue.h"

namespace console::music {

void ToneQueue::putByte(std::uint8_t byte) {
    ring_[tail_] = byte;
    tail_ = (tail_ + 1) % kRingBytes;
}

std::uint8_t ToneQueue::takeByte() {
    const std::uint8_t byte = ring_[head_];
    head_ = (head_ + 1) % kRingBytes;
    return byte;
}

bool ToneQueue::append(const ToneEntry& entry) {
    if (!hasRoom()) return false;
    putByte(entry.kind);
    putByte(static_cast<std::uint8_t>(entry.ticks & 0xFFU));
    putByte(static_cast<std::uint8_t>(entry.ticks >> 8U));
    putByte(static_cast<std::uint8_t>(entry.divisor & 0xFFU));
    putByte(static_cast<std::uint8_t>(entry.divisor >> 8U));
    return true;
}

std::optional<ToneEntry> ToneQueue::take() {
    if (bytesInUse() < kEntryBytes) return std::nullopt;
    ToneEntry entry;
    entry.kind = takeByte();
    const auto ticksLow = takeByte();
    entry.ticks = static_cast<std::uint16_t>(ticksLow | (takeByte() << 8U));
    const auto divisorLow = takeByte();
    entry.divisor = static_cast<std::uint16_t>(divisorLow | (takeByte() << 8U));
    return entry;
}

void ToneQueue::clear() {
    head_ = 0;
    tail_ = 0;
}

}  // namespace console::music
