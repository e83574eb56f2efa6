// The real sound path: SdlAudio on SDL's own audio drivers. "disk" stands for a sound card (it writes what the
// callback renders to a file and paces the callback like a device); "dummy" and a driver that does not exist stand
// for a machine without sound.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/sdl/disk_capture.h"
#include "tests/platform/tone_analysis.h"
#include "tests/platform/tone_sequence.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::sdl::SdlAudio;

constexpr double kRateHz = platform::kToneSampleRateHz;
constexpr double kTicksPerSecond = static_cast<double>(platform::kUnitsPerSecond) / platform::kUnitsPerMusicTick;

fs::path tempFile(const std::string& name) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = std::string(test->test_suite_name()) + "_" + test->name();
    for (char& c : stem) {
        if (c == '/') {
            c = '_';
        }
    }
    return fs::temp_directory_path() / ("sdl_audio_test_" + std::to_string(getpid()) + "_" + stem + "_" + name);
}

// Collects the diagnostic lines; they may come from the timer thread.
class Diagnostics {
public:
    SdlAudio::DiagnosticWriter writer() {
        return [this](std::string_view line) {
            const std::lock_guard guard(mutex_);
            lines_.emplace_back(line);
        };
    }
    std::vector<std::string> lines() const {
        const std::lock_guard guard(mutex_);
        return lines_;
    }
    bool waitForLine(std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!lines().empty()) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return !lines().empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class CountingSink final : public platform::MusicTickSink {
public:
    platform::AfterTick musicTick() override {
        ticks_.fetch_add(1, std::memory_order_relaxed);
        return platform::AfterTick::GoOn;
    }
    std::uint64_t ticks() const { return ticks_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> ticks_{0};
};

// Ticks in half a second of a running tick source. Not a speed test: only "roughly right" (within 20 %).
void expectTicksAtTheMusicRate(const CountingSink& sink) {
    const std::uint64_t before = sink.ticks();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(500ms);
    const std::uint64_t ticks = sink.ticks() - before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double expected = seconds * kTicksPerSecond;
    EXPECT_GT(static_cast<double>(ticks), expected * 0.8) << ticks << " ticks in " << seconds << " s";
    EXPECT_LT(static_cast<double>(ticks), expected * 1.2) << ticks << " ticks in " << seconds << " s";
}

// Waits (generously, for a loaded machine) until `count` ticks have come.
template <typename Count>
bool waitForTicks(Count ticks, std::uint64_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (static_cast<std::uint64_t>(ticks()) < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

void expectNoMoreTicks(const CountingSink& sink) {
    const std::uint64_t before = sink.ticks();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(sink.ticks(), before);
}

// --- Without a sound device ------------------------------------------------------------------------------------

class WithoutSound : public ::testing::TestWithParam<const char*> {};

TEST_P(WithoutSound, SaysSoOnceAndTimesTheMusicWithATimer) {
    audio_test::useAudioDriver(GetParam());
    Diagnostics diagnostics;
    SdlAudio audio(diagnostics.writer());
    EXPECT_FALSE(audio.open());
    EXPECT_FALSE(audio.soundIsOn());
    EXPECT_EQ(audio.deviceId(), 0U);

    CountingSink sink;
    audio.toneOutput().setToneDivisor(1075);
    audio.toneOutput().speakerOn();
    audio.startMusicTicks(sink);
    expectTicksAtTheMusicRate(sink);
    audio.toneOutput().speakerOff();
    audio.stopMusicTicks();
    expectNoMoreTicks(sink);

    const auto lines = diagnostics.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].rfind("No sound: ", 0), 0U) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
    std::cout << "diagnostic with SDL_AUDIODRIVER=" << GetParam() << ": " << lines[0] << "\n";
}

INSTANTIATE_TEST_SUITE_P(Drivers, WithoutSound, ::testing::Values("dummy", "worm_no_such_driver"));

TEST(WithoutSoundOnStandardError, TheDefaultWriterPutsOneLineOnStandardError) {
    audio_test::useAudioDriver("dummy");
    const fs::path capturePath = tempFile("stderr.txt");
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    std::FILE* capture = std::fopen(capturePath.c_str(), "w");
    ASSERT_NE(capture, nullptr);
    dup2(fileno(capture), STDERR_FILENO);
    {
        SdlAudio audio;
        audio.open();
    }
    std::fflush(stderr);
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    std::fclose(capture);
    std::ifstream in(capturePath);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(capturePath);
    EXPECT_EQ(text.rfind("No sound: ", 0), 0U) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(text.back(), '\n');
}

// --- With a device: SDL's disk driver ----------------------------------------------------------------------------

TEST(DiskDriver, TitleTuneSoundsAtItsPitchesAndOnItsTicks) {
    const fs::path file = tempFile("title.raw");
    const auto tones = audio_test::titleTuneTones();
    const audio_test::DiskCapture capture = audio_test::playOnDiskDriver(file, tones);
    fs::remove(file);
    ASSERT_TRUE(capture.played) << capture.problem;

    const auto measured = audio_test::measureTones(capture.samples, kRateHz, platform::kDefaultToneAmplitude / 2);
    const auto comparison = audio_test::compareWithSequence(measured, tones, kRateHz);
    ASSERT_EQ(comparison.size(), 7U) << measured.size() << " tones found";
    audio_test::printComparison(std::cout, comparison);
    for (const auto& note : comparison) {
        EXPECT_NEAR(note.pitchErrorHz(), 0.0, 0.5) << "divisor " << note.divisor;
        EXPECT_NEAR(note.startErrorMs(), 0.0, 2.0) << "divisor " << note.divisor;
        EXPECT_NEAR(note.lengthErrorMs(), 0.0, 2.0) << "divisor " << note.divisor;
    }

    // Beyond the tolerances: the ticks fall on exact samples. The run began at the start of a buffer (the ticks
    // were started from this thread) and its first tick came one tick, 82.39 samples, later; the output runs the
    // synthesiser's delay behind.
    const double firstTickSample = measured[0].startSample - platform::ToneSynth::kOutputDelaySamples;
    const auto origin = static_cast<std::uint64_t>(std::llround(firstTickSample) -
                                                   static_cast<long long>(platform::toneSamplePosition(2048)));
    EXPECT_EQ(origin % capture.bufferSamples, 0U) << "origin " << origin;
    // And the live sound is sample for sample what renderToneEvents makes of the same changes for a file.
    auto expected = platform::renderToneEvents(audio_test::sequenceEvents(tones, origin),
                                               capture.samples.size() - platform::ToneSynth::kOutputDelaySamples);
    expected.insert(expected.begin(), platform::ToneSynth::kOutputDelaySamples, std::int16_t{0});
    ASSERT_EQ(expected.size(), capture.samples.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        differing += expected[i] != capture.samples[i] ? 1U : 0U;
    }
    EXPECT_EQ(differing, 0U) << "of " << expected.size() << " samples";
}

TEST(DiskDriver, ToneCallsFromAnotherThreadStartAtTheNextBuffer) {
    const fs::path file = tempFile("beep.raw");
    audio_test::useDiskDriver(file);
    std::uint16_t bufferSamples = 0;
    {
        Diagnostics diagnostics;
        SdlAudio audio(diagnostics.writer());
        ASSERT_TRUE(audio.open()) << (diagnostics.lines().empty() ? "" : diagnostics.lines()[0]);
        bufferSamples = audio.bufferSamples();
        std::this_thread::sleep_for(30ms);
        audio.toneOutput().setToneDivisor(1355);
        audio.toneOutput().speakerOn();
        std::this_thread::sleep_for(80ms);
        audio.toneOutput().speakerOff();
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(audio.soundIsOn());
    }
    const auto samples = audio_test::readRawSamples(file);
    fs::remove(file);
    const auto measured = audio_test::measureTones(samples, kRateHz, platform::kDefaultToneAmplitude / 2);
    ASSERT_EQ(measured.size(), 1U);
    EXPECT_NEAR(measured[0].pitchHz, 1193180.0 / 1355, 0.05);
    for (const double edge : {measured[0].startSample, measured[0].endSample}) {
        const double position = edge - platform::ToneSynth::kOutputDelaySamples;
        const double offset = std::fmod(position, bufferSamples);
        EXPECT_LT(std::min(offset, bufferSamples - offset), 0.05) << "edge at sample " << edge;
    }
}

// Starts a disk device, runs ticks through it, then loses it with `loseDevice`: the one line, and the timer goes
// on with the ticks.
template <typename LoseDevice>
void expectTheTimerToTakeOver(const fs::path& file, LoseDevice loseDevice) {
    audio_test::useDiskDriver(file);
    Diagnostics diagnostics;
    {
        SdlAudio audio(diagnostics.writer());
        ASSERT_TRUE(audio.open());
        CountingSink sink;
        audio.startMusicTicks(sink);
        ASSERT_TRUE(waitForTicks([&sink] { return sink.ticks(); }, 30));
        EXPECT_TRUE(diagnostics.lines().empty());

        loseDevice(audio);
        ASSERT_TRUE(diagnostics.waitForLine(3s));
        EXPECT_FALSE(audio.soundIsOn());
        expectTicksAtTheMusicRate(sink);
        audio.toneOutput().setToneDivisor(760);  // still harmless
        audio.stopMusicTicks();
        expectNoMoreTicks(sink);
    }
    fs::remove(file);
    const auto lines = diagnostics.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].rfind("No sound: ", 0), 0U) << lines[0];
    std::cout << "diagnostic: " << lines[0] << "\n";
}

