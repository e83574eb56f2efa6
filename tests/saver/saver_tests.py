"""wormsaver in a real X server: the window it is given (made here, as a screensaver daemon makes it), the root
window and a window of its own; the picture's scale in each, the ways it ends, its repeatable demo and its silence.

    python3 -B -m tests.saver.saver_tests --saver BUILD/saver/wormsaver [--artifacts DIR] [unittest names...]

Exit status 77 when Xvfb is missing; the no-display tests need no X server.
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from tests.harness import window_harness as harness
from tests.harness.test_window import TestWindow

SAVER = None
ARTIFACTS = None
# Timing bounds are for the optimised build; the sanitized one keeps the checks with wider bounds.
TIMING_SCALE = float(os.environ.get("WORM_TEST_TIMING_SCALE", "1"))

RED, CYAN, MAGENTA = 4, 11, 13  # the default background, ring and head colours
STATUS_ROWS = 16  # the status line: pixel rows 0 to 15 of the picture


def window_ids(server):
    """Every window on the display, from the root down."""
    tree = server.tool("xwininfo", "-root", "-tree")
    return set(re.findall(r"^\s*(0x[0-9a-f]+)", tree, re.MULTILINE))


def root_window(server):
    return int(re.search(r"Window id: (0x[0-9a-f]+)", server.tool("xwininfo", "-root")).group(1), 16)


def shows_the_worm(picture):
    return picture.has_colour(CYAN) and picture.has_colour(MAGENTA) and picture.count_of(RED) > 200000


class SaverCase(unittest.TestCase):
    window_manager = False
    screen = (1280, 1024)

    def setUp(self):
        self.server = harness.XServer(*self.screen, artifacts=os.path.join(ARTIFACTS, self.id().split(".")[-2],
                                                                           self.id().split(".")[-1]),
                                      window_manager=self.window_manager)
        self.server.__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)

    def saver(self, *arguments, window=None, extra_env=None):
        # English messages unless a test asks for another language.
        env = {"LC_ALL": "", "LC_MESSAGES": "", "LANG": "C.UTF-8"}
        env.update(extra_env or {})
        if window is not None:
            env["XSCREENSAVER_WINDOW"] = hex(window)
        run = self.server.run([SAVER, *arguments], extra_env=env)
        self.addCleanup(run.__exit__, None, None, None)
        return run

    def make_window(self, width, height, x=0, y=0):
        window = TestWindow(self.server.display, width, height, x, y)
        self.addCleanup(window.close)
        return window


class DaemonWindowTests(SaverCase):
    """XSCREENSAVER_WINDOW: the daemon's full-screen window, or its settings dialog's small preview."""

    def test_a_full_screen_window_shows_the_worm_centred_and_the_saver_makes_no_window(self):
        window = self.make_window(1024, 768)
        before = window_ids(self.server)
        run = self.saver("--seed", "3", window=window.id)
        time.sleep(1.0)
        picture = run.wait_for_picture(window.id, shows_the_worm, label="daemon-window")
        self.assertEqual((picture.scale, picture.left, picture.top), (1, 192, 144))
        self.assertEqual(window_ids(self.server), before, "the saver made a window of its own")
        self.assertIsNone(run.process.poll())

    def test_the_environment_wins_over_the_command_line(self):
        window = self.make_window(1024, 768)
        other = self.make_window(240, 180, 1030, 0)  # beside the other one
        run = self.saver("--window-id", hex(other.id), "--root", window=window.id)
        run.wait_for_picture(window.id, shows_the_worm, label="given")
        image = run.screenshot(other.id, "other")
        self.assertEqual(set(image.values), {harness._value_of((0x60, 0x60, 0x60))},
                         "the window named on the command line was drawn into")

    def test_a_preview_shows_the_whole_screen_scaled_down_and_follows_a_resize(self):
        window = self.make_window(200, 150)
        run = self.saver("--seed", "3", "--change", "0", window=window.id)
        red = harness.PALETTE[RED]

        def scaled_whole(image):
            # The status line is 16 of 480 rows, so 5 of 150: black (with its text) above, the red play area
            # below, to the preview's last row and column. A picture cut instead of scaled has 16 rows of it.
            status = [image.pixel(x, 2) for x in range(100, 200)]
            return (image.width, image.height) == (200, 150) and image.pixel(100, 8) == red and \
                image.pixel(199, 149) == red and image.pixel(0, 149) == red and red not in status

        deadline = time.monotonic() + 10 * TIMING_SCALE
        image = run.screenshot(window.id, "preview")
        while not scaled_whole(image) and time.monotonic() < deadline:
            time.sleep(0.1)
            image = run.screenshot(window.id, "preview")
        self.assertTrue(scaled_whole(image), f"the preview does not show the whole screen scaled down "
                                             f"(screenshots in {run.artifacts})")
        window.resize(800, 600)
        # Followed within half a second: the screen at 1x, centred, with the worm on it. A screenshot (xwd and two
        # conversions) can take longer than that on a busy machine, so the bound is on the time a screenshot starts
        # (xwd reads the window as it starts), and the first starts halfway rather than at once, when the saver
        # cannot have drawn yet.
        deadline = time.monotonic() + 0.5 * TIMING_SCALE
        time.sleep(0.25 * TIMING_SCALE)
        while True:
            started = time.monotonic()
            shot = run.screenshot(window.id, "resized")
            try:
                picture = harness.read_picture(shot)
                followed = (picture.scale, picture.left, picture.top) == (1, 80, 60) and shows_the_worm(picture)
            except harness.CheckFailed:
                # The window's own background, shown by the X server until the saver draws the new size.
                if time.monotonic() + 0.05 >= deadline:
                    raise
                followed = False
            if followed or time.monotonic() + 0.05 >= deadline:
                break
            time.sleep(0.05)
        self.assertLess(started, deadline, "the screenshot that shows the new size started after the half second")
        self.assertEqual((picture.scale, picture.left, picture.top), (1, 80, 60))
        self.assertTrue(shows_the_worm(picture), f"no worm in the resized window (screenshots in {run.artifacts})")


    def test_no_status_keeps_the_status_line_black_through_the_demos_changes(self):
        for arguments, status_shown in ((["--no-status"], False), ([], True)):
            with self.subTest(arguments=arguments):
                window = self.make_window(1024, 768)
                run = self.saver("--seed", "3", "--change", "1", *arguments, window=window.id)
                run.wait_for_picture(window.id, shows_the_worm)
                time.sleep(1.5)  # past the first change
                picture = harness.read_picture(run.screenshot(window.id, "status"))
                status = picture.colours[:STATUS_ROWS * harness.SCREEN_WIDTH]
                self.assertEqual(any(status), status_shown)
                run.signal(signal.SIGTERM)
                run.expect_exit(0)
                window.close()


class CommandLineWindowTests(SaverCase):
    def test_window_id_in_hexadecimal_and_in_decimal(self):
        for spelling in (hex, str):
            with self.subTest(spelling=spelling.__name__):
                window = self.make_window(700, 500)
                run = self.saver("--window-id", spelling(window.id))
                picture = run.wait_for_picture(window.id, shows_the_worm, label=spelling.__name__)
                self.assertEqual((picture.scale, picture.left, picture.top), (1, 30, 10))
                run.signal(signal.SIGTERM)
                run.expect_exit(0)
                window.close()

    def test_root_draws_on_the_root_window_at_the_scale_it_holds(self):
        before = window_ids(self.server)
        run = self.saver("-root")
        picture = run.wait_for_picture(root_window(self.server), shows_the_worm, label="root")
        self.assertEqual((picture.scale, picture.left, picture.top), (2, 0, 32))
        self.assertEqual(window_ids(self.server), before)

    def test_root_draws_on_the_virtual_root_where_a_desktop_sets_one(self):
        desktop = self.make_window(1024, 768)
        desktop.mark_as_virtual_root()
        run = self.saver("--root")
        picture = run.wait_for_picture(desktop.id, shows_the_worm, label="virtual-root")
        self.assertEqual((picture.scale, picture.left, picture.top), (1, 192, 144))

    def test_a_window_that_is_not_there_is_one_line_and_status_1(self):
        for arguments, env, expected in ((["--window-id", "0x7ffff0"], {}, ["0x7ffff0", "BadWindow"]),
                                         ([], {"XSCREENSAVER_WINDOW": "0x7ffff0"}, ["0x7ffff0", "BadWindow"]),
                                         ([], {"XSCREENSAVER_WINDOW": "nonsense"}, ["'nonsense'"])):
            with self.subTest(arguments=arguments, env=env):
                run = self.saver(*arguments, extra_env=env)
                run.expect_exit(1)
                lines = run.stderr().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("wormsaver: "), lines)
                for part in expected:
                    self.assertIn(part, lines[0])
        self.assertEqual(window_ids(self.server) - {hex(root_window(self.server))}, set(),
                         "a window was made though one was named")


class EndingTests(SaverCase):
    def _running(self, *arguments):
        window = self.make_window(1024, 768)
        run = self.saver("--seed", "9", *arguments, window=window.id)
        run.wait_for_picture(window.id, shows_the_worm)
        return window, run

    def _ends_at_once(self, run, number):
        run.signal(number)
        sent = time.monotonic()
        # A blocking wait returns as the saver ends; a wait with a timeout polls, up to 50 ms late, which is half
        # the bound. The timer kills a saver that does not end, and expect_exit then says so.
        killer = threading.Timer(10, run.process.kill)
        killer.start()
        try:
            run.process.wait()
        finally:
            killer.cancel()
        took = time.monotonic() - sent
        run.expect_exit(0, timeout_seconds=10)
        self.assertLess(took, 0.1 * TIMING_SCALE, f"signal {number} took {took * 1000:.0f} ms to end the saver")

    def test_each_of_the_three_signals_ends_it_within_100_ms_with_status_0(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number):
                _, run = self._running()
                self._ends_at_once(run, number)

    def test_sigterm_during_a_demo_change(self):
        # The demo changes once a second from its first pass; the signals land around the changes.
        for delay in (1.0, 1.02, 2.05):
            with self.subTest(delay=delay):
                window = self.make_window(1024, 768)
                run = self.saver("--seed", "9", "--change", "1", window=window.id)
                time.sleep(delay)
                self._ends_at_once(run, signal.SIGTERM)


class DemoTests(SaverCase):
    def _status_sequence(self, seconds, seed="12345", locale="C.UTF-8"):
        """The distinct status lines a run with --seed and --change 1 shows, in order, sampled for `seconds`."""
        window = self.make_window(1024, 768)
        run = self.saver("--seed", seed, "--change", "1", window=window.id,
                         extra_env={"LC_ALL": "", "LC_MESSAGES": "", "LANG": locale})
        run.wait_for_picture(window.id, shows_the_worm)
        sequence = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            image = run.screenshot(window.id, "status")
            row_bytes = 3 * image.width
            line = b"".join(image.rgb[(144 + y) * row_bytes + 3 * 192:(144 + y) * row_bytes + 3 * 832]
                            for y in range(STATUS_ROWS))
            if not sequence or sequence[-1] != line:
                sequence.append(line)
        run.signal(signal.SIGTERM)
        run.expect_exit(0)
        window.close()
        return sequence

    def test_a_fixed_seed_shows_the_same_status_messages_in_two_runs(self):
        first = self._status_sequence(6.5)
        second = self._status_sequence(6.5)
        # Six changes: the title, then a message each second (two alike in a row count as one).
        self.assertGreaterEqual(len(first), 4, "the demo changed nothing")
        # On a loaded machine the first screenshot of a run may come after its first line: the two runs are
        # compared from the first line both show, which must be one of the first two of either.
        start = next(((i, j) for i in range(2) for j in range(2) if first[i:i + 1] == second[j:j + 1]), None)
        self.assertIsNotNone(start, "the two runs begin with different status lines")
        first, second = first[start[0]:], second[start[1]:]
        common = min(len(first), len(second))
        self.assertGreaterEqual(common, 3)
        self.assertEqual(first[:common], second[:common])


    def test_the_status_words_follow_the_locale(self):
        # With seed 20 the demo's first key is F12 (demo_keys_test checks it), whose word is the edition's; numbers
        # ("L = 11") read the same in both. The lines are sampled as they come and compared as sets, so that a
        # loaded machine, on which a screenshot may come after the first change, cannot make two runs differ.
        def lines(locale):
            shown = {line for line in self._status_sequence(3.5, "20", locale) if any(line)}
            self.assertTrue(shown, f"no status message in {locale}")
            return shown

        dutch, english, british = lines("nl_NL.UTF-8"), lines("C.UTF-8"), lines("en_GB.UTF-8")
        self.assertTrue(dutch - english, "no Dutch status word that the English run does not show too")
        self.assertTrue((english & british) - dutch, "no English status word that both English runs show")


class SilenceTests(SaverCase):
    def test_no_sound_device_and_no_sound_library_even_through_the_escape_tune(self):
        audio_file = os.path.join(self.server.artifacts, "audio.raw")
        window = self.make_window(1024, 768)
        # SDL's disk driver would write this file the moment SDL's audio started.
        run = self.saver("--change", "1", "--seed", "2", window=window.id,
                         extra_env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio_file})
        run.wait_for_picture(window.id, shows_the_worm)
        # With seed 2 the demo's first key, at 1 s, is Esc (demo_keys_test checks it), which starts the tune.
        time.sleep(4)
        pid = run.process.pid
        with open(f"/proc/{pid}/maps") as maps:
            libraries = {line.split()[-1] for line in maps if "/" in line}
        sound = [name for name in libraries if re.search(r"lib(asound|pulse|pipewire|jack)", name)]
        self.assertEqual(sound, [])
        devices = [os.readlink(f"/proc/{pid}/fd/{fd}") for fd in os.listdir(f"/proc/{pid}/fd")]
        self.assertEqual([d for d in devices if d.startswith("/dev/snd")], [])
        run.signal(signal.SIGTERM)
        run.expect_exit(0)
        self.assertFalse(os.path.exists(audio_file), "SDL's audio was started")


class OwnWindowTests(SaverCase):
    window_manager = True
    screen = (1600, 1200)  # room for a window at scale 2 with the manager's frame around it

    def _own(self):
        run = self.saver("--seed", "5")
        window = run.wait_for_window("wormsaver")
        run.wait_for_picture(window, shows_the_worm, label="own")
        return run, window

    def test_a_key_a_click_or_closing_ends_it_with_status_0(self):
        for how in ("key", "click", "close"):
            with self.subTest(how=how):
                run, window = self._own()
                if how == "key":
                    run.press(window, "x")
                elif how == "click":
                    self.server.tool("xdotool", "mousemove", "--window", str(window), "100", "100", "click", "1")
                else:
                    run.close(window)
                run.expect_exit(0)

    def test_it_is_resizable_and_the_picture_follows(self):
        run, window = self._own()
        run.resize(window, 1280, 960)
        picture = run.wait_for_picture(window, lambda p: p.scale == 2 and shows_the_worm(p), label="resized")
        self.assertEqual((picture.left, picture.top), (0, 0))


class DisplayLossTests(SaverCase):
    def test_the_display_going_away_is_one_line_and_status_1(self):
        # On the root window: a window of the test's own would take this process down with the server.
        run = self.saver("--root")
        run.wait_for_picture(root_window(self.server), shows_the_worm)
        self.server.kill()
        run.expect_exit(1)
        self.assertEqual(run.stderr().strip(), "wormsaver: the display went away")

    def test_in_dutch_where_the_locale_is_dutch(self):
        run = self.saver("--root", extra_env={"LANG": "nl_NL.UTF-8"})
        run.wait_for_picture(root_window(self.server), shows_the_worm)
        self.server.kill()
        run.expect_exit(1)
        self.assertEqual(run.stderr().strip(), "wormsaver: het beeldscherm is weggevallen")


class NoDisplayTests(unittest.TestCase):
    def test_no_display_is_one_line_and_status_1(self):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES")}
        for display, language, reason in ((None, "C.UTF-8", "DISPLAY is not set"),
                                          (":7310", "C.UTF-8", "cannot open the display :7310"),
                                          (None, "nl_NL.UTF-8", "DISPLAY is niet gezet"),
                                          (":7310", "nl_NL.UTF-8", "kan het beeldscherm :7310 niet openen")):
            with self.subTest(display=display, language=language):
                run_env = dict(env, LANG=language)
                if display:
                    run_env["DISPLAY"] = display
                done = subprocess.run([SAVER], env=run_env, capture_output=True, timeout=20)
                self.assertEqual(done.returncode, 1)
                lines = done.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(reason, lines[0])


def main(argv):
    global SAVER, ARTIFACTS
    arguments = list(argv[1:])
    groups = []
    while arguments:
        argument = arguments.pop(0)
        if argument == "--saver":
            SAVER = arguments.pop(0)
        elif argument == "--artifacts":
            ARTIFACTS = arguments.pop(0)
        else:
            groups.append(argument)
    if SAVER is None:
        print("usage: saver_tests.py --saver PATH [--artifacts DIR] [tests...]", file=sys.stderr)
        return 2
    ARTIFACTS = ARTIFACTS or tempfile.mkdtemp(prefix="saver-tests-")
    return harness.run_test_groups(groups, ARTIFACTS)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
