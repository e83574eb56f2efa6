// Music on a fresh virtual machine, with a host that ends like the console does and helpers that turn the
// machine's tone log into the stretches of tone that were heard.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/music/music.h"
#include "platform/virtual/virtual_machine.h"

namespace music_test {

using console::music::MusicFault;
using platform::kUnitsPerMusicTick;
using platform::ToneEvent;
using platform::ToneEventKind;

// Thrown by the host where the console would end the program.
struct MusicFaultRaised {
    MusicFault message;
};
struct BreakPressed {};

// One stretch of the tone output between two changes: the divisor and how many music ticks it lasted.
struct Stretch {
    std::uint16_t divisor = 0;
    std::uint64_t ticks = 0;
    friend bool operator==(const Stretch&, const Stretch&) = default;
};
inline std::ostream& operator<<(std::ostream& out, const Stretch& stretch) {
    return out << "{" << stretch.divisor << ", " << stretch.ticks << "}";
}

inline constexpr std::uint16_t kSilence = 18;

class MusicOnMachine : public console::music::MusicHost {
public:
    explicit MusicOnMachine(const console::music::MusicVariant& variant = console::music::firstMusicVariant())
        : machine(platform::virt::VirtualMachineSettings{}), music(*this, variant) {
        music.initMusic();
    }

    platform::Platform& platform() override { return machine; }

    // As the console's fatal-error report: the music is cut off, then the program ends.
    [[noreturn]] void musicFault(MusicFault fault) override {
        music.stopMusic();
        throw MusicFaultRaised{fault};
    }

    void watchBreak() override {
        ++breakChecks;
        if (breakAfterChecks && breakChecks >= *breakAfterChecks) throw BreakPressed{};
    }

    // The fault the string ended with, or nothing when it played.
    std::optional<MusicFault> faultOf(std::string_view text) {
        try {
            music.playMusic(text);
        } catch (const MusicFaultRaised& fault) {
            return fault.message;
        }
        return std::nullopt;
    }

    // Lets virtual time run until the player has stopped by itself (the queue ran dry).
    void runUntilSilent() {
        while (machine.musicTicking()) machine.waitForEvent();
    }
    void runTicks(std::uint64_t ticks) { machine.sleepUnits(ticks * kUnitsPerMusicTick); }

    // What was heard so far: each divisor from its setting to the next change of the tone output.
    [[nodiscard]] std::vector<Stretch> heard() const {
        std::vector<Stretch> heard;
        const auto& log = machine.toneLog();
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].kind != ToneEventKind::SetToneDivisor) continue;
            const std::uint64_t end = i + 1 < log.size() ? log[i + 1].atUnits : machine.nowUnits();
            heard.push_back({log[i].divisor, (end - log[i].atUnits) / kUnitsPerMusicTick});
        }
        return heard;
    }
    [[nodiscard]] std::uint64_t nowTicks() const { return machine.nowUnits() / kUnitsPerMusicTick; }

    platform::virt::VirtualMachine machine;
    console::music::Music music;
    std::size_t breakChecks = 0;
    std::optional<std::size_t> breakAfterChecks;
};

// What a string played from the start settings sounds like, to the end of the music.
inline std::vector<Stretch> heardOf(std::string_view text,
                                    const console::music::MusicVariant& variant = console::music::firstMusicVariant()) {
    MusicOnMachine fixture(variant);
    fixture.music.playMusic(text);
    fixture.runUntilSilent();
    return fixture.heard();
}

// A note as the first variant plays it: the sounding part and, when it has one, the silent part.
inline std::vector<Stretch> note(std::uint16_t divisor, std::uint64_t soundingTicks, std::uint64_t silentTicks = 0,
                                 std::uint16_t silenceDivisor = kSilence) {
    std::vector<Stretch> parts{{divisor, soundingTicks}};
    if (silentTicks > 0) parts.push_back({silenceDivisor, silentTicks});
    return parts;
}

inline std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

inline std::vector<Stretch> joined(std::initializer_list<std::vector<Stretch>> pieces) {
    std::vector<Stretch> all;
    for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

}  // namespace music_test
