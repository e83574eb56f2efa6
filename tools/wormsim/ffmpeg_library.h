// FFmpeg's libraries, loaded when a video is asked for and not before: they bring a hundred further libraries with
// them, which a run without a video should not have to map (nor find installed).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace recorder {

// The functions the recorder's video uses, each under its own name.
#define WORM_FFMPEG_FUNCTIONS(X)       \
    X(av_channel_layout_copy)          \
    X(av_channel_layout_default)       \
    X(av_dict_free)                    \
    X(av_dict_set)                     \
    X(av_frame_alloc)                  \
    X(av_frame_free)                   \
    X(av_frame_get_buffer)             \
    X(av_frame_make_writable)          \
    X(av_free)                         \
    X(av_freep)                        \
    X(av_log_set_level)                \
    X(av_malloc)                       \
    X(av_strerror)                     \
    X(avcodec_alloc_context3)          \
    X(avcodec_find_encoder_by_name)    \
    X(avcodec_free_context)            \
    X(avcodec_open2)                   \
    X(avcodec_parameters_from_context) \
    X(avcodec_receive_packet)          \
    X(avcodec_send_frame)              \
    X(av_packet_alloc)                 \
    X(av_packet_free)                  \
    X(av_packet_rescale_ts)            \
    X(av_interleaved_write_frame)      \
    X(av_write_trailer)                \
    X(avformat_alloc_output_context2)  \
    X(avformat_free_context)           \
    X(avformat_new_stream)             \
    X(avformat_write_header)           \
    X(avio_alloc_context)              \
    X(avio_context_free)               \
    X(avio_flush)                      \
    X(sws_freeContext)                 \
    X(sws_getCoefficients)             \
    X(sws_getContext)                  \
    X(sws_scale)                       \
    X(sws_setColorspaceDetails)

struct FfmpegLibrary {
#define WORM_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    WORM_FFMPEG_FUNCTIONS(WORM_FFMPEG_POINTER)
#undef WORM_FFMPEG_POINTER
};

// The libraries of the major versions this was built with, loaded once for the process; nullptr, with the loader's
// reason in `error`, when they are not installed.
[[nodiscard]] const FfmpegLibrary* loadFfmpeg(std::string& error);

}  // namespace recorder
