#include "tools/wormsim/gif_recording.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/palette.h"

namespace recorder {

namespace {

constexpr auto kWidth = static_cast<std::size_t>(platform::kScreenWidth);
constexpr std::uint64_t kMaxDelayHundredths = 0xFFFF;

// giflib's writer: the bytes go to the output's stream; a short count tells giflib the write failed.
int writeToOutput(GifFileType* gif, const GifByteType* bytes, int size) {
    auto& file = *static_cast<OutputFile*>(gif->UserData);
    if (file.failed() || !file.stream()) return 0;
    file.stream().write(reinterpret_cast<const char*>(bytes), size);
    return file.stream() ? size : 0;
}

}  // namespace

GifRecording::GifRecording(OutputFile& file, int scale, unsigned framesPerSecond)
    : file_(file), scale_(scale), clock_(framesPerSecond) {
    int error = 0;
    gif_ = EGifOpen(&file_, writeToOutput, &error);
    if (gif_ == nullptr) {
        failWith(error);
        return;
    }
    std::array<GifColorType, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {platform::kPalette[i].red, platform::kPalette[i].green, platform::kPalette[i].blue};
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    if (map == nullptr) {
        failWith(E_GIF_ERR_NOT_ENOUGH_MEM);
        return;
    }
    EGifSetGifVersion(gif_, true);  // the delays and the loop are GIF89a's
    const int described =
        EGifPutScreenDesc(gif_, platform::kScreenWidth * scale_, platform::kScreenHeight * scale_, 8, 0, map);
    GifFreeMapObject(map);  // the file keeps its own copy
    if (described == GIF_ERROR) {
        failWith(gif_->Error);
        return;
    }
    // The application extension that makes viewers loop: a count of 0 is for ever.
    static const char kLooping[] = "NETSCAPE2.0";
    const GifByteType loopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, kLooping) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof loopForever, loopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        failWith(gif_->Error);
    row_.resize(kWidth * static_cast<std::size_t>(scale_));
}

GifRecording::~GifRecording() {
    if (gif_ != nullptr) {
        int error = 0;
        static_cast<void>(EGifCloseFile(gif_, &error));
    }
}

bool GifRecording::writing() const { return gif_ != nullptr && !file_.failed() && file_.stream(); }

void GifRecording::failWith(int gifError) {
    // A failed write has the system's reason in the stream's state, which commit() reports.
    if (gifError != E_GIF_ERR_WRITE_FAILED || file_.stream()) {
        const char* reason = GifErrorString(gifError);
        file_.fail(reason != nullptr ? reason : "GIF encoding failed");
    }
}

void GifRecording::atCallStart(std::uint64_t nowUnits, const platform::IndexedPixels& pixels) {
    if (clock_.nextFrameUnits() > nowUnits) return;
    takeFrame(pixels);
    // The frames after it that are due too show the same screen: they change nothing.
    while (clock_.nextFrameUnits() <= nowUnits) clock_.advance();
}

void GifRecording::finish(std::uint64_t endUnits, const platform::IndexedPixels& pixels) {
    if (clock_.nextFrameUnits() < endUnits) takeFrame(pixels);
    const std::uint64_t endHundredths = FrameClock::hundredthsOfUnits(endUnits);
    // A last frame that would be shown for no time is left out, unless the GIF would have no frame at all.
    if (pending_ && (endHundredths > pendingStartHundredths_ || !wroteFrame_))
        writePending(endHundredths - pendingStartHundredths_);
    if (gif_ == nullptr) return;
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (closed == GIF_ERROR) failWith(error);
}

void GifRecording::takeFrame(const platform::IndexedPixels& pixels) {
    const std::uint64_t startHundredths = clock_.hundredthsOfFrame(clock_.nextFrame());
    clock_.advance();
    Rectangle changed;
    if (!pending_) {
        changed = {0, 0, platform::kScreenWidth, platform::kScreenHeight};
    } else {
        // The rows from the first to the last that differ, and the columns from the leftmost to the rightmost
        // difference within them.
        const auto rowDiffers = [&](int y) {
            const std::size_t at = static_cast<std::size_t>(y) * kWidth;
            return std::memcmp(shown_.data() + at, pixels.data() + at, kWidth) != 0;
        };
        int top = 0;
        while (top < platform::kScreenHeight && !rowDiffers(top)) ++top;
        if (top == platform::kScreenHeight) return;  // nothing changed: the pending frame stays up longer
        int bottom = platform::kScreenHeight - 1;
        while (!rowDiffers(bottom)) --bottom;
        int left = platform::kScreenWidth, right = -1;
        for (int y = top; y <= bottom; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * kWidth;
            for (int x = 0; x < left; ++x) {
                if (shown_[at + static_cast<std::size_t>(x)] != pixels[at + static_cast<std::size_t>(x)]) {
                    left = x;
                    break;
                }
            }
            for (int x = platform::kScreenWidth - 1; x > right; --x) {
                if (shown_[at + static_cast<std::size_t>(x)] != pixels[at + static_cast<std::size_t>(x)]) {
                    right = x;
                    break;
                }
            }
        }
        changed = {left, top, right - left + 1, bottom - top + 1};
        writePending(startHundredths - pendingStartHundredths_);
    }
    for (int y = changed.top; y < changed.top + changed.height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(changed.left);
        std::copy_n(pixels.data() + at, changed.width, shown_.data() + at);
    }
    pending_ = true;
    pendingArea_ = changed;
    pendingStartHundredths_ = startHundredths;
}

void GifRecording::writePending(std::uint64_t delayHundredths) {
    // A delay longer than GIF holds goes on in frames of one pixel that change nothing.
    Rectangle area = pendingArea_;
    while (delayHundredths > kMaxDelayHundredths) {
        writeFrame(area, static_cast<std::uint16_t>(kMaxDelayHundredths));
        delayHundredths -= kMaxDelayHundredths;
        area = {0, 0, 1, 1};
    }
    writeFrame(area, static_cast<std::uint16_t>(delayHundredths));
    wroteFrame_ = true;
}

void GifRecording::writeFrame(const Rectangle& area, std::uint16_t delayHundredths) {
    if (!writing()) return;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayHundredths;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t extensionBytes = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionBytes), extension) == GIF_ERROR ||
        EGifPutImageDesc(gif_, area.left * scale_, area.top * scale_, area.width * scale_, area.height * scale_, false,
                         nullptr) == GIF_ERROR) {
        failWith(gif_->Error);
        return;
    }
    const auto scale = static_cast<std::size_t>(scale_);
    for (int y = area.top; y < area.top + area.height; ++y) {
        const std::uint8_t* source =
            shown_.data() + static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(area.left);
        std::size_t out = 0;
        for (int x = 0; x < area.width; ++x) {
            const auto colour = static_cast<std::uint8_t>(source[x] & 0x0Fu);
            for (std::size_t copy = 0; copy < scale; ++copy) row_[out++] = colour;
        }
        for (std::size_t copy = 0; copy < scale; ++copy) {
            if (EGifPutLine(gif_, row_.data(), static_cast<int>(out)) == GIF_ERROR) {
                failWith(gif_->Error);
                return;
            }
        }
    }
}

}  // namespace recorder
