"""The real programs (each of the build's table, BUILD/worm_programs.json) in a real X server, with real key events.

    python3 -B -m tests.desktop.program_tests --program BUILD/desktop/worm --wormsim BUILD/tools/wormsim/wormsim
        --golden tests/golden/title_dutch.png --variant first --edition dutch
        [--break-reference worm] [--artifacts DIR] [unittest names...]

The window's title and the recorder's --program are the program file's name. What the window shows is compared
with the recorder's screens (wormsim on the virtual machine) only where it does not depend on the clock or the
random numbers: the title screen, the status line's text and the break message's cells. Nothing assumes a
watchable speed: the worm may take thousands of steps a second.

--break-reference names the first-variant program whose break message a second-variant program must never show
(the same console texts). --edition gives the language of the backend's own messages on standard error.
Exit status 77 when Xvfb is missing; the no-display tests need no X server.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import types
import unittest

from tests.harness import window_harness as harness

PROGRAM = None
NAME = None
WORMSIM = None
GOLDEN = None
VARIANT = None
BREAK_REFERENCE = None
EDITION = None
ARTIFACTS = None

# The backend's own messages on standard error, as each edition writes them.
BACKEND_TEXTS = {
    "english": types.SimpleNamespace(no_window="cannot open a window", display_not_set="DISPLAY is not set",
                                     no_sound="No sound: ", display_went_away="the display went away"),
    "dutch": types.SimpleNamespace(no_window="kan geen venster openen", display_not_set="DISPLAY is niet gezet",
                                   no_sound="Geen geluid: ", display_went_away="het beeldscherm is weggevallen"),
}


def texts():
    return BACKEND_TEXTS[EDITION]

WIDTH, HEIGHT = harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT
CELL_WIDTH, CELL_HEIGHT = 8, 16
PLAY_AREA_START = 16 * WIDTH  # pixel row 16: below the status line
# The prompt: row 28 from column 18, 21 cells, in colour 11 and 5 in turn.
PROMPT_CELLS = (28, 18, 21)
PROMPT_COLOURS = (11, 5)

# Seconds on the real clock. The start (window, calibration second, tune, title) takes about 2.5 s, longer under
# the sanitizers. On a loaded machine a key may take seconds to reach the program, so the waits for what a key
# brings are long (a status message shows for 2 s from whenever its key is read, so it too is waited for that long).
START_SECONDS = 30
SCREEN_SECONDS = 20
EXIT_SECONDS = 20

# Key scripts for the recorder, the same keys as the tests press. The times only need the order: leave the prompt,
# wait until the worm screen is open and the worm crawls, then the key.
LEAVE_PROMPT = "0.5 x\n"
WORM_SCREEN_AT = 2.9
RIGHT_AT = 3.0
MESSAGE_AT = 3.5
RESTORE_AT = 5.5
BREAK_AT = 3.0


def cell_region(row, column, count):
    """The pixel indices of `count` text cells from (row, column), row by row."""
    left = (column - 1) * CELL_WIDTH
    return [y * WIDTH + x for y in range((row - 1) * CELL_HEIGHT, row * CELL_HEIGHT)
            for x in range(left, left + count * CELL_WIDTH)]


STATUS_MESSAGE = cell_region(1, 1, 6)  # a status message: pixel rows 0-15, columns 0-47
STATUS_TITLE = cell_region(1, 1, 10)  # "WORM" and the six cells a message would cover
# The first variant's break: "*Break*" at the cursor (row 2, column 1 on the worm screen) and the closing line.
BREAK_MESSAGE = cell_region(2, 1, len("*Break*")) + cell_region(3, 1, len("Hit any key to return to system"))


def pixels(colours, region):
    return bytes(colours[index] for index in region)


def play_area(picture):
    return picture.colours[PLAY_AREA_START:]


def is_start_display(picture):
    """What the window shows once the program has ended and given the start display back, before it closes."""
    return picture.count_of(0) == WIDTH * HEIGHT


def recorded_screens(program, script, until, times, label):
    """The recorder's screens for `program` and the key `script`: {time: colours} for each of `times`, and "end" for
    the screen at `until`."""
    folder = os.path.join(ARTIFACTS, "recorder")
    os.makedirs(folder, exist_ok=True)
    keys = os.path.join(folder, f"{label}.keys")
    with open(keys, "w") as stream:
        stream.write(script)
    end_png = os.path.join(folder, f"{label}-end.png")
    command = [WORMSIM, "--program", program, "--keys", keys, "--until", str(until), "--png", end_png]
    at_pngs = {}
    for seconds in times:
        at_pngs[seconds] = os.path.join(folder, f"{label}-{seconds}.png")
        command += ["--png-at", f"{seconds}={at_pngs[seconds]}"]
    completed = subprocess.run(command, capture_output=True, timeout=60)
    if completed.returncode != 0:
        raise harness.CheckFailed(f"{' '.join(command)} failed ({completed.returncode}): "
                                  f"{completed.stderr.decode(errors='replace').strip()}")
    screens = {"end": harness.colours_of_palette_image(harness.Image.load(end_png))}
    for seconds, path in at_pngs.items():
        screens[seconds] = harness.colours_of_palette_image(harness.Image.load(path))
    return screens


def golden_title_screens():
    """The golden title screen with the prompt in each of its two colours: (in 11, in 5)."""
    golden = harness.colours_of_palette_image(harness.Image.load(GOLDEN))
    if len(golden) != WIDTH * HEIGHT:
        raise harness.CheckFailed(f"the golden picture {GOLDEN} is not 640x480")
    prompt = cell_region(*PROMPT_CELLS)
    if set(pixels(golden, prompt)) != {0, PROMPT_COLOURS[0]}:
        raise harness.CheckFailed(f"the golden picture {GOLDEN} does not show the prompt in colour 11")
    other = bytearray(golden)
    for index in prompt:
        if other[index] == PROMPT_COLOURS[0]:
            other[index] = PROMPT_COLOURS[1]
    return golden, bytes(other)


def only_for(variant):
    """A test of one variant; the variant is known only once the arguments are read, after the decoration."""
    def decorate(test):
        def run_if_that_variant(self):
            if VARIANT != variant:
                self.skipTest(f"a test of the {variant} variant")
            return test(self)
        run_if_that_variant.__name__ = test.__name__
        return run_if_that_variant
    return decorate


class ProgramWindowTest(unittest.TestCase):
    """Each test runs the program in the X server that the class starts."""

    server = None

    @classmethod
    def setUpClass(cls):
        cls.server = harness.XServer(artifacts=os.path.join(ARTIFACTS, cls.__name__)).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)

    def start(self, attempt=1, extra_env=None):
        name = self._testMethodName if attempt == 1 else f"{self._testMethodName}-{attempt}"
        run = self.server.run([PROGRAM], extra_env=extra_env, name=name)
        self.addCleanup(run.__exit__, None, None, None)
        return run, run.wait_for_window(NAME, timeout_seconds=START_SECONDS)

    def wait_for_prompt(self, run, window):
        """The title screen at the blinking prompt, in either colour."""
        return self.wait_for_screen(run, window, golden_title_screens(), START_SECONDS, "title")

    def wait_for_screen(self, run, window, screens, timeout_seconds, label):
        """The picture once it equals one of `screens`; on failure, how the last one differs from the nearest."""
        try:
            return run.wait_for_picture(window, lambda shown: shown.colours in screens,
                                        timeout_seconds=timeout_seconds, label=label)
        except harness.CheckFailed as failure:
            try:
                last = harness.read_picture(run.screenshot(window, f"{label}-last"))
            except harness.CheckFailed:
                raise failure
            differences = min((last.differences_from(screen) for screen in screens), key=len)
            read_back = os.path.join(run.artifacts, f"{label}-read-back.png")
            last.to_image().save_png(read_back)
            x, y, shown, expected = differences[0]
            raise harness.CheckFailed(f"{failure}; the last picture ({read_back}) differs from the expected one in "
                                      f"{len(differences)} pixels, the first at ({x}, {y}): colour {shown}, "
                                      f"expected {expected}")

    def leave_prompt(self, run, window):
        """Presses a key at the prompt and waits for the worm screen: the title's texts gone, the play area in the
        background colour 4, rings in 11 and heads in 13."""
        run.press(window, "x")
        return run.wait_for_picture(window, self.is_worm_screen, timeout_seconds=SCREEN_SECONDS, label="worm")

    @staticmethod
    def is_worm_screen(picture):
        area = play_area(picture)
        # Colours 7, 10 and 14 are the key table's, the pattern rows' and the credit line's.
        return (all(bytes([colour]) not in picture.colours for colour in (7, 10, 14))
                and all(bytes([colour]) in area for colour in (4, 11, 13)))

    def wait_until_crawling(self, run, window, before):
        """A later picture of the worm screen whose play area differs from `before`'s: the worm has moved."""
        return run.wait_for_picture(
            window, lambda shown: self.is_worm_screen(shown) and play_area(shown) != play_area(before),
            timeout_seconds=SCREEN_SECONDS, label="crawled")

    def show_ring_count_message(self, run, window, expected_status):
        """Right: "L = 11" on the status line, as the recorder draws it. The message shows for 2 s; should the
        screenshots miss it, Left and Right bring the same message back."""
        keys = ["Right"]
        for attempt in range(2):
            run.press(window, *keys)
            try:
                return run.wait_for_picture(
                    window, lambda shown: pixels(shown.colours, STATUS_MESSAGE) == expected_status,
                    timeout_seconds=SCREEN_SECONDS, label="ring-count")
            except harness.CheckFailed:
                if attempt == 1:
                    raise
                keys = ["Left", "Right"]


