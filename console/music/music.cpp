#include "console/music/music.h"

#include "console/music/first_variant_rules.h"
#include "console/music/music_reader.h"

namespace console::music {

Music::Music(MusicHost& host, const MusicRules& rules) : host_(host), rules_(rules), player_(host.platform()) {}

Music::Music(MusicHost& host) : Music(host, firstVariantRules()) {}

void Music::initMusic() {
    if (player_.state().running) player_.stopPlayer();
    settings_ = MusicSettings{};
}

void Music::playMusic(std::string_view text) { play(text, nullptr); }

void Music::playMusic(std::string_view text, const MusicVariables& variables) { play(text, &variables); }

void Music::play(std::string_view text, const MusicVariables* variables) {
    MusicReader(host_, player_, rules_, settings_, variables, text).play();
}

void Music::stopMusic() { player_.stopPlayer(); }

void Music::beep() {
    if (player_.queueEntry({kSoundingKind, kBeepTicks, kBeepDivisor})) player_.startIfStopped();
}

}  // namespace console::music
