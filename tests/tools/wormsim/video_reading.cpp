/*
 * Decodes a whole media file into one VideoRead for the tests to examine. readVideo opens the
 * container, picks one video and one audio stream and opens a decoder for each. It then sends
 * every packet of these streams to its decoder and collects the frames that come out before it
 * reads the next. One packet and one frame are reused throughout, so a frame's data has to be
 * copied out before the next is received. A failure while opening ends the reading early with the
 * reason in the result's error.
 */
#include "tests/tools/wormsim/video_reading.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace recorder_test {

namespace {

std::string describe(const char* what, int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return std::string(what) + ": " + text;
}

// Owns all the FFmpeg objects of one reading, so that each early return in readVideo releases
// them. The free functions accept null, so it may be destroyed when only some of them have been
// made.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* toRgb = nullptr;
    int videoStream = -1, audioStream = -1;
    ~Decoding() {
        sws_freeContext(toRgb);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }
};

// Failure is told by the error text, not by the pointer: when the decoder cannot be opened, the
// context is still returned, and the caller has to free it.
AVCodecContext* openDecoder(const AVStream* stream, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = codec == nullptr ? nullptr : avcodec_alloc_context3(codec);
    if (context == nullptr) {
        error = "no decoder";
        return nullptr;
    }
    avcodec_parameters_to_context(context, stream->codecpar);
    // The decoder needs the unit of the packets' timestamps to move a sound frame's time when it
    // trims the encoder's delay from its start.
    context->pkt_timebase = stream->time_base;
    if (const int e = avcodec_open2(context, codec, nullptr); e < 0) error = describe("cannot open a decoder", e);
    return context;
}

}  // namespace

VideoRead readVideo(const std::string& path, const std::set<int>& picturesWanted) {
    VideoRead result;
    Decoding d;
    if (const int e = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr); e < 0) {
        result.error = describe("cannot open", e);
        return result;
    }
    if (const int e = avformat_find_stream_info(d.format, nullptr); e < 0) {
        result.error = describe("cannot read the streams", e);
        return result;
    }
    result.container = d.format->iformat->name;
    // The duration is in microseconds: 20000000 gives 20 s.
    result.durationSeconds = static_cast<double>(d.format->duration) / AV_TIME_BASE;
    d.videoStream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    d.audioStream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (d.videoStream < 0 || d.audioStream < 0) {
        result.error = "a stream is missing";
        return result;
    }
    const AVStream* videoStream = d.format->streams[d.videoStream];
    const AVStream* audioStream = d.format->streams[d.audioStream];
    d.video = openDecoder(videoStream, result.error);
    // Skipped after a failure with the video, so that the first error is the one reported.
    if (result.error.empty()) d.audio = openDecoder(audioStream, result.error);
    if (!result.error.empty()) return result;
    result.videoCodec = avcodec_get_name(videoStream->codecpar->codec_id);
    result.audioCodec = avcodec_get_name(audioStream->codecpar->codec_id);
    result.width = d.video->width;
    result.height = d.video->height;
    // The name is null for an unknown format, and a std::string cannot be made from null.
    result.pixelFormat = av_get_pix_fmt_name(d.video->pix_fmt) != nullptr ? av_get_pix_fmt_name(d.video->pix_fmt) : "";
    result.frameRateNumerator = videoStream->avg_frame_rate.num;
    result.frameRateDenominator = videoStream->avg_frame_rate.den;
    result.sampleRateHz = d.audio->sample_rate;

    bool soundStarted = false;
    const auto receive = [&](AVCodecContext* decoder, bool isVideo) {
        // A packet may give no frame or several, so this takes all that are ready.
        while (avcodec_receive_frame(decoder, d.frame) == 0) {
            const AVStream* stream = isVideo ? videoStream : audioStream;
            // A timestamp counts in the stream's own time base: 256 at 1/15360 s is 1/60 s.
            const double seconds = static_cast<double>(d.frame->best_effort_timestamp) * av_q2d(stream->time_base);
            if (isVideo) {
                // Taken before the time is added, so the first decoded frame is number 0.
                const int index = static_cast<int>(result.frameSeconds.size());
                result.frameSeconds.push_back(seconds);
                if (picturesWanted.count(index) != 0) {
                    RgbPicture picture{d.frame->width, d.frame->height, {}};
                    // The offset of the row after the last is the size of the whole picture: 1280
                    // x 960 takes 3686400 bytes.
                    picture.rgb.resize(picture.at(0, picture.height));
                    // Reuses the converter while size and format stay the same and otherwise
                    // replaces it, so the result has to be stored back. Source and target sizes
                    // are equal: only the colours are converted.
                    d.toRgb = sws_getCachedContext(
                        d.toRgb, d.frame->width, d.frame->height, static_cast<AVPixelFormat>(d.frame->format),
                        d.frame->width, d.frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
                    // RGB24 is packed in a single plane, with rows of three bytes a pixel and no
                    // padding, as the picture stores them.
                    std::uint8_t* planes[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
                    const int strides[4] = {picture.width * 3, 0, 0, 0};
                    sws_scale(d.toRgb, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, strides);
                    result.pictures[index] = std::move(picture);
                }
            } else {
                if (!soundStarted) result.soundStartSeconds = seconds;
                soundStarted = true;
                const auto format = static_cast<AVSampleFormat>(d.frame->format);
                for (int i = 0; i < d.frame->nb_samples; ++i) {
                    float value = 0;
                    switch (format) {
                    case AV_SAMPLE_FMT_FLT:
                    case AV_SAMPLE_FMT_FLTP: value = reinterpret_cast<const float*>(d.frame->data[0])[i]; break;
                    case AV_SAMPLE_FMT_S16:
                    case AV_SAMPLE_FMT_S16P:
                        // Brings 16-bit samples to the range of the float ones: -32768 becomes -1
                        // and 16384 becomes 0.5.
                        value = reinterpret_cast<const std::int16_t*>(d.frame->data[0])[i] / 32768.0f;
                        break;
                    default: result.error = "an unexpected sample format"; return;
                    }
                    // Packed samples of more channels: the first channel's.
                    if (format == AV_SAMPLE_FMT_FLT && d.frame->ch_layout.nb_channels > 1)
                        value = reinterpret_cast<const float*>(d.frame->data[0])[i * d.frame->ch_layout.nb_channels];
                    result.samples.push_back(value);
                }
            }
        }
    };
    while (av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == d.videoStream) {
            avcodec_send_packet(d.video, d.packet);
            receive(d.video, true);
        } else if (d.packet->stream_index == d.audioStream) {
            avcodec_send_packet(d.audio, d.packet);
            receive(d.audio, false);
        }
        // Done for packets of other streams too, since each read takes a new buffer that would
        // otherwise leak.
        av_packet_unref(d.packet);
    }
    // A null packet marks the end and makes the decoder give up the frames it still holds back for
    // reordering. Without it the last pictures would be missing.
    avcodec_send_packet(d.video, nullptr);
    receive(d.video, true);
    avcodec_send_packet(d.audio, nullptr);
    receive(d.audio, false);
    return result;
}

}  // namespace recorder_test
