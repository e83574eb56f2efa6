/*
 * Sorts presses into a queue of keys and a count of pending breaks, which are taken separately. A
 * break press therefore takes no room in the queue, and discardKeys leaves pending breaks
 * standing.
 */
#include "platform/keyboard.h"

namespace platform {

Keyboard::Delivery Keyboard::deliver(const KeyEffect& effect) {
    switch (effect.kind) {
    case KeyEffect::Kind::Key: return queue_.push(effect.key) ? Delivery::Queued : Delivery::Dropped;
    case KeyEffect::Kind::BreakKey: pressBreak(); return Delivery::BreakPress;
    case KeyEffect::Kind::Nothing: break;
    }
    return Delivery::NoCode;
}

void Keyboard::pressBreak() { pendingBreakPresses_.fetch_add(1, std::memory_order_acq_rel); }

std::optional<PcKey> Keyboard::takeKey() { return queue_.pop(); }

void Keyboard::discardKeys() { queue_.clear(); }

bool Keyboard::takeBreakPress() {
    // Subtracting only from a count seen above zero keeps it from wrapping; with one press
    // pending, two takers cannot both get true.
    std::uint32_t pending = pendingBreakPresses_.load(std::memory_order_acquire);
    // A failed exchange reloads `pending`: a press delivered meanwhile is counted, never lost or taken twice.
    while (pending > 0) {
        if (pendingBreakPresses_.compare_exchange_weak(pending, pending - 1, std::memory_order_acq_rel)) return true;
    }
    return false;
}

std::size_t Keyboard::keysQueued() const { return queue_.size(); }

}  // namespace platform
