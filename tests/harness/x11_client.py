"""The few things a window manager does to a window, for the window tests, through libX11 with ctypes.

Xvfb runs without a window manager, so the tests play its part where they need one: closing a window the way a
window manager's close button does (WM_DELETE_WINDOW), and noticing a window's requests to go full screen
(the _NET_WM_STATE client messages a window sends to the root window). KeyPresser sends key presses through the
XTEST extension as xdotool does, but from this process, so that a test knows when each one left.
"""

import ctypes
import ctypes.util
import threading
import time

_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_NO_EVENT_MASK = 0
_NET_WM_STATE_REMOVE = 0
_NET_WM_STATE_ADD = 1
_NET_WM_STATE_TOGGLE = 2


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _Event(ctypes.Union):
    # XEvent is a union padded to 24 longs.
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _load_xlib():
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    xlib = ctypes.CDLL(name)
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    return xlib


class _Connection:
    def __init__(self, display_name):
        self.xlib = _load_xlib()
        self.display = self.xlib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the X display {display_name}")

    def atom(self, name):
        return self.xlib.XInternAtom(self.display, name.encode(), 0)

    def close(self):
        if self.display:
            self.xlib.XCloseDisplay(self.display)
            self.display = None


def send_delete_window(display_name, window_id):
    """Asks the window to close, as a window manager's close button does. Returns time.monotonic_ns() just before
    the request was sent."""
    connection = _Connection(display_name)
    try:
        event = _Event()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window_id
        event.xclient.message_type = connection.atom("WM_PROTOCOLS")
        event.xclient.format = 32
        event.xclient.data[0] = connection.atom("WM_DELETE_WINDOW")
        event.xclient.data[1] = 0  # CurrentTime
        sent = time.monotonic_ns()
        connection.xlib.XSendEvent(connection.display, window_id, 0, _NO_EVENT_MASK, ctypes.byref(event))
        connection.xlib.XSync(connection.display, 0)
    finally:
        connection.close()
    return sent


class KeyPresser:
    """Real key events (XTEST) to whatever window has the focus, each press stamped with time.monotonic_ns() just
    before it is sent: the steady clock of the programs' measuring log."""

    def __init__(self, display_name):
        self._connection = _Connection(display_name)
        name = ctypes.util.find_library("Xtst") or "libXtst.so.6"
        self._xtst = ctypes.CDLL(name)
        self._xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xlib = self._connection.xlib
        xlib.XStringToKeysym.restype = ctypes.c_ulong
        xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

    def press(self, key_name):
        """Presses and releases the key named as X names its keysym ("Right", "Return"); returns the time the press
        was sent."""
        xlib = self._connection.xlib
        keycode = xlib.XKeysymToKeycode(self._connection.display, xlib.XStringToKeysym(key_name.encode()))
        if keycode == 0:
            raise RuntimeError(f"no key for {key_name!r} on this keyboard")
        sent = time.monotonic_ns()
        self._xtst.XTestFakeKeyEvent(self._connection.display, keycode, 1, 0)
        xlib.XFlush(self._connection.display)
        self._xtst.XTestFakeKeyEvent(self._connection.display, keycode, 0, 0)
        xlib.XSync(self._connection.display, 0)
        return sent

    def close(self):
        self._connection.close()


class FullscreenRequestWatch:
    """Records the full-screen requests (_NET_WM_STATE add/remove _NET_WM_STATE_FULLSCREEN) that windows send to
    the root window: "add", "remove" or "toggle", in order, for the given window."""

    def __init__(self, display_name, window_id):
        self._window_id = window_id
        self._connection = _Connection(display_name)
        self._state_atom = self._connection.atom("_NET_WM_STATE")
        self._fullscreen_atom = self._connection.atom("_NET_WM_STATE_FULLSCREEN")
        root = self._connection.xlib.XDefaultRootWindow(self._connection.display)
        # A client message sent to the root with SubstructureNotify in its mask reaches every client that selected
        # that mask there; no need to be the window manager.
        self._connection.xlib.XSelectInput(self._connection.display, root, _SUBSTRUCTURE_NOTIFY_MASK)
        self._connection.xlib.XSync(self._connection.display, 0)
        self._requests = []
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        xlib = self._connection.xlib
        event = _Event()
        while not self._stop.is_set():
            while xlib.XPending(self._connection.display) > 0:
                xlib.XNextEvent(self._connection.display, ctypes.byref(event))
                message = event.xclient
                if (event.type == _CLIENT_MESSAGE and message.message_type == self._state_atom
                        and message.window == self._window_id
                        and self._fullscreen_atom in (message.data[1], message.data[2])):
                    action = {_NET_WM_STATE_REMOVE: "remove", _NET_WM_STATE_ADD: "add",
                              _NET_WM_STATE_TOGGLE: "toggle"}.get(message.data[0], str(message.data[0]))
                    with self._lock:
                        self._requests.append(action)
            time.sleep(0.01)

    def requests(self):
        with self._lock:
            return list(self._requests)

    def wait_for(self, count, timeout_seconds):
        deadline = time.monotonic() + timeout_seconds
        while time.monotonic() < deadline:
            if len(self.requests()) >= count:
                return self.requests()
            time.sleep(0.02)
        return self.requests()

    def close(self):
        self._stop.set()
        self._thread.join()
        self._connection.close()
