// The keyboard as a backend keeps it for the console: the keyboard queue and the presses of the break key
// combination not yet taken, both fed from the KeyEffect of each press. Every backend delivers its presses here, so
// that a key or a break reaches the console in the same way from each of them.
//
// Delivering and taking are safe from two threads at once (the SDL backend's event thread delivers while the
// program's thread takes); a single-threaded backend pays an uncontended lock and an atomic, nothing more.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/key_queue.h"
#include "platform/key_table.h"
#include "platform/pc_key.h"

namespace platform {

class Keyboard {
public:
    // What a delivered press did.
    enum class Delivery : std::uint8_t {
        Queued,      // its key went into the queue
        Dropped,     // its key was dropped, the queue being full (as the PC's buffer drops it)
        BreakPress,  // it was a press of the break key combination
        NoCode,      // the PC keyboard gives no code for it
    };

    Delivery deliver(const KeyEffect& effect);
    // A press of the break key combination that did not come as a key (the first SIGINT in the terminal).
    void pressBreak();

    // The oldest queued key, if any. Never waits.
    [[nodiscard]] std::optional<PcKey> takeKey();
    void discardKeys();
    // True once for each press of the break key combination delivered and not yet taken.
    [[nodiscard]] bool takeBreakPress();
    // Whether a break press waits to be taken; takes none.
    [[nodiscard]] bool breakPressPending() const { return pendingBreakPresses_.load() != 0; }

    [[nodiscard]] std::size_t keysQueued() const;

private:
    KeyQueue queue_;
    std::atomic<std::uint32_t> pendingBreakPresses_{0};
};

}  // namespace platform
