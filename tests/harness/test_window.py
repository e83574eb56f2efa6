"""A window the test makes itself on the X server, as a screensaver daemon makes one for its program, through libX11
with ctypes. The window lives as long as this connection: close() destroys it."""

import ctypes
import ctypes.util

_CW_BACK_PIXEL = 1 << 1
_CW_OVERRIDE_REDIRECT = 1 << 9


class _SetWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
        ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong),
    ]


def _load_xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XCreateWindow.restype = ctypes.c_ulong
    xlib.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                                   ctypes.c_ulong, ctypes.POINTER(_SetWindowAttributes)]
    xlib.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
    xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    return xlib


class TestWindow:
    """An override-redirect window (no window manager moves or decorates it, as with a daemon's full-screen window)
    of width x height at (x, y), mapped and grey until its program draws."""

    def __init__(self, display_name, width, height, x=0, y=0):
        self._xlib = _load_xlib()
        self._display = self._xlib.XOpenDisplay(display_name.encode())
        if not self._display:
            raise RuntimeError(f"cannot open the display {display_name}")
        attributes = _SetWindowAttributes()
        attributes.override_redirect = 1
        attributes.background_pixel = 0x606060  # neither black nor a palette colour: an undrawn window shows
        root = self._xlib.XDefaultRootWindow(self._display)
        # CopyFromParent (0) for the depth, the class and the visual.
        self.id = self._xlib.XCreateWindow(self._display, root, x, y, width, height, 0, 0, 1, None,
                                           _CW_OVERRIDE_REDIRECT | _CW_BACK_PIXEL, ctypes.byref(attributes))
        self._xlib.XMapRaised(self._display, self.id)
        self._xlib.XSync(self._display, 0)

    def mark_as_virtual_root(self):
        """Sets __SWM_VROOT on the window, naming itself, as a desktop marks the window it draws its background in."""
        xa_window = 33  # XA_WINDOW
        prop_mode_replace = 0
        value = ctypes.c_ulong(self.id)  # format 32 data is an array of longs in Xlib
        atom = self._xlib.XInternAtom(self._display, b"__SWM_VROOT", 0)
        self._xlib.XChangeProperty(self._display, self.id, atom, xa_window, 32, prop_mode_replace,
                                   ctypes.byref(value), 1)
        self._xlib.XSync(self._display, 0)

    def resize(self, width, height):
        self._xlib.XResizeWindow(self._display, self.id, width, height)
        self._xlib.XSync(self._display, 0)

    def close(self):
        if self._display:
            self._xlib.XDestroyWindow(self._display, self.id)
            self._xlib.XCloseDisplay(self._display)
            self._display = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
        return False
