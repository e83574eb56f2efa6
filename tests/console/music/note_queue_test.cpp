// The second variant's queue of whole notes: 32 of them, each with its silent part, in order across the ring's end.
#include <gtest/gtest.h>

#include "console/music/note_queue.h"

namespace {

using console::music::NoteQueue;
using console::music::QueuedParts;
using console::music::SoundEntries;
using console::music::ToneEntry;

// Fills a note queue to its limit, empties it, then keeps it nearly full while notes pass through,
// checking what comes out against what went in. Each note is made from a running number that
// decides its ticks, its divisor and its silent part, so the expected note can be built again from
// the count of notes taken, and a lost, repeated or swapped one shows.
SoundEntries numbered(std::uint16_t n) {
    SoundEntries note{{1, n, static_cast<std::uint16_t>(1000U + n)}, std::nullopt};
    if (n % 3 != 0) note.silent = ToneEntry{0, static_cast<std::uint16_t>(n % 7 + 1), 36};  // some without
    return note;
}

TEST(NoteQueue, Holds32NotesWholeAndRefusesTheNext) {
    NoteQueue queue;
    for (std::uint16_t n = 0; n < 32; ++n) ASSERT_EQ(queue.append(numbered(n), false), QueuedParts::Whole) << n;
    EXPECT_EQ(queue.size(), 32U);
    EXPECT_FALSE(queue.hasRoom());
    EXPECT_EQ(queue.append(numbered(32), false), QueuedParts::None) << "a note is never split";
    ASSERT_TRUE(queue.take().has_value());
    EXPECT_TRUE(queue.hasRoom());
    EXPECT_EQ(queue.append(numbered(32), false), QueuedParts::Whole);
    queue.clear();
    EXPECT_EQ(queue.size(), 0U);
    EXPECT_FALSE(queue.take().has_value());
}

TEST(NoteQueue, KeepsOrderAndEachNotesSilentPartAcrossTheRingsEnd) {
    NoteQueue queue;
    std::uint16_t nextIn = 0;
    std::uint16_t nextOut = 0;
    // The first round puts in 32 notes and each later one replaces the 5 taken before it: 32 + 99
    // x 5 = 527 in, 500 out, and 27 left for the drain below.
    for (int round = 0; round < 100; ++round) {
        while (queue.hasRoom()) ASSERT_EQ(queue.append(numbered(nextIn++), false), QueuedParts::Whole);
        for (int i = 0; i < 5; ++i) {
            const auto taken = queue.take();
            ASSERT_TRUE(taken.has_value());
            const auto expected = numbered(nextOut++);
            EXPECT_EQ(taken->entry, expected.sounding);
            EXPECT_EQ(taken->silentPart, expected.silent);
        }
    }
    while (queue.take()) ++nextOut;
    EXPECT_EQ(nextIn, nextOut);
}

}  // namespace
