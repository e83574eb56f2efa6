// sound_measure [--variant first|second] [--music STRING] [--keep DIR]: plays a music string (the title tune by
// default) through the console's playMusic, in the music of the console variant (the first by default), on the
// real backend's sound, SDL's "disk" audio driver standing for the sound card, and
// measures what came out:
//
// - where each tone change is heard: the console's calls are recorded with the music tick they were made in, and
//   the whole capture is compared sample for sample with renderToneEvents of those changes, each tick's change
//   placed on toneSamplePosition(tick * 2048) after the run's first sample. The harness prints the mismatching
//   samples there (0 when every change is on its exact sample) and, to show that the comparison would see it, with
//   the changes one, two and sixteen samples late or early;
// - how far each change's sample lies from the exact time of its tick (the rounding to the 48 kHz grid);
// - the audio callback's work per second of sound, from the backend's measuring log.
//
// Exit status 0 when the capture matches exactly, 1 otherwise or when there is no sound.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/tone_synth.h"
#include "program/shared_texts.h"

namespace {

namespace fs = std::filesystem;
using platform::kUnitsPerMusicTick;
using platform::kUnitsPerSecond;
using platform::ToneEventKind;
using platform::ToneSampleEvent;

// A tone call as the console made it: in tick `tick` of the run (counted from 1), or outside the ticks (0).
struct RecordedChange {
    std::uint64_t tick = 0;
    ToneEventKind kind = ToneEventKind::SpeakerOff;
    std::uint16_t divisor = 0;
};

thread_local std::uint64_t t_currentTick = 0;  // the tick running on this thread, 0 outside one

// The real backend's platform with the tone calls and the music ticks watched on their way through.
class WatchedPlatform final : public platform::Platform, private platform::ToneOutput, private platform::MusicTickSink {
public:
    explicit WatchedPlatform(platform::sdl::SdlPlatform& inner) : inner_(inner) {}

    platform::ScreenBuffer& screen() override { return inner_.screen(); }
    void showGraphicsScreen() override { inner_.showGraphicsScreen(); }
    void restoreStartDisplay() override { inner_.restoreStartDisplay(); }
    std::optional<platform::PcKey> takeKey() override { return inner_.takeKey(); }
    void discardKeys() override { inner_.discardKeys(); }
    bool takeBreakRequest() override { return inner_.takeBreakRequest(); }
    bool stopRequested() override { return inner_.stopRequested(); }
    std::uint64_t readTimeOfDayUnits() override { return inner_.readTimeOfDayUnits(); }
    std::uint32_t delayTurns(std::uint32_t counts, std::uint32_t turns) override {
        return inner_.delayTurns(counts, turns);
    }
    void waitForEvent() override { inner_.waitForEvent(); }
    void sleepUnits(std::uint64_t units) override { inner_.sleepUnits(units); }
    platform::ToneOutput& toneOutput() override { return *this; }
    void startMusicTicks(platform::MusicTickSink& sink) override {
        {
            const std::lock_guard guard(mutex_);
            sink_ = &sink;
            ++runs_;
            ticks_ = 0;
        }
        ticking_.store(true);
        inner_.startMusicTicks(*this);
    }
    void stopMusicTicks() override {
        inner_.stopMusicTicks();
        ticking_.store(false);
    }
    void atCallStart() override { inner_.atCallStart(); }
    void writeDiagnostic(std::string_view line) override { inner_.writeDiagnostic(line); }

    [[nodiscard]] bool ticking() const { return ticking_.load(); }
    std::vector<RecordedChange> changes() {
        const std::lock_guard guard(mutex_);
        return changes_;
    }
    unsigned runs() {
        const std::lock_guard guard(mutex_);
        return runs_;
    }

protected:
    void holdTicks() override { inner_.audio().holdTicks(); }
    void releaseTicks() override { inner_.audio().releaseTicks(); }

private:
    // ToneOutput
    void setToneDivisor(std::uint16_t divisor) override {
        record(ToneEventKind::SetToneDivisor, divisor);
        inner_.toneOutput().setToneDivisor(divisor);
    }
    void speakerOn() override {
        record(ToneEventKind::SpeakerOn, 0);
        inner_.toneOutput().speakerOn();
    }
    void speakerOff() override {
        record(ToneEventKind::SpeakerOff, 0);
        inner_.toneOutput().speakerOff();
    }
    void record(ToneEventKind kind, std::uint16_t divisor) {
        const std::lock_guard guard(mutex_);
        changes_.push_back({t_currentTick, kind, divisor});
    }

    // MusicTickSink: called by the audio callback, at its tick's sample.
    platform::AfterTick musicTick() override {
        platform::MusicTickSink* sink = nullptr;
        {
            const std::lock_guard guard(mutex_);
            sink = sink_;
            t_currentTick = ++ticks_;
        }
        const platform::AfterTick after = sink->musicTick();
        t_currentTick = 0;
        return after;
    }

