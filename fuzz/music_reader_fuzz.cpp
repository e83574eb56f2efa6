// libFuzzer target for the reader of playMusic.
//
// The input is the music string, then up to three string variables S1 to S3, separated by NUL bytes; the numeric
// variables N1 to N4 are fixed. Every input must end either normally or through the fatal-error path with one of
// the reader's three faults; afterwards stopMusic must leave the player empty and stopped. Anything else (a
// crash, a sanitizer report, an unexpected fault, a wait that cannot end) aborts.
//
// Waits jump straight to the next entry: the harness ticks the player until it takes an entry or stops. A budget
// of ticks per input, spent through the break-key hook, keeps long but legal music (tempo 32, X fan-out) short.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/music/music.h"
#include "console/music/music_settings.h"
#include "console/music/music_variant.h"
#include "tests/console/music/inert_platform.h"

namespace {

using console::music::MusicFault;

[[noreturn]] void harnessFailure(const char* what) {
    std::fprintf(stderr, "music_reader_fuzz: %s\n", what);
    std::abort();
}

struct FuzzFault {
    MusicFault message;
};
struct BudgetSpent {};

class FuzzPlatform final : public music_test::InertPlatform {
public:
    platform::ToneOutput& toneOutput() override { return tones_; }
    void startMusicTicks(platform::MusicTickSink& sink) override { sink_ = &sink; }
    void stopMusicTicks() override { sink_ = nullptr; }

    // Ticks until the player takes its next entry or stops. A wait with no ticks coming could never end.
    void waitForEvent() override {
        if (sink_ == nullptr) harnessFailure("the reader waits while the player is stopped");
        const std::uint64_t eventsBefore = tones_.events;
        for (std::uint32_t tick = 0; tick <= 65536; ++tick) {
            const bool programMayAct = sink_->musicTick() == platform::AfterTick::ProgramMayAct;
            ++ticks;
            if (programMayAct || tones_.events != eventsBefore || sink_ == nullptr) return;
        }
        harnessFailure("an entry lasted longer than 65535 ticks");
    }

    [[nodiscard]] bool ticking() const { return sink_ != nullptr; }
    std::uint64_t ticks = 0;

protected:
    void holdTicks() override {
        if (held_) harnessFailure("the tick lock was taken twice");
        held_ = true;
    }
    void releaseTicks() override { held_ = false; }

private:
    struct CountingToneOutput final : platform::ToneOutput {
        void setToneDivisor(std::uint16_t divisor) override {
            if (divisor == 0) harnessFailure("divisor 0");
            ++events;
        }
        void speakerOn() override { ++events; }
        void speakerOff() override { ++events; }
        std::uint64_t events = 0;
    };

    CountingToneOutput tones_;
    platform::MusicTickSink* sink_ = nullptr;
    bool held_ = false;
};

class FuzzHost final : public console::music::MusicHost {
public:
    static constexpr std::uint64_t kTickBudget = 3'000'000;

    platform::Platform& platform() override { return machine; }
    [[noreturn]] void musicFault(MusicFault fault) override { throw FuzzFault{fault}; }
    void watchBreak() override {
        if (machine.ticks > kTickBudget) throw BudgetSpent{};
    }

    FuzzPlatform machine;
};

// Variables are kept short so that X nested six deep cannot fan out without bound.
constexpr std::size_t kMostVariableBytes = 24;

void checkSettings(const console::music::MusicSettings& settings) {
    using namespace console::music;
    if (settings.tempo < kLowestTempo) harnessFailure("tempo out of range");
    if (settings.noteLength < kLongestNoteLength || settings.noteLength > kShortestNoteLength)
        harnessFailure("note length out of range");
    if (settings.octave > kHighestOctave) harnessFailure("octave out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto firstEnd = input.find('\0');
    const std::string_view text = input.substr(0, firstEnd);

    console::music::MusicVariables variables;
    std::string_view rest = firstEnd == std::string_view::npos ? std::string_view{} : input.substr(firstEnd + 1);
    for (int index = 1; index <= 3 && !rest.empty(); ++index) {
        const auto end = rest.find('\0');
        variables.setString("S" + std::to_string(index),
                            std::string(rest.substr(0, std::min(end, kMostVariableBytes))));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    variables.setNumber("N1", 4);
    variables.setNumber("N2", -1);
    variables.setNumber("N3", 300);
    variables.setNumber("N4", 0);

    FuzzHost host;
    // Both variants' rules, chosen by the input's length so that the text itself keeps its meaning.
    console::music::Music music(
        host, (size & 1) != 0 ? console::music::secondMusicVariant() : console::music::firstMusicVariant());
    music.initMusic();
    try {
        music.playMusic(text, variables);
        // Let background music play out: the player must stop by itself.
        while (host.machine.ticking()) {
            host.watchBreak();
            host.machine.waitForEvent();
        }
        const auto state = music.playerState();
        if (state.running || state.queuedSounds != 0 || state.pendingNotes != 0 || state.ticksLeft != 0)
            harnessFailure("the player stopped with something left");
    } catch (const FuzzFault& fault) {
        if (fault.message != MusicFault::Malformed && fault.message != MusicFault::WrongType &&
            fault.message != MusicFault::TooDeep)
            harnessFailure("unexpected music fault");
    } catch (const BudgetSpent&) {}
    checkSettings(music.settings());
    music.stopMusic();
    const auto state = music.playerState();
    if (state.running || state.queuedSounds != 0 || state.pendingNotes != 0 || host.machine.ticking())
        harnessFailure("stopMusic left music behind");
    return 0;
}
