/*
 * Encodes screens and tone samples and muxes both into one container. The constructor builds the
 * whole chain through start(); atCallStart() and addToneEvent() then feed it in time order, and
 * finish() drains it. Screens pass through encodeFrame(), samples come back from sound_ into
 * encodeSamples() and encodeAudioFrame(), and both paths end in writePackets(). The muxer's bytes
 * reach the output file through Codecs::write and Codecs::seek. The first failure sets failed_ or
 * marks the file, after which working() keeps the later steps from running.
 */
#include "tools/wormsim/video_recording.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/palette.h"
#include "platform/tone_synth.h"
#include "tools/wormsim/ffmpeg_library.h"

namespace recorder {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
constexpr int kEncoderThreads = 4;  // fixed, so that any machine makes the same bytes
constexpr int kSampleRateHz = static_cast<int>(platform::kToneSampleRateHz);

}  // namespace

// Owns the FFmpeg objects and is also the opaque pointer handed to the I/O callbacks, so its
// address must not change while `io` exists.
struct VideoRecording::Codecs {
    const FfmpegLibrary* library = nullptr;
    OutputFile* file = nullptr;
    // Where the container writes next, and how far the file reaches: a container seeks back to finish a header.
    std::uint64_t position = 0;
    std::uint64_t size = 0;

    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
    // An 8-bit palette picture is read with a table of 256 entries, so the array has that size;
    // entries past the screen's own colours stay zero.
    std::uint32_t palette[256]{};
    // Samples in a full audio frame. It sizes the sound buffer, so no frame may carry more.
    int audioFrameSamples = 0;
    bool smallLastFrame = false;
    bool headerWritten = false;

    // Also runs when start() gave up halfway: pointers not yet set are null, which these FFmpeg
    // functions accept. A null `library` means that loading failed and nothing was allocated.
    ~Codecs() {
        if (library == nullptr) return;
        const FfmpegLibrary& ff = *library;
        ff.avcodec_free_context(&video);
        ff.avcodec_free_context(&audio);
        ff.av_frame_free(&picture);
        ff.av_frame_free(&sound);
        ff.av_packet_free(&packet);
        ff.sws_freeContext(converter);
        // The I/O context is ours, so it is detached before the format context goes. Its buffer is
        // freed through io->buffer because libavformat may have replaced the one it was given.
        if (format != nullptr) format->pb = nullptr;
        ff.avformat_free_context(format);
        if (io != nullptr) ff.av_freep(&io->buffer);
        ff.avio_context_free(&io);
    }

    // Called by libavformat when its buffer is to be written; gives `count` or a negative error.
    // One call may both overwrite and append: with position 40, size 100 and 80 bytes, 60 go over
    // the old bytes and 20 are appended, leaving position and size at 120. The append does not
    // seek, so it counts on the stream standing at its end.
    static int write(void* opaque, std::uint8_t* bytes, int count) {
        auto& self = *static_cast<Codecs*>(opaque);
        OutputFile& out = *self.file;
        if (out.failed() || !out.stream()) return AVERROR(EIO);
        auto remaining = static_cast<std::size_t>(count);
        if (self.position < self.size) {
            // Over bytes written before: a header whose sizes are known only now.
            const auto over = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, self.size - self.position));
            out.rewrite(self.position, std::span<const unsigned char>(bytes, over));
            bytes += over;
            remaining -= over;
            self.position += over;
        }
        if (remaining > 0) {
            out.stream().write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(remaining));
            self.position += remaining;
            self.size = self.position;
        }
        return out.failed() || !out.stream() ? AVERROR(EIO) : count;
    }

    // Moves only `position`; the file itself is untouched until write() compares it with `size`.
    // AVSEEK_SIZE is a question, answered without moving. AVSEEK_FORCE is a flag that may be
    // combined with the other values, so it is masked off first.
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto& self = *static_cast<Codecs*>(opaque);
        const auto size = static_cast<std::int64_t>(self.size);
        std::int64_t target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<std::int64_t>(self.position) + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0 || target > size) return AVERROR(EINVAL);  // a container never leaves a hole
        self.position = static_cast<std::uint64_t>(target);
        return target;
    }
};