TEST(DiskDriver, ARemovedDeviceHandsTheTicksToTheTimer) {
    expectTheTimerToTakeOver(tempFile("removed.raw"), [](SdlAudio& audio) {
        // What SDL reports when the headphones are pulled out.
        SDL_Event event{};
        event.type = SDL_AUDIODEVICEREMOVED;
        event.adevice.which = audio.deviceId();
        event.adevice.iscapture = 0;
        ASSERT_GE(SDL_PushEvent(&event), 0) << SDL_GetError();
    });
}

TEST(DiskDriver, ADeviceThatStopsCallingBackHandsTheTicksToTheTimer) {
    expectTheTimerToTakeOver(tempFile("stalled.raw"), [](SdlAudio& audio) {
        // A paused device is no longer called back, like one whose driver has gone quiet.
        SDL_PauseAudioDevice(audio.deviceId(), 1);
    });
}

TEST(DiskDriver, OtherDevicesComingAndGoingChangeNothing) {
    const fs::path file = tempFile("other.raw");
    audio_test::useDiskDriver(file);
    Diagnostics diagnostics;
    {
        SdlAudio audio(diagnostics.writer());
        ASSERT_TRUE(audio.open());
        SDL_Event event{};
        event.type = SDL_AUDIODEVICEREMOVED;
        event.adevice.which = audio.deviceId() + 7;
        SDL_PushEvent(&event);
        event.adevice.which = audio.deviceId();
        event.adevice.iscapture = 1;  // a microphone with the same number
        SDL_PushEvent(&event);
        std::this_thread::sleep_for(150ms);
        EXPECT_TRUE(audio.soundIsOn());
    }
    fs::remove(file);
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST(DiskDriver, ToneCallsFromOtherThreadsMixSafelyWithTheTicks) {
    // The callback's sequencer plays the tune while two threads beep, hold the ticks and restart nothing: every
    // change goes through the one lock, so the wave stays a wave (no sample beyond the wave's own overshoot) and
    // the ticks and the tune run to their end. Under ThreadSanitizer this also checks the locking itself.
    const fs::path file = tempFile("mixed.raw");
    audio_test::useDiskDriver(file);
    Diagnostics diagnostics;
    {
        SdlAudio audio(diagnostics.writer());
        ASSERT_TRUE(audio.open());
        audio_test::ToneSequencer sequencer(
            audio.toneOutput(), [&audio] { audio.stopMusicTicks(); }, audio_test::titleTuneTones());
        std::atomic<bool> done{false};
        auto beeper = [&audio, &done](std::uint16_t divisor) {
            while (!done.load()) {
                audio.toneOutput().setToneDivisor(divisor);
                audio.holdTicks();
                audio.toneOutput().speakerOn();
                audio.releaseTicks();
                std::this_thread::sleep_for(1ms);
            }
        };
        sequencer.begin();
        audio.startMusicTicks(sequencer);
        std::thread first(beeper, std::uint16_t{1193});
        std::thread second(beeper, std::uint16_t{18});
        const bool finished = sequencer.waitUntilFinished(20s);
        done.store(true);
        first.join();
        second.join();
        EXPECT_TRUE(finished);
        audio.toneOutput().speakerOff();
        std::this_thread::sleep_for(30ms);
        EXPECT_TRUE(audio.soundIsOn());
    }
    const auto samples = audio_test::readRawSamples(file);
    fs::remove(file);
    EXPECT_TRUE(diagnostics.lines().empty());
    ASSERT_GT(samples.size(), 30000U);
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_GT(*highest, platform::kDefaultToneAmplitude / 2);
    EXPECT_LT(*highest, platform::kDefaultToneAmplitude * 1.2);
    EXPECT_GT(*lowest, -platform::kDefaultToneAmplitude * 1.2);
}

// --- Holding and stopping, on both kinds of tick source ----------------------------------------------------------

class TickControl : public ::testing::TestWithParam<const char*> {};

TEST_P(TickControl, HeldTicksWaitAndStoppedTicksStayStopped) {
    const fs::path file = tempFile("hold.raw");
    if (std::string_view(GetParam()) == "disk") {
        audio_test::useDiskDriver(file);
    } else {
        audio_test::useAudioDriver(GetParam());
    }
    Diagnostics diagnostics;
    SdlAudio audio(diagnostics.writer());
    audio.open();
    CountingSink sink;
    audio.startMusicTicks(sink);
    ASSERT_TRUE(waitForTicks([&sink] { return sink.ticks(); }, 10));

    audio.holdTicks();
    audio.holdTicks();  // nested
    const std::uint64_t held = sink.ticks();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(sink.ticks(), held);
    audio.releaseTicks();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(sink.ticks(), held);
    audio.releaseTicks();
    EXPECT_TRUE(waitForTicks([&sink] { return sink.ticks(); }, held + 5));

    // A restart begins a new run; stopping from inside a tick, as the player does at the end of its queue, holds.
    struct StopAfter final : platform::MusicTickSink {
        SdlAudio* audio = nullptr;
        std::atomic<int> ticks{0};
        platform::AfterTick musicTick() override {
            if (ticks.fetch_add(1) + 1 == 10) {
                audio->stopMusicTicks();
            }
            return platform::AfterTick::GoOn;
        }
    } stopAfter;
    stopAfter.audio = &audio;
    audio.startMusicTicks(stopAfter);
    ASSERT_TRUE(waitForTicks([&stopAfter] { return stopAfter.ticks.load(); }, 10));
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(stopAfter.ticks.load(), 10);
    EXPECT_EQ(audio.soundIsOn(), std::string_view(GetParam()) == "disk");
    fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Sources, TickControl, ::testing::Values("disk", "dummy"));

// --- The program's turn after a tick that lets it act --------------------------------------------------------

// Counts the ticks and answers ProgramMayAct on the ones from `firstTurnTick` on, every `turnEvery` ticks.
class TurnSink final : public platform::MusicTickSink {
public:
    explicit TurnSink(std::uint64_t firstTurnTick, std::uint64_t turnEvery = 0)
        : firstTurnTick_(firstTurnTick), turnEvery_(turnEvery) {}
    platform::AfterTick musicTick() override {
        const std::uint64_t tick = ticks_.fetch_add(1, std::memory_order_relaxed) + 1;
        const bool turn = tick == firstTurnTick_ ||
                          (turnEvery_ > 0 && tick > firstTurnTick_ && (tick - firstTurnTick_) % turnEvery_ == 0);
        return turn ? platform::AfterTick::ProgramMayAct : platform::AfterTick::GoOn;
    }
    std::uint64_t ticks() const { return ticks_.load(std::memory_order_relaxed); }

private:
    const std::uint64_t firstTurnTick_;
    const std::uint64_t turnEvery_;
    std::atomic<std::uint64_t> ticks_{0};
};

// The program's thread's side of the waker, as SdlPlatform's waits have it.
class Waker {
public:
    SdlAudio::ProgramWaker waker() {
        return [this] {
            const std::lock_guard guard(mutex_);
            ++wakes_;
            woken_.notify_all();
        };
    }
    // Waits until the waker has been called `count` times in all.
    bool waitForWake(std::uint64_t count) {
        std::unique_lock lock(mutex_);
        return woken_.wait_for(lock, 5s, [&] { return wakes_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    std::uint64_t wakes_ = 0;
};

TEST(ProgramTurn, WhatTheProgramDoesInItsTurnComesBeforeTheNextTick) {
    // The callback renders six ticks in a buffer at once. A program that wakes at the turn, looks, and stops the
    // ticks (as the first variant's program does after its closing tune) has stopped them before the next tick,
    // wherever in the buffer the turn falls.
    const fs::path file = tempFile("turn.raw");
    audio_test::useDiskDriver(file);
    Diagnostics diagnostics;
    Waker waker;
    {
        // A turn long enough for this thread however loaded the machine: the order is what is checked here.
        SdlAudio audio(diagnostics.writer(), platform::sdl::backendTexts(platform::sdl::MessageLanguage::English),
                       waker.waker(), 2s);
        ASSERT_TRUE(audio.open());
        std::uint64_t wakes = 0;
        for (std::uint64_t turnTick = 8; turnTick < 8 + 7; ++turnTick) {
            TurnSink sink(turnTick);
            audio.startMusicTicks(sink);
            ASSERT_TRUE(waker.waitForWake(++wakes)) << "turn at tick " << turnTick;
            audio.holdTicks();
            const std::uint64_t seen = sink.ticks();
            audio.releaseTicks();
            audio.stopMusicTicks();
            EXPECT_EQ(seen, turnTick);
            EXPECT_EQ(sink.ticks(), turnTick) << "no tick after the turn before the program stopped the ticks";
            audio.letTimePass();
        }
        EXPECT_TRUE(audio.soundIsOn());
    }
    fs::remove(file);
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST(ProgramTurn, TheTicksGoOnOnceTheProgramHasLookedAndLetsTimePass) {
    const fs::path file = tempFile("turn_goes_on.raw");
    audio_test::useDiskDriver(file);
    Diagnostics diagnostics;
    Waker waker;
    {
        SdlAudio audio(diagnostics.writer(), platform::sdl::backendTexts(platform::sdl::MessageLanguage::English),
                       waker.waker(), 2s);
        ASSERT_TRUE(audio.open());
        // The program looks and goes on with its own work.
        TurnSink looked(5);
        audio.startMusicTicks(looked);
        ASSERT_TRUE(waker.waitForWake(1));
        audio.holdTicks();
        EXPECT_EQ(looked.ticks(), 5U);
        audio.releaseTicks();
        const auto start = std::chrono::steady_clock::now();
        audio.letTimePass();
        EXPECT_TRUE(waitForTicks([&looked] { return looked.ticks(); }, 40));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s)
            << "the turn ended with the program's, not at its limit";
        audio.stopMusicTicks();
    }
    fs::remove(file);
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST(ProgramTurn, AProgramThatNeverComesHoldsTheTicksBackOnlyForTheLimit) {
    const fs::path file = tempFile("turn_ignored.raw");
    audio_test::useDiskDriver(file);
    Diagnostics diagnostics;
    Waker waker;
    {
        SdlAudio audio(diagnostics.writer(), platform::sdl::backendTexts(platform::sdl::MessageLanguage::English),
                       waker.waker());
        ASSERT_TRUE(audio.open());
        // Every sixth tick a turn (one a buffer), none of them taken: the ticks still come.
        TurnSink ignored(1, 6);
        audio.startMusicTicks(ignored);
        EXPECT_TRUE(waitForTicks([&ignored] { return ignored.ticks(); }, 60));
        audio.stopMusicTicks();
        EXPECT_TRUE(audio.soundIsOn()) << "a callback held back by the turns is not taken for a lost device";
    }
    fs::remove(file);
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST(ProgramTurn, TheEndDoesNotWaitForATurnThatIsOpen) {
    // Every tick a turn, the ticks never stopped: the sound ends while the callback waits for the program.
    const fs::path file = tempFile("turn_at_end.raw");
    audio_test::useDiskDriver(file);
    Waker waker;
    TurnSink sink(1, 1);
    {
        SdlAudio audio(SdlAudio::writeToStandardError,
                       platform::sdl::backendTexts(platform::sdl::MessageLanguage::English), waker.waker());
        ASSERT_TRUE(audio.open());
        audio.startMusicTicks(sink);
        ASSERT_TRUE(waker.waitForWake(3));
    }
    const std::uint64_t atEnd = sink.ticks();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(sink.ticks(), atEnd) << "no tick after the end";
    fs::remove(file);
}

TEST(ProgramTurn, WithoutSoundTheTimerWakesTheProgramAtItsTurn) {
    audio_test::useAudioDriver("dummy");
    Diagnostics diagnostics;
    Waker waker;
    SdlAudio audio(diagnostics.writer(), platform::sdl::backendTexts(platform::sdl::MessageLanguage::English),
                   waker.waker());
    EXPECT_FALSE(audio.open());
    TurnSink sink(5);
    audio.startMusicTicks(sink);
    ASSERT_TRUE(waker.waitForWake(1));
    EXPECT_GE(sink.ticks(), 5U);
    EXPECT_TRUE(waitForTicks([&sink] { return sink.ticks(); }, 20));
    audio.stopMusicTicks();
}

}  // namespace
