"""Runs a program's window in a private X server and looks at it, for the window tests.

    with XServer() as x:                                   # Xvfb on a free display, 1280x1024x24
        with x.run([program, args...]) as run:              # the program with DISPLAY set
            window = run.wait_for_window("worm")           # xdotool search --sync --name
            picture = run.wait_for_picture(window, lambda p: p.has_colour(13))
            run.press(window, "F11", "Left")               # real key events (xdotool, XTEST)
            run.close(window)                              # as a window manager's close button does
            run.expect_exit(0)                             # and no process of it is left

Screenshots are taken with xwd and converted by ImageMagick (/usr/bin/convert); each one is kept in the run's
artifact folder. A Picture is the window's content read back as the 640x480 colour numbers: reading it checks that
the window shows only palette colours, that the picture fills 640k x 480k pixels at a whole-number scale k
(each screen pixel a uniform k x k block), centred, and that the border around it is black.

Needs Python 3 alone (plus Xvfb, xdotool, xwd, xwininfo and ImageMagick). SKIP_STATUS is the exit status for CTest's
SKIP_RETURN_CODE when Xvfb is missing.
"""

import collections
import os
import re
import shlex
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from tests.harness import x11_client

SKIP_STATUS = 77
CONVERT = "/usr/bin/convert"
SCREEN_WIDTH = 640
SCREEN_HEIGHT = 480

PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]


class Skip(Exception):
    """The tests cannot run here (no Xvfb)."""


class CheckFailed(AssertionError):
    pass


def require_tools():
    if shutil.which("Xvfb") is None:
        raise Skip("Xvfb is not installed, so the window cannot be tested (apt-get install xvfb)")
    missing = [tool for tool in ("xdotool", "xwd", "xwininfo") if shutil.which(tool) is None]
    if not os.access(CONVERT, os.X_OK):
        missing.append(CONVERT)
    if missing:
        raise CheckFailed("the window tests need " + ", ".join(missing))


def run_test_groups(groups, artifacts):
    """Runs the named unittest groups of the calling script (all when none are named) and gives the exit status:
    0 when they pass, 1 when one fails, SKIP_STATUS when a group needs the X server and its tools are missing."""
    import unittest

    needs_x = not groups or any(not name.startswith("NoDisplayTests") for name in groups)
    if needs_x:
        try:
            require_tools()
        except Skip as skip:
            print(f"SKIP: {skip}")
            return SKIP_STATUS
    program = unittest.main(argv=[sys.argv[0], "-v", *groups], exit=False)
    print(f"artifacts in {artifacts}")
    return 0 if program.result.wasSuccessful() else 1


def _run_tool(arguments, env, timeout=20, check=True):
    completed = subprocess.run(arguments, env=env, capture_output=True, timeout=timeout)
    if check and completed.returncode != 0:
        raise CheckFailed(f"{' '.join(arguments)} failed ({completed.returncode}): "
                          f"{completed.stderr.decode(errors='replace').strip()}")
    return completed.stdout.decode(errors="replace")


# --- Images ------------------------------------------------------------------------------------------------------

def _pixel_values(rgb):
    """3 bytes a pixel to one integer a pixel (red + 256 green + 65536 blue), as a memoryview of unsigned ints, so
    that rows and columns compare at C speed."""
    count = len(rgb) // 3
    padded = bytearray(4 * count)
    padded[0::4] = rgb[0::3]
    padded[1::4] = rgb[1::3]
    padded[2::4] = rgb[2::3]
    return memoryview(bytes(padded)).cast("I")


def _value_of(rgb):
    return int.from_bytes(bytes(rgb) + b"\0", "little")


_COLOUR_OF_VALUE = {_value_of(rgb): colour for colour, rgb in enumerate(PALETTE)}


