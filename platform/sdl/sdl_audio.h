// The real sound: the tone output and the music tick on an SDL audio device.
//
// The music tick runs inside the audio callback, so every tick falls on its exact sample (platform::TickedSynth:
// tick k of a run at sample toneSamplePosition(k * 2048) after the one at which the run started, the fraction
// carried). Tone calls made by the tick sink inside musicTick take effect at that tick's sample; tone calls from any
// other thread take effect at the start of the next callback buffer, since they wait for the callback to finish,
// or, while the callback waits for the program's turn (below), at that tick's sample.
//
// The program's turn. The callback renders a whole buffer (10.7 ms, six ticks) in microseconds, far ahead of the
// loudspeaker, so without a pause the program would never act between two of its ticks. After a tick that answers
// AfterTick::ProgramMayAct the callback wakes the program (the waker it was given) and, with the lock let go,
// renders nothing more until the program's thread has looked (taken the lock through holdTicks) and then let time
// pass (letTimePass: it waits, sleeps or counts): what the program does in between (stop the music, switch the
// speaker off, queue more) lands on that tick's sample, before the next tick, as on the PC. It waits
// kProgramTurnLimit at most, so the device does not run dry for a program that is busy elsewhere or ends.
//
// Without a device (none can be opened, the driver is SDL's silent "dummy", or the device is lost while the
// program runs) one line goes out through the diagnostic writer and a timer thread of our own takes over the
// ticks at the same rate, so every wait on the music lasts as long as with sound.
//
// One recursive lock covers the synthesiser, the tick sink and the tick schedule: the callback holds it for a
// whole buffer (but for the program's turn), the timer thread for each tick, and holdTicks() for the caller's step.
// The timer's ticks come in real time, a tick's time apart, so they leave the program its turn without a pause.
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
#include "platform/ticked_synth.h"
#include "platform/tone_synth.h"

namespace platform::sdl {

class SdlAudio final : public ToneOutput {
public:
    using Clock = std::chrono::steady_clock;
    using DiagnosticWriter = std::function<void(std::string_view line)>;
    // Ends a wait of the program's early; called on the audio thread, with the tick lock held.
    using ProgramWaker = std::function<void()>;

    // 512 samples at 48 kHz: 10.7 ms a buffer, about 21 ms from a tone call to the loudspeaker.
    static constexpr std::uint16_t kBufferSamples = 512;
    // A device whose callback has not been called for this long is taken as lost.
    static constexpr std::chrono::milliseconds kCallbackSilenceLimit{500};
    // The longest the callback waits for the program's turn: three quarters of a buffer, so the buffer still comes
    // before the device has played the one before it, and time enough for a program's thread on a loaded machine.
    static constexpr std::chrono::milliseconds kProgramTurnLimit{8};

    // Starts without a device: ticks come from the timer until open() has found one. `writeDiagnostic` gets the
    // one line about missing or lost sound, in `texts`' language; it may be called from the timer thread.
    // `wakeProgram` is called at the start of each program's turn, which lasts `programTurnLimit` at most (the
    // tests give it longer, so that a late thread on a loaded machine cannot miss it).
    explicit SdlAudio(DiagnosticWriter writeDiagnostic = writeToStandardError,
                      const BackendTexts& texts = backendTexts(MessageLanguage::English), ProgramWaker wakeProgram = {},
                      Clock::duration programTurnLimit = kProgramTurnLimit);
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
    // While held, no tick and no audio buffer can come in between. Pairs on one thread; may nest. Only the
    // program's thread calls it: in the program's turn, this is the program looking.
    void holdTicks();
    void releaseTicks();
    // The program's thread is about to let time pass (a wait, a sleep, empty counts): the end of its turn, if it
    // has looked. Cheap when no turn is open.
    void letTimePass();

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
    static void SDLCALL audioCallback(void* self, Uint8* stream, int byteCount);
    static int SDLCALL watchEvents(void* self, SDL_Event* event);
    // SDL's audio started and the device opened, paused; the reason when not.
    std::string openDevice();
    std::string tryOpenDevice();
    void fillBuffer(std::span<std::int16_t> out);
    // The program's turn after a tick that answered ProgramMayAct; `lock` holds lock_ once, and is let go meanwhile.
    // Gives how long it waited.
    Clock::duration awaitProgramTurn(std::unique_lock<std::recursive_mutex>& lock);
    // Ends the program's turn; the lock is held.
    void endProgramTurn();
    void runTimer();
    // The checks that find a lost device; the lock is held.
    void checkDevice();
    // Hands the ticks to the timer for good and reports why; the lock is held.
    void loseSound(const std::string& reason);
    void reportNoSound(const std::string& reason);

    DiagnosticWriter writeDiagnostic_;
    const BackendTexts& texts_;
    ProgramWaker wakeProgram_;
    const Clock::duration programTurnLimit_;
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
    // The synthesiser, the tick sink and the tick schedule. Without sound, tick n after the tick origin is due at
    // timerOrigin_ plus n ticks of time; the origin moves when the run starts and when the ticks change hands.
    TickedSynth synth_;
    bool timerDriven_ = true;  // the timer thread, not the callback, makes the ticks
    Clock::time_point timerOrigin_{};
    bool quitting_ = false;
    // The program's turn: the program has yet to look, or has looked and has yet to let time pass.
    enum class ProgramTurn : std::uint8_t { None, ToLook, Looked };
    ProgramTurn programTurn_ = ProgramTurn::None;
    std::condition_variable_any programTurnEnded_;
    // programTurn_ != None, read without the lock by letTimePass.
    std::atomic<bool> programTurnOpen_{false};

    std::thread timer_;
};

}  // namespace platform::sdl