// The sound callback holds `this`, which is why the object cannot be copied. start() is called in
// the body since it fills scaled_ and failed_, which are declared after sound_ and do not exist
// before then.
VideoRecording::VideoRecording(OutputFile& file, const VideoContainer& container, int scale, unsigned framesPerSecond)
    : file_(file),
      scale_(scale),
      clock_(framesPerSecond),
      codecs_(std::make_unique<Codecs>()),
      sound_([this](std::span<const std::int16_t> samples) { return encodeSamples(samples); }) {
    start(container, framesPerSecond);
}

// Builds the chain in the order FFmpeg needs: output, encoders, streams, frames, converter,
// header. Each step returns at the first failure and leaves what was already made to the
// destructor of Codecs. No exception reports a failure: it is noted in the file and in failed_.
void VideoRecording::start(const VideoContainer& container, unsigned framesPerSecond) {
    std::string missing;
    ff_ = loadFfmpeg(missing);
    if (ff_ == nullptr) {
        file_.fail("a video needs FFmpeg's libraries: " + missing);
        failed_ = true;
        return;
    }
    const FfmpegLibrary& ff = *ff_;
    ff.av_log_set_level(AV_LOG_QUIET);  // a failure is reported as the recorder's own error
    Codecs& c = *codecs_;
    c.library = ff_;
    c.file = &file_;
    const int width = platform::kScreenWidth * scale_, height = platform::kScreenHeight * scale_;
    scaled_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));

    if (const int error = ff.avformat_alloc_output_context2(&c.format, nullptr, container.muxer, nullptr); error < 0)
        return fail("cannot set up the container", error);
    auto* buffer = static_cast<unsigned char*>(ff.av_malloc(kIoBufferBytes));
    // The 1 opens the context for writing, and there is no read callback. Once the context exists
    // it owns the buffer; if it could not be made, the buffer is still ours and is freed below,
    // where null is accepted too.
    c.io = buffer == nullptr
               ? nullptr
               : ff.avio_alloc_context(buffer, kIoBufferBytes, 1, &c, nullptr, Codecs::write, Codecs::seek);
    if (c.io == nullptr) {
        ff.av_free(buffer);
        return fail("cannot set up the output", AVERROR(ENOMEM));
    }
    struct stat target {};
    // When stat() fails, the output is taken to be seekable.
    if (::stat(file_.path().c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        // A pipe or a device takes the bytes in order only. Matroska can be written so; MP4 cannot.
        if (std::strcmp(container.muxer, "mp4") == 0) {
            file_.fail("an MP4 file is finished by seeking back, which a pipe or a device cannot do");
            failed_ = true;
            return;
        }
        // Tells the muxer not to go back and patch what it has written, so seek() is not needed
        // for the header.
        c.io->seekable = 0;
    }
    c.format->pb = c.io;
    c.format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;  // no version or time in the file: same bytes

    // The picture: H.264 or VP9 in yuv420p, BT.601 levels, which every player reads for this size.
    const AVCodec* videoCodec = ff.avcodec_find_encoder_by_name(container.videoEncoder);
    if (videoCodec == nullptr) {
        file_.fail(std::string("this FFmpeg has no ") + container.videoEncoder + " encoder");
        failed_ = true;
        return;
    }
    c.video = ff.avcodec_alloc_context3(videoCodec);
    if (c.video == nullptr) return fail("cannot set up the video encoder", AVERROR(ENOMEM));
    c.video->width = width;
    c.video->height = height;
    // Time stamps therefore count frames: at 60 frames per second, frame 90 stands for 1.5
    // seconds. encodeFrame() relies on this when it uses the frame's number as its time stamp.
    c.video->time_base = {1, static_cast<int>(framesPerSecond)};
    c.video->framerate = {static_cast<int>(framesPerSecond), 1};
    c.video->pix_fmt = AV_PIX_FMT_YUV420P;
    c.video->color_range = AVCOL_RANGE_MPEG;
    c.video->colorspace = AVCOL_SPC_SMPTE170M;
    c.video->color_primaries = AVCOL_PRI_SMPTE170M;
    c.video->color_trc = AVCOL_TRC_SMPTE170M;
    c.video->thread_count = kEncoderThreads;
    c.video->flags |= AV_CODEC_FLAG_BITEXACT;
    // Such containers keep the encoder's setup data in their own header instead of in the packets.
    // The flag must be set before the encoder is opened, since the data is made then.
    if ((c.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* videoOptions = nullptr;
    if (std::strcmp(container.videoEncoder, "libx264") == 0) {
        // A low constant quality keeps the palette's flat colours and thin rings close to their levels.
        ff.av_dict_set(&videoOptions, "preset", "veryfast", 0);
        ff.av_dict_set(&videoOptions, "crf", "16", 0);
    } else {
        c.video->bit_rate = 0;  // constant quality
        ff.av_dict_set(&videoOptions, "crf", "20", 0);
        ff.av_dict_set(&videoOptions, "deadline", "realtime", 0);
        ff.av_dict_set(&videoOptions, "cpu-used", "8", 0);
        ff.av_dict_set(&videoOptions, "row-mt", "1", 0);
    }
    int error = ff.avcodec_open2(c.video, videoCodec, &videoOptions);
    // Opening leaves the options that the encoder did not recognise in the dictionary, so it is
    // freed on success and on failure alike.
    ff.av_dict_free(&videoOptions);
    if (error < 0) return fail("cannot start the video encoder", error);

    // The sound: mono at the synthesiser's rate.
    const AVCodec* audioCodec = ff.avcodec_find_encoder_by_name(container.audioEncoder);
    if (audioCodec == nullptr) {
        file_.fail(std::string("this FFmpeg has no ") + container.audioEncoder + " encoder");
        failed_ = true;
        return;
    }
    c.audio = ff.avcodec_alloc_context3(audioCodec);
    if (c.audio == nullptr) return fail("cannot set up the audio encoder", AVERROR(ENOMEM));
    c.audio->sample_rate = kSampleRateHz;
    ff.av_channel_layout_default(&c.audio->ch_layout, 1);
    // Takes the first format in the encoder's list that encodeAudioFrame() can fill: 16-bit
    // integer or float, packed or planar. A missing list, or one with none of these, leaves NONE
    // and ends the setup.
    c.audio->sample_fmt = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* f = audioCodec->sample_fmts; f != nullptr && *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_S16 || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_FLT ||
            *f == AV_SAMPLE_FMT_FLTP) {
            c.audio->sample_fmt = *f;
            break;
        }
    }
    if (c.audio->sample_fmt == AV_SAMPLE_FMT_NONE) return fail("the audio encoder takes no known samples", 0);
    c.audio->bit_rate = 128000;
    // Audio time stamps count samples, as encodeAudioFrame() gives them.
    c.audio->time_base = {1, kSampleRateHz};
    c.audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if ((c.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    error = ff.avcodec_open2(c.audio, audioCodec, nullptr);
    if (error < 0) return fail("cannot start the audio encoder", error);
    const bool anySize = (audioCodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    // An encoder that takes any size, or that reports no frame size, gets blocks of 1024; one with
    // a fixed size of 960 gets exactly 960.
    c.audioFrameSamples = anySize || c.audio->frame_size <= 0 ? 1024 : c.audio->frame_size;
    c.smallLastFrame = anySize || (audioCodec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;

    c.videoStream = ff.avformat_new_stream(c.format, nullptr);
    c.audioStream = ff.avformat_new_stream(c.format, nullptr);
    if (c.videoStream == nullptr || c.audioStream == nullptr) return fail("cannot add a stream", AVERROR(ENOMEM));
    // These are only wishes: writing the header may change a stream's time base, which is why
    // writePackets() rescales each packet.
    c.videoStream->time_base = c.video->time_base;
    c.audioStream->time_base = c.audio->time_base;
    if ((error = ff.avcodec_parameters_from_context(c.videoStream->codecpar, c.video)) < 0 ||
        (error = ff.avcodec_parameters_from_context(c.audioStream->codecpar, c.audio)) < 0)
        return fail("cannot describe the streams", error);

    c.picture = ff.av_frame_alloc();
    c.sound = ff.av_frame_alloc();
    c.packet = ff.av_packet_alloc();
    if (c.picture == nullptr || c.sound == nullptr || c.packet == nullptr)
        return fail("cannot set up the frames", AVERROR(ENOMEM));
    c.picture->format = c.video->pix_fmt;
    c.picture->width = width;
    c.picture->height = height;
    c.sound->format = c.audio->sample_fmt;
    c.sound->sample_rate = kSampleRateHz;
    // Must be set before the buffer is allocated, because it decides the buffer's size.
    // encodeAudioFrame() may lower it later but has no room for more.
    c.sound->nb_samples = c.audioFrameSamples;
    if ((error = ff.av_channel_layout_copy(&c.sound->ch_layout, &c.audio->ch_layout)) < 0 ||
        (error = ff.av_frame_get_buffer(c.picture, 0)) < 0 || (error = ff.av_frame_get_buffer(c.sound, 0)) < 0)
        return fail("cannot set up the frames", error);

    // The screen's colour numbers go in as an 8-bit palette picture, already scaled: the conversion only changes
    // the colours' form, pixel for pixel.
    for (std::size_t i = 0; i < platform::kPalette.size(); ++i) {
        const platform::Rgb& rgb = platform::kPalette[i];
        // Each entry is one 32-bit number with opaque alpha on top, then red, green and blue: red
        // 170, green 85, blue 0 becomes 0xFFAA5500.
        c.palette[i] = 0xFF000000u | std::uint32_t{rgb.red} << 16 | std::uint32_t{rgb.green} << 8 | rgb.blue;
    }
    c.converter = ff.sws_getContext(width, height, AV_PIX_FMT_PAL8, width, height, AV_PIX_FMT_YUV420P, SWS_POINT,
                                    nullptr, nullptr, nullptr);
    if (c.converter == nullptr) return fail("cannot set up the colour conversion", AVERROR(ENOMEM));
    const int* bt601 = ff.sws_getCoefficients(SWS_CS_ITU601);
    // The source uses the full range 0 to 255 (the 1), the result the limited range (the first 0),
    // matching the color_range given to the encoder; if they differed, players would show wrong
    // brightness. Brightness stays at 0, and 1 << 16 is 1.0 for contrast and saturation.
    ff.sws_setColorspaceDetails(c.converter, bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);

    // The header describes both streams, so it can be written only after their parameters are
    // filled in; packets may follow only after it.
    if ((error = ff.avformat_write_header(c.format, nullptr)) < 0) return fail("cannot write the header", error);
    c.headerWritten = true;
}

// Defined here because unique_ptr needs the complete Codecs type to delete it, and the header only
// declares it.
VideoRecording::~VideoRecording() = default;

bool VideoRecording::working() const { return !failed_ && !file_.failed() && file_.stream(); }

// An `error` of 0 means there is no FFmpeg code to explain, so `what` stands alone; otherwise
// FFmpeg's text follows in brackets. failed_ is set before the early return, so the recording
// stops in either case.
void VideoRecording::fail(const char* what, int error) {
    failed_ = true;
    if (file_.failed() || !file_.stream()) return;  // the system's reason for the failed write is reported instead
    std::string reason = what;
    if (error != 0 && ff_ != nullptr) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        ff_->av_strerror(error, text, sizeof text);
        reason += std::string(" (") + text + ")";
    }
    file_.fail(reason);
}

// With frames due at 100, 200 and 300, a call at 300 encodes the first two with `pixels` and keeps
// the screen for the third. A next call at 450 encodes that kept screen as frame 300, then its own
// `pixels` as frame 400.
void VideoRecording::atCallStart(std::uint64_t nowUnits, const platform::IndexedPixels& pixels) {
    if (deferred_ && working() && clock_.nextFrameUnits() < nowUnits) encodeFrame(deferredPixels_);
    // If this call starts at the same time as the last one, the kept screen has not been used; it
    // is dropped, and the newer screen takes its place below.
    deferred_ = false;
    while (working() && clock_.nextFrameUnits() < nowUnits) encodeFrame(pixels);
    // A frame of this very time belongs to the video only if the run goes on past it: it waits for the next call.
    if (clock_.nextFrameUnits() == nowUnits) {
        deferredPixels_ = pixels;
        deferred_ = true;
    }
    // The sound up to now: none of its changes to come can fall before it. The muxer interleaves the two streams
    // by time, so neither waits in memory for the other.
    if (working()) sound_.renderUntil(nowUnits);
}

void VideoRecording::addToneEvent(const platform::ToneEvent& event) {
    if (working()) sound_.add(event);
}

// The order matters: remaining frames, remaining sound, the encoders' delayed packets, then the
// trailer, after which no packet may be written. A frame due exactly at `endUnits` is left out,
// kept or not: with frames at 100 and 200 and the end at 200, the last is the one at 100.
void VideoRecording::finish(std::uint64_t endUnits, const platform::IndexedPixels& pixels) {
    if (ff_ == nullptr) return;
    const FfmpegLibrary& ff = *ff_;
    if (deferred_ && working() && clock_.nextFrameUnits() < endUnits) encodeFrame(deferredPixels_);
    deferred_ = false;
    while (working() && clock_.nextFrameUnits() < endUnits) encodeFrame(pixels);
    if (!working()) return;
    // The last samples come back through encodeSamples(), which leaves less than one whole frame
    // in heldSamples_.
    sound_.finish(endUnits);
    Codecs& c = *codecs_;
    if (working() && !heldSamples_.empty()) {
        // The last few samples: a shorter frame where the encoder takes one, else silence to a whole frame.
        const std::size_t count = heldSamples_.size();
        // With 300 samples held and frames of 1024, the encoder gets either 300 samples or 1024,
        // of which 724 are zeros. `count` was taken before the resize and keeps the true number.
        if (!c.smallLastFrame) heldSamples_.resize(static_cast<std::size_t>(c.audioFrameSamples), 0);
        encodeAudioFrame(c.smallLastFrame ? count : heldSamples_.size());
        heldSamples_.clear();
    }
    for (AVCodecContext* encoder : {c.video, c.audio}) {
        if (!working()) return;
        // A null frame tells the encoder that no more input comes. It then gives up the packets it
        // held back, which writePackets() collects; without this the end of the stream would be
        // lost.
        if (const int error = ff.avcodec_send_frame(encoder, nullptr); error < 0)
            return fail("cannot finish the encoding", error);
        writePackets(encoder == c.video ? 0 : 1);
    }
    if (!working()) return;
    if (const int error = ff.av_write_trailer(c.format); error < 0) return fail("cannot finish the container", error);
    ff.avio_flush(c.io);
    // Write errors may show up only when the buffer is emptied, so the context's stored error is
    // looked at after the flush.
    if (c.io->error < 0) fail("cannot write", c.io->error);
}

void VideoRecording::encodeFrame(const platform::IndexedPixels& pixels) {
    if (ff_ == nullptr) return;
    const FfmpegLibrary& ff = *ff_;
    Codecs& c = *codecs_;
    const std::uint64_t frame = clock_.nextFrame();
    clock_.advance();
    // haveLastPixels_ is needed because lastPixels_ starts as zeros: a first screen of all zeros
    // would look unchanged, and the picture would be sent unfilled. The encoder may still hold the
    // previous picture's buffer, so the frame is made writable before it is filled again.
    if (!haveLastPixels_ || lastPixels_ != pixels) {
        // A screen that changed: scaled into the palette picture and converted. One that did not is sent again.
        if (const int error = ff.av_frame_make_writable(c.picture); error < 0) return fail("cannot get a frame", error);
        const auto scale = static_cast<std::size_t>(scale_);
        const std::size_t width = platform::kScreenWidth * scale;
        for (std::size_t y = 0; y < platform::kScreenHeight; ++y) {
            std::uint8_t* row = scaled_.data() + y * scale * width;
            const std::uint8_t* source = pixels.data() + y * platform::kScreenWidth;
            // One row is widened, then copied for the rest of the square: at scale 2, pixel (3, 1)
            // fills columns 6 and 7 of rows 2 and 3. The mask keeps colour numbers within 0 to 15.
            for (std::size_t x = 0; x < platform::kScreenWidth; ++x) {
                const auto colour = static_cast<std::uint8_t>(source[x] & 0x0Fu);
                for (std::size_t copy = 0; copy < scale; ++copy) row[x * scale + copy] = colour;
            }
            for (std::size_t copy = 1; copy < scale; ++copy) std::copy_n(row, width, row + copy * width);
        }
        // For a palette picture the first plane holds the colour numbers and the second the colour
        // table, which needs no stride.
        const std::uint8_t* sourcePlanes[4] = {scaled_.data(), reinterpret_cast<const std::uint8_t*>(c.palette),
                                               nullptr, nullptr};
        const int sourceStrides[4] = {static_cast<int>(width), 0, 0, 0};
        ff.sws_scale(c.converter, sourcePlanes, sourceStrides, 0, c.picture->height, c.picture->data,
                     c.picture->linesize);
        lastPixels_ = pixels;
        haveLastPixels_ = true;
    }
    // Set for an unchanged picture as well, since the encoder needs a rising time stamp for each
    // frame.
    c.picture->pts = static_cast<std::int64_t>(frame);
    if (const int error = ff.avcodec_send_frame(c.video, c.picture); error < 0)
        return fail("cannot encode a frame", error);
    writePackets(0);
}

// Receives blocks of any length from sound_ and cuts them into whole frames. With 1000 samples
// held and 1100 arriving, frames of 1024 are encoded twice and 52 samples stay. Gives false once
// the recording has stopped working.
bool VideoRecording::encodeSamples(std::span<const std::int16_t> samples) {
    if (!working()) return false;
    const auto frameSamples = static_cast<std::size_t>(codecs_->audioFrameSamples);
    heldSamples_.insert(heldSamples_.end(), samples.begin(), samples.end());
    while (working() && heldSamples_.size() >= frameSamples) {
        encodeAudioFrame(frameSamples);
        heldSamples_.erase(heldSamples_.begin(), heldSamples_.begin() + static_cast<std::ptrdiff_t>(frameSamples));
    }
    return working();
}

// Encodes the first `count` samples of heldSamples_ but does not remove them; the caller does that
// afterwards. `count` must not exceed heldSamples_ or audioFrameSamples.
void VideoRecording::encodeAudioFrame(std::size_t count) {
    if (ff_ == nullptr) return;
    const FfmpegLibrary& ff = *ff_;
    Codecs& c = *codecs_;
    if (const int error = ff.av_frame_make_writable(c.sound); error < 0) return fail("cannot get a sound frame", error);
    c.sound->nb_samples = static_cast<int>(count);
    // One channel: the packed and the planar forms are the same.
    if (c.audio->sample_fmt == AV_SAMPLE_FMT_FLT || c.audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        auto* out = reinterpret_cast<float*>(c.sound->data[0]);
        // Scales to -1.0 up to just below 1.0: -32768 gives -1.0 and 16384 gives 0.5.
        for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(heldSamples_[i]) / 32768.0f;
    } else {
        std::memcpy(c.sound->data[0], heldSamples_.data(), count * sizeof(std::int16_t));
    }
    // The stamp is the number of samples sent before this frame: whole frames of 1024 get 0, 1024,
    // 2048. It is read before the count is added.
    c.sound->pts = static_cast<std::int64_t>(audioSamples_);
    audioSamples_ += count;
    if (const int error = ff.avcodec_send_frame(c.audio, c.sound); error < 0)
        return fail("cannot encode the sound", error);
    writePackets(1);
}

// Empties the encoder after each frame sent to it, as one frame may yield no packet or several.
// EAGAIN means that it wants more input, EOF that it is drained; both are normal ends. `stream` is
// 0 for the picture, and any other value means the sound.
void VideoRecording::writePackets(int stream) {
    if (ff_ == nullptr) return;
    const FfmpegLibrary& ff = *ff_;
    Codecs& c = *codecs_;
    AVCodecContext* encoder = stream == 0 ? c.video : c.audio;
    AVStream* target = stream == 0 ? c.videoStream : c.audioStream;
    for (;;) {
        const int received = ff.avcodec_receive_packet(encoder, c.packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
        if (received < 0) return fail("cannot encode", received);
        if (stream == 0) c.packet->duration = 1;  // a frame lasts one frame: the last one too
        // Turns encoder ticks into the stream's own, duration included, so the duration must be
        // set before: at 60 frames per second, time stamp 3 becomes 50 in a stream that counts
        // milliseconds.
        ff.av_packet_rescale_ts(c.packet, encoder->time_base, target->time_base);
        c.packet->stream_index = target->index;
        // The muxer takes over the packet's data and leaves the packet blank, so the same one
        // serves the next round.
        if (const int error = ff.av_interleaved_write_frame(c.format, c.packet); error < 0)
            return fail("cannot write a packet", error);
    }
}

}  // namespace recorder
