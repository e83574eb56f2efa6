// An optional log of timings for the measuring harnesses (tools/measure): off unless the environment variable
// WORM_MEASURE_LOG names a file. It only watches: with it on or off the program does exactly the same. When it is
// off the backend's hooks are one test of a null pointer each.
//
// One line per record, fields separated by single spaces, times in nanoseconds of the steady clock (the
// monotonic clock that the harnesses read as well):
//
//   thread main|program TID                        the thread's id, once, the first time it logs
//   key T QUEUED                                   a key press received by the main thread; QUEUED 0 when the
//                                                  full keyboard queue dropped it
//   take T CHANGES                                 the program took a key; CHANGES = the screen's change count then
//   frame T START CHANGES                          a frame of the graphics screen presented: T when the present
//                                                  call returned, START when the frame began (before the screen
//                                                  was copied); it shows the screen at change count CHANGES
//   passes T SPAN PASSES TURNS_MIN TURNS_MAX COUNTS    about once a second: main-loop passes (a key reading after
//                                                  delay turns) in the SPAN ns up to T, the fewest and most delay
//                                                  turns in one of those passes, and the empty counts of the last turn
//   audio playing|idle BUFFERS SAMPLES WORK MAX    at the end: the audio callback's buffers while the music tick
//                                                  ran, and the others; their samples and the total and longest
//                                                  work in one buffer, in ns (from taking the lock to the end)
//   closed T                                       the program's thread has returned, the sound is closed and the
//                                                  window is gone; only SDL's own shutdown and the exit follow
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>

namespace platform::sdl {

class MeasureLog {
public:
    static constexpr std::int64_t kPassSpanNs = 1'000'000'000;

    // The process's one log, or nullptr when WORM_MEASURE_LOG is unset or empty. A file that cannot be opened is
    // reported on standard error once and leaves the log off.
    static MeasureLog* fromEnvironment();
    // A log of its own on `path` (for the tests of the log itself); nullptr, with the reason on standard error,
    // when the file cannot be written.
    static std::unique_ptr<MeasureLog> open(const char* path, std::int64_t passSpanNs = kPassSpanNs);

    ~MeasureLog();
    MeasureLog(const MeasureLog&) = delete;
    MeasureLog& operator=(const MeasureLog&) = delete;

    static std::int64_t nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // --- Main thread ---
    // `receivedNs`: nowNs() taken before the key went into the queue, where the program's thread may take it.
    void keyReceived(std::int64_t receivedNs, bool queued);
    void framePresented(std::int64_t startNs, std::uint64_t changeCount);
    void windowClosed();

    // --- The program's thread ---
    // Every key reading; `changeCount` is the screen's change count at that moment.
    void keyRead(bool tookKey, std::uint64_t changeCount);
    // Every turn of the delay, with its empty counts.
    void turnMade(std::uint32_t counts);

    // --- The audio callback ---
    void audioBuffer(bool ticksRunning, std::uint32_t samples, std::int64_t workNs);

    // Writes the totals and pushes everything to the file. Called when the backend closes; may be called again.
    void flush();

private:
    MeasureLog(std::FILE* file, std::int64_t passSpanNs) : file_(file), passSpanNs_(passSpanNs) {}
    void noteThread(std::string_view role, bool& noted);
    void writeLine(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::mutex mutex_;  // the file, the audio totals
    std::FILE* file_;
    const std::int64_t passSpanNs_;

    // Main thread.
    bool mainNoted_ = false;

    // The program's thread.
    bool programNoted_ = false;
    std::uint32_t turnsSinceRead_ = 0;
    std::uint32_t lastCounts_ = 0;
    std::int64_t spanStartNs_ = 0;
    std::uint64_t spanPasses_ = 0;
    std::uint32_t spanTurnsMin_ = 0;
    std::uint32_t spanTurnsMax_ = 0;

    // The audio callback, under mutex_.
    struct AudioTotals {
        std::uint64_t buffers = 0;
        std::uint64_t samples = 0;
        std::int64_t workNs = 0;
        std::int64_t maxNs = 0;
    };
    AudioTotals playing_;
    AudioTotals idle_;
};

}  // namespace platform::sdl