    platform::sdl::SdlPlatform& inner_;
    std::mutex mutex_;
    platform::MusicTickSink* sink_ = nullptr;
    std::uint64_t ticks_ = 0;
    unsigned runs_ = 0;
    std::vector<RecordedChange> changes_;
    std::atomic<bool> ticking_{false};
};

std::vector<std::int16_t> readRawSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::copy_n(bytes.data(), samples.size() * sizeof(std::int16_t), reinterpret_cast<char*>(samples.data()));
    return samples;
}

// The changes as events for renderToneEvents: the run's ticks from `origin`, shifted by `shift` samples; calls
// made before the first tick take effect at the origin itself, where the run starts.
std::vector<ToneSampleEvent> eventsAt(const std::vector<RecordedChange>& changes, std::uint64_t origin, long shift) {
    std::vector<ToneSampleEvent> events;
    for (const RecordedChange& change : changes) {
        const std::uint64_t position = origin + platform::toneSamplePosition(change.tick * kUnitsPerMusicTick);
        const auto shifted = static_cast<std::uint64_t>(std::max(0L, static_cast<long>(position) + shift));
        events.push_back({shifted, change.kind, change.divisor});
    }
    return events;
}

// Samples of the capture that differ from the rendering of `events` (the capture runs the synthesiser's delay
// behind the rendering). Stops counting past `limit`.
std::size_t mismatches(const std::vector<std::int16_t>& capture, const std::vector<ToneSampleEvent>& events,
                       std::size_t limit = SIZE_MAX) {
    constexpr std::size_t kDelay = platform::ToneSynth::kOutputDelaySamples;
    if (capture.size() <= kDelay) return capture.size();
    const std::vector<std::int16_t> expected = platform::renderToneEvents(events, capture.size() - kDelay);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < capture.size() && differing <= limit; ++i) {
        const std::int16_t wanted = i < kDelay ? std::int16_t{0} : expected[i - kDelay];
        if (capture[i] != wanted) ++differing;
    }
    return differing;
}

// The work line of the backend's measuring log: buffers, samples, work and longest buffer in ns.
struct AudioWork {
    bool found = false;
    unsigned long long buffers = 0, samples = 0;
    long long workNs = 0, maxNs = 0;
};

