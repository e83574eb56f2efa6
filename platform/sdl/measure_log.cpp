/*
 * Writes timing records as text lines to one buffered file, shared by several threads. Events
 * become lines at once, while delay turns and audio buffers are only added up and written later,
 * by keyRead() at the end of a span and by flush(). The mutex guards the file and the audio
 * totals; the counters of one thread go without it. The mutex is not recursive, so noteThread(),
 * which takes it itself, must be called before the caller locks.
 */
#include "platform/sdl/measure_log.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace platform::sdl {

namespace {

// Large enough that the log is written in big pieces, not a line at a time.
constexpr std::size_t kFileBufferBytes = 1 << 16;

}  // namespace

std::unique_ptr<MeasureLog> MeasureLog::open(const char* path, std::int64_t passSpanNs) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "WORM_MEASURE_LOG: cannot write %s (%s); no measurements are logged\n", path,
                     std::strerror(errno));
        return nullptr;
    }
    // The buffer must be set before the first write to the stream; with a null pointer the library
    // allocates it.
    std::setvbuf(file, nullptr, _IOFBF, kFileBufferBytes);
    // The constructor is private, out of reach of std::make_unique. From here the log owns the
    // file.
    return std::unique_ptr<MeasureLog>(new MeasureLog(file, passSpanNs));
}

// A failed open is remembered as a null log too, so it is neither tried nor reported again.
MeasureLog* MeasureLog::fromEnvironment() {
    // Made once, on first use, and closed when the process ends.
    static const std::unique_ptr<MeasureLog> log = [] {
        const char* path = std::getenv("WORM_MEASURE_LOG");
        return path == nullptr || *path == '\0' ? nullptr : open(path);
    }();
    return log.get();
}

// No other thread may still be logging here: the lock ends with flush(), before the file is
// closed.
MeasureLog::~MeasureLog() {
    flush();
    std::fclose(file_);
}

// The caller holds mutex_, so the text and its newline cannot be split by another thread's line.
void MeasureLog::writeLine(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file_, format, arguments);
    va_end(arguments);
    std::fputc('\n', file_);
}

// `noted` belongs to the calling thread alone, which is why it is tested and set before the lock.
void MeasureLog::noteThread(std::string_view role, bool& noted) {
    if (noted) return;
    noted = true;
    const auto tid = static_cast<long>(::syscall(SYS_gettid));
    const std::lock_guard guard(mutex_);
    // A string_view need not end in a null character, so its length goes along.
    writeLine("thread %.*s %ld", static_cast<int>(role.size()), role.data(), tid);
}

// The program's thread may log its "take" before this line is written, so the file's order is not
// strictly that of the times.
void MeasureLog::keyReceived(std::int64_t receivedNs, bool queued) {
    noteThread("main", mainNoted_);
    const std::lock_guard guard(mutex_);
    writeLine("key %lld %d", static_cast<long long>(receivedNs), queued ? 1 : 0);
}

void MeasureLog::framePresented(std::int64_t startNs, std::uint64_t changeCount) {
    // Read before any wait for the lock, so that wait does not count as part of the frame.
    const std::int64_t now = nowNs();
    noteThread("main", mainNoted_);
    const std::lock_guard guard(mutex_);
    writeLine("frame %lld %lld %llu", static_cast<long long>(now), static_cast<long long>(startNs),
              static_cast<unsigned long long>(changeCount));
}

void MeasureLog::windowClosed() {
    const std::int64_t now = nowNs();
    const std::lock_guard guard(mutex_);
    writeLine("closed %lld", static_cast<long long>(now));
}

void MeasureLog::keyRead(bool tookKey, std::uint64_t changeCount) {
    const std::int64_t now = nowNs();
    noteThread("program", programNoted_);
    if (tookKey) {
        const std::lock_guard guard(mutex_);
        writeLine("take %lld %llu", static_cast<long long>(now), static_cast<unsigned long long>(changeCount));
    }
    // A key reading that follows delay turns ends a pass of the main loop.
    if (turnsSinceRead_ > 0) {
        // The first pass of a span sets both bounds, replacing those of the span before. Passes of
        // 3, 5 and 2 turns give a minimum of 2, a maximum of 5 and a count of 3.
        spanTurnsMin_ = spanPasses_ == 0 ? turnsSinceRead_ : std::min(spanTurnsMin_, turnsSinceRead_);
        spanTurnsMax_ = spanPasses_ == 0 ? turnsSinceRead_ : std::max(spanTurnsMax_, turnsSinceRead_);
        ++spanPasses_;
        turnsSinceRead_ = 0;
    }
    // Zero stands for "no span yet": the first reading starts one.
    if (spanStartNs_ == 0) spanStartNs_ = now;
    // A span closes only at a key reading, so it can run past passSpanNs_; the line therefore
    // gives its real length.
    if (now - spanStartNs_ < passSpanNs_) return;
    if (spanPasses_ > 0) {
        const std::lock_guard guard(mutex_);
        writeLine("passes %lld %lld %llu %u %u %u", static_cast<long long>(now),
                  static_cast<long long>(now - spanStartNs_), static_cast<unsigned long long>(spanPasses_),
                  spanTurnsMin_, spanTurnsMax_, lastCounts_);
    }
    // Starts anew even when nothing was written, so a stretch without passes does not lengthen the
    // next span.
    spanStartNs_ = now;
    spanPasses_ = 0;
}

void MeasureLog::turnMade(std::uint32_t counts) {
    ++turnsSinceRead_;
    lastCounts_ = counts;
}

void MeasureLog::audioBuffer(bool ticksRunning, std::uint32_t samples, std::int64_t workNs) {
    const std::lock_guard guard(mutex_);
    AudioTotals& totals = ticksRunning ? playing_ : idle_;
    ++totals.buffers;
    totals.samples += samples;
    totals.workNs += workNs;
    totals.maxNs = std::max(totals.maxNs, workNs);
}

void MeasureLog::flush() {
    const std::lock_guard guard(mutex_);
    // The pairs hold copies of the totals.
    for (const auto& [name, totals] : {std::pair{"playing", playing_}, std::pair{"idle", idle_}}) {
        if (totals.buffers == 0) continue;
        writeLine("audio %s %llu %llu %lld %lld", name, static_cast<unsigned long long>(totals.buffers),
                  static_cast<unsigned long long>(totals.samples), static_cast<long long>(totals.workNs),
                  static_cast<long long>(totals.maxNs));
    }
    // The totals are written once for each run of the sound: a later flush starts from nothing.
    playing_ = {};
    idle_ = {};
    std::fflush(file_);
}

}  // namespace platform::sdl
