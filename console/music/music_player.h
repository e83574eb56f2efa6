// The music player: takes sounds from the variant's tone queue on every music tick and drives the tone output.
//
// Synchronisation: the reader (the program's thread) touches the queue, the counters and `running` only inside
// Platform::withTicksHeld, and the platform calls musicTick() with that same tick lock held (on the real
// backend the audio device's lock, which its callback holds; on the virtual machine there is one thread). So a
// sound and its pendingNotes count are appended as one step the tick cannot split, playerBusy reads the counters
// at one moment, and the decision "the queue ran dry, stop" can never cross an append: either the tick sees the
// new sound, or the reader sees the stopped player afterwards and starts it again.
//
// The variant (music_variant.h) supplies the queue and the rule of the foreground return. A queue that keeps a
// note whole hands over its silent part with it; the player holds that part and plays it when the tone has run
// out, before it takes the next sound, so both variants run the same tick.
//
// The queue is emptied on two sides: by the tick when it runs dry (inside the tick, where nothing can append),
// and by stopPlayer at the end of the program, which stops the tick source first.
//
// The tick at which a waiting foreground play may return answers AfterTick::ProgramMayAct, so that the backend
// lets the program act on it (end, or go on) before the next tick: the first variant's program that ends after its
// closing tune stops the music as its last note would begin. Only a play that waits asks for that: background
// music, and foreground music after the return, go on tick after tick.
//
// What this asks of a platform backend:
//   - musicTick is called with the tick lock held, the lock that holdTicks/releaseTicks take;
//   - after a tick that answers ProgramMayAct, the next tick waits until the program has had its turn;
//   - stopMusicTicks may be called from inside musicTick (the player stops its own ticks when it runs dry);
//   - once stopMusicTicks has returned on the program's thread, no tick is under way and none comes;
//   - the tone output may be driven from the tick and from the program's thread (never both at once: the
//     program's thread drives it only while the ticks are stopped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/music/music_variant.h"
#include "console/music/tone_queue.h"
#include "platform/platform.h"

namespace console::music {

// One view of the player, taken at one moment: for the foreground-return rule, tests and diagnostics.
struct PlayerState {
    bool running = false;
    // Queued notes and rests (entries of kind 1) that have not begun.
    std::uint16_t pendingNotes = 0;
    // Ticks still to run of the entry now sounding, whether a sounding part, a rest or a silent part.
    std::uint16_t ticksLeft = 0;
    // What the queue holds (ToneQueue::size): entries in the byte ring, whole sounds in the note ring.
    std::size_t queuedSounds = 0;
    // The part of ticksLeft that belongs to a note's sounding part or to a rest; 0 during a silent part.
    std::uint16_t soundingTicksLeft = 0;
};

class MusicPlayer final : public platform::MusicTickSink {
public:
    // `variant` must outlive the player.
    MusicPlayer(platform::Platform& platform, const MusicVariant& variant);
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;
    // Stops the tick source if the player still runs, so that no tick reaches a destroyed player.
    ~MusicPlayer() override;

    // --- The program's side ---------------------------------------------------------------------------------
    // queueEntry for what is still to go of a sound (see ToneQueue::append): appends it and counts its tone in
    // pendingNotes, as one step. Where the queue keeps entries one by one, the silent part may find it full.
    [[nodiscard]] QueuedParts queueSound(const Sound& sound, bool toneQueued);
    // Whether the queue takes another sound now.
    [[nodiscard]] bool hasRoom();
    // startPlayer, unless the player is running already: the first tick comes one tick from now.
    void startIfStopped();
    // stopPlayer at the end of the program: the tick source first, then the queue and the counters.
    void stopPlayer();
    // Whether foreground play still waits, by the variant's rule (the first variant: true unless both pendingNotes
    // and ticksLeft are at most 1). Asked only by a foreground play that waits: while it answers true, the tick
    // at which the rule turns answers ProgramMayAct.
    [[nodiscard]] bool playerBusy();
    [[nodiscard]] PlayerState state();

    // --- The tick's side ------------------------------------------------------------------------------------
    // Called by the platform with the tick lock held.
    platform::AfterTick musicTick() override;

private:
    // The tick's work on the queue and the tone output.
    void advance();
    // Sounds the entry from this tick on.
    void begin(const ToneEntry& entry);
    // The player's own stop when the queue runs dry, inside the tick.
    void stopFromTick();
    void clearUnderLock();
    [[nodiscard]] PlayerState stateUnderLock() const;

    platform::Platform& platform_;
    const MusicVariant& variant_;
    std::unique_ptr<ToneQueue> queue_;
    // The silent part of the sound now sounding, from a queue that keeps sounds whole.
    std::optional<ToneEntry> silentPartNext_;
    std::uint16_t ticksLeft_ = 0;
    std::uint8_t kindNow_ = kSilentKind;  // the kind of the entry now sounding
    std::uint16_t pendingNotes_ = 0;
    bool running_ = false;
    // A foreground play waits on playerBusy (its last answer was true).
    bool foregroundWaiting_ = false;
};

}  // namespace console::music
