// The player: its start and its own stop, the counters, foreground and background returns, the full queue,
// stopMusic, the break key in the waits, and the beeper.
#include <gtest/gtest.h>

#include <string>

#include "tests/console/music/music_fixture.h"

namespace {

using namespace music_test;

const std::vector<Stretch> kQuarterC = note(1139, 262, 37);
const std::vector<Stretch> kQuarterD = note(1015, 262, 37);
const std::vector<Stretch> kQuarterE = note(904, 262, 37);

TEST(Player, StartsOnTheFirstNoteAndStopsWhenTheQueueRunsDry) {
    MusicOnMachine fixture;
    fixture.music.playMusic("mbc");
    EXPECT_EQ(fixture.nowTicks(), 0U) << "background play returns at once";
    EXPECT_TRUE(fixture.machine.musicTicking());
    fixture.runUntilSilent();
    const std::vector<ToneEvent> expected{
        {0, ToneEventKind::SpeakerOn, 0},
        {1 * kUnitsPerMusicTick, ToneEventKind::SetToneDivisor, 1139},
        {263 * kUnitsPerMusicTick, ToneEventKind::SetToneDivisor, kSilence},
        {300 * kUnitsPerMusicTick, ToneEventKind::SpeakerOff, 0},
    };
    EXPECT_EQ(fixture.machine.toneLog(), expected);
    const auto state = fixture.music.playerState();
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.queuedSounds, 0U);
}

TEST(Player, CountsPendingNotesAndTicksLeft) {
    MusicOnMachine fixture;
    fixture.music.playMusic("mbcdmlep4");
    auto state = fixture.music.playerState();
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.queuedSounds, 6U);  // c, d with silent parts; legato e and the rest without
    EXPECT_EQ(state.pendingNotes, 4);   // silent parts are not counted
    EXPECT_EQ(state.ticksLeft, 0);
    fixture.runTicks(1);
    state = fixture.music.playerState();
    EXPECT_EQ(state.pendingNotes, 3);
    EXPECT_EQ(state.ticksLeft, 262);
    fixture.runTicks(262);  // into the silent part of c
    state = fixture.music.playerState();
    EXPECT_EQ(state.pendingNotes, 3);
    EXPECT_EQ(state.ticksLeft, 37);
}

TEST(Player, ForegroundWaitsWhileMoreThanOneNoteIsToBegin) {
    MusicOnMachine fixture;
    fixture.music.playMusic("mbcde");
    // A foreground string that queues nothing still waits for the music before it: c begins at tick 1, d at
    // tick 300; once d has begun only e waits, and d's sounding part is in its last tick at 300 + 261.
    fixture.music.playMusic("mf");
    EXPECT_EQ(fixture.nowTicks(), 561U);
    fixture.runUntilSilent();
    EXPECT_EQ(fixture.heard(), joined({kQuarterC, kQuarterD, kQuarterE}));
}

TEST(Player, ABackgroundStringIsAddedToTheMusicThatIsStillSounding) {
    MusicOnMachine fixture;
    fixture.music.playMusic("mbcd");
    fixture.runTicks(100);
    fixture.music.playMusic("e");
    fixture.runUntilSilent();
    EXPECT_EQ(fixture.heard(), joined({kQuarterC, kQuarterD, kQuarterE}));
    std::size_t speakerOns = 0;
    for (const auto& event : fixture.machine.toneLog()) speakerOns += event.kind == ToneEventKind::SpeakerOn ? 1 : 0;
    EXPECT_EQ(speakerOns, 1U) << "the player was not started again";
}

TEST(Player, AStringAfterThePlayerStoppedStartsItAgainOneTickLater) {
    MusicOnMachine fixture;
    fixture.music.playMusic("mbc");
    fixture.runUntilSilent();
    fixture.runTicks(10);
    const std::uint64_t restartUnits = fixture.machine.nowUnits();
    fixture.music.playMusic("d");
    fixture.runUntilSilent();
    const auto& log = fixture.machine.toneLog();
    ASSERT_EQ(log.size(), 8U);
    EXPECT_EQ(log[4], (ToneEvent{restartUnits, ToneEventKind::SpeakerOn, 0}));
    EXPECT_EQ(log[5], (ToneEvent{restartUnits + kUnitsPerMusicTick, ToneEventKind::SetToneDivisor, 1015}));
}

