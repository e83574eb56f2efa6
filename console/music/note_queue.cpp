#include "console/music/note_queue.h"

namespace console::music {

QueuedParts NoteQueue::append(const SoundEntries& sound, bool soundingQueued) {
    if (!hasRoom()) return soundingQueued ? QueuedParts::SoundingOnly : QueuedParts::None;
    // This queue never leaves a note half queued; should a caller hold a sounding entry queued elsewhere, its
    // silent part goes in as a sound of its own.
    if (soundingQueued) {
        if (!sound.silent) return QueuedParts::Whole;
        ring_[(head_ + count_) % kMostNotes] = {*sound.silent, std::nullopt};
    } else {
        ring_[(head_ + count_) % kMostNotes] = {sound.sounding, sound.silent};
    }
    ++count_;
    return QueuedParts::Whole;
}

std::optional<TakenSound> NoteQueue::take() {
    if (count_ == 0) return std::nullopt;
    const TakenSound note = ring_[head_];
    head_ = (head_ + 1) % kMostNotes;
    --count_;
    return note;
}

void NoteQueue::clear() {
    head_ = 0;
    count_ = 0;
}

}  // namespace console::music
