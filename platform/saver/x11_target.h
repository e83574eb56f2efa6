// The X11 side of the screensaver: the display connection, the window it draws into, and its errors.
//
// The window is one it was given (the screensaver daemon's, through XSCREENSAVER_WINDOW or --window-id), the root
// window (or the virtual root a desktop sets there), or one of its own, resizable. In a window it was given it
// selects only what tells it the window's size and when to draw again: it reads no keys and grabs nothing.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/saver/saver_messages.h"

namespace platform::saver {

struct WindowChoice {
    enum class Kind { Given, Root, Own };
    Kind kind = Kind::Own;
    unsigned long id = 0;  // Kind::Given
    std::string origin;    // where a given id came from, for messages ("XSCREENSAVER_WINDOW", "--window-id")
};

// The open display and the window drawn into. Closing the display destroys a window of its own.
class X11Target {
public:
    // Empty with `error` set (one line in `messages`' language, no program name) when the display cannot be
    // opened or the window is not one to draw into. From then on, an X error or a lost connection ends the process
    // with one line on standard error (starting with `programName`) and status 1. `messages` must outlive it.
    static std::unique_ptr<X11Target> open(const WindowChoice& choice, std::string_view programName,
                                           const SaverMessages& messages, std::string& error);
    ~X11Target();
    X11Target(const X11Target&) = delete;
    X11Target& operator=(const X11Target&) = delete;

    [[nodiscard]] Display* display() const { return display_; }
    [[nodiscard]] Window window() const { return window_; }
    [[nodiscard]] bool ownWindow() const { return ownWindow_; }
    [[nodiscard]] Visual* visual() const { return visual_; }
    [[nodiscard]] int depth() const { return depth_; }
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] Atom deleteWindowAtom() const { return deleteWindow_; }
    [[nodiscard]] const SaverMessages& messages() const { return *messages_; }

    // The size the window has now (from its ConfigureNotify).
    void setSize(int width, int height);

private:
    X11Target() = default;
    bool adopt(Window window, std::string& error);
    bool createOwn(std::string& error);

    Display* display_ = nullptr;
    Window window_ = 0;
    bool ownWindow_ = false;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    Atom deleteWindow_ = 0;
    const SaverMessages* messages_ = nullptr;
};

// The virtual root of `display`'s screen: the top-level window a desktop marks with __SWM_VROOT, else the root.
[[nodiscard]] Window virtualRoot(Display* display);

}  // namespace platform::saver
