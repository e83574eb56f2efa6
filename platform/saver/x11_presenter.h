// The screen shown in the saver's X window through a 32-bit image of the window's size: the screen rows that
// changed since the last frame are scaled into it and only they are sent, run by run (the worm's head and its
// erased tail are often far apart); the whole window after an exposure or a change of size. Nothing is sent while
// nothing changed. Main thread only.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/saver/picture_scaler.h"
#include "platform/saver/x11_target.h"
#include "platform/screen_buffer.h"

namespace platform::saver {

class X11Presenter {
public:
    // Empty with `error` set when the window's visual is not one of 32-bit pixels in red, green and blue.
    static std::unique_ptr<X11Presenter> open(X11Target& target, std::string& error);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // The window's new size: the image follows, and the next frame is the whole window.
    void resize(int width, int height);
    // The whole window at the next frame (exposed).
    void markStale() { stale_ = true; }
    // Shows what changed of `screen` (black while `graphicsShown` is false). True when anything was sent.
    bool presentIfChanged(ScreenBuffer& screen, bool graphicsShown);

private:
    explicit X11Presenter(X11Target& target) : target_(target) {}
    bool makeImage(std::string& error);
    void send(const RowBand& band);

    X11Target& target_;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    PixelFormat format_{};
    std::unique_ptr<PictureScaler> scaler_;
    IndexedPixels frame_{};  // the screen as last copied: the screen's lock is held only for the copy
    std::optional<std::uint64_t> frameChangeCount_;
    bool shownGraphics_ = false;
    bool stale_ = true;
};

}  // namespace platform::saver
