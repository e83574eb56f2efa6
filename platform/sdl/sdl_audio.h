// The real sound: the tone output and the music tick on an SDL audio device.
//
// The music tick runs inside the audio callback, so every tick falls on its exact sample (tick k of a run at
// sample toneSamplePosition(k * 2048) after the buffer in which the run started, the fraction carried). Tone calls
// made by the tick sink inside musicTick take effect at that tick's sample; tone calls from any other thread take
// effect at the start of the next callback buffer, since they wait for the callback to finish.
//
// Without a device (none can be opened, the driver is SDL's silent "dummy", or the device is lost while the
// program runs) one line goes out through the diagnostic writer and a timer thread of our own takes over the
// ticks at the same rate, so every wait on the music lasts as long as with sound.
//
// One recursive lock covers the synthesiser, the tick sink and the tick schedule: the callback holds it for a
// whole buffer, the timer thread for each tick, and holdTicks() for the caller's step.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/backend_texts.h"
#include "platform/sdl/measure_log.h"
#include "platform/tone_synth.h"

namespace platform::sdl {

class SdlAudio final : public ToneOutput {
public:
    using DiagnosticWriter = std::function<void(std::string_view line)>;

    // 512 samples at 48 kHz: 10.7 ms a buffer, about 21 ms from a tone call to the loudspeaker.
    static constexpr std::uint16_t kBufferSamples = 512;
    // A device whose callback has not been called for this long is taken as lost.
    static constexpr std::chrono::milliseconds kCallbackSilenceLimit{500};

    // Starts without a device: ticks come from the timer until open() has found one. `writeDiagnostic` gets the
    // one line about missing or lost sound, in `texts`' language; it may be called from the timer thread.
    explicit SdlAudio(DiagnosticWriter writeDiagnostic = writeToStandardError,
                      const BackendTexts& texts = backendTexts(MessageLanguage::English));
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default audio output (48 kHz, 16-bit, mono) through SDL, whose audio part it starts itself.
    // Returns whether there is sound; without it, the one diagnostic line has been written. Later calls only
    // answer the same. Call it before other threads write to standard error: while the drivers are tried, their
    // libraries' own complaints are kept off it.
    bool open();

    // --- ToneOutput ---
    ToneOutput& toneOutput() { return *this; }
    void setToneDivisor(std::uint16_t divisor) override;
    void speakerOn() override;
    void speakerOff() override;

    // --- The music tick ---
    // Calls sink.musicTick() every kUnitsPerMusicTick units, the first one tick from now. May be called from
    // inside musicTick, like stopMusicTicks.
    void startMusicTicks(MusicTickSink& sink);
    // After it returns no musicTick is running or will come.
    void stopMusicTicks();
    // While held, no tick and no audio buffer can come in between. Pairs on one thread; may nest.
    void holdTicks();
    void releaseTicks();

    // --- State, for the platform and the tests ---
    // A device is open and has not been lost.
    [[nodiscard]] bool soundIsOn() const;
    // The open device, 0 when there is none.
    [[nodiscard]] SDL_AudioDeviceID deviceId() const { return device_; }
    // Samples per callback buffer of the open device.
    [[nodiscard]] std::uint16_t bufferSamples() const { return bufferSamples_; }

    // The default writer: the line and a newline on standard error, in one write.
    static void writeToStandardError(std::string_view line);

private:
    using Clock = std::chrono::steady_clock;

    static void SDLCALL audioCallback(void* self, Uint8* stream, int byteCount);
    static int SDLCALL watchEvents(void* self, SDL_Event* event);
    // SDL's audio started and the device opened, paused; the reason when not.
    std::string openDevice();
    std::string tryOpenDevice();
    void fillBuffer(std::span<std::int16_t> out);
    void runTimer();
    // The checks that find a lost device; the lock is held.
    void checkDevice();
    // Hands the ticks to the timer for good and reports why; the lock is held.
    void loseSound(const std::string& reason);
    void reportNoSound(const std::string& reason);

    DiagnosticWriter writeDiagnostic_;
    const BackendTexts& texts_;
    // The measuring log (WORM_MEASURE_LOG) times each buffer's work; nullptr when it is off.
    MeasureLog* const measure_ = MeasureLog::fromEnvironment();

    // SDL's side, set up by open() before the callback can run and taken down by the destructor.
    bool openCalled_ = false;
    bool sdlStarted_ = false;
    bool eventWatchAdded_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::uint16_t bufferSamples_ = 0;
    std::atomic<bool> soundLost_{false};
    std::atomic<bool> deviceRemoved_{false};
    std::atomic<Clock::rep> lastCallbackTime_{0};
    std::atomic<bool> callbackRunning_{false};  // also while it waits for the lock

    // Under lock_.
    mutable std::recursive_mutex lock_;
    std::condition_variable_any timerWake_;
    ToneSynth synth_;
    MusicTickSink* sink_ = nullptr;
    std::uint64_t ticksDone_ = 0;  // ticks of the current run
    bool timerDriven_ = true;      // the timer thread, not the callback, makes the ticks
    // Tick originTicks_ + n is due n ticks after the origin: at sample tickOriginSample_ + toneSamplePosition(n *
    // 2048) with sound, at timerOrigin_ plus n ticks of time without. The origin moves when the run starts and
    // when the ticks change hands.
    std::uint64_t originTicks_ = 0;
    std::uint64_t tickOriginSample_ = 0;
    Clock::time_point timerOrigin_{};
    bool quitting_ = false;

    std::thread timer_;
};

}  // namespace platform::sdl
