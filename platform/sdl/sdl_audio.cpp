#include "platform/sdl/sdl_audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/time_units.h"

namespace platform::sdl {
namespace {

// How often the timer thread looks at a device that is playing.
constexpr auto kDeviceCheckInterval = std::chrono::milliseconds(50);
// A timer that has fallen further behind than this (the process was stopped, the ticks held long) starts afresh
// instead of firing the missed ticks all at once.
constexpr auto kTimerCatchUpLimit = std::chrono::milliseconds(100);

std::chrono::steady_clock::duration tickTime(std::uint64_t ticks) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::nanoseconds(static_cast<std::int64_t>(unitsToNanoseconds(ticks * kUnitsPerMusicTick))));
}

// Some audio libraries under SDL print their own complaints on standard error while SDL tries them (ALSA on a
// machine without a sound card prints eight lines). Our one line says what matters, so theirs go to /dev/null
// while the device is opened: the program's thread has not started then, so no line of ours is lost.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~QuietStandardError() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

std::string sdlError() {
    std::string text = SDL_GetError();
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text.empty() ? std::string("no reason given") : text;
}

}  // namespace

SdlAudio::SdlAudio(DiagnosticWriter writeDiagnostic, const BackendTexts& texts, ProgramWaker wakeProgram,
                   Clock::duration programTurnLimit)
    : writeDiagnostic_(std::move(writeDiagnostic)),
      texts_(texts),
      wakeProgram_(std::move(wakeProgram)),
      programTurnLimit_(programTurnLimit) {
    timer_ = std::thread([this] { runTimer(); });
}

SdlAudio::~SdlAudio() {
    {
        const std::lock_guard guard(lock_);
        quitting_ = true;
        synth_.stopTicks();
        endProgramTurn();
    }
    timerWake_.notify_all();
    timer_.join();
    // Not under lock_: closing waits for a callback that may be waiting for it.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    if (measure_ != nullptr) {
        measure_->flush();
    }
    if (eventWatchAdded_) {
        SDL_DelEventWatch(watchEvents, this);
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    }
}

void SdlAudio::writeToStandardError(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void SdlAudio::reportNoSound(const std::string& reason) {
    if (writeDiagnostic_) {
        writeDiagnostic_(fillIn(texts_.noSound, {reason}));
    }
}

bool SdlAudio::open() {
    if (openCalled_) {
        return soundIsOn();
    }
    openCalled_ = true;
    const std::string failure = openDevice();
    if (!failure.empty()) {
        reportNoSound(failure);
        return false;
    }
    lastCallbackTime_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    SDL_AddEventWatch(watchEvents, this);
    eventWatchAdded_ = true;
    {
        // A run of ticks begun on the timer goes on in the callback.
        const std::lock_guard guard(lock_);
        timerDriven_ = false;
        synth_.moveTickOrigin();
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

std::string SdlAudio::openDevice() {
    const QuietStandardError quiet;
    std::string failure = tryOpenDevice();
    if (!failure.empty() && sdlStarted_) {
        // Without a device SDL's audio part is of no further use, and taking it down now keeps its wait at the end
        // (ALSA's device watch sleeps up to 100 ms before it sees that it must stop) off the program's ending.
        SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
        sdlStarted_ = false;
    }
    return failure;
}

std::string SdlAudio::tryOpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        return fillIn(texts_.audioCannotStart, {sdlError()});
    }
    sdlStarted_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr && std::string_view(driver) == "dummy") {
        // SDL's dummy driver plays nothing and calls back as fast as it can: no clock for the music.
        return std::string(texts_.dummyAudioDriver);
    }

    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kToneSampleRateHz);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = audioCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device wants, so the callback always sees this format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        return fillIn(texts_.noAudioDevice, {sdlError()});
    }
    if (obtained.freq != wanted.freq || obtained.format != wanted.format || obtained.channels != wanted.channels) {
        SDL_CloseAudioDevice(device);
        return std::string(texts_.noMatchingAudioOutput);
    }
    device_ = device;
    bufferSamples_ = obtained.samples;
    return {};
}

bool SdlAudio::soundIsOn() const { return device_ != 0 && !soundLost_.load(std::memory_order_acquire); }

void SdlAudio::setToneDivisor(std::uint16_t divisor) {
    const std::lock_guard guard(lock_);
    synth_.setToneDivisor(divisor);
}

void SdlAudio::speakerOn() {
    const std::lock_guard guard(lock_);
    synth_.speakerOn();
}

void SdlAudio::speakerOff() {
    const std::lock_guard guard(lock_);
    synth_.speakerOff();
}

void SdlAudio::startMusicTicks(MusicTickSink& sink) {
    {
        const std::lock_guard guard(lock_);
        // Inside the callback the run starts at the current tick's sample; elsewhere at the start of the next
        // buffer, or at the sample of the tick whose turn the program is taking.
        synth_.startTicks(sink);
        timerOrigin_ = Clock::now();
    }
    timerWake_.notify_all();
}

void SdlAudio::stopMusicTicks() {
    // A program's turn goes on: what it does next (switching the speaker off) still lands on the turn's sample.
    const std::lock_guard guard(lock_);
    synth_.stopTicks();
}

void SdlAudio::holdTicks() {
    lock_.lock();
    if (programTurn_ == ProgramTurn::ToLook) programTurn_ = ProgramTurn::Looked;
}

