/*
 * Copies the indexed screen, scales it into an image as large as the window and sends the rows
 * that changed. open() checks the visual and makes the first image; after that presentIfChanged()
 * compares the screen with the private copy in frame_, row by row, and lets the scaler and send()
 * handle each run. A new image or an exposure sets stale_, which turns the next frame into a full
 * one.
 */
#include "platform/saver/x11_presenter.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::saver {

// On failure the half-built presenter is dropped here, and its destructor frees whatever was made
// so far.
std::unique_ptr<X11Presenter> X11Presenter::open(X11Target& target, std::string& error) {
    std::unique_ptr<X11Presenter> presenter(new X11Presenter(target));
    Visual* const visual = target.visual();
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
        error = target.messages().colourMapVisual;
        return nullptr;
    }
    // The scaler builds its pixels from these masks, so they are taken before makeImage() creates
    // it.
    presenter->format_ =
        PixelFormat{static_cast<std::uint32_t>(visual->red_mask), static_cast<std::uint32_t>(visual->green_mask),
                    static_cast<std::uint32_t>(visual->blue_mask)};
    presenter->gc_ = XCreateGC(target.display(), target.window(), 0, nullptr);
    if (!presenter->makeImage(error)) return nullptr;
    return presenter;
}

// Uses the target's display, so the presenter must be destroyed before the X11Target.
X11Presenter::~X11Presenter() {
    if (image_ != nullptr) XDestroyImage(image_);  // frees its pixels too
    if (gc_ != nullptr) XFreeGC(target_.display(), gc_);
}

// The old image and scaler are replaced only once the new image has passed its checks, so a
// failure leaves the presenter able to draw as before.
bool X11Presenter::makeImage(std::string& error) {
    const int width = std::max(target_.width(), 1);
    const int height = std::max(target_.height(), 1);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // XDestroyImage frees the pixels with free(), so they come from malloc.
    auto* const pixels = static_cast<char*>(std::calloc(bytes, 1));
    if (pixels == nullptr) {
        error = target_.messages().noMemory;
        return false;
    }
    XImage* const image =
        XCreateImage(target_.display(), target_.visual(), static_cast<unsigned>(target_.depth()), ZPixmap, 0, pixels,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    // Pixels are written as whole 32-bit words, least significant byte first; an image with the
    // other byte order is refused with the same message.
    if (image == nullptr || image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
        if (image != nullptr) {
            XDestroyImage(image);
        } else {
            // With no image made, nothing owns the pixels yet; otherwise XDestroyImage has freed
            // them.
            std::free(pixels);
        }
        error = sdl::fillIn(target_.messages().no32BitPixels, {std::to_string(target_.depth())});
        return false;
    }
    if (image_ != nullptr) XDestroyImage(image_);
    image_ = image;
    scaler_ = std::make_unique<PictureScaler>(width, height, format_);
    stale_ = true;
    return true;
}

void X11Presenter::resize(int width, int height) {
    // A ConfigureNotify also comes when a window only moves; the same size needs no new image.
    if (image_ != nullptr && width == image_->width && height == image_->height) return;
    target_.setSize(width, height);
    std::string error;
    // A picture of the new size that cannot be made leaves the old one (and its size) in place.
    if (!makeImage(error)) target_.setSize(image_->width, image_->height);
}

void X11Presenter::send(const RowBand& band) {
    // A band is half open, first to end - 1, and an empty one sends nothing.
    if (band.end <= band.first) return;
    XPutImage(target_.display(), target_.window(), gc_, image_, 0, band.first, 0, band.first,
              static_cast<unsigned>(image_->width), static_cast<unsigned>(band.end - band.first));
}

bool X11Presenter::presentIfChanged(ScreenBuffer& screen, bool graphicsShown) {
    auto* const pixels = reinterpret_cast<std::uint32_t*>(image_->data);
    // The stride is in pixels, not bytes: 2560 bytes a line are 640 pixels.
    const int stride = image_->bytes_per_line / 4;
    if (!graphicsShown) {
        if (!stale_ && !shownGraphics_) return false;
        // Black: the picture's frame stays as it is, for when the graphics screen comes back.
        frame_.fill(0);
        frameChangeCount_.reset();
        send(scaler_->drawAll(frame_, pixels, stride));
        stale_ = false;
        shownGraphics_ = false;
        XFlush(target_.display());
        return true;
    }
    // The changed rows in runs; runs a few rows apart go as one, since a request costs more than a few rows.
    constexpr int kJoinedGapRows = 8;
    std::vector<RowBand> runs;
    {
        // Held for the comparison and the copy only, so scaling and sending do not keep the
        // program's thread waiting.
        auto lock = screen.lock();
        if (frameChangeCount_ == screen.changeCount && !stale_ && shownGraphics_) return false;
        frameChangeCount_ = screen.changeCount;
        for (int y = 0; y < kScreenHeight; ++y) {
            std::uint8_t* const shown = &frame_[ScreenBuffer::indexOf(0, y)];
            const std::uint8_t* const drawn = &screen.pixels[ScreenBuffer::indexOf(0, y)];
            if (std::memcmp(shown, drawn, kScreenWidth) == 0) continue;
            std::memcpy(shown, drawn, kScreenWidth);
            // With rows 10 and 18 changed, the run ends at 11 and 18 - 11 = 7, so they join as 10
            // to 19; row 19 instead of 18 gives 8 and starts a new run.
            if (!runs.empty() && y - runs.back().end < kJoinedGapRows) {
                runs.back().end = y + 1;
            } else {
                runs.push_back({y, y + 1});
            }
        }
    }
    if (stale_ || !shownGraphics_) {
        send(scaler_->drawAll(frame_, pixels, stride));
    } else if (!runs.empty()) {
        for (const RowBand& run : runs) send(scaler_->draw(frame_, run.first, run.end, pixels, stride));
    } else {
        // The count moved but every row came out the same, so nothing is sent.
        return false;
    }
    stale_ = false;
    shownGraphics_ = true;
    XFlush(target_.display());
    return true;
}

}  // namespace platform::saver
