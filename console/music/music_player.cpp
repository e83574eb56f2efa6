#include "console/music/music_player.h"

namespace console::music {

MusicPlayer::~MusicPlayer() {
    bool running = false;
    platform_.withTicksHeld([&] { running = running_; });
    if (running) platform_.stopMusicTicks();
}

bool MusicPlayer::queueEntry(const ToneEntry& entry) {
    bool queued = false;
    platform_.withTicksHeld([&] {
        queued = queue_.append(entry);
        if (queued) pendingNotes_ = static_cast<std::uint16_t>(pendingNotes_ + entry.kind);
    });
    return queued;
}

bool MusicPlayer::hasRoom() {
    bool room = false;
    platform_.withTicksHeld([&] { room = queue_.hasRoom(); });
    return room;
}

void MusicPlayer::startIfStopped() {
    bool start = false;
    platform_.withTicksHeld([&] {
        // A stopped player has no tick source (it stopped the ticks when it stopped), so claiming it here and
        // starting the ticks below cannot race a tick.
        if (running_) return;
        running_ = true;
        ticksLeft_ = 0;  // the first tick takes the first entry
        start = true;
    });
    if (!start) return;
    platform_.toneOutput().speakerOn();
    platform_.startMusicTicks(*this);
}

void MusicPlayer::stopPlayer() {
    platform_.stopMusicTicks();
    platform_.withTicksHeld([&] {
        queue_.clear();
        ticksLeft_ = 0;
        pendingNotes_ = 0;
        running_ = false;
    });
    platform_.toneOutput().speakerOff();
}

bool MusicPlayer::playerBusy() {
    bool busy = false;
    platform_.withTicksHeld([&] { busy = pendingNotes_ > 1 || ticksLeft_ > 1; });
    return busy;
}

PlayerState MusicPlayer::state() {
    PlayerState state;
    platform_.withTicksHeld([&] { state = {running_, pendingNotes_, ticksLeft_, queue_.entryCount()}; });
    return state;
}

void MusicPlayer::musicTick() {
    if (!running_) return;  // a tick that was already under way when the player stopped
    if (ticksLeft_ > 0) {
        --ticksLeft_;
        if (ticksLeft_ > 0) return;
    }
    const auto entry = queue_.take();
    if (!entry) {
        stopFromTick();
        return;
    }
    pendingNotes_ = static_cast<std::uint16_t>(pendingNotes_ - entry->kind);
    ticksLeft_ = entry->ticks;
    platform_.toneOutput().setToneDivisor(entry->divisor);
}

void MusicPlayer::stopFromTick() {
    platform_.toneOutput().speakerOff();
    platform_.stopMusicTicks();
    queue_.clear();
    ticksLeft_ = 0;
    pendingNotes_ = 0;
    running_ = false;
}

}  // namespace console::music
