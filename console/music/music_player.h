// The music player: takes ToneEntry records from ToneQueue on every music tick and drives the tone output.
//
// Synchronisation: the reader (the program's thread) touches the queue, the counters and `running` only inside
// Platform::withTicksHeld, and the platform calls musicTick() with that same tick lock held (on the real
// backend the audio device's lock, which its callback holds; on the virtual machine there is one thread). So an
// entry and its pendingNotes count are appended as one step the tick cannot split, playerBusy reads both counters
// at one moment, and the decision "the queue ran dry, stop" can never cross an append: either the tick sees the
// new entry, or the reader sees the stopped player afterwards and starts it again.
//
// The queue is emptied on two sides: by the tick when it runs dry (inside the tick, where nothing can append),
// and by stopPlayer at the end of the program, which stops the tick source first.
//
// What this asks of a platform backend:
//   - musicTick is called with the tick lock held, the lock that holdTicks/releaseTicks take;
//   - stopMusicTicks may be called from inside musicTick (the player stops its own ticks when it runs dry);
//   - once stopMusicTicks has returned on the program's thread, no tick is under way and none comes;
//   - the tone output may be driven from the tick and from the program's thread (never both at once: the
//     program's thread drives it only while the ticks are stopped).
#pragma once

#include <cstdint>

#include "console/music/tone_entry.h"
#include "console/music/tone_queue.h"
#include "platform/platform.h"

namespace console::music {

// One consistent view of the player, for tests and diagnostics.
struct PlayerState {
    bool running = false;
    std::uint16_t pendingNotes = 0;
    std::uint16_t ticksLeft = 0;
    std::size_t queuedEntries = 0;
};

class MusicPlayer final : public platform::MusicTickSink {
public:
    explicit MusicPlayer(platform::Platform& platform) : platform_(platform) {}
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;
    // Stops the tick source if the player still runs, so that no tick reaches a destroyed player.
    ~MusicPlayer() override;

    // --- The program's side ---------------------------------------------------------------------------------
    // queueEntry: appends the entry and counts it in pendingNotes, as one step; false when the queue is full.
    [[nodiscard]] bool queueEntry(const ToneEntry& entry);
    // Whether the queue takes another entry now.
    [[nodiscard]] bool hasRoom();
    // startPlayer, unless the player is running already: the first tick comes one tick from now.
    void startIfStopped();
    // stopPlayer at the end of the program: the tick source first, then the queue and the counters.
    void stopPlayer();
    // True unless both pendingNotes and ticksLeft are at most 1.
    [[nodiscard]] bool playerBusy();
    [[nodiscard]] PlayerState state();

    // --- The tick's side ------------------------------------------------------------------------------------
    // Called by the platform with the tick lock held.
    void musicTick() override;

private:
    // The player's own stop when the queue runs dry, inside the tick.
    void stopFromTick();

    platform::Platform& platform_;
    ToneQueue queue_;
    std::uint16_t ticksLeft_ = 0;
    std::uint16_t pendingNotes_ = 0;
    bool running_ = false;
};

}  // namespace console::music
