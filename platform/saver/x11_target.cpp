/*
 * Opens the X display, settles on the window to draw into, and turns X errors into either a reason
 * for the caller or the end of the process. open() installs the handlers, then takes a given
 * window or the root through adopt(), or makes a window in createOwn(). adopt() wraps its requests
 * in trapErrors(), which returns the error as text; an X error outside it is fatal. The handlers'
 * prefix, messages and trap are shared by the whole process, not kept per target.
 */
#include "platform/saver/x11_target.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/screen_buffer.h"

namespace platform::saver {

namespace {

// Xlib's handlers are plain functions: what they need lies here. Set before they are installed.
std::string& fatalPrefix() {
    static std::string prefix;
    return prefix;
}
const SaverMessages* fatalMessages = nullptr;
// While a request is checked (trapErrors), its error is kept here instead of ending the process.
bool trapping = false;
std::string trappedError;

// Does not return. It writes straight to the descriptor, and _exit() skips static destructors and
// exit handlers.
void endWithLine(const std::string& line) {
    const std::string text = fatalPrefix() + line + "\n";
    // Nothing may be torn down under the program's thread, which still runs: the kernel releases what is left.
    if (::write(STDERR_FILENO, text.data(), text.size()) < 0) {}
    ::_exit(1);
}

extern "C" int onXError(Display* display, XErrorEvent* event) {
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    if (trapping) {
        // The first error is kept, since later ones are often only its consequences.
        if (trappedError.empty()) trappedError = text;
        return 0;
    }
    endWithLine(sdl::fillIn(fatalMessages->windowLost, {text}));
    return 0;
}

extern "C" int onDisplayLost(Display*) {
    endWithLine(std::string(fatalMessages->displayWentAway));
    return 0;
}

// Runs `request` and waits for the server's answer to it; the X error it caused, or "".
template <typename Request>
std::string trapErrors(Display* display, Request&& request) {
    // Xlib reports errors late. This first sync brings in those of earlier requests while trapping
    // is still off, so they are not blamed on `request`; the second waits for its own.
    XSync(display, False);
    trapping = true;
    trappedError.clear();
    request();
    XSync(display, False);
    trapping = false;
    return trappedError;
}

// Window ids are shown in hexadecimal, as X tools print them: 27262983 becomes 0x1a00007.
std::string hexId(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

}  // namespace

Window virtualRoot(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Atom vroot = XInternAtom(display, "__SWM_VROOT", False);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = root;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
        // Stops at the first child whose property names a window other than the root.
        for (unsigned int at = 0; at < count && found == root; ++at) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, children[at], vroot, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                                   &data) == Success &&
                type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
                // Xlib returns items of format 32 as longs, even where a long has 64 bits, so
                // reading a Window here is right.
                found = *reinterpret_cast<Window*>(data);
            }
            // Xlib allocates the data for each child, so it is freed on every turn, whether or not
            // it matched.
            if (data != nullptr) XFree(data);
        }
        if (children != nullptr) XFree(children);
    }
    return found;
}

std::unique_ptr<X11Target> X11Target::open(const WindowChoice& choice, std::string_view programName,
                                           const SaverMessages& messages, std::string& error) {
    const char* const displayName = std::getenv("DISPLAY");
    std::unique_ptr<X11Target> target(new X11Target());
    target->display_ = XOpenDisplay(nullptr);
    if (target->display_ == nullptr) {
        error = displayName == nullptr || *displayName == '\0' ? std::string(messages.noDisplaySet)
                                                               : sdl::fillIn(messages.displaySilent, {displayName});
        return nullptr;
    }
    // The prefix and the messages must be in place before the handlers, which use both.
    fatalPrefix() = std::string(programName) + ": ";
    fatalMessages = &messages;
    target->messages_ = &messages;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onDisplayLost);
    bool made = false;
    switch (choice.kind) {
    case WindowChoice::Kind::Given:
        made = target->adopt(choice.id, error);
        // The reason from adopt() becomes the last value of the full line, as in "cannot draw into
        // the window 0x1a00007 (--window-id): it is an input-only window".
        if (!made) error = sdl::fillIn(messages.cannotDrawGiven, {hexId(choice.id), choice.origin, error});
        break;
    case WindowChoice::Kind::Root:
        made = target->adopt(virtualRoot(target->display_), error);
        if (!made) error = sdl::fillIn(messages.cannotDrawRoot, {error});
        break;
    case WindowChoice::Kind::Own:
        made = target->createOwn(error);
        if (!made) error = sdl::fillIn(messages.cannotOpenWindow, {error});
        break;
    }
    // On failure the target is destroyed here, which closes the display again.
    return made ? std::move(target) : nullptr;
}