AudioWork readAudioWork(const fs::path& log, const std::string& kind) {
    std::ifstream in(log);
    std::string line;
    AudioWork work;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string record, name;
        fields >> record >> name;
        if (record == "audio" && name == kind) {
            fields >> work.buffers >> work.samples >> work.workNs >> work.maxNs;
            work.found = true;
        }
    }
    return work;
}

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    std::string music(program::texts::kTitleTune);
    fs::path keep;
    const console::Variant* variant = &console::firstVariant();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--music" && i + 1 < argc) {
            music = argv[++i];
        } else if (argument == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (argument == "--variant" && i + 1 < argc &&
                   (argv[i + 1] == std::string("first") || argv[i + 1] == std::string("second"))) {
            variant = argv[++i] == std::string("first") ? &console::firstVariant() : &console::secondVariant();
        } else {
            std::cerr << "usage: sound_measure [--variant first|second] [--music STRING] [--keep DIR]\n";
            return 2;
        }
    }
    const fs::path folder =
        keep.empty() ? fs::temp_directory_path() / ("sound_measure_" + std::to_string(getpid())) : keep;
    fs::create_directories(folder);
    const fs::path captureFile = folder / "capture.raw";
    const fs::path logFile = folder / "measure.log";
    // Before the backend starts: its sound and its measuring log read these once.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", captureFile.c_str(), 1);
    setenv("WORM_MEASURE_LOG", logFile.c_str(), 1);

    std::vector<RecordedChange> changes;
    unsigned runs = 0;
    std::uint16_t bufferSamples = 0;
    {
        platform::sdl::SdlPlatform sdl;
        if (!sdl.audio().open()) return 1;  // the backend has said why
        bufferSamples = sdl.audio().bufferSamples();
        WatchedPlatform watched(sdl);
        {
            console::Console console(watched, *variant, "WORM");
            try {
                console.playMusic(music);
            } catch (const std::exception& error) {
                std::cerr << "sound_measure: the music ended the program: " << error.what() << "\n";
                return 1;
            }
            // The tune's last notes are still sounding when playMusic returns.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (watched.ticking() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a few buffers of silence
        }
        changes = watched.changes();
        runs = watched.runs();
    }  // closing the device finishes the file and writes the callback's totals to the log

    const std::vector<std::int16_t> capture = readRawSamples(captureFile);
    std::cout << "sound_measure on " << std::thread::hardware_concurrency() << " x " << cpuModel() << "\n";
    std::cout << "  music \"" << music << "\": " << changes.size() << " tone calls in " << runs << " run(s) of ticks; "
              << capture.size() << " samples captured through the disk driver (" << bufferSamples << " a buffer)\n";
    if (runs != 1 || changes.empty()) {
        std::cerr << "sound_measure: expected one run of ticks with tone changes\n";
        return 1;
    }
    // Calls outside the ticks land at the start of the next buffer; only those before the run are placed (at its
    // start, where the ticks' buffer begins).
    const auto firstTickChange =
        std::find_if(changes.begin(), changes.end(), [](const RecordedChange& c) { return c.tick > 0; });
    if (std::any_of(firstTickChange, changes.end(), [](const RecordedChange& c) { return c.tick == 0; })) {
        std::cerr << "sound_measure: a tone call came from outside the ticks while they ran\n";
        return 1;
    }

    // The run's first sample: the ticks were started from this thread, so the run begins at a buffer's start.
    std::uint64_t origin = 0;
    bool found = false;
    for (std::uint64_t candidate = 0; candidate < capture.size(); candidate += bufferSamples) {
        if (mismatches(capture, eventsAt(changes, candidate, 0), 0) == 0) {
            origin = candidate;
            found = true;
            break;
        }
    }
    const std::size_t tickChanges = static_cast<std::size_t>(
        std::count_if(changes.begin(), changes.end(), [](const RecordedChange& c) { return c.tick > 0; }));
    if (!found) {
        std::cout << "  NO buffer start makes the capture match the changes at their ticks' samples\n";
        std::cout << "  mismatching samples with the run at the first buffer: "
                  << mismatches(capture, eventsAt(changes, 0, 0)) << " of " << capture.size() << "\n";
        return 1;
    }
    std::cout << "  the changes (tick: divisor, on, off):";
    for (const RecordedChange& change : changes) {
        std::cout << " " << change.tick << ": ";
        switch (change.kind) {
        case ToneEventKind::SetToneDivisor: std::cout << change.divisor; break;
        case ToneEventKind::SpeakerOn: std::cout << "on"; break;
        case ToneEventKind::SpeakerOff: std::cout << "off"; break;
        }
    }
    std::cout << "\n";
    std::cout << "  the run starts at sample " << origin << " (buffer " << origin / bufferSamples << "); "
              << tickChanges << " changes made in ticks, " << changes.size() - tickChanges << " before the first\n";
    std::cout << "  mismatching samples, each tick's change on toneSamplePosition(tick * 2048): "
              << mismatches(capture, eventsAt(changes, origin, 0)) << " of " << capture.size() << "\n";
    for (const long shift : {-16L, -2L, -1L, 1L, 2L, 16L}) {
        std::cout << "    with every change " << std::abs(shift) << (std::abs(shift) == 1 ? " sample " : " samples ")
                  << (shift < 0 ? "early" : "late") << ": " << mismatches(capture, eventsAt(changes, origin, shift))
                  << " mismatching\n";
    }

    // One change at a time one sample late: each audible change shows on its own.
    std::cout << "    with one change 1 sample late (tick: mismatching samples):";
    for (std::size_t index = 0; index < changes.size(); ++index) {
        if (changes[index].tick == 0) continue;
        std::vector<ToneSampleEvent> events = eventsAt(changes, origin, 0);
        ++events[index].samplePosition;
        if (index + 1 < events.size() && events[index + 1].samplePosition < events[index].samplePosition) continue;
        std::cout << " " << changes[index].tick << ": " << mismatches(capture, events);
    }
    std::cout << "\n";

    // The 48 kHz grid against the exact tick times: tick k is at k * 2048 / 1193180 s.
    double largestErrorSamples = 0.0;
    for (const RecordedChange& change : changes) {
        const double exact = static_cast<double>(change.tick * kUnitsPerMusicTick) * platform::kToneSampleRateHz /
                             static_cast<double>(kUnitsPerSecond);
        const double placed = static_cast<double>(platform::toneSamplePosition(change.tick * kUnitsPerMusicTick));
        largestErrorSamples = std::max(largestErrorSamples, std::abs(placed - exact));
    }
    const double sampleUs = 1e6 / platform::kToneSampleRateHz;
    std::cout << "  tick to its sample: every change on its own tick's sample; the sample lies at most "
              << largestErrorSamples << " samples (" << largestErrorSamples * sampleUs
              << " us) from the tick's exact time; the band-limited step is centred "
              << platform::ToneSynth::kOutputDelaySamples << " samples ("
              << platform::ToneSynth::kOutputDelaySamples * sampleUs << " us) later in the output\n";

    for (const char* kind : {"playing", "idle"}) {
        const AudioWork work = readAudioWork(logFile, kind);
        if (!work.found) continue;
        const double soundSeconds = static_cast<double>(work.samples) / platform::kToneSampleRateHz;
        std::cout << "  audio callback, " << kind << ": " << work.buffers << " buffers, " << soundSeconds
                  << " s of sound, " << static_cast<double>(work.workNs) / 1e6 / soundSeconds
                  << " ms of work per second of sound ("
                  << static_cast<double>(work.workNs) / 1e3 / static_cast<double>(work.buffers)
                  << " us a buffer on average, longest " << static_cast<double>(work.maxNs) / 1e3 << " us)\n";
    }
    if (keep.empty()) fs::remove_all(folder);
    return 0;
}
