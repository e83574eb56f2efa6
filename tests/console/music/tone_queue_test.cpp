// The tone queue in both layouts: the first variant's byte ring (38 entries, packed across the ring's end) and
// the second variant's note ring (32 sounds, each kept whole with its silent part).
#include <gtest/gtest.h>

#include "console/music/tone_queue.h"

namespace {

using console::music::ByteRing;
using console::music::NoteRing;
using console::music::QueuedParts;
using console::music::Sound;
using console::music::ToneEntry;

// A sound on its own, as the byte ring hands every entry out.
Sound alone(ToneEntry entry) { return {entry, std::nullopt}; }

TEST(ByteRing, Holds38EntriesAndRefusesWhileMoreThan187BytesAreInUse) {
    ByteRing queue;
    for (std::uint16_t i = 0; i < 37; ++i) ASSERT_EQ(queue.append(alone({1, i, i}), false), QueuedParts::Whole);
    EXPECT_EQ(queue.bytesInUse(), 185U);
    EXPECT_TRUE(queue.hasRoom());
    EXPECT_EQ(queue.append(alone({0, 37, 37}), false), QueuedParts::Whole);  // 185 bytes in use: still taken
    EXPECT_EQ(queue.bytesInUse(), 190U);
    EXPECT_FALSE(queue.hasRoom());
    EXPECT_EQ(queue.append(alone({1, 99, 99}), false), QueuedParts::None);
    EXPECT_EQ(queue.size(), 38U);
    ASSERT_TRUE(queue.take().has_value());
    EXPECT_EQ(queue.append(alone({1, 38, 38}), false), QueuedParts::Whole);  // 185 bytes again
}

TEST(ByteRing, ANotesSilentPartCanFindTheRingFullAfterItsTone) {
    ByteRing queue;
    for (std::uint16_t i = 0; i < 37; ++i) ASSERT_EQ(queue.append(alone({1, i, i}), false), QueuedParts::Whole);
    const Sound note{{1, 100, 1139}, ToneEntry{0, 12, 18}};
    EXPECT_EQ(queue.append(note, false), QueuedParts::ToneOnly);
    EXPECT_EQ(queue.append(note, true), QueuedParts::ToneOnly) << "still full: the tone is not queued twice";
    EXPECT_EQ(queue.size(), 38U);
    for (int i = 0; i < 37; ++i) ASSERT_TRUE(queue.take().has_value());
    EXPECT_EQ(queue.append(note, true), QueuedParts::Whole);
    EXPECT_EQ(queue.take(), alone(note.tone));
    EXPECT_EQ(queue.take(), alone(*note.silentPart)) << "each entry comes out on its own";
    EXPECT_EQ(queue.take(), std::nullopt);
}

TEST(ByteRing, KeepsOrderAndEveryBitAcrossTheRingsEnd) {
    ByteRing queue;
    std::uint16_t nextIn = 0;
    std::uint16_t nextOut = 0;
    const auto numbered = [](std::uint16_t n) {
        return alone({static_cast<std::uint8_t>(n & 1U), static_cast<std::uint16_t>(0xA5A5U ^ n),
                      static_cast<std::uint16_t>(n * 257U)});
    };
    // 192 is no multiple of 5, so entries straddle the end of the ring at every byte offset over these rounds.
    for (int round = 0; round < 500; ++round) {
        while (queue.append(numbered(nextIn), false) == QueuedParts::Whole) ++nextIn;
        for (int i = 0; i < 7; ++i) {
            const auto taken = queue.take();
            ASSERT_TRUE(taken.has_value());
            EXPECT_EQ(*taken, numbered(nextOut));
            ++nextOut;
        }
    }
    while (queue.take()) ++nextOut;
    EXPECT_EQ(nextIn, nextOut);
    EXPECT_EQ(queue.bytesInUse(), 0U);
}

// Sounds numbered n, some of them without a silent part.
Sound numberedSound(std::uint16_t n) {
    Sound sound{{1, n, static_cast<std::uint16_t>(1000U + n)}, std::nullopt};
    if (n % 3 != 0) sound.silentPart = ToneEntry{0, static_cast<std::uint16_t>(n % 7 + 1), 36};
    return sound;
}

TEST(NoteRing, Holds32SoundsWholeAndRefusesTheNext) {
    NoteRing queue;
    for (std::uint16_t n = 0; n < 32; ++n) ASSERT_EQ(queue.append(numberedSound(n), false), QueuedParts::Whole) << n;
    EXPECT_EQ(queue.size(), 32U);
    EXPECT_FALSE(queue.hasRoom());
    EXPECT_EQ(queue.append(numberedSound(32), false), QueuedParts::None) << "a note is never split";
    ASSERT_TRUE(queue.take().has_value());
    EXPECT_TRUE(queue.hasRoom());
    EXPECT_EQ(queue.append(numberedSound(32), false), QueuedParts::Whole);
    queue.clear();
    EXPECT_EQ(queue.size(), 0U);
    EXPECT_FALSE(queue.take().has_value());
}

TEST(NoteRing, KeepsOrderAndEachSilentPartAcrossTheRingsEnd) {
    NoteRing queue;
    std::uint16_t nextIn = 0;
    std::uint16_t nextOut = 0;
    for (int round = 0; round < 100; ++round) {
        while (queue.hasRoom()) ASSERT_EQ(queue.append(numberedSound(nextIn++), false), QueuedParts::Whole);
        for (int i = 0; i < 5; ++i) {
            const auto taken = queue.take();
            ASSERT_TRUE(taken.has_value());
            EXPECT_EQ(*taken, numberedSound(nextOut++));
        }
    }
    while (queue.take()) ++nextOut;
    EXPECT_EQ(nextIn, nextOut);
}

}  // namespace