TEST(QueueFull, ALongForegroundStringPlaysCompletelyAndInOrder) {
    // N1 to N60: sixty notes, 120 entries, more than three times what the queue holds.
    std::string text;
    std::vector<Stretch> expected;
    for (int n = 1; n <= 60; ++n) {
        text += "n" + std::to_string(n);
        const auto alone = heardOf("n" + std::to_string(n));
        expected.insert(expected.end(), alone.begin(), alone.end());
    }
    MusicOnMachine fixture;
    fixture.music.playMusic(text);
    const auto state = fixture.music.playerState();
    EXPECT_LE(state.pendingNotes, 1);
    EXPECT_LE(state.ticksLeft, 1);
    fixture.runUntilSilent();
    EXPECT_EQ(fixture.heard(), expected);
}

TEST(QueueFull, ANoteWhoseToneWentInQueuesOnlyItsSilentPartOnTheSecondReading) {
    // 37 rests, then the tone of c is the 38th entry and its silent part finds the queue full.
    MusicOnMachine fixture;
    fixture.music.playMusic("mb" + repeated("p64", 37) + "cd");
    fixture.runUntilSilent();
    std::vector<Stretch> expected(37, Stretch{kSilence, 18});
    expected = joined({expected, kQuarterC, kQuarterD});
    EXPECT_EQ(fixture.heard(), expected);
}

TEST(StopMusic, DropsEverythingQueuedOrSounding) {
    MusicOnMachine fixture;
    fixture.music.playMusic("mbcdefgab");
    fixture.runTicks(100);
    fixture.music.stopMusic();
    EXPECT_EQ(fixture.machine.toneLog().back(), (ToneEvent{100 * kUnitsPerMusicTick, ToneEventKind::SpeakerOff, 0}));
    EXPECT_FALSE(fixture.machine.musicTicking());
    const std::size_t events = fixture.machine.toneLog().size();
    fixture.runTicks(5000);
    EXPECT_EQ(fixture.machine.toneLog().size(), events);
    const auto state = fixture.music.playerState();
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.queuedSounds, 0U);
    EXPECT_EQ(state.pendingNotes, 0);
    EXPECT_EQ(state.ticksLeft, 0);
}

TEST(StopMusic, CutsOffTheLastNoteOfTheTitleTune) {
    MusicOnMachine fixture;
    fixture.music.playMusic("l21o4c+<b-a>ga-cd");
    fixture.music.stopMusic();  // what endProgram does right after the tune
    fixture.runTicks(1000);
    for (const auto& stretch : fixture.heard()) EXPECT_NE(stretch.divisor, 1015) << "the last note D is never heard";
}

TEST(BreakKey, EndsAForegroundWait) {
    MusicOnMachine fixture;
    fixture.breakAfterChecks = 3;
    EXPECT_THROW(fixture.music.playMusic("cdefgab"), BreakPressed);
    EXPECT_LT(fixture.nowTicks(), 10U);
    fixture.music.stopMusic();
    EXPECT_FALSE(fixture.music.playerState().running);
}

TEST(Beep, SoundsAQuarterSecondAt800HzAndReturnsAtOnce) {
    MusicOnMachine fixture;
    fixture.music.beep();
    EXPECT_EQ(fixture.nowTicks(), 0U);
    fixture.runUntilSilent();
    const std::vector<ToneEvent> expected{
        {0, ToneEventKind::SpeakerOn, 0},
        {1 * kUnitsPerMusicTick, ToneEventKind::SetToneDivisor, 1491},
        {147 * kUnitsPerMusicTick, ToneEventKind::SpeakerOff, 0},
    };
    EXPECT_EQ(fixture.machine.toneLog(), expected);
    EXPECT_EQ(fixture.music.settings(), console::music::MusicSettings{});
}

}  // namespace
