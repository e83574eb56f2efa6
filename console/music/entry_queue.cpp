/*
 * Stores a note's sounding and silent parts as separate ring entries; after SoundingOnly, a call
 * with soundingQueued true adds just the silent part.
 */
#include "console/music/entry_queue.h"

namespace console::music {

QueuedParts EntryQueue::append(const SoundEntries& sound, bool soundingQueued) {
    if (!soundingQueued && !ring_.append(sound.sounding)) return QueuedParts::None;
    if (sound.silent && !ring_.append(*sound.silent)) return QueuedParts::SoundingOnly;
    return QueuedParts::Whole;
}

std::optional<TakenSound> EntryQueue::take() {
    const auto entry = ring_.take();
    if (!entry) return std::nullopt;
    return TakenSound{*entry, std::nullopt};
}

}  // namespace console::music
