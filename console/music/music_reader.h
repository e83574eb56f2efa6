// The reader of playMusic: reads a music string command by command, changes MusicSettings, appends the sounds to
// the player's queue, starts the player and returns as foreground or background mode asks. One reader per call.
//
// Blanks (space, tab) are skipped before every command, accidental and number, and nowhere else: the dots follow
// the note or its length directly, the second letter of an M command follows the M. Lower-case letters count as
// upper case. A malformed string ends through MusicHost::musicFault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/music/music_host.h"
#include "console/music/music_player.h"
#include "console/music/music_rules.h"
#include "console/music/music_settings.h"
#include "console/music/music_source.h"
#include "console/music/music_variables.h"

namespace console::music {

class MusicReader {
public:
    // `variables` may be null: then every X and "=" names a variable the caller lacks.
    MusicReader(MusicHost& host, MusicPlayer& player, const MusicRules& rules, MusicSettings& settings,
                const MusicVariables* variables, std::string_view text);

    void play();

private:
    enum class Step : std::uint8_t { Done, QueueFull };

    Step readCommand();
    Step readNote(char letter);
    Step readMCommand();
    void openReferencedString();
    Step queueSound(const SoundRequest& request);
    void waitForRoom();
    void endOfReading();

    // A number: "=" and a reference, or an optional sign and one to four digits (a fifth when it is the last byte
    // of the string), read as a 16-bit unsigned value; a ";" right after it is consumed. Nothing when no digit (or
    // "=") follows, and then nothing is consumed, not even the blanks.
    [[nodiscard]] std::optional<std::uint16_t> readNumber();
    // A number that must be there and lie in [lowest, highest].
    [[nodiscard]] std::uint16_t requireNumber(std::uint16_t lowest, std::uint16_t highest);
    [[nodiscard]] std::size_t readDots();
    // The variable that "X" or "=" names, after the name and its ";".
    [[nodiscard]] const MusicVariable& referencedVariable();

    [[nodiscard]] SoundRequest requestAtSettings(std::optional<Pitch> pitch, std::uint8_t length, std::size_t dots) const;
    [[noreturn]] void fault(FatalMessage message);

    MusicHost& host_;
    MusicPlayer& player_;
    const MusicRules& rules_;
    MusicSettings& settings_;
    const MusicVariables* variables_;
    MusicSource source_;
    // The sounding entry of the note being read is queued; only its silent entry is still to go.
    bool toneQueued_ = false;
    // This call has queued at least one entry of kind 1.
    bool noteQueuedThisCall_ = false;
};

}  // namespace console::music
