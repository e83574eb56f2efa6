/*
 * Plays queued sounds one tick at a time. The program's side appends a sound and then starts the
 * player; each tick counts down the current entry and, when it runs out, begins the held silent
 * part or the next queued sound. An empty queue stops the player from inside the tick. Both sides
 * share the queue and counters under the tick lock.
 */
#include "console/music/music_player.h"

namespace console::music {

MusicPlayer::MusicPlayer(platform::Platform& platform, const MusicVariant& variant)
    : platform_(platform), variant_(variant), queue_(variant.makeQueue()) {}

MusicPlayer::~MusicPlayer() {
    bool running = false;
    platform_.withTicksHeld([&] { running = running_; });
    if (running) platform_.stopMusicTicks();
}

QueuedParts MusicPlayer::queueSound(const Sound& sound, bool toneQueued) {
    QueuedParts queued = QueuedParts::None;
    platform_.withTicksHeld([&] {
        queued = queue_->append(sound, toneQueued);
        // The tone is counted only by the call that appends it, so a later call for the silent
        // part does not count it twice.
        if (!toneQueued && queued != QueuedParts::None) {
            pendingNotes_ = static_cast<std::uint16_t>(pendingNotes_ + sound.tone.kind);
        }
    });
    return queued;
}

bool MusicPlayer::hasRoom() {
    bool room = false;
    platform_.withTicksHeld([&] { room = queue_->hasRoom(); });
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
    // Only the call that set running_ goes on, so the ticks are not started twice.
    if (!start) return;
    platform_.toneOutput().speakerOn();
    platform_.startMusicTicks(*this);
}

void MusicPlayer::stopPlayer() {
    platform_.stopMusicTicks();
    platform_.withTicksHeld([&] { clearUnderLock(); });
    platform_.toneOutput().speakerOff();
}

bool MusicPlayer::playerBusy() {
    bool waits = false;
    platform_.withTicksHeld([&] {
        waits = variant_.foregroundWaits(stateUnderLock());
        // Stored under the same lock as the answer; otherwise the tick at which the rule turns
        // could slip in between and not report it.
        foregroundWaiting_ = waits;
    });
    return waits;
}

PlayerState MusicPlayer::state() {
    PlayerState now;
    platform_.withTicksHeld([&] { now = stateUnderLock(); });
    return now;
}

PlayerState MusicPlayer::stateUnderLock() const {
    const auto soundingTicksLeft = kindNow_ == kSoundingKind ? ticksLeft_ : std::uint16_t{0};
    return {running_, pendingNotes_, ticksLeft_, queue_->size(), soundingTicksLeft};
}

platform::AfterTick MusicPlayer::musicTick() {
    advance();
    // The rule is checked after advance, so it sees the counters as this tick left them.
    if (!foregroundWaiting_ || variant_.foregroundWaits(stateUnderLock())) return platform::AfterTick::GoOn;
    // The waiting play may return now; once is enough, it looks again before it waits again.
    foregroundWaiting_ = false;
    return platform::AfterTick::ProgramMayAct;
}

void MusicPlayer::advance() {
    if (!running_) return;  // a tick that was already under way when the player stopped
    // An entry of 3 ticks counts 2, 1, 0, and the third tick goes on to begin the next entry
    // without a gap.
    if (ticksLeft_ > 0) {
        --ticksLeft_;
        if (ticksLeft_ > 0) return;
    }
    // The held silent part was never counted in pendingNotes_, so the count stays as it is here.
    if (silentPartNext_) {
        begin(*silentPartNext_);
        silentPartNext_.reset();
        return;
    }
    const auto taken = queue_->take();
    if (!taken) {
        stopFromTick();
        return;
    }
    // The count falls when a note begins, not when it ends, so the last note sounds with
    // pendingNotes_ at 0.
    pendingNotes_ = static_cast<std::uint16_t>(pendingNotes_ - taken->tone.kind);
    begin(taken->tone);
    silentPartNext_ = taken->silentPart;
}

void MusicPlayer::begin(const ToneEntry& entry) {
    ticksLeft_ = entry.ticks;
    kindNow_ = entry.kind;
    platform_.toneOutput().setToneDivisor(entry.divisor);
}

void MusicPlayer::stopFromTick() {
    platform_.toneOutput().speakerOff();
    platform_.stopMusicTicks();
    // The tick already holds the lock, so the state is cleared directly.
    clearUnderLock();
}

void MusicPlayer::clearUnderLock() {
    queue_->clear();
    silentPartNext_.reset();
    ticksLeft_ = 0;
    kindNow_ = kSilentKind;
    pendingNotes_ = 0;
    running_ = false;
    // Clearing this keeps an old wait from making a tick of later music answer ProgramMayAct.
    foregroundWaiting_ = false;
}

}  // namespace console::music
