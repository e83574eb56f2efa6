// Music strings, the tone queue and the player: the console's music object.
//
// The console owns one Music for the whole run and calls:
//   initMusic()        once at program start
//   playMusic(text)    the worm program's call; the overload with a MusicVariables table lets X and "=" refer to
//                      the caller's variables (see music_reader.h); without it every reference is unknown
//   stopMusic()        from endProgram and from the fatal-error report: everything queued or sounding is dropped
//   beep()             byte 7 in printed text
//
// The beeper: beep() queues one note of 146 music ticks (a quarter of a second) at divisor 1491 (800.3 Hz) for
// the player, like a note of a background string, starts the player when it is stopped and returns at once. It
// leaves MusicSettings alone and shows in the tone output like any note. When the queue is full the beep is left
// out rather than waited for.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/music/music_host.h"
#include "console/music/music_player.h"
#include "console/music/music_reader.h"
#include "console/music/music_settings.h"
#include "console/music/music_variant.h"

namespace console::music {

inline constexpr std::uint16_t kBeepTicks = 146;
inline constexpr std::uint16_t kBeepDivisor = 1491;

class Music {
public:
    // The first variant's music unless told otherwise. `variant` must outlive the Music. The host's platform is
    // taken here, once.
    Music(MusicHost& host, const MusicVariant& variant);
    explicit Music(MusicHost& host);
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // MusicSettings to their start values, the queue empty, the player stopped.
    void initMusic();
    void playMusic(std::string_view text);
    void playMusic(std::string_view text, const MusicVariables& variables);
    // stopPlayer at once: whatever is still queued or sounding is dropped unheard.
    void stopMusic();
    void beep();

    [[nodiscard]] const MusicSettings& settings() const { return settings_; }
    [[nodiscard]] PlayerState playerState() { return player_.state(); }

private:
    void play(std::string_view text, const MusicVariables* variables);

    MusicHost& host_;
    const MusicVariant& variant_;
    MusicSettings settings_;
    MusicPlayer player_;
};

}  // namespace console::music
