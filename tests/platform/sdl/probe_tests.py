"""The SDL backend end to end: the window probe (window_probe.cpp) in a real X server, with real key events.

    python3 -B -m tests.platform.sdl.probe_tests
        --probe BUILD/tests/platform/sdl/window_probe [--video-start-failure BUILD/.../video_start_failure.so]
        [--artifacts DIR] [unittest names...]

Exit status 77 when Xvfb is missing (for CTest's SKIP_RETURN_CODE); the no-display tests need no X server.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from tests.harness import window_harness as harness
from tests.harness import x11_client

PROBE = None
VIDEO_START_FAILURE = None
ARTIFACTS = None
TITLE = "window_probe"
WIDTH, HEIGHT = harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT


def probe_picture(keys_read=0):
    """The probe's test picture, as probe_picture.h draws it, after `keys_read` keys."""
    colours = bytearray(x // 40 for _ in range(HEIGHT) for x in range(WIDTH))
    for y in range(200, 216):
        for x in range(300, 316):
            colours[y * WIDTH + x] = 14 if (x + y) % 2 == 0 else 1
    colours[0] = 15
    colours[WIDTH * HEIGHT - 1] = 0
    if keys_read > 0:
        for y in range(HEIGHT - 32, HEIGHT):
            for x in range(32):
                colours[y * WIDTH + x] = 1 + keys_read % 15
    return bytes(colours)


def shows_whole_picture(image, size, place):
    """Whether a screenshot of `size` shows the whole test picture scaled to `place` (left, top, width, height),
    black around it: the middle of each of its 16 stripes (colour x // 40), half-way down, and two corners."""
    width, height = size
    left, top, picture_width, picture_height = place
    if (image.width, image.height) != (width, height):
        return False
    y = top + picture_height // 2
    stripes = [image.pixel(left + (40 * colour + 20) * picture_width // 640, y) for colour in range(16)]
    border = [image.pixel(x, y) for x, y in ((0, 0), (width - 1, height - 1))
              if not (left <= x < left + picture_width and top <= y < top + picture_height)]
    return stripes == harness.PALETTE and all(pixel == (0, 0, 0) for pixel in border)


def wait_for_whole_picture(test, run, window, size, place, timeout_seconds=10):
    deadline = time.monotonic() + timeout_seconds
    while not shows_whole_picture(run.screenshot(window, f"{size[0]}x{size[1]}"), size, place):
        test.assertLess(time.monotonic(), deadline, f"the {size[0]}x{size[1]} window does not show the whole "
                        f"picture at {place[2]}x{place[3]}")
        time.sleep(0.1)


class ProbeWindowTest(unittest.TestCase):
    """Each test runs the probe in the X server that the class starts."""

    server = None

    @classmethod
    def setUpClass(cls):
        folder = os.path.join(ARTIFACTS, cls.__name__)
        cls.server = harness.XServer(artifacts=folder).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)

    def start(self, *arguments, wait_until_shown=True):
        run = self.server.run([PROBE, *arguments], name=self._testMethodName)
        self.addCleanup(run.__exit__, None, None, None)
        window = run.wait_for_window(TITLE)
        if wait_until_shown:
            run.wait_for_line("shown")
        return run, window

    def finish(self, run, window, status=0):
        run.close(window)
        run.expect_exit(status)
        self.assertEqual(run.lines()[-1], "stopped")

    def expect_lines_after_shown(self, run, expected, timeout_seconds=10):
        """The lines after "shown" are exactly `expected`: waits for them, then a little longer for any extra."""
        count = run.lines().index("shown") + 1 + len(expected)
        lines = run.wait_for_lines(count, timeout_seconds)
        time.sleep(0.3)
        self.assertEqual(run.lines()[lines.index("shown") + 1:], expected)


class PictureTests(ProbeWindowTest):
    def test_picture_fills_the_window_at_the_largest_whole_scale(self):
        run, window = self.start()
        # A 1280x1024 desktop holds the picture twice: the window is 1280x960 and shows each pixel as 2x2.
        self.assertEqual(run.geometry(window)[2:], (1280, 960))
        picture = run.wait_for_picture(window, lambda shown: shown.colours == probe_picture())
        self.assertEqual((picture.scale, picture.left, picture.top), (2, 0, 0))
        self.finish(run, window)

    def test_golden_pictures_round_trip_through_png(self):
        # The golden files later tests compare with are PNGs in palette colours; read back, they give the colours.
        path = os.path.join(ARTIFACTS, "probe-golden.png")
        harness.Picture(probe_picture(3), 1, 0, 0).to_image().save_png(path)
        self.assertEqual(harness.colours_of_palette_image(harness.Image.load(path)), probe_picture(3))

    def test_the_window_is_black_until_the_graphics_screen_is_shown(self):
        run, window = self.start("--show-after-key", wait_until_shown=False)
        black = run.wait_for_picture(window, lambda shown: shown.count_of(0) == WIDTH * HEIGHT)
        self.assertEqual(black.scale, 2)
        time.sleep(0.3)
        self.assertEqual(harness.read_picture(run.screenshot(window, "still-black")).count_of(0), WIDTH * HEIGHT)
        self.assertNotIn("shown", run.lines())
        run.press(window, "a")
        run.wait_for_line("shown")
        # The key's box (colour 2 after one key) shows that a change after the switch reaches the window too.
        run.wait_for_picture(window, lambda shown: shown.colours == probe_picture(1))
        self.assertEqual(run.lines(), ["key 97", "shown"])
        self.finish(run, window)

    def test_each_drawing_change_reaches_the_window(self):
        run, window = self.start()
        for keys_read in range(1, 4):
            run.press(window, "space")
            run.wait_for_picture(window, lambda shown, k=keys_read: shown.colours == probe_picture(k),
                                 label=f"after-{keys_read}-keys")
        self.finish(run, window)

    def test_a_resized_window_keeps_a_whole_scale_centred_on_black(self):
        run, window = self.start()
        # The window stays on the 1280x1024 screen, whose content is all a screenshot can show.
        self.server.tool("xdotool", "windowmove", "--sync", str(window), "0", "0")
        cases = [((1280, 1024), (2, 0, 32)), ((1279, 1024), (1, 319, 272)), ((1000, 800), (1, 180, 160)),
                 ((640, 480), (1, 0, 0))]
        for (width, height), (scale, left, top) in cases:
            with self.subTest(size=(width, height)):
                run.resize(window, width, height)
                picture = run.wait_for_picture(
                    window, lambda shown, at=(left, top): (shown.left, shown.top) == at
                    and shown.colours == probe_picture(), label=f"{width}x{height}")
                self.assertEqual(picture.scale, scale)
        self.finish(run, window)

    def test_a_window_below_640x480_shows_the_whole_picture_scaled_down(self):
        run, window = self.start()
        # A window manager keeps the window at 640x480 at least; where none does (Xvfb has none, and a full screen
        # on a smaller display is smaller), the picture is scaled down whole, not cut at the edges.
        hints = self.server.tool("xprop", "-id", str(window), "WM_NORMAL_HINTS")
        self.assertIn("program specified minimum size: 640 by 480", hints)
        self.server.tool("xdotool", "windowmove", "--sync", str(window), "0", "0")
        # Window size, and the picture's place in it: left, top, width, height.
        cases = [((320, 240), (0, 0, 320, 240)), ((600, 400), (33, 0, 533, 400)), ((500, 480), (0, 52, 500, 375))]
        for (width, height), (left, top, picture_width, picture_height) in cases:
            with self.subTest(size=(width, height)):
                run.resize(window, width, height)
                wait_for_whole_picture(self, run, window, (width, height),
                                       (left, top, picture_width, picture_height))
        self.finish(run, window)

    def test_the_presenter_sleeps_while_nothing_changes(self):
        run, window = self.start()
        run.wait_for_picture(window, lambda shown: shown.colours == probe_picture())
        before = run.cpu_seconds()
        time.sleep(2.0)
        used = run.cpu_seconds() - before
        # A thread that spins uses the whole 2 s; the frame clock and the program's short waits use a few percent.
        self.assertLess(used, 0.6, f"the idle program used {used:.2f} s of processor time in 2 s")
        self.finish(run, window)


class KeyboardTests(ProbeWindowTest):
    # xdotool key names, and the key string the program reads for each.
    KEYS = [
        ("F11", "key 0 133"), ("F12", "key 0 134"), ("F10", "key 0 68"), ("F1", "key 0 59"),
        ("shift+F1", "key 0 84"), ("ctrl+F1", "key 0 94"), ("alt+F1", "key 0 104"), ("shift+F12", "key 0 136"),
        ("Left", "key 0 75"), ("Right", "key 0 77"), ("Up", "key 0 72"), ("Down", "key 0 80"),
        ("Home", "key 0 71"), ("End", "key 0 79"), ("Prior", "key 0 73"), ("Next", "key 0 81"),
        ("Insert", "key 0 82"), ("Delete", "key 0 83"),
        # The keypad with NumLock off gives the same strings as the grey keys.
        ("KP_Left", "key 0 75"), ("KP_Right", "key 0 77"), ("KP_Up", "key 0 72"), ("KP_Down", "key 0 80"),
        ("KP_Home", "key 0 71"), ("KP_End", "key 0 79"), ("KP_Prior", "key 0 73"), ("KP_Next", "key 0 81"),
        ("KP_Insert", "key 0 82"), ("KP_Delete", "key 0 83"),
        ("ctrl+Left", "key 0 115"), ("ctrl+Right", "key 0 116"), ("ctrl+Home", "key 0 119"),
        ("ctrl+End", "key 0 117"), ("ctrl+Prior", "key 0 132"), ("ctrl+Next", "key 0 118"),
        ("shift+Tab", "key 0 15"), ("alt+x", "key 0 45"), ("alt+q", "key 0 16"), ("alt+1", "key 0 120"),
        ("alt+0", "key 0 129"), ("ctrl+2", "key 0 3"),
        ("space", "key 32"), ("Return", "key 13"), ("KP_Enter", "key 13"), ("Escape", "key 27"),
        ("Tab", "key 9"), ("BackSpace", "key 8"), ("ctrl+a", "key 1"),
        ("plus", "key 43"), ("minus", "key 45"), ("period", "key 46"), ("0", "key 48"),
        ("KP_Add", "key 43"), ("KP_Subtract", "key 45"), ("a", "key 97"), ("shift+a", "key 65"),
    ]

    def test_keys_reach_the_program_as_pc_key_strings_once_each(self):
        run, window = self.start()
        run.press(window, *[name for name, _ in self.KEYS])
        self.expect_lines_after_shown(run, [line for _, line in self.KEYS])
        self.finish(run, window)

    def test_break_key_combinations_are_break_presses_not_keys(self):
        run, window = self.start()
        # Pause and Scroll Lock alone give nothing; "z" at the end shows that everything before it has been seen.
        run.press(window, "ctrl+Pause", "Pause", "ctrl+c", "Scroll_Lock", "ctrl+Scroll_Lock", "z")
        self.expect_lines_after_shown(run, ["break", "break", "break", "key 122"])
        self.finish(run, window)

    def test_alt_enter_toggles_fullscreen_and_never_reaches_the_program(self):
        run, window = self.start()
        watch = x11_client.FullscreenRequestWatch(self.server.display, window)
        self.addCleanup(watch.close)
        run.press(window, "alt+Return")
        self.assertEqual(watch.wait_for(1, 10), ["add"])
        run.press(window, "alt+KP_Enter")
        self.assertEqual(watch.wait_for(2, 10), ["add", "remove"])
        run.press(window, "z")
        self.expect_lines_after_shown(run, ["key 122"])
        self.finish(run, window)

    def test_printable_characters_come_as_typed_on_each_layout(self):
        typed = "+-.0@aZ"
        expected = [f"key {ord(character)}" for character in typed]
        run, window = self.start()
        self.addCleanup(self.server.set_keyboard_layout, "us")
        lines = []
        for layout in ("us", "de", "fr"):
            with self.subTest(layout=layout):
                self.server.set_keyboard_layout(layout)
                run.type_text(window, typed)
                lines += expected
                self.expect_lines_after_shown(run, lines)
        self.finish(run, window)

    def test_a_held_key_repeats(self):
        run, window = self.start()
        run.hold_key(window, "a", 1.5)
        run.press(window, "z")
        lines = run.wait_for_line("key 122")
        presses = lines[lines.index("shown") + 1:-1]
        self.assertEqual(set(presses), {"key 97"})
        self.assertGreaterEqual(len(presses), 3, "holding a key for 1.5 s gave no repeats")
        self.finish(run, window)


class EndingTests(ProbeWindowTest):
    def test_closing_the_window_ends_the_program_with_its_status(self):
        run, window = self.start("--exit-status", "3")
        self.finish(run, window, status=3)

    def test_first_sigint_is_a_break_press_and_the_second_ends_the_program(self):
        run, window = self.start()
        run.signal(signal.SIGINT)
        run.wait_for_line("break")
        time.sleep(0.5)
        self.assertIsNone(run.process.poll(), "the first SIGINT ended the program")
        run.signal(signal.SIGINT)
        run.expect_exit(0)
        self.assertEqual(run.lines()[-2:], ["break", "stopped"])

    def test_sigterm_and_sighup_end_the_program_at_once_even_in_a_long_sleep(self):
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                run = self.server.run([PROBE, "--sleep-ms", "600000"], name=f"{self._testMethodName}-{number.name}")
                self.addCleanup(run.__exit__, None, None, None)
                run.wait_for_window(TITLE)
                time.sleep(0.3)
                started = time.monotonic()
                run.signal(number)
                run.expect_exit(0, timeout_seconds=5)
                self.assertLess(time.monotonic() - started, 5)
                self.assertEqual(run.lines()[0], "slept")
                self.assertEqual(run.lines()[-1], "stopped")


class WindowManagerTests(unittest.TestCase):
    """Under a real window manager (openbox), which honours the window's size hints and full-screen requests, on a
    512x384 display: smaller than the picture."""

    def test_the_window_keeps_640x480_and_full_screen_scales_the_picture_down_to_the_display(self):
        server = harness.XServer(width=512, height=384, window_manager=True,
                                 artifacts=os.path.join(ARTIFACTS, type(self).__name__)).__enter__()
        self.addCleanup(server.__exit__, None, None, None)
        run = server.run([PROBE], name=self._testMethodName)
        self.addCleanup(run.__exit__, None, None, None)
        window = run.wait_for_window(TITLE)
        run.wait_for_line("shown")
        self.assertEqual(run.geometry(window)[2:], (640, 480))
        # Asked for less, the window manager keeps the minimum size.
        server.tool("xdotool", "windowsize", str(window), "320", "240")
        time.sleep(1.0)
        self.assertEqual(run.geometry(window)[2:], (640, 480))
        # Full screen: the display's 512x384, with the whole picture scaled down to it.
        run.press(window, "alt+Return")
        wait_for_whole_picture(self, run, window, (512, 384), (0, 0, 512, 384))
        # And back: the window at its minimum size again. (Larger than the display, it cannot be read back whole:
        # a screenshot shows only what is on the screen.)
        run.press(window, "alt+Return")
        deadline = time.monotonic() + 10
        while run.geometry(window)[2:] != (640, 480):
            self.assertLess(time.monotonic(), deadline, f"the window is {run.geometry(window)[2:]} after full screen")
            time.sleep(0.1)
        run.close(window)
        run.expect_exit(0)


    def test_bursts_of_alt_enter_switch_full_screen_and_give_the_program_no_key(self):
        # Ten toggles a burst, as fast as xdotool sends them: during each full-screen switch the focus moves, the
        # desktop lifts Alt for the window (a key-up it never saw pressed), and a Return can come without it.
        server = harness.XServer(width=800, height=600, window_manager=True,
                                 artifacts=os.path.join(ARTIFACTS, type(self).__name__)).__enter__()
        self.addCleanup(server.__exit__, None, None, None)
        run = server.run([PROBE], name=self._testMethodName)
        self.addCleanup(run.__exit__, None, None, None)
        window = run.wait_for_window(TITLE)
        run.wait_for_line("shown")
        for burst in range(6):
            run.press(window, *["alt+Return"] * 10, delay_ms=0)
            time.sleep(0.2 * burst)  # the next burst at another moment of the switch
        # A marker key: everything pressed before it has been read once it comes.
        run.press(window, "z")
        lines = run.wait_for_lines(run.lines().index("shown") + 2)
        time.sleep(0.3)
        self.assertEqual(run.lines()[lines.index("shown") + 1:], ["key 122"])
        run.close(window)
        run.expect_exit(0)


class VideoStartTests(ProbeWindowTest):
    def test_a_failed_video_start_on_a_display_that_answers_gives_sdls_reason(self):
        env = {"LD_PRELOAD": VIDEO_START_FAILURE,
               # Under AddressSanitizer the preloaded library comes before the sanitizer's runtime.
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}
        run = self.server.run([PROBE], extra_env=env, name=self._testMethodName)
        self.addCleanup(run.__exit__, None, None, None)
        run.expect_exit(1)
        lines = run.stderr().splitlines()
        self.assertEqual(lines, ["window_probe: cannot open a window (SDL's video cannot start: the video start was "
                                 "refused for the test); it needs a graphical display, such as an X server named by "
                                 "DISPLAY"])

    def test_a_display_that_does_not_answer_is_named(self):
        # The same ending when the display named is not there at all.
        run = self.server.run([PROBE], extra_env={"DISPLAY": ":4321"}, name=self._testMethodName)
        self.addCleanup(run.__exit__, None, None, None)
        run.expect_exit(1)
        self.assertIn('the X display ":4321" does not answer', run.stderr())


class NoDisplayTests(unittest.TestCase):
    """No X server at all: one line on standard error, exit status 1."""

    def run_probe(self, env_changes, timeout=20):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env.update(env_changes)
        return subprocess.run([PROBE], env=env, capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)

    def expect_one_line_failure(self, completed, mentions):
        self.assertEqual(completed.returncode, 1)
        self.assertEqual(completed.stdout, b"")
        lines = completed.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, f"expected one line on stderr, got {lines}")
        self.assertTrue(lines[0].startswith("window_probe: cannot open a window"), lines[0])
        self.assertIn("graphical display", lines[0])
        for text in mentions:
            self.assertIn(text, lines[0])

    def test_without_display_the_program_says_so_in_one_line(self):
        self.expect_one_line_failure(self.run_probe({}), ["DISPLAY is not set"])

    def test_an_unreachable_display_is_named(self):
        self.expect_one_line_failure(self.run_probe({"DISPLAY": ":4321"}), ['":4321"'])

    def test_a_driver_asked_for_by_name_is_used(self):
        env = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["SDL_VIDEODRIVER"] = "offscreen"
        process = subprocess.Popen([PROBE], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   stdin=subprocess.DEVNULL)
        try:
            self.assertEqual(process.stdout.readline(), b"shown\n")
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(timeout=10), 0)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.stdout.close()
            process.stderr.close()


def main(argv):
    global PROBE, VIDEO_START_FAILURE, ARTIFACTS
    rest = []
    index = 0
    while index < len(argv):
        if argv[index] == "--probe":
            PROBE = os.path.abspath(argv[index + 1])
            index += 2
        elif argv[index] == "--video-start-failure":
            VIDEO_START_FAILURE = os.path.abspath(argv[index + 1])
            index += 2
        elif argv[index] == "--artifacts":
            ARTIFACTS = os.path.abspath(argv[index + 1])
            index += 2
        else:
            rest.append(argv[index])
            index += 1
    if PROBE is None:
        print("probe_tests.py: --probe PATH is needed", file=sys.stderr)
        return 2
    ARTIFACTS = ARTIFACTS or tempfile.mkdtemp(prefix="window-probe-")
    os.makedirs(ARTIFACTS, exist_ok=True)
    return harness.run_test_groups(rest, ARTIFACTS)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