class TitleAndKeysTests(ProgramWindowTest):
    def test_title_screen_keys_status_line_and_enter(self):
        recorded = recorded_screens(NAME, LEAVE_PROMPT + f"{RIGHT_AT} Right\n", MESSAGE_AT, [WORM_SCREEN_AT],
                                    "right")
        run, window = self.start()

        # The title screen: the golden picture pixel for pixel, the prompt in 11 or 5, at the whole-number scale
        # the 1280x1024 desktop allows.
        in_eleven, in_five = golden_title_screens()
        title = self.wait_for_prompt(run, window)
        self.assertEqual(title.scale, 2)
        # The prompt blinks: the other colour comes next, and nothing else changes.
        other = in_five if title.colours == in_eleven else in_eleven
        self.wait_for_screen(run, window, [other], SCREEN_SECONDS, "blinked")

        # A key leaves the prompt: the worm screen, "WORM" on the status line as the recorder draws it.
        worm = self.leave_prompt(run, window)
        self.assertTrue(pixels(worm.colours, STATUS_TITLE) == pixels(recorded[WORM_SCREEN_AT], STATUS_TITLE),
                        "the status line does not show \"WORM\" as on the virtual machine")
        crawled = self.wait_until_crawling(run, window, worm)
        self.assertEqual(crawled.scale, 2)

        # Right: one ring more, "L = 11" in the ring colour 11 on colour 0.
        expected_message = pixels(recorded["end"], STATUS_MESSAGE)
        self.assertEqual(set(expected_message), {0, 11})
        time.sleep(1.0)  # past the first 50 steps, whose points may lie over the status line
        message = self.show_ring_count_message(run, window, expected_message)
        self.assertTrue(self.is_worm_screen(message))

        # Enter: the tune, then the end with status 0.
        run.press(window, "Return")
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)


