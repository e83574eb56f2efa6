/*
 * Checks the queue that holds pressed keys until the program takes them: it keeps fifteen in
 * order, and push answers false when it is full. The last test runs one pushing and one popping
 * thread at the same time and accounts for each key afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/key_queue.h"

namespace {

using platform::KeyQueue;
using platform::PcKey;

TEST(KeyQueue, KeepsFifteenKeysInOrderAndDropsTheRestWhileFull) {
    KeyQueue queue;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(queue.push({static_cast<std::uint8_t>('a' + i), 0}), i < 15);
    EXPECT_EQ(queue.size(), 15u);
    EXPECT_EQ(queue.pop()->character, 'a');
    EXPECT_TRUE(queue.push({'z', 0}));  // room again
    for (char expected = 'b'; expected <= 'o'; ++expected) EXPECT_EQ(queue.pop()->character, expected);
    EXPECT_EQ(queue.pop()->character, 'z');
    EXPECT_FALSE(queue.pop());
}

TEST(KeyQueue, ClearEmptiesIt) {
    KeyQueue queue;
    queue.push({'a', 0});
    queue.push({0, 75});
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.pop());
}

// The event thread pushes while the program's thread pops: every key arrives once, in order, or was refused.
TEST(KeyQueue, IsSafeBetweenTheEventThreadAndTheProgramsThread) {
    KeyQueue queue;
    constexpr int kKeys = 20000;
    std::atomic<int> refused{0};
    std::atomic<bool> done{false};
    std::thread events([&] {
        // The key's number is split over its two bytes so that the receiver can rebuild it: 300
        // becomes character 44 and scan code 1, and 44 | (1 << 8) is 300 again. Numbers up to
        // 19999 fit in the two bytes.
        for (int i = 0; i < kKeys; ++i)
            if (!queue.push({static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8)})) ++refused;
        done = true;
    });
    std::vector<int> received;
    const auto take = [&] {
        while (const auto key = queue.pop()) received.push_back(key->character | (key->scanCode << 8));
    };
    while (!done) take();
    events.join();
    // Keys pushed after the last round of the loop but before done was set may still wait here.
    // Without this second take the count below could fall short.
    take();
    EXPECT_EQ(received.size() + static_cast<std::size_t>(refused.load()), static_cast<std::size_t>(kKeys));
    // Strictly rising numbers show both that the order was kept and that no key came twice; gaps
    // are refused keys.
    for (std::size_t i = 1; i < received.size(); ++i) ASSERT_LT(received[i - 1], received[i]);
}

}  // namespace