class Image:
    """An RGB image: width, height and 3 bytes a pixel, rows from the top."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = bytes(rgb)
        self.values = _pixel_values(self.rgb)

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.rgb[at:at + 3])

    @staticmethod
    def from_ppm(data):
        # P6: magic, width, height, maximum, each after white space and "#" comments, then the pixels.
        fields = []
        at = 0
        while len(fields) < 4:
            while data[at:at + 1].isspace() or data[at:at + 1] == b"#":
                if data[at:at + 1] == b"#":
                    at = data.index(b"\n", at)
                at += 1
            start = at
            while data[at:at + 1] and not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise CheckFailed(f"unexpected image format {fields[0]!r} / {fields[3]!r}")
        width, height = int(fields[1]), int(fields[2])
        pixels = data[at + 1:at + 1 + 3 * width * height]
        if len(pixels) != 3 * width * height:
            raise CheckFailed("truncated image")
        return Image(width, height, pixels)

    @staticmethod
    def load(path):
        """Any image ImageMagick reads (PNG, XWD, ...)."""
        data = subprocess.run([CONVERT, path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        return Image.from_ppm(data)

    def save_png(self, path):
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        subprocess.run([CONVERT, "ppm:-", path], input=header + self.rgb, check=True)


class Picture:
    """The 640x480 colour numbers a window shows, with the scale and place it shows them at."""

    def __init__(self, colours, scale, left, top):
        self.colours = colours  # bytes, 640 * 480 colour numbers, rows from the top
        self.scale = scale
        self.left = left
        self.top = top

    def colour_at(self, x, y):
        return self.colours[y * SCREEN_WIDTH + x]

    def has_colour(self, colour):
        return bytes([colour]) in self.colours

    def count_of(self, colour):
        return self.colours.count(bytes([colour]))

    def to_image(self):
        rgb = bytearray()
        for colour in self.colours:
            rgb.extend(PALETTE[colour])
        return Image(SCREEN_WIDTH, SCREEN_HEIGHT, bytes(rgb))

    def differences_from(self, expected):
        """The (x, y, shown, expected) of each pixel that differs from `expected` (640 * 480 colour numbers)."""
        return [(index % SCREEN_WIDTH, index // SCREEN_WIDTH, shown, wanted)
                for index, (shown, wanted) in enumerate(zip(self.colours, expected)) if shown != wanted]


def whole_scale_fitting(width, height):
    return max(1, min(width // SCREEN_WIDTH, height // SCREEN_HEIGHT))


def _first_foreign_pixel(image):
    for index, value in enumerate(image.values):
        if value not in _COLOUR_OF_VALUE:
            return index % image.width, index // image.width, image.pixel(index % image.width, index // image.width)
    return None


def colours_of_palette_image(image):
    """The colour numbers of an image in palette colours (a golden picture), or CheckFailed."""
    if not set(image.values) <= _COLOUR_OF_VALUE.keys():
        x, y, rgb = _first_foreign_pixel(image)
        raise CheckFailed(f"pixel ({x}, {y}) is {rgb}, not a palette colour")
    return bytes(map(_COLOUR_OF_VALUE.__getitem__, image.values))


def read_picture(image):
    """The window's content as a Picture; CheckFailed when it shows anything but palette colours, or anything but
    the 640x480 picture at a whole-number scale, centred, on black."""
    if image.width < SCREEN_WIDTH or image.height < SCREEN_HEIGHT:
        raise CheckFailed(f"the window is {image.width}x{image.height}, smaller than the 640x480 picture")
    if not set(image.values) <= _COLOUR_OF_VALUE.keys():
        x, y, rgb = _first_foreign_pixel(image)
        raise CheckFailed(f"the window shows {rgb} at ({x}, {y}), which is not a palette colour")
    scale = whole_scale_fitting(image.width, image.height)
    left = (image.width - SCREEN_WIDTH * scale) // 2
    top = (image.height - SCREEN_HEIGHT * scale) // 2
    right = left + SCREEN_WIDTH * scale
    bottom = top + SCREEN_HEIGHT * scale
    values = image.values

    def row(y):
        return values[y * image.width:(y + 1) * image.width]

    for y in range(image.height):
        line = row(y)
        parts = [line] if (y < top or y >= bottom) else [line[:left], line[right:]]
        for part in parts:
            if any(part):
                x = next(x for x in range(image.width)
                         if (x < left or x >= right or y < top or y >= bottom) and line[x] != 0)
                raise CheckFailed(f"the border around the picture (scale {scale}, at {left}, {top}) is not black at "
                                  f"({x}, {y}): {image.pixel(x, y)}")

    colours = bytearray(SCREEN_WIDTH * SCREEN_HEIGHT)
    for screen_y in range(SCREEN_HEIGHT):
        first = row(top + screen_y * scale)[left:right]
        for dy in range(1, scale):
            if row(top + screen_y * scale + dy)[left:right] != first:
                raise CheckFailed(f"screen row {screen_y} is not {scale} identical window rows: the picture is not "
                                  f"at the whole-number scale {scale}")
        samples = first[::scale]
        for dx in range(1, scale):
            if first[dx::scale] != samples:
                raise CheckFailed(f"screen row {screen_y} is not made of {scale}-pixel-wide blocks: the picture is "
                                  f"not at the whole-number scale {scale}")
        colours[screen_y * SCREEN_WIDTH:(screen_y + 1) * SCREEN_WIDTH] = bytes(map(_COLOUR_OF_VALUE.__getitem__,
                                                                                   samples))
    return Picture(bytes(colours), scale, left, top)


# --- The X server and the program --------------------------------------------------------------------------------

class XServer:
    """Xvfb on a display number it picks itself (-displayfd), torn down on exit; with `window_manager`, openbox runs
    on it as well (Xvfb alone has none)."""

    def __init__(self, width=1280, height=1024, artifacts=None, window_manager=False, display_number=None):
        # display_number: a number of the test's own choosing instead of the lowest free one, for a test that kills
        # its server and must not see the next one made on the same number.
        self.display_number = display_number
        self.width = width
        self.height = height
        self.window_manager = window_manager
        self._manager = None
        self.artifacts = artifacts or tempfile.mkdtemp(prefix="window-test-")
        os.makedirs(self.artifacts, exist_ok=True)
        self.display = None
        self._process = None
        self._runs = 0

    def __enter__(self):
        require_tools()
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.artifacts, "xvfb.log"), "wb")
        self._process = subprocess.Popen(
            ["Xvfb", *([f":{self.display_number}"] if self.display_number is not None else []),
             "-displayfd", str(write_end), "-screen", "0", f"{self.width}x{self.height}x24",
             "-nolisten", "tcp", "-br", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
        os.close(write_end)
        log.close()
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                self.__exit__(None, None, None)
                raise CheckFailed("Xvfb did not start within 20 s (see xvfb.log)")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise CheckFailed("Xvfb ended at start (see xvfb.log)")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        if self.window_manager:
            self._start_window_manager()
        return self

    def _start_window_manager(self):
        if shutil.which("openbox") is None:
            self.__exit__(None, None, None)
            raise CheckFailed("the window manager tests need openbox")
        log = open(os.path.join(self.artifacts, "openbox.log"), "wb")
        # openbox names itself on the root window early, before it has loaded its theme (which builds the font
        # cache on a machine that has none yet); a window mapped in between is never shown. It runs its startup
        # command once it has started, so that command's mark is what the tests wait for.
        ready_mark = os.path.join(self.artifacts, "openbox-started")
        if os.path.exists(ready_mark):
            os.remove(ready_mark)
        self._manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {shlex.quote(ready_mark)}"],
                                         env=self.env(), stdout=log, stderr=log, start_new_session=True)
        log.close()
        deadline = time.monotonic() + 60
        while not os.path.exists(ready_mark) or \
                "window id" not in self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False):
            if time.monotonic() > deadline or self._manager.poll() is not None:
                self.__exit__(None, None, None)
                raise CheckFailed("openbox did not start within 60 s (see openbox.log)")
            time.sleep(0.1)

    def __exit__(self, *exception):
        if self._manager is not None and self._manager.poll() is None:
            self._manager.terminate()
            try:
                self._manager.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._manager.kill()
                self._manager.wait()
        if self._process is not None and self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        return False

    def env(self, extra=None):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        env.update(extra or {})
        return env

    def tool(self, *arguments, timeout=20, check=True):
        return _run_tool(list(arguments), self.env(), timeout=timeout, check=check)

    def set_keyboard_layout(self, layout):
        self.tool("setxkbmap", layout)

    def run(self, command, extra_env=None, name=None):
        self._runs += 1
        folder = os.path.join(self.artifacts, name or f"run{self._runs}")
        os.makedirs(folder, exist_ok=True)
        return ProgramRun(self, command, self.env(extra_env), folder)

    def kill(self):
        """Kills the X server at once (SIGKILL), under whatever runs on it."""
        if self._process is not None and self._process.poll() is None:
            self._process.kill()
            self._process.wait()


class ProgramRun:
    """A program started under the X server; its standard output is read line by line as it comes."""

    def __init__(self, server, command, env, artifacts):
        self.server = server
        self.command = command
        self.artifacts = artifacts
        self._stderr_path = os.path.join(artifacts, "stderr.txt")
        self._stderr = open(self._stderr_path, "wb")
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=self._stderr)
        self._lines = []
        self._stdout_ended = False
        self._lines_changed = threading.Condition()
        self._reader = threading.Thread(target=self._read_stdout, daemon=True)
        self._reader.start()
        self._shots = 0
        self._descendants = set()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._reader.join(timeout=5)
        self.process.stdout.close()
        self._stderr.close()
        return False

    def _read_stdout(self):
        for raw in self.process.stdout:
            with self._lines_changed:
                self._lines.append(raw.decode(errors="replace").rstrip("\n"))
                self._lines_changed.notify_all()
        with self._lines_changed:
            self._stdout_ended = True
            self._lines_changed.notify_all()

    # --- Standard output and error ---
    def lines(self):
        with self._lines_changed:
            return list(self._lines)

    def wait_for_lines(self, count, timeout_seconds=10):
        """The first `count` lines of standard output, waiting for them; CheckFailed when they do not come."""
        deadline = time.monotonic() + timeout_seconds
        with self._lines_changed:
            while len(self._lines) < count:
                left = deadline - time.monotonic()
                if left <= 0 or self._stdout_ended:
                    raise CheckFailed(f"expected {count} lines from the program, got {len(self._lines)}: "
                                      f"{self._lines}")
                self._lines_changed.wait(left)
            return list(self._lines[:count])

    def wait_for_line(self, line, timeout_seconds=10):
        """Standard output up to now, once `line` is among it; CheckFailed when it does not come."""
        deadline = time.monotonic() + timeout_seconds
        with self._lines_changed:
            while line not in self._lines:
                left = deadline - time.monotonic()
                if left <= 0 or self._stdout_ended:
                    raise CheckFailed(f"the program did not print {line!r}; it printed {self._lines}; "
                                      f"stderr: {self.stderr()!r}")
                self._lines_changed.wait(left)
            return list(self._lines)

    def stderr(self):
        self._stderr.flush()
        with open(self._stderr_path, "rb") as stream:
            return stream.read().decode(errors="replace")

    # --- The window ---
    def wait_for_window(self, title, timeout_seconds=20):
        """The id of the program's window named `title` (the whole name), once it is there."""
        try:
            output = self.server.tool("xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{title}$",
                                      timeout=timeout_seconds)
        except subprocess.TimeoutExpired:
            raise CheckFailed(f"no window named {title!r} within {timeout_seconds} s; stderr: {self.stderr()!r}; "
                              f"{self._state_for_a_failure()}")
        window = int(output.split()[0])
        self._record_descendants()
        return window

    def _state_for_a_failure(self):
        """What a failure to start needs to be understood: the program's output, where each of its threads waits,
        the display's windows and, under a window manager, the manager's log. Also kept in the artifact folder."""
        status = self.process.poll()
        parts = [f"standard output {self.lines()}", "running" if status is None else f"ended with status {status}"]
        if status is None:
            waits = []
            for task in sorted(os.listdir(f"/proc/{self.process.pid}/task")):
                try:
                    with open(f"/proc/{self.process.pid}/task/{task}/comm") as comm, \
                            open(f"/proc/{self.process.pid}/task/{task}/wchan") as wchan:
                        # Numbered worker threads (llvmpipe-0, llvmpipe-1, ...) count as one kind.
                        kind = re.sub(r"-?[0-9]+$", "", comm.read().strip())
                        waits.append(f"{kind}: {wchan.read().strip() or '-'}")
                except OSError:
                    pass
            counted = collections.Counter(waits)
            parts.append("threads waiting in " + ", ".join(f"{count} x {wait}" for wait, count in counted.items()))
        windows = self.server.tool("xwininfo", "-root", "-tree", check=False)
        parts.append("windows: " + " | ".join(line.strip() for line in windows.splitlines()[:30] if line.strip()))
        manager_log = os.path.join(self.server.artifacts, "openbox.log")
        if os.path.exists(manager_log):
            with open(manager_log, "rb") as stream:
                parts.append("openbox.log: " + stream.read()[-2000:].decode(errors="replace"))
        state = "; ".join(parts)
        with open(os.path.join(self.artifacts, "failure-state.txt"), "w") as stream:
            stream.write(state + "\n")
        return state

    def geometry(self, window):
        """(left, top, width, height) of the window on the screen."""
        info = self.server.tool("xwininfo", "-id", str(window))
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def screenshot(self, window, label="shot"):
        """The window's content as an Image; the PNG stays in the artifact folder."""
        self._shots += 1
        base = os.path.join(self.artifacts, f"{self._shots:02d}-{label}")
        self.server.tool("xwd", "-silent", "-id", str(window), "-out", base + ".xwd")
        subprocess.run([CONVERT, "xwd:" + base + ".xwd", base + ".png"], check=True)
        image = Image.load("xwd:" + base + ".xwd")
        os.remove(base + ".xwd")
        return image

    def wait_for_picture(self, window, condition=lambda picture: True, timeout_seconds=10, label="picture"):
        """The window's Picture once `condition(picture)` holds. The window is read again and again until then, so
        the test does not depend on how soon the next frame is presented; CheckFailed with the last reason when the
        time is up."""
        deadline = time.monotonic() + timeout_seconds
        reason = "no screenshot taken"
        while True:
            try:
                picture = read_picture(self.screenshot(window, label))
                if condition(picture):
                    return picture
                reason = "the condition did not hold"
            except CheckFailed as failure:
                reason = str(failure)
            if time.monotonic() >= deadline:
                raise CheckFailed(f"the window did not show the expected picture within {timeout_seconds} s: "
                                  f"{reason} (screenshots in {self.artifacts})")
            time.sleep(0.1)

    # --- Input ---
    def focus(self, window):
        self.server.tool("xdotool", "windowfocus", "--sync", str(window))

    def press(self, window, *keys, delay_ms=30):
        """Key presses as xdotool names them ("F11", "Left", "plus", "ctrl+Pause", "alt+Return")."""
        self.focus(window)
        self.server.tool("xdotool", "key", "--delay", str(delay_ms), *keys)

    def type_text(self, window, text, delay_ms=30):
        """Characters as typed on the X server's current keyboard layout."""
        self.focus(window)
        self.server.tool("xdotool", "type", "--delay", str(delay_ms), text)

    def hold_key(self, window, key, seconds):
        self.focus(window)
        self.server.tool("xdotool", "keydown", key)
        time.sleep(seconds)
        self.server.tool("xdotool", "keyup", key)

    def resize(self, window, width, height):
        self.server.tool("xdotool", "windowsize", "--sync", str(window), str(width), str(height))

    def close(self, window):
        """Closes the window as a window manager's close button does (WM_DELETE_WINDOW). (xdotool windowclose
        destroys the window under the program instead, which no desktop does.) Returns time.monotonic_ns() as the
        request left."""
        return x11_client.send_delete_window(self.server.display, window)

    def signal(self, number):
        self.process.send_signal(number)

    def cpu_seconds(self):
        """The processor time the program has used so far (all its threads)."""
        with open(f"/proc/{self.process.pid}/stat") as stream:
            fields = stream.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    # --- The end ---
    def _record_descendants(self):
        """Notes the program's child processes, to check after its end that none is left."""
        children = {self.process.pid}
        changed = True
        while changed:
            changed = False
            for entry in os.listdir("/proc"):
                if not entry.isdigit() or int(entry) in children:
                    continue
                try:
                    with open(f"/proc/{entry}/stat") as stream:
                        parent = int(stream.read().rsplit(")", 1)[1].split()[1])
                except (OSError, ValueError, IndexError):
                    continue
                if parent in children:
                    children.add(int(entry))
                    changed = True
        self._descendants |= children - {self.process.pid}

    def expect_exit(self, status=0, timeout_seconds=10):
        """Waits for the program to end; CheckFailed unless it ends with `status` and leaves no process behind."""
        try:
            returned = self.process.wait(timeout=timeout_seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise CheckFailed(f"the program did not end within {timeout_seconds} s; it printed {self.lines()}")
        self._reader.join(timeout=5)
        if returned != status:
            raise CheckFailed(f"the program ended with status {returned}, expected {status}; "
                              f"stderr: {self.stderr()!r}")
        left = [pid for pid in self._descendants if os.path.exists(f"/proc/{pid}")]
        if left:
            for pid in left:
                os.kill(pid, signal.SIGKILL)
            raise CheckFailed(f"processes left behind after the program's end: {left}")
        return returned
