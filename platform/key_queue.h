// The keyboard buffer: keys in the order pressed, 15 at most, further keys dropped while it is full. Safe to use
// from the thread that receives key events and the program's thread at once.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>

#include "platform/pc_key.h"

namespace platform {

class KeyQueue {
public:
    static constexpr std::size_t kCapacity = 15;

    // Appends a key; returns false (and drops the key) when the queue is full.
    bool push(PcKey key);
    [[nodiscard]] std::optional<PcKey> pop();
    void clear();
    [[nodiscard]] std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::array<PcKey, kCapacity> keys_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace platform