// ownWindow_ stays false, so the destructor leaves this window alone. The size read here is the
// one the first image is made for.
bool X11Target::adopt(Window window, std::string& error) {
    XWindowAttributes attributes{};
    Status status = 0;
    error = trapErrors(display_, [&] { status = XGetWindowAttributes(display_, window, &attributes); });
    // The server's own reason wins; noSuchWindow stands in when the call failed without one.
    if (!error.empty() || status == 0) {
        if (error.empty()) error = messages_->noSuchWindow;
        return false;
    }
    if (attributes.c_class != InputOutput) {
        error = messages_->inputOnlyWindow;
        return false;
    }
    window_ = window;
    visual_ = attributes.visual;
    depth_ = attributes.depth;
    width_ = attributes.width;
    height_ = attributes.height;
    // Its size and its exposures only: the keys, the pointer and any grab belong to whoever gave the window.
    error = trapErrors(display_, [&] { XSelectInput(display_, window_, StructureNotifyMask | ExposureMask); });
    return error.empty();
}

bool X11Target::createOwn(std::string& error) {
    const int screen = DefaultScreen(display_);
    const Window root = RootWindow(display_, screen);
    window_ = XCreateSimpleWindow(display_, root, 0, 0, kScreenWidth, kScreenHeight, 0, BlackPixel(display_, screen),
                                  BlackPixel(display_, screen));
    if (window_ == 0) {
        error = messages_->noWindowMade;
        return false;
    }
    ownWindow_ = true;
    // XCreateSimpleWindow takes visual and depth from the parent, here the root, whose values are
    // the screen's defaults.
    visual_ = DefaultVisual(display_, screen);
    depth_ = DefaultDepth(display_, screen);
    width_ = kScreenWidth;
    height_ = kScreenHeight;
    // Cuts the ": " off the prefix to get the bare program name: "saver: " gives "saver".
    XStoreName(display_, window_, fatalPrefix().substr(0, fatalPrefix().size() - 2).c_str());
    XClassHint classHint{};
    std::string name = fatalPrefix().substr(0, fatalPrefix().size() - 2);
    classHint.res_name = name.data();
    classHint.res_class = name.data();
    XSetClassHint(display_, window_, &classHint);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    // Asks the window manager to send a message when the window is closed, instead of cutting the
    // connection, which would end in onDisplayLost().
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    // Selected before the window is mapped, so that its first exposure is not missed.
    XSelectInput(display_, window_, StructureNotifyMask | ExposureMask | KeyPressMask | ButtonPressMask);
    XMapWindow(display_, window_);
    XFlush(display_);
    return true;
}

// Only records the size; the X window itself is not changed. X11Presenter::resize() also uses it
// to put the old size back.
void X11Target::setSize(int width, int height) {
    width_ = width;
    height_ = height;
}

X11Target::~X11Target() {
    if (display_ == nullptr) return;
    // Back to Xlib's default handler, so a connection lost while closing no longer reaches
    // onDisplayLost().
    XSetIOErrorHandler(nullptr);
    if (ownWindow_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

}  // namespace platform::saver