class BreakKeyTests(ProgramWindowTest):
    def break_message_reference(self, program):
        screens = recorded_screens(program, LEAVE_PROMPT + f"{BREAK_AT} Ctrl+Break\n", BREAK_AT + 1.0, [],
                                   f"break-{program}")
        reference = pixels(screens["end"], BREAK_MESSAGE)
        self.assertEqual(set(reference), {0, 11}, f"the recorder's {program} shows no break message")
        return reference

    def start_worm_screen(self, attempt=1):
        run, window = self.start(attempt)
        self.wait_for_prompt(run, window)
        worm = self.leave_prompt(run, window)
        self.wait_until_crawling(run, window, worm)
        return run, window

    def assert_running(self, run, seconds, reason):
        time.sleep(seconds)
        self.assertIsNone(run.process.poll(), reason)

    def watch_until_the_end(self, run, window, break_message, until=lambda picture: False):
        """The pictures the window shows until its program ends (the window goes first), or up to the first for
        which `until` holds, which is then the last; none may show `break_message` in the break message's
        cells."""
        shots = []
        started = time.monotonic()
        while run.process.poll() is None:
            try:
                picture = harness.read_picture(run.screenshot(window, "after-break"))
            except (harness.CheckFailed, subprocess.CalledProcessError):
                break  # the window has gone with the program's end
            self.assertFalse(pixels(picture.colours, BREAK_MESSAGE) == break_message, "the break message is shown")
            shots.append(picture)
            if until(picture):
                break
            self.assertLess(time.monotonic() - started, EXIT_SECONDS, "the program did not end after the break")
        return shots

    @only_for("first")
    def test_break_shows_its_message_and_ends_after_a_key(self):
        reference = self.break_message_reference(NAME)
        run, window = self.start_worm_screen()
        run.press(window, "ctrl+Pause")
        shown = run.wait_for_picture(window, lambda picture: pixels(picture.colours, BREAK_MESSAGE) == reference,
                                     timeout_seconds=SCREEN_SECONDS, label="break")
        self.assert_running(run, 1.0, "the program ended before the key that the break message waits for")
        # The worm has stopped: nothing changes while the message waits.
        still = harness.read_picture(run.screenshot(window, "waiting"))
        self.assertTrue(still.colours == shown.colours, "the screen changed while the break message waits")
        run.press(window, "x")
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)

    @only_for("second")
    def test_break_at_the_prompt_ends_at_its_next_print_without_a_message(self):
        reference = self.break_message_reference(BREAK_REFERENCE)
        titles = golden_title_screens()
        run, window = self.start()
        self.wait_for_prompt(run, window)
        run.press(window, "ctrl+Pause")
        # The prompt is printed again every half second: the program ends at the next print, and until then the
        # window shows the title screen as it was, without a break message (then black, as the program ends).
        shots = self.watch_until_the_end(run, window, reference)
        for picture in shots:
            self.assertTrue(picture.colours in titles or is_start_display(picture),
                            "the title screen changed after the break")
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)

    @only_for("second")
    def test_break_after_a_status_message_ends_at_the_title_restore_without_a_message(self):
        reference = self.break_message_reference(BREAK_REFERENCE)
        recorded = recorded_screens(NAME, LEAVE_PROMPT + f"{RIGHT_AT} Right\n", RESTORE_AT, [MESSAGE_AT], "restore")
        message = pixels(recorded[MESSAGE_AT], STATUS_MESSAGE)
        restored = pixels(recorded["end"], STATUS_TITLE)
        # Right prints "L = 11"; the break comes while the message shows, and the title restore 2 s after the
        # message is the next text output: there the program ends, without drawing it. On a heavily loaded machine
        # the break may reach the program only after the restore: such a run proves nothing and is made again.
        for attempt in range(3):
            run, window = self.start_worm_screen(attempt + 1)
            time.sleep(1.0)  # past the first 50 steps, whose points may lie over the status line
            right_pressed = time.monotonic()
            self.show_ring_count_message(run, window, message)
            run.press(window, "ctrl+Pause")
            def is_restored(shot):
                return pixels(shot.colours, STATUS_TITLE) == restored

            shots = self.watch_until_the_end(run, window, reference, until=is_restored)
            if not (shots and is_restored(shots[-1])):
                run.expect_exit(0, timeout_seconds=EXIT_SECONDS)
                ran_on = time.monotonic() - right_pressed
                self.assertGreaterEqual(ran_on, 2.0, "the program ended before the title restore, 2 s after the "
                                        "message")
                print(f"\n{NAME}: ended {ran_on:.2f} s after Right, {len(shots)} screenshots after the break",
                      file=sys.stderr)
                return
            # The restore is drawn: the break has not been acted on there. If it reached the program late, the next
            # key reading ends the program; if it was lost, Right shows a message ("L = 12").
            run.press(window, "Right")
            def shows_a_message(shot):
                return not is_restored(shot) and not is_start_display(shot)

            shots = self.watch_until_the_end(run, window, reference, until=shows_a_message)
            self.assertFalse(shots and shows_a_message(shots[-1]),
                             "the break was lost: the program runs on and reads keys")
            run.expect_exit(0, timeout_seconds=EXIT_SECONDS)
            print(f"\n{NAME}: attempt {attempt + 1} inconclusive: the break came after the title restore",
                  file=sys.stderr)
        self.fail("in no run did the break reach the program between the message and the title restore")

    @only_for("second")
    def test_break_ends_at_the_next_key_read_that_finds_a_key(self):
        run, window = self.start_worm_screen()
        run.press(window, "ctrl+Pause")
        # No text output comes while the worm crawls with "WORM" on the status line, so it runs on.
        self.assert_running(run, 1.5, "the program ended at the break, before a key or a text output")
        before = harness.read_picture(run.screenshot(window, "crawling-after-break"))
        self.wait_until_crawling(run, window, before)
        run.press(window, "Right")
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)


