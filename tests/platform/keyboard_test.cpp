/*
 * Checks the keyboard that stands between the source of key presses and the console. deliver sorts
 * each press: a key goes into a queue of fifteen, a break press is counted apart from it, and a
 * combination without a code is reported and leaves nothing behind. The console side takes keys
 * and break presses through separate calls, so a full or emptied queue does not affect the breaks.
 * The last test does both sides at once from two threads.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace {

using platform::Keyboard;
using platform::KeyEffect;
using platform::PcKey;
using Delivery = Keyboard::Delivery;

// Builds the effect of a key that has a code; character 0 makes it an extended key.
KeyEffect key(std::uint8_t character, std::uint8_t scanCode) { return {KeyEffect::Kind::Key, {character, scanCode}}; }
const KeyEffect kBreak{KeyEffect::Kind::BreakKey, {}};
const KeyEffect kNoCode{KeyEffect::Kind::Nothing, {}};

// What the console finds after a series of presses: the keys in the order it takes them, and how many times
// takeBreakPress answers true before it answers false.
struct Outcome {
    // The answer of deliver for each press, in the order of the presses, so it has as many entries
    // as there were presses.
    std::vector<Delivery> deliveries;
    std::vector<PcKey> keys;
    int breakPresses = 0;
};

// Delivers all presses before taking anything, which is what lets the queue fill up. Keys are
// drained before breaks, so the order between a key and a break is not recorded.
Outcome deliverAll(const std::vector<KeyEffect>& presses) {
    Keyboard keyboard;
    Outcome outcome;
    for (const KeyEffect& press : presses) outcome.deliveries.push_back(keyboard.deliver(press));
    while (const std::optional<PcKey> taken = keyboard.takeKey()) outcome.keys.push_back(*taken);
    while (keyboard.takeBreakPress()) ++outcome.breakPresses;
    return outcome;
}

// Gives presses of 'a', 'b' and so on. They share one scan code, so the character alone tells them
// apart.
std::vector<KeyEffect> letters(int count) {
    std::vector<KeyEffect> presses;
    for (int i = 0; i < count; ++i) presses.push_back(key(static_cast<std::uint8_t>('a' + i), 0x10));
    return presses;
}

// The keys that letters(count) should leave in the queue. With 16 presses the expected result is
// lettersTaken(15), because the newest key is the one lost, not the oldest.
std::vector<PcKey> lettersTaken(int count) {
    std::vector<PcKey> keys;
    for (int i = 0; i < count; ++i) keys.push_back({static_cast<std::uint8_t>('a' + i), 0x10});
    return keys;
}

TEST(Keyboard, DeliversEachKindOfPressAsTheInterfacePromises) {
    // A series of presses and the full outcome expected from it, so a case also fails when
    // something extra arrives.
    struct Case {
        const char* what;
        std::vector<KeyEffect> presses;
        std::vector<Delivery> deliveries;
        std::vector<PcKey> keys;
        int breakPresses;
    };
    std::vector<KeyEffect> sixteen = letters(16);
    std::vector<Delivery> fifteenQueuedOneDropped(15, Delivery::Queued);
    fifteenQueuedOneDropped.push_back(Delivery::Dropped);
    std::vector<KeyEffect> fullThenBreak = letters(15);
    fullThenBreak.push_back(kBreak);
    std::vector<Delivery> fullThenBreakDeliveries(15, Delivery::Queued);
    fullThenBreakDeliveries.push_back(Delivery::BreakPress);

    const std::vector<Case> cases = {
        {"nothing pressed", {}, {}, {}, 0},
        {"an ordinary key", {key('x', 0x2D)}, {Delivery::Queued}, {{'x', 0x2D}}, 0},
        {"an extended key", {key(0, 0x4B)}, {Delivery::Queued}, {{0, 0x4B}}, 0},
        {"keys in the order pressed",
         {key('a', 0x1E), key(0, 0x48), key('+', 0x0D)},
         {Delivery::Queued, Delivery::Queued, Delivery::Queued},
         {{'a', 0x1E}, {0, 0x48}, {'+', 0x0D}},
         0},
        {"a combination without a code", {kNoCode}, {Delivery::NoCode}, {}, 0},
        {"one break press", {kBreak}, {Delivery::BreakPress}, {}, 1},
        // One break for each press: three presses before the console looks are three breaks, not one.
        {"three break presses",
         {kBreak, kBreak, kBreak},
         {Delivery::BreakPress, Delivery::BreakPress, Delivery::BreakPress},
         {},
         3},
        {"break presses between keys leave the keys in order",
         {key('a', 0x1E), kBreak, key('b', 0x30), kBreak},
         {Delivery::Queued, Delivery::BreakPress, Delivery::Queued, Delivery::BreakPress},
         {{'a', 0x1E}, {'b', 0x30}},
         2},
        {"the sixteenth key is dropped", sixteen, fifteenQueuedOneDropped, lettersTaken(15), 0},
        {"a full queue still takes a break press", fullThenBreak, fullThenBreakDeliveries, lettersTaken(15), 1},
    };
    for (const Case& c : cases) {
        // Adds the case's description to any failure in this round, as the comparisons below are
        // the same for each case.
        SCOPED_TRACE(c.what);
        const Outcome outcome = deliverAll(c.presses);
        EXPECT_EQ(outcome.deliveries, c.deliveries);
        EXPECT_EQ(outcome.keys, c.keys);
        EXPECT_EQ(outcome.breakPresses, c.breakPresses);
    }
}

TEST(Keyboard, TakesEachBreakPressOnceAndOnlyAfterItCame) {
    Keyboard keyboard;
    EXPECT_FALSE(keyboard.takeBreakPress());
    keyboard.deliver(kBreak);
    keyboard.pressBreak();  // the terminal's SIGINT counts as a press like any other
    EXPECT_TRUE(keyboard.takeBreakPress());
    // One of two presses has been taken by now, so this one brings the number waiting back to two.
    keyboard.deliver(kBreak);
    EXPECT_TRUE(keyboard.takeBreakPress());
    EXPECT_TRUE(keyboard.takeBreakPress());
    EXPECT_FALSE(keyboard.takeBreakPress());
}

TEST(Keyboard, DiscardingEmptiesTheQueueButKeepsTheBreakPresses) {
    Keyboard keyboard;
    keyboard.deliver(key('a', 0x1E));
    keyboard.deliver(kBreak);
    keyboard.deliver(key('b', 0x30));
    // The break press between the two keys takes no place in the queue.
    EXPECT_EQ(keyboard.keysQueued(), 2u);
    keyboard.discardKeys();
    EXPECT_EQ(keyboard.keysQueued(), 0u);
    EXPECT_FALSE(keyboard.takeKey());
    EXPECT_TRUE(keyboard.takeBreakPress());
    EXPECT_EQ(keyboard.deliver(key('c', 0x2E)), Delivery::Queued);  // room for all fifteen again
    EXPECT_EQ(keyboard.takeKey(), (PcKey{'c', 0x2E}));
}

// The SDL backend's event thread delivers while the program's thread takes: every break press is taken exactly
// once, and every key arrives once, in order, or was reported dropped.
TEST(Keyboard, CountsEveryPressBetweenTheEventThreadAndTheProgramsThread) {
    Keyboard keyboard;
    constexpr int kPresses = 20000;
    std::atomic<int> dropped{0};
    std::atomic<bool> done{false};
    std::thread events([&] {
        for (int i = 0; i < kPresses; ++i) {
            // Every third number is a break press, mixed in among the keys so that both paths are
            // busy at the same time. The other numbers travel as keys, with the low byte as
            // character and the high byte as scan code.
            if (i % 3 == 0) {
                keyboard.deliver(kBreak);
            } else if (keyboard.deliver(key(static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8))) ==
                       Delivery::Dropped) {
                ++dropped;
            }
        }
        // Set after the last delivery, so once the taking side sees it, nothing more will come.
        done = true;
    });
    std::vector<int> received;
    int breaks = 0;
    const auto take = [&] {
        while (const auto taken = keyboard.takeKey()) received.push_back(taken->character | (taken->scanCode << 8));
        while (keyboard.takeBreakPress()) ++breaks;
    };
    while (!done) take();
    events.join();
    // Picks up what was delivered between the last round of the loop and the end of the event
    // thread.
    take();
    // Rounds up because 0 counts as a multiple of three: (20000 + 2) / 3 is 6667, for 0, 3 and so
    // on to 19998. That leaves 13333 keys.
    constexpr int kBreakPresses = (kPresses + 2) / 3;
    EXPECT_EQ(breaks, kBreakPresses);
    // Keys may be dropped when the taking side falls behind, so received and dropped are added up.
    // Breaks have no such allowance and must match exactly.
    EXPECT_EQ(static_cast<int>(received.size()) + dropped.load(), kPresses - kBreakPresses);
    // The numbers skip the breaks and any dropped keys, so they must rise but need not follow one
    // another directly.
    for (std::size_t i = 1; i < received.size(); ++i) ASSERT_LT(received[i - 1], received[i]);
}

}  // namespace