void SdlAudio::releaseTicks() { lock_.unlock(); }

void SdlAudio::letTimePass() {
    if (!programTurnOpen_.load(std::memory_order_acquire)) return;
    const std::lock_guard guard(lock_);
    // A program that has not looked since the tick lets time pass on what it saw before it: its turn goes on.
    if (programTurn_ == ProgramTurn::Looked) endProgramTurn();
}

void SdlAudio::endProgramTurn() {
    if (programTurn_ == ProgramTurn::None) return;
    programTurn_ = ProgramTurn::None;
    programTurnOpen_.store(false, std::memory_order_release);
    programTurnEnded_.notify_all();
}

SdlAudio::Clock::duration SdlAudio::awaitProgramTurn(std::unique_lock<std::recursive_mutex>& lock) {
    // A run stopped inside the tick makes no next tick to hold back.
    if (quitting_ || !synth_.ticking()) return {};
    const Clock::time_point start = Clock::now();
    programTurn_ = ProgramTurn::ToLook;
    programTurnOpen_.store(true, std::memory_order_release);
    if (wakeProgram_) wakeProgram_();
    programTurnEnded_.wait_until(lock, start + programTurnLimit_,
                                 [&] { return programTurn_ == ProgramTurn::None || quitting_; });
    endProgramTurn();
    return Clock::now() - start;
}

void SDLCALL SdlAudio::audioCallback(void* self, Uint8* stream, int byteCount) {
    auto* samples = reinterpret_cast<std::int16_t*>(stream);  // the format is AUDIO_S16SYS, as opened
    const auto count = static_cast<std::size_t>(byteCount) / sizeof(std::int16_t);
    static_cast<SdlAudio*>(self)->fillBuffer(std::span<std::int16_t>(samples, count));
}

void SdlAudio::fillBuffer(std::span<std::int16_t> out) {
    if (soundLost_.load(std::memory_order_acquire)) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    callbackRunning_.store(true, std::memory_order_release);
    std::unique_lock lock(lock_);
    const std::int64_t workStartNs = measure_ != nullptr ? MeasureLog::nowNs() : 0;
    const bool ticksRunning = synth_.ticking();
    const auto bufferSamples = static_cast<std::uint32_t>(out.size());
    Clock::duration programTurns{};
    std::span<std::int16_t> rest = out;
    // The ticks may change hands to the timer during a program's turn: the rest of the buffer is then silent.
    while (!rest.empty() && !timerDriven_) {
        const TickedSynth::Piece piece = synth_.renderToNextTick(rest);
        rest = rest.subspan(piece.samples);
        if (piece.tick == AfterTick::ProgramMayAct) programTurns += awaitProgramTurn(lock);
    }
    std::fill(rest.begin(), rest.end(), std::int16_t{0});
    if (measure_ != nullptr) {
        // The work of the buffer, without the program's turns.
        const std::int64_t turnsNs = std::chrono::duration_cast<std::chrono::nanoseconds>(programTurns).count();
        measure_->audioBuffer(ticksRunning || synth_.ticking(), bufferSamples,
                              MeasureLog::nowNs() - workStartNs - turnsNs);
    }
    lastCallbackTime_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    callbackRunning_.store(false, std::memory_order_release);
}

int SDLCALL SdlAudio::watchEvents(void* self, SDL_Event* event) {
    auto* audio = static_cast<SdlAudio*>(self);
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 &&
        event->adevice.which == audio->device_) {
        audio->deviceRemoved_.store(true, std::memory_order_release);
        audio->timerWake_.notify_all();
    }
    return 0;
}

void SdlAudio::checkDevice() {
    if (deviceRemoved_.load(std::memory_order_acquire)) {
        loseSound(std::string(texts_.audioDeviceRemoved));
    } else if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        loseSound(std::string(texts_.audioDeviceStopped));
    } else if (!callbackRunning_.load(std::memory_order_acquire)) {
        const Clock::time_point lastCall{Clock::duration(lastCallbackTime_.load(std::memory_order_relaxed))};
        if (Clock::now() - lastCall > kCallbackSilenceLimit) {
            loseSound(std::string(texts_.audioDeviceSilent));
        }
    }
}

void SdlAudio::loseSound(const std::string& reason) {
    soundLost_.store(true, std::memory_order_release);
    timerDriven_ = true;
    synth_.moveTickOrigin();
    timerOrigin_ = Clock::now();
    reportNoSound(reason);
}

void SdlAudio::runTimer() {
    std::unique_lock lock(lock_);
    while (!quitting_) {
        if (!timerDriven_) {
            checkDevice();
            if (!timerDriven_) {
                timerWake_.wait_for(lock, kDeviceCheckInterval);
            }
            continue;
        }
        if (!synth_.ticking()) {
            timerWake_.wait(lock);
            continue;
        }
        const Clock::time_point due = timerOrigin_ + tickTime(synth_.ticksSinceOrigin() + 1);
        const Clock::time_point now = Clock::now();
        if (now < due) {
            timerWake_.wait_until(lock, due);
            continue;
        }
        if (now - due > kTimerCatchUpLimit) {
            synth_.moveTickOrigin();
            timerOrigin_ = now;
            continue;
        }
        // The next tick is a tick's time away: the program has its turn without a pause, once it is awake.
        if (synth_.makeTick() == AfterTick::ProgramMayAct && wakeProgram_) wakeProgram_();
    }
}

}  // namespace platform::sdl