class ClosingTests(ProgramWindowTest):
    def test_closing_the_window_while_the_worm_crawls_ends_with_status_zero(self):
        run, window = self.start()
        self.wait_for_prompt(run, window)
        self.leave_prompt(run, window)
        run.close(window)
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)

    def test_closing_the_window_at_the_start_ends_with_status_zero(self):
        # Within the calibration second or the tune after it: the program is counting or waiting on the music.
        run, window = self.start()
        time.sleep(1.2)
        self.assertIsNone(run.process.poll())
        run.close(window)
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)

    def test_closing_the_window_at_the_prompt_ends_with_status_zero(self):
        run, window = self.start()
        self.wait_for_prompt(run, window)
        # The window carries its own icon, the desktop entry's picture.
        self.assertIn("Icon (48 x 48)", self.server.tool("xprop", "-id", str(window), "_NET_WM_ICON"))
        run.close(window)
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)


    def test_sigint_twice_ends_with_status_zero(self):
        # The first is the break key (the first variant shows "*Break*" and waits for a key, the second only marks
        # it); the second ends the program at once.
        run, window = self.start()
        self.wait_for_prompt(run, window)
        self.leave_prompt(run, window)
        run.signal(signal.SIGINT)
        time.sleep(0.3)
        run.signal(signal.SIGINT)
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)

    def test_sigterm_and_sighup_end_at_once_with_status_zero(self):
        # SIGHUP: the terminal that started the program has closed.
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                run, window = self.start(attempt=number.name)
                self.wait_for_prompt(run, window)
                self.leave_prompt(run, window)
                run.signal(number)
                run.expect_exit(0, timeout_seconds=EXIT_SECONDS)

    def test_a_sighup_ignored_at_the_start_stays_ignored(self):
        # nohup ignores SIGHUP and starts the program in its place: it runs on when the terminal closes.
        run = self.server.run(["nohup", PROGRAM], name=self._testMethodName)
        self.addCleanup(run.__exit__, None, None, None)
        window = run.wait_for_window(NAME, timeout_seconds=START_SECONDS)
        self.wait_for_prompt(run, window)
        run.signal(signal.SIGHUP)
        time.sleep(1.0)
        self.assertIsNone(run.process.poll(), "an ignored SIGHUP ended the program")
        self.wait_for_prompt(run, window)
        run.signal(signal.SIGTERM)
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)

    def test_without_a_sound_device_one_line_and_the_program_runs_on(self):
        run = self.server.run([PROGRAM], extra_env={"SDL_AUDIODRIVER": "no-such-driver"}, name=self._testMethodName)
        self.addCleanup(run.__exit__, None, None, None)
        window = run.wait_for_window(NAME, timeout_seconds=START_SECONDS)
        # The tune is timed without sound, so the title screen and its prompt still come.
        self.wait_for_prompt(run, window)
        run.close(window)
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)
        lines = run.stderr().splitlines()
        self.assertEqual(len(lines), 1, f"expected one line on standard error, got {lines}")
        self.assertTrue(lines[0].startswith(texts().no_sound), lines[0])


