/*
 * Directs all outputs of a run through three stages. The constructor creates a file object for
 * each path given, open opens them and attaches the WAV, GIF and video recordings, and during the
 * run tone changes and screens are handed to whichever outputs exist. A null pointer marks an
 * output not asked for, so each step tests for null. finish completes the recordings before it
 * commits their files. Failures gather in errors_, which decides the results of open and finish.
 */
#include "tools/wormsim/run_outputs.h"

#include <algorithm>

#include "platform/virtual/screen_png.h"

namespace recorder {

namespace {

// The tone log: one line per change of the tone output, "UNITS divisor D", "UNITS speaker on", "UNITS speaker off".
void writeToneLogLine(std::ostream& out, const platform::ToneEvent& event) {
    out << event.atUnits << ' ';
    switch (event.kind) {
    case platform::ToneEventKind::SetToneDivisor: out << "divisor " << event.divisor; break;
    case platform::ToneEventKind::SpeakerOn: out << "speaker on"; break;
    case platform::ToneEventKind::SpeakerOff: out << "speaker off"; break;
    }
    out << '\n';
}

}  // namespace

RunOutputs::RunOutputs(const Options& options) : options_(options) {
    // The files are only described here, not opened, yet tracing() and recordsTones() already
    // answer from these pointers.
    if (!options_.tracePath.empty()) trace_ = std::make_unique<OutputFile>("the trace", options_.tracePath);
    if (!options_.tonesPath.empty()) tones_ = std::make_unique<OutputFile>("the tone log", options_.tonesPath);
    if (!options_.wavPath.empty()) wavFile_ = std::make_unique<OutputFile>("the WAV file", options_.wavPath);
    if (!options_.gifPath.empty()) gifFile_ = std::make_unique<OutputFile>("the GIF", options_.gifPath);
    if (!options_.videoPath.empty()) videoFile_ = std::make_unique<OutputFile>("the video", options_.videoPath);
}

// Members are destroyed in reverse order of declaration, so each recording goes before the file it
// was given.
RunOutputs::~RunOutputs() = default;

bool RunOutputs::open() {
    // The loop goes on after a failure, so one attempt reports every output that cannot be opened.
    for (auto* file : {trace_.get(), tones_.get(), wavFile_.get(), gifFile_.get(), videoFile_.get()}) {
        if (file != nullptr && !file->open()) errors_.push_back(file->error());
    }
    // The recordings are made only when all files are open; after a failure their pointers stay
    // null.
    if (!errors_.empty()) return false;
    if (wavFile_ != nullptr) wav_ = std::make_unique<WavRecording>(*wavFile_);
    if (gifFile_ != nullptr) {
        gif_ = std::make_unique<GifRecording>(*gifFile_, options_.scale.value_or(1),
                                              options_.framesPerSecond.value_or(kDefaultGifFramesPerSecond));
    }
    if (videoFile_ != nullptr) {
        // readCommandLine has checked that the name is of a container.
        video_ = std::make_unique<VideoRecording>(*videoFile_, *videoContainerOf(options_.videoPath),
                                                  options_.scale.value_or(kDefaultVideoScale),
                                                  options_.framesPerSecond.value_or(kDefaultVideoFramesPerSecond));
    }
    return true;
}

std::ostream& RunOutputs::trace() { return trace_ != nullptr ? trace_->stream() : noTrace_; }

void RunOutputs::addToneEvent(const platform::ToneEvent& event) {
    if (tones_ != nullptr) writeToneLogLine(tones_->stream(), event);
    if (wav_ != nullptr) wav_->add(event);
    if (video_ != nullptr) video_->addToneEvent(event);
}

std::uint64_t RunOutputs::atCallStart(std::uint64_t nowUnits, const platform::IndexedPixels& pixels) {
    std::uint64_t nextUnits = platform::virt::kNoLimit;
    // With screenshots due at 100 and 300, a call at 150 writes the first and lowers nextUnits to
    // 300; a clip's frame due sooner lowers it further.
    for (auto& png : options_.timedPngs) {
        if (png.written) continue;
        if (nowUnits < png.atUnits) {
            nextUnits = std::min(nextUnits, png.atUnits);
            continue;
        }
        // Marked before the write, so a screenshot that fails is reported once and not tried again
        // at the next call or in finish.
        png.written = true;
        writePng(png.path, pixels);
    }
    if (gif_ != nullptr) {
        gif_->atCallStart(nowUnits, pixels);
        nextUnits = std::min(nextUnits, gif_->nextFrameUnits());
    }
    if (video_ != nullptr) {
        video_->atCallStart(nowUnits, pixels);
        nextUnits = std::min(nextUnits, video_->nextFrameUnits());
    }
    return nextUnits;
}

bool RunOutputs::finish(std::uint64_t endUnits, const platform::IndexedPixels& pixels) {
    // Screenshots whose time the run never reached show the final screen.
    for (auto& png : options_.timedPngs) {
        if (png.written) continue;
        png.written = true;
        writePng(png.path, pixels);
    }
    if (!options_.pngPath.empty()) writePng(options_.pngPath, pixels);
    // The recordings may still write to their files here, so this has to come before the commits.
    if (wav_ != nullptr) wav_->finish(endUnits);
    if (gif_ != nullptr) gif_->finish(endUnits, pixels);
    if (video_ != nullptr) video_->finish(endUnits, pixels);
    commit(tones_);
    commit(wavFile_);
    commit(gifFile_);
    commit(videoFile_);
    commit(trace_);
    return errors_.empty();
}

void RunOutputs::writePng(const std::string& path, const platform::IndexedPixels& pixels) {
    auto file = std::make_unique<OutputFile>("the PNG", path);
    if (!file->open()) {
        errors_.push_back(file->error());
        return;
    }
    const std::string error = platform::virt::writeScreenPng(pixels, file->stream(), options_.scale.value_or(1));
    // Whatever went wrong, the commit below is where the error reaches errors_.
    if (!error.empty() && file->stream()) file->fail(error);  // else the stream's own failure says why
    commit(file);
}

void RunOutputs::commit(std::unique_ptr<OutputFile>& file) {
    // A null file counts as success, which lets finish pass outputs that were not asked for.
    if (file != nullptr && !file->commit()) errors_.push_back(file->error());
}

}  // namespace recorder
