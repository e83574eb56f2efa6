#include "platform/sdl/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::sdl {

namespace {

// Written before the handler is installed and only read by it, so the handler needs no allocation and no lock.
std::array<char, 512> lostLine{};
std::size_t lostLineBytes = 0;

// The local socket of the X display named by DISPLAY (":N" or ":N.S", unix:N), empty for a display over the network;
// made before the fault guard is in place, for its handler to try.
sockaddr_un serverSocket{};
bool serverSocketKnown = false;

[[noreturn]] void endForTheLostDisplay() {
    std::size_t written = 0;
    while (written < lostLineBytes) {
        const ssize_t result = ::write(STDERR_FILENO, lostLine.data() + written, lostLineBytes - written);
        if (result <= 0) break;
        written += static_cast<std::size_t>(result);
    }
    ::_exit(kDisplayLostStatus);
}

extern "C" int onDisplayLost(Display* /*display*/) { endForTheLostDisplay(); }

// Whether one of the process's connections to the server has been closed by it: a socket whose peer is the
// server's socket (by its path, or the same path in the abstract namespace) and that has hung up.
bool aConnectionToTheServerHungUp() {
    const std::size_t pathBytes = std::strlen(serverSocket.sun_path);
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_un peer{};
        socklen_t peerBytes = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerBytes) != 0 || peer.sun_family != AF_UNIX)
            continue;
        const char* name = peer.sun_path[0] == '\0' ? peer.sun_path + 1 : peer.sun_path;
        if (std::strncmp(name, serverSocket.sun_path, pathBytes) != 0 || name[pathBytes] != '\0') continue;
        pollfd poll{fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&poll, 1, 0) == 1 && (poll.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) return true;
    }
    return false;
}

// Only async-signal-safe calls: socket, connect, getpeername, poll, close.
bool serverIsGone() {
    if (!serverSocketKnown) return false;
    if (aConnectionToTheServerHungUp()) return true;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool connected = ::connect(probe, reinterpret_cast<const sockaddr*>(&serverSocket), sizeof serverSocket) == 0;
    ::close(probe);
    return !connected;
}

// The faults, and a write to the connection after the server closed it (some of the libraries write without
// asking that the broken connection be an error instead).
constexpr std::array<int, 3> kFaultSignals{SIGSEGV, SIGBUS, SIGPIPE};
std::array<struct sigaction, kFaultSignals.size()> previousFaultActions{};

extern "C" void onFaultWhileShown(int signal) {
    if (lostLineBytes > 0 && serverIsGone()) endForTheLostDisplay();
    // The server is there: the fault is a fault. The action before ours (the default, or a sanitizer's report)
    // takes it when the faulting instruction runs again on returning.
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i) {
        if (kFaultSignals[i] == signal) ::sigaction(signal, &previousFaultActions[i], nullptr);
    }
    // A SIGPIPE comes after its write, which does not happen again: sent anew, for after the handler.
    if (signal == SIGPIPE) ::raise(SIGPIPE);
}

void noteServerSocket() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return;
    std::string name = display;
    if (name.starts_with("unix:")) name.erase(0, 4);
    if (!name.starts_with(":")) return;  // a display over the network
    const std::string number =
        name.substr(1, name.find('.') == std::string::npos ? std::string::npos : name.find('.') - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return;
    const std::string path = "/tmp/.X11-unix/X" + number;
    if (path.size() >= sizeof serverSocket.sun_path) return;
    serverSocket.sun_family = AF_UNIX;
    std::memcpy(serverSocket.sun_path, path.c_str(), path.size() + 1);
    serverSocketKnown = true;
}

using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);

}  // namespace

void endQuietlyWhenTheDisplayGoesAway(std::string_view line) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    // The Xlib that SDL's X11 driver loads (the same library, by the same name), loaded first here so that the
    // handler is in place before its first connection. The reference is kept: the handler must stay.
    static void* const xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (xlib == nullptr) return;
    const auto setHandler = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
    if (setHandler == nullptr) return;
    lostLineBytes = std::min(line.size(), lostLine.size() - 1);
    std::memcpy(lostLine.data(), line.data(), lostLineBytes);
    lostLine[lostLineBytes++] = '\n';
    noteServerSocket();
    setHandler(onDisplayLost);
}

DisplayLossFaultGuard::DisplayLossFaultGuard() {
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = onFaultWhileShown;
        sigemptyset(&action.sa_mask);
        ::sigaction(kFaultSignals[i], &action, &previousFaultActions[i]);
    }
}

DisplayLossFaultGuard::~DisplayLossFaultGuard() {
    for (std::size_t i = 0; i < kFaultSignals.size(); ++i)
        ::sigaction(kFaultSignals[i], &previousFaultActions[i], nullptr);
}

}  // namespace platform::sdl