class DisplayLossTests(unittest.TestCase):
    """The X display goes away under the running program: one line, status 1, and nothing torn down under the
    program's threads (under the sanitizers, any use of a destroyed object would end the run with their report)."""

    LOST_SECONDS = 10

    def start_on_own_server(self, label):
        server = harness.XServer(artifacts=os.path.join(ARTIFACTS, type(self).__name__, label)).__enter__()
        self.addCleanup(server.__exit__, None, None, None)
        # Real sound through SDL's disk driver, so the music runs on its device and no "No sound" line comes.
        sound = os.path.join(server.artifacts, "sound.raw")
        run = server.run([PROGRAM], extra_env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sound}, name=label)
        self.addCleanup(run.__exit__, None, None, None)
        return server, run, run.wait_for_window(NAME, timeout_seconds=START_SECONDS)

    def expect_display_lost(self, run):
        try:
            status = run.process.wait(timeout=self.LOST_SECONDS)
        except subprocess.TimeoutExpired:
            raise harness.CheckFailed(f"the program ran on for {self.LOST_SECONDS} s after its display went away")
        # On a loaded machine the disk driver may fall silent long enough to count as lost sound, which has its own
        # line; nothing else may come.
        lines = [line for line in run.stderr().splitlines() if not line.startswith(texts().no_sound)]
        self.assertEqual(lines, [f"{NAME}: {texts().display_went_away}"])
        self.assertEqual(status, 1)

    def test_the_display_going_away_ends_the_program_with_one_line(self):
        def kill_server(server, run, window):
            server.kill()

        def kill_connection(server, run, window):
            # As when the connection is lost: the X server closes it (XKillClient).
            server.tool("xkill", "-id", str(window))

        # While the title tune plays (the music player's thread at work), at the prompt, and while the worm crawls.
        cases = [("server-killed-in-the-title-tune", 1.4, False, kill_server),
                 ("server-killed-while-crawling", None, True, kill_server),
                 ("connection-killed-at-the-prompt", None, False, kill_connection)]
        for label, after_seconds, crawling, cut in cases:
            with self.subTest(case=label):
                server, run, window = self.start_on_own_server(label)
                if after_seconds is not None:
                    time.sleep(after_seconds)
                else:
                    run.wait_for_picture(window, lambda shown: shown.colours in golden_title_screens(),
                                         timeout_seconds=START_SECONDS, label="title")
                    if crawling:
                        run.press(window, "x")
                        run.wait_for_picture(window, ProgramWindowTest.is_worm_screen, timeout_seconds=SCREEN_SECONDS,
                                             label="worm")
                self.assertIsNone(run.process.poll(), "the program ended before its display went away")
                cut(server, run, window)
                self.expect_display_lost(run)

    def test_the_display_going_away_during_the_start_ends_the_program_with_one_line(self):
        # The X server killed within the program's first 80 ms, at every moment of its start in turn: before SDL
        # connects, inside its start, while the window and its OpenGL renderer are made. Each ends with one line of
        # the program's own (no display to open a window on, or the display gone) and status 1: no line of Xlib's,
        # no crash.
        endings = [f"{NAME}: {texts().display_went_away}", f"{NAME}: {texts().no_window}"]
        failures = []
        for attempt in range(41):
            delay_seconds = attempt * 0.002
            # A display number far above those that other tests' servers take (the lowest free ones), so that a
            # program that connects after its server was killed finds none, not another test's server on the
            # number just freed.
            number = 1000 + (os.getpid() * 41 + attempt) % 8000
            server = harness.XServer(artifacts=os.path.join(ARTIFACTS, type(self).__name__, "start"),
                                     display_number=number).__enter__()
            try:
                run = server.run([PROGRAM], extra_env={"SDL_AUDIODRIVER": "dummy"}, name=f"start-{attempt}")
                with run:
                    time.sleep(delay_seconds)
                    server.kill()
                    try:
                        status = run.process.wait(timeout=self.LOST_SECONDS)
                    except subprocess.TimeoutExpired:
                        run.process.kill()
                        status = "still running"
                    # Without a sound device (SDL's silent driver) the program says so once it gets that far.
                    lines = [line for line in run.stderr().splitlines() if not line.startswith(texts().no_sound)]
            finally:
                server.__exit__(None, None, None)
            if status != 1 or len(lines) != 1 or not any(lines[0].startswith(ending) for ending in endings):
                failures.append(f"killed after {delay_seconds * 1000:.0f} ms: status {status}, stderr {lines}")
        self.assertEqual(failures, [])


