/*
 * Keeps waiting keys in a ring guarded by one mutex, with head_ at the oldest key and count_
 * giving the number held.
 */
#include "platform/key_queue.h"

namespace platform {

bool KeyQueue::push(PcKey key) {
    std::lock_guard guard(mutex_);
    if (count_ == kCapacity) return false;
    // With head_ at 13 and four keys held, the new one goes to slot 2.
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
    return true;
}

std::optional<PcKey> KeyQueue::pop() {
    std::lock_guard guard(mutex_);
    if (count_ == 0) return std::nullopt;
    PcKey key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
}

void KeyQueue::clear() {
    std::lock_guard guard(mutex_);
    head_ = 0;
    count_ = 0;
}

std::size_t KeyQueue::size() const {
    std::lock_guard guard(mutex_);
    return count_;
}

}  // namespace platform
