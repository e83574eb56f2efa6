// The packed ring of the tone queue: its capacity of 38 entries and its order across the ring's end.
#include <gtest/gtest.h>

#include "console/music/tone_queue.h"

namespace {

using console::music::ToneEntry;
using console::music::ToneQueue;

TEST(ToneQueue, Holds38EntriesAndRefusesWhileMoreThan187BytesAreInUse) {
    ToneQueue queue;
    for (std::uint16_t i = 0; i < 37; ++i) ASSERT_TRUE(queue.append({1, i, i}));
    EXPECT_EQ(queue.bytesInUse(), 185U);
    EXPECT_TRUE(queue.hasRoom());
    EXPECT_TRUE(queue.append({0, 37, 37}));  // 185 bytes in use: still taken
    EXPECT_EQ(queue.bytesInUse(), 190U);
    EXPECT_FALSE(queue.hasRoom());
    EXPECT_FALSE(queue.append({1, 99, 99}));
    EXPECT_EQ(queue.entryCount(), 38U);
    ASSERT_TRUE(queue.take().has_value());
    EXPECT_TRUE(queue.append({1, 38, 38}));  // 185 bytes again
}

TEST(ToneQueue, KeepsOrderAndEveryBitAcrossTheRingsEnd) {
    ToneQueue queue;
    std::uint16_t nextIn = 0;
    std::uint16_t nextOut = 0;
    // 192 is no multiple of 5, so entries straddle the end of the ring at every byte offset over these rounds.
    for (int round = 0; round < 500; ++round) {
        while (queue.append({static_cast<std::uint8_t>(nextIn & 1U), static_cast<std::uint16_t>(0xA5A5U ^ nextIn),
                             static_cast<std::uint16_t>(nextIn * 257U)})) {
            ++nextIn;
        }
        for (int i = 0; i < 7; ++i) {
            const auto entry = queue.take();
            ASSERT_TRUE(entry.has_value());
            EXPECT_EQ(*entry, (ToneEntry{static_cast<std::uint8_t>(nextOut & 1U), static_cast<std::uint16_t>(0xA5A5U ^ nextOut),
                                         static_cast<std::uint16_t>(nextOut * 257U)}));
            ++nextOut;
        }
    }
    while (queue.take()) ++nextOut;
    EXPECT_EQ(nextIn, nextOut);
    EXPECT_TRUE(queue.empty());
}

}  // namespace