def measure_records(path):
    """The measuring log's records (platform/sdl/measure_log.h) by kind: {"key": [[t, queued], ...], ...}."""
    records = {}
    with open(path) as stream:
        for line in stream:
            fields = line.split()
            if fields and fields[0] != "thread":
                records.setdefault(fields[0], []).append([int(field) for field in fields[1:]])
    return records


class SlowFrameTests(ProgramWindowTest):
    """Frames that take longer than a refresh: input is still read at once and frames are dropped instead."""

    FRAME_COST_MS = 40  # more than two refreshes at 60 Hz, on top of the frame's own work
    KEYS = 20
    KEY_GAP_SECONDS = 0.07
    CLOSE_LIMIT_MS = 100
    # The sanitized builds run several times slower on a loaded machine: their bounds are scaled, their checks the same.
    TIMING_SCALE = float(os.environ.get("WORM_TEST_TIMING_SCALE", "1"))

    def test_keys_and_a_close_are_taken_at_once_while_frames_are_slow(self):
        log = os.path.join(ARTIFACTS, f"{self._testMethodName}.log")
        run, window = self.start(extra_env={"WORM_TEST_FRAME_COST_MS": str(self.FRAME_COST_MS),
                                            "WORM_MEASURE_LOG": log})
        self.wait_for_prompt(run, window)
        worm = self.leave_prompt(run, window)
        self.wait_until_crawling(run, window, worm)

        # Right and Left in turn, each stamped as it is sent, while the worm crawls and every frame is slow.
        presser = harness.x11_client.KeyPresser(self.server.display)
        self.addCleanup(presser.close)
        run.focus(window)
        sent = []
        for number in range(self.KEYS):
            sent.append(presser.press("Right" if number % 2 == 0 else "Left"))
            time.sleep(self.KEY_GAP_SECONDS)
        time.sleep(0.5)
        close_sent = run.close(window)
        run.expect_exit(0, timeout_seconds=EXIT_SECONDS)
        exited_ms = (time.monotonic_ns() - close_sent) / 1e6

        records = measure_records(log)
        frames = [(t - start) / 1e6 for t, start, _ in records.get("frame", []) if t >= sent[0]]
        self.assertGreater(len(frames), 0, "no frame was presented while the keys came")
        self.assertGreaterEqual(sorted(frames)[len(frames) // 2], self.FRAME_COST_MS,
                                "the frames were not slowed down: the test shows nothing")
        received = [t for t, queued in records.get("key", []) if t >= sent[0]]
        queued = [queued for t, queued in records.get("key", []) if t >= sent[0]]
        taken = [t for t, _ in records.get("take", []) if t >= sent[0]]
        self.assertEqual(len(received), self.KEYS, "not every key reached the program's key queue")
        self.assertEqual(queued, [1] * self.KEYS, "a key was dropped")
        self.assertEqual(len(taken), self.KEYS, "not every key was taken by the program")
        latencies_ms = [(arrived - left) / 1e6 for left, arrived in zip(sent, received)]
        # The program has ended when its thread has returned and its window and sound are gone (the log's "closed");
        # SDL's shutdown and the process's exit follow, longer under the sanitizers' exit checks.
        closed_ms = (records["closed"][0][0] - close_sent) / 1e6
        print(f"\n{NAME}: frames of {min(frames):.1f} to {max(frames):.1f} ms; key sent -> in the key queue "
              f"{min(latencies_ms):.1f} to {max(latencies_ms):.1f} ms; close -> program ended {closed_ms:.0f} ms, "
              f"-> process gone {exited_ms:.0f} ms", file=sys.stderr)
        # A key waits at most for the frame being presented when it comes.
        self.assertLess(max(latencies_ms), (self.FRAME_COST_MS + 60) * self.TIMING_SCALE,
                        "a key waited for more than one frame")
        self.assertLess(closed_ms, self.CLOSE_LIMIT_MS * self.TIMING_SCALE,
                        f"the close took {closed_ms:.0f} ms to end the program")


class NoDisplayTests(unittest.TestCase):
    def test_without_display_one_line_on_standard_error_and_status_one(self):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        completed = subprocess.run([PROGRAM], env=env, capture_output=True, timeout=EXIT_SECONDS,
                                   stdin=subprocess.DEVNULL)
        self.assertEqual(completed.returncode, 1)
        self.assertEqual(completed.stdout, b"")
        lines = completed.stderr.decode(errors="replace").splitlines()
        self.assertEqual(len(lines), 1, f"expected one line on standard error, got {lines}")
        self.assertTrue(lines[0].startswith(f"{NAME}: {texts().no_window}"), lines[0])
        self.assertIn(texts().display_not_set, lines[0])


def main(argv):
    global PROGRAM, NAME, WORMSIM, GOLDEN, VARIANT, BREAK_REFERENCE, EDITION, ARTIFACTS
    options = {"--program": None, "--wormsim": None, "--golden": None, "--variant": None,
               "--break-reference": None, "--edition": None, "--artifacts": None}
    rest = []
    index = 0
    while index < len(argv):
        if argv[index] in options and index + 1 < len(argv):
            options[argv[index]] = argv[index + 1]
            index += 2
        else:
            rest.append(argv[index])
            index += 1
    missing = [name for name in ("--program", "--wormsim", "--golden", "--variant", "--edition")
               if options[name] is None]
    if missing or options["--variant"] not in ("first", "second") or options["--edition"] not in BACKEND_TEXTS:
        print(f"program_tests.py: {', '.join(missing) or '--variant first|second, --edition dutch|english'} needed",
              file=sys.stderr)
        return 2
    PROGRAM = os.path.abspath(options["--program"])
    NAME = os.path.basename(PROGRAM)
    WORMSIM = os.path.abspath(options["--wormsim"])
    GOLDEN = os.path.abspath(options["--golden"])
    VARIANT = options["--variant"]
    BREAK_REFERENCE = options["--break-reference"] or NAME
    EDITION = options["--edition"]
    ARTIFACTS = os.path.abspath(options["--artifacts"] or tempfile.mkdtemp(prefix=f"window-{NAME}-"))
    os.makedirs(ARTIFACTS, exist_ok=True)
    return harness.run_test_groups(rest, ARTIFACTS)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
