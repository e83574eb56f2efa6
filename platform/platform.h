// The platform layer: everything the console needs from the machine it runs on.
//
// Three backends implement it: the desktop's (an SDL window, SDL audio and the keyboard, in platform/sdl), the
// deterministic virtual machine (platform/virtual) and the web page's (platform/web). Nothing in this header, nor in
// the console and the program above it, knows which one is in use.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/pc_key.h"
#include "platform/screen_buffer.h"
#include "platform/time_units.h"

namespace platform {

// The square-wave tone generator and its switch to the loudspeaker (the PC's timer channel 2 and speaker gate).
class ToneOutput {
public:
    virtual ~ToneOutput() = default;
    // From now on the tone is a square wave of kUnitsPerSecond / divisor Hz (divisor 0 counts as 65536).
    virtual void setToneDivisor(std::uint16_t divisor) = 0;
    virtual void speakerOn() = 0;
    virtual void speakerOff() = 0;
};

// What a music tick tells its source about the program.
enum class AfterTick : std::uint8_t {
    // Nothing the program waits for changed: the next tick may come as its samples come.
    GoOn,
    // The program may act on what this tick changed (a foreground playMusic may return): the next tick must not
    // come before the program has had its turn, as on the PC, where the program runs between two ticks.
    ProgramMayAct,
};

// Called on every music tick (kUnitsPerSecond / kUnitsPerMusicTick Hz) while the tick source runs. On the desktop
// the call comes from the audio thread (or the timer thread that stands in for a missing sound device); in the web
// page from the program's own turns, as they render the sound ahead; on the virtual machine from inside whichever
// call advanced time. The source honours ProgramMayAct: the desktop's audio callback waits for the program's turn
// (sdl/sdl_audio.h); the web page and the virtual machine give the program its turn after every tick anyway.
class MusicTickSink {
public:
    virtual ~MusicTickSink() = default;
    virtual AfterTick musicTick() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- Display -------------------------------------------------------------------------------------------------
    // The indexed 640x480 screen. Writers hold screen().lock() while they change pixels; the backend presents it.
    virtual ScreenBuffer& screen() = 0;
    // Switches from the display the program started in to the graphics screen, and back at the end.
    virtual void showGraphicsScreen() = 0;
    virtual void restoreStartDisplay() = 0;

    // --- Keyboard ------------------------------------------------------------------------------------------------
    // The oldest key of the keyboard queue (15 keys, as the PC's buffer), if any. Never waits.
    virtual std::optional<PcKey> takeKey() = 0;
    // Empties the keyboard queue.
    virtual void discardKeys() = 0;
    // True once for each press of the break key combination since the last call.
    virtual bool takeBreakRequest() = 0;
    // True when the user has asked the program to end from outside (window closed, a termination signal). The
    // console then ends the program at its next step.
    virtual bool stopRequested() = 0;

    // --- Clock ---------------------------------------------------------------------------------------------------
    // The local time of day in units since midnight, 0 to kUnitsPerDay - 1, taken at the start of the call.
    virtual std::uint64_t readTimeOfDayUnits() = 0;

    // --- Processor work ------------------------------------------------------------------------------------------
    // One turn of the program's delay loop, `counts` empty counts of a busy loop, and up to `turns` - 1 of the
    // turns after it whose start (the break check, the stop, the call boundary) the backend knows can find nothing
    // new. Returns how many turns were made, 1 to `turns`. The desktop really performs the counts, one turn per
    // call; the web page performs them too, with a quiet turn after the first where its budget allows; the virtual
    // machine accounts their cost, and a run of quiet turns in one step.
    virtual std::uint32_t delayTurns(std::uint32_t counts, std::uint32_t turns) = 0;

    // --- Waiting -------------------------------------------------------------------------------------------------
    // Gives up the processor until something may have changed: a key, a music tick, a stop request. May return
    // early; callers re-check their condition in a loop.
    virtual void waitForEvent() = 0;
    // Lets `units` of time pass (music ticks keep coming).
    virtual void sleepUnits(std::uint64_t units) = 0;

    // --- Tone output and the music tick --------------------------------------------------------------------------
    virtual ToneOutput& toneOutput() = 0;
    // Starts calling sink.musicTick() every kUnitsPerMusicTick units, the first one tick from now.
    virtual void startMusicTicks(MusicTickSink& sink) = 0;
    virtual void stopMusicTicks() = 0;
    // Runs `step` so that no music tick can come in between (the tick source's lock on the desktop).
    // Used for the few steps that touch state the tick also touches.
    template <typename Step>
    void withTicksHeld(Step&& step) {
        holdTicks();
        step();
        releaseTicks();
    }

    // --- Call boundary -------------------------------------------------------------------------------------------
    // Called at the start of every console operation and every turn of the program's delay (of a run of turns
    // that delayTurns makes at once, at the first). The virtual machine uses it for its time limit and its
    // timed screenshots.
    virtual void atCallStart() = 0;

    // --- Diagnostics ---------------------------------------------------------------------------------------------
    // One line for the user outside the screen: standard error on the desktop, the page's console in the web page;
    // the virtual machine keeps it (and the recorder echoes it to standard error).
    virtual void writeDiagnostic(std::string_view line) = 0;

protected:
    virtual void holdTicks() = 0;
    virtual void releaseTicks() = 0;
};

}  // namespace platform
