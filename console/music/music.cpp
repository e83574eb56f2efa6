/*
 * Ties one player, one set of settings and the variant's rules together; both playMusic overloads
 * meet in play, where a null pointer stands for no variables.
 */
#include "console/music/music.h"

namespace console::music {

Music::Music(MusicHost& host, const MusicVariant& variant)
    : host_(host), variant_(variant), player_(host.platform(), variant) {}

Music::Music(MusicHost& host) : Music(host, firstMusicVariant()) {}

void Music::initMusic() {
    if (player_.state().running) player_.stopPlayer();
    settings_ = MusicSettings{};
}

void Music::playMusic(std::string_view text) { play(text, nullptr); }

void Music::playMusic(std::string_view text, const MusicVariables& variables) { play(text, &variables); }

void Music::play(std::string_view text, const MusicVariables* variables) {
    readMusic(host_, player_, variant_.rules(), settings_, variables, text);
}

void Music::stopMusic() { player_.stopPlayer(); }

void Music::beep() {
    const Sound beepNote{{kSoundingKind, kBeepTicks, kBeepDivisor}, std::nullopt};
    // The append comes before the start, because a player whose first tick finds the queue empty
    // stops again.
    if (player_.queueSound(beepNote, false) == QueuedParts::Whole) player_.startIfStopped();
}

}  // namespace console::music
