"""The web edition of a program in headless Chromium, with real key and pointer events over the DevTools protocol.

    /usr/bin/python3 -B -m tests.platform.web.web_tests
        --site build/web/site --program worm --variant first --golden tests/golden/title_dutch.png
        --wormsim BUILD/tools/wormsim/wormsim --check BUILD/tests/platform/sdl/tone_capture_check
        --divisors 1075,1280,... [--artifacts DIR] [unittest names...]

The site is served from 127.0.0.1 by Python's http.server for the run. What the canvas shows is read back through
the palette and compared with the desktop's golden title screen and with the recorder's screens (wormsim) where they
do not depend on the clock. Exit status 77 when chromium or python3-websocket is missing.
"""

import argparse
import base64
import functools
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from tests.harness import window_harness as harness

SKIP_STATUS = 77
try:
    from tests.harness.browser import CHROMIUM, Browser, BrowserError
except ImportError as missing:
    print(f"SKIP: {missing} (python3-websocket)")
    sys.exit(SKIP_STATUS)

OPTIONS = None
WIDTH, HEIGHT = 640, 480
# The prompt: row 28 from column 18, 21 cells, in colour 11 and 5 in turn.
PROMPT_ROW, PROMPT_COLUMN, PROMPT_CELLS = 28, 18, 21
START_SECONDS = 30
# The title tune and the silence after it, as the sound test captures them.
CAPTURED_TUNE_SECONDS = 3
SCREEN_SECONDS = 20
# The title tune: 7 notes of 49 + 6 music ticks at 1193180 / 2048 Hz, 0.66 s.
TUNE_SECONDS = 7 * 55 * 2048 / 1193180
# Enter's tune until the program ends: the first variant ends at the sixth note's last tick (its last note is cut
# off), the second once the whole tune has played.
TUNE_UNTIL_END_SECONDS = {"first": (5 * 55 + 49) * 2048 / 1193180, "second": TUNE_SECONDS}
# A key's status message must be on the canvas this soon after the pass that reads it, while the worm crawls at its
# slowest (the program reads one key a pass, and a pass there lasts about a tenth of a second, as on the desktop).
RESPONSE_LIMIT_MS = 100

# Key scripts for the recorder: leave the prompt, then the key once the worm crawls.
LEAVE_PROMPT = "0.5 x\n"
KEY_AT = 3.0
MESSAGE_AT = 3.5


def cell_rectangle(row, column, count):
    """(x, y, width, height) of `count` text cells from (row, column)."""
    return ((column - 1) * 8, (row - 1) * 16, count * 8, 16)


STATUS_MESSAGE = cell_rectangle(1, 1, 6)
BREAK_LINE = cell_rectangle(2, 1, len("*Break*"))
CLOSING_LINE = cell_rectangle(3, 1, len("Hit any key to return to system"))


def crop(colours, rectangle):
    x, y, width, height = rectangle
    return b"".join(colours[row * WIDTH + x:row * WIDTH + x + width] for row in range(y, y + height))


def encoded(colours):
    return base64.b64encode(colours).decode()


def recorded_screen(script, until, label):
    """The recorder's screen of this program at `until` seconds with the key `script`."""
    folder = os.path.join(OPTIONS.artifacts, "recorder")
    os.makedirs(folder, exist_ok=True)
    keys = os.path.join(folder, f"{label}.keys")
    with open(keys, "w") as stream:
        stream.write(script)
    png = os.path.join(folder, f"{label}.png")
    command = [OPTIONS.wormsim, "--program", OPTIONS.program, "--keys", keys, "--until", str(until), "--png", png]
    completed = subprocess.run(command, capture_output=True, timeout=60)
    if completed.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed: {completed.stderr.decode(errors='replace')}")
    return harness.colours_of_palette_image(harness.Image.load(png))


def golden_title_screens():
    """The golden title screen with the blinking prompt in each of its colours, base64."""
    golden = bytearray(harness.colours_of_palette_image(harness.Image.load(OPTIONS.golden)))
    other = bytearray(golden)
    x, y, width, height = cell_rectangle(PROMPT_ROW, PROMPT_COLUMN, PROMPT_CELLS)
    for row in range(y, y + height):
        for at in range(row * WIDTH + x, row * WIDTH + x + width):
            if other[at] == 11:
                other[at] = 5
    return {encoded(bytes(golden)), encoded(bytes(other))}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """The site on a free port of 127.0.0.1 for the tests' run."""

    def __enter__(self):
        handler = functools.partial(QuietHandler, directory=OPTIONS.site)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        return f"http://127.0.0.1:{self.server.server_address[1]}"

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


class WebProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site()
        cls.address = cls.site.__enter__()
        cls.browser = Browser()
        cls.browser.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.site.__exit__(None, None, None)

    def setUp(self):
        self.page = self.browser.open(f"{self.address}/{OPTIONS.program}.html?test")

    def tearDown(self):
        if hasattr(self, "_outcome") and any(error for _, error in getattr(self._outcome, "errors", [])):
            self.page.screenshot(os.path.join(OPTIONS.artifacts, f"{self.id().split('.')[-1]}.png"))
        self.page.close()

    # --- What the page shows ---
    def colours(self, rectangle=(0, 0, WIDTH, HEIGHT)):
        return self.page.evaluate("wormTest.colours(%d, %d, %d, %d)" % rectangle)

    def wait_for_colours(self, rectangle, expected, timeout_seconds=SCREEN_SECONDS, label="picture"):
        """Waits for a presented frame showing `expected` in the rectangle; gives the frame's page time (ms)."""
        presented = self.page.evaluate("wormTest.waitForColours(%d, %d, %d, %d, '%s', %d)"
                                       % (*rectangle, encoded(expected), timeout_seconds * 1000),
                                       timeout_seconds=timeout_seconds + 10)
        if presented is None:
            self.page.screenshot(os.path.join(OPTIONS.artifacts, f"{OPTIONS.program}-{label}.png"))
            self.fail(f"the canvas never showed the {label}")
        return presented

    def wait_for_title(self):
        titles = golden_title_screens()
        self.page.wait_for("wormTest.running", START_SECONDS, "the program to start")
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if self.colours() in titles:
                return
            time.sleep(0.1)
        self.page.screenshot(os.path.join(OPTIONS.artifacts, f"{OPTIONS.program}-title.png"))
        self.fail("the canvas never showed the golden title screen")

    def start_worm_screen(self):
        """Starts the program, leaves its title and waits until the worm crawls past the status line."""
        self.page.press("x")  # the start screen's gesture
        self.wait_for_title()
        self.page.press("x")
        # The worm screen: the play area in the background colour 4 with rings in 11 and heads in 13, and none of the
        # title's colours (7, 10 and 14).
        self.page.wait_for("(() => { const shown = wormTest.colourSet();"
                           " return [4, 11, 13].every(c => shown.includes(c)) && ![7, 10, 14].some(c => shown.includes(c));"
                           " })()", SCREEN_SECONDS, "the worm screen")
        time.sleep(1.5)  # past the first steps, whose points may lie over the status line

    def ending(self):
        return self.page.evaluate("wormTest.running ? null : (wormTest.endingText || null)")

    def texts(self):
        return self.page.evaluate("wormTest.texts")


class TitleKeysAndEnter(WebProgramTest):
    def test_title_status_line_on_screen_key_and_enter(self):
        expected = recorded_screen(LEAVE_PROMPT + f"{KEY_AT} Right\n", MESSAGE_AT, "right")
        message = crop(expected, STATUS_MESSAGE)
        self.assertEqual(set(message), {0, 11}, "the recorder shows no ring count")
        fewer = crop(recorded_screen(LEAVE_PROMPT + f"{KEY_AT} Right\n{KEY_AT + 0.2} Left\n", MESSAGE_AT, "left"),
                     STATUS_MESSAGE)

        self.start_worm_screen()
        # The keyboard's Right: "L = 11".
        self.page.press("Right")
        self.wait_for_colours(STATUS_MESSAGE, message, label="ring count after Right")
        # Back to ten, then the on-screen Right key: "L = 11" again.
        self.page.press("Left")
        self.wait_for_colours(STATUS_MESSAGE, fewer, label="ring count after Left")
        box = self.page.evaluate("(() => { const r = document.querySelector('#keys button[data-key=Right]')"
                                 ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        self.page.tap(*box)
        self.wait_for_colours(STATUS_MESSAGE, message, label="ring count after the on-screen Right")

        # Enter: the tune, then the end, and the start screen says so. The output takes its samples in bursts (its
        # base latency, 10 ms here), and the play position the program waits on moves with them: the tune's last
        # sample can count as played up to one burst before the tune's length has passed since the key.
        latency = self.page.evaluate("wormTest.host.soundLatencyMs(0)")
        burst_ms = latency["baseMs"] if latency else 0
        self.page.press("Enter")
        entered = self.page.evaluate("wormTest.lastKeyDownMs")
        self.page.wait_for("!wormTest.running", SCREEN_SECONDS, "the end after Enter")
        ended = self.page.evaluate("wormTest.host.endedAtMs")
        self.assertGreaterEqual(ended - entered + burst_ms, TUNE_UNTIL_END_SECONDS[OPTIONS.variant] * 1000,
                                f"the program ended before its tune (the output's bursts: {burst_ms:.1f} ms)")
        self.assertEqual(self.ending(), self.texts()["endedNormally"])
        self.assertTrue(self.page.evaluate("!document.getElementById('start-screen').hidden"))


class ScreenScaleAndFullScreen(WebProgramTest):
    def scale_fits(self):
        """The canvas's scale, after checking it is the largest whole number at which 640x480 fits the page."""
        shown = self.page.evaluate("(() => { const r = wormTest.canvas.getBoundingClientRect();"
                                   " return [r.width, r.height, wormTest.scale, innerWidth, innerHeight]; })()")
        width, height, scale, page_width, page_height = shown
        # The canvas's 8-pixel black border is part of its box.
        self.assertEqual((width - 16, height - 16), (640 * scale, 480 * scale))
        self.assertLessEqual(640 * scale, page_width)
        self.assertLessEqual(480 * scale, page_height)
        return scale

    def test_whole_number_scale_and_alt_enter(self):
        self.page.press("x")
        self.wait_for_title()
        windowed = self.scale_fits()
        # Alt+Enter: full screen, and the key is the page's, not the program's (any key would leave the title).
        self.page.press("Alt+Enter")
        self.page.wait_for("document.fullscreenElement !== null", SCREEN_SECONDS, "full screen")
        self.page.wait_for(f"wormTest.scale >= {windowed}", SCREEN_SECONDS, "the full screen's scale")
        self.scale_fits()
        time.sleep(0.5)  # a key the program had taken would have left the title by now
        self.assertIn(self.colours(), golden_title_screens(), "Alt+Enter reached the program")
        self.page.press("Alt+Enter")
        self.page.wait_for("document.fullscreenElement === null", SCREEN_SECONDS, "the window again")
        self.assertIn(self.colours(), golden_title_screens(), "Alt+Enter reached the program")


class KeyNames(WebProgramTest):
    # (key, code, modifiers, virtual key code) as a browser reports the press, and the key-table name the page gives
    # the program, None when the program gets nothing.
    CASES = [
        (("ArrowRight", "ArrowRight", (), 39), "Right"),
        (("Tab", "Tab", ("Shift",), 9), None),  # Tab moves the focus: the browser's
        (("+", "Equal", ("Shift",), 187), "+"),
        (("a", "KeyA", ("Ctrl",), 65), "Ctrl+a"),
        (("A", "KeyA", ("Ctrl", "Shift"), 65), "Ctrl+A"),
        (("x", "KeyX", ("Alt",), 88), "Alt+x"),
        (("&", "Digit1", ("Ctrl",), 49), "Ctrl+1"),  # a French layout's top row
        (("q", "KeyA", (), 81), "q"),  # the key a French layout puts where a US one has A
        (("ArrowLeft", "Numpad4", (), 100), "Left"),  # NumLock off
        (("4", "Numpad4", (), 100), "4"),  # NumLock on
        (("F11", "F11", (), 122), "F11"),
        (("Enter", "NumpadEnter", (), 13), "Enter"),
        (("Shift", "ShiftLeft", ("Shift",), 16), None),
        (("Enter", "Enter", ("Alt",), 13), None),  # full screen, the page's own
        (("Pause", "Pause", ("Ctrl",), 19), "Ctrl+Break"),
        (("ScrollLock", "ScrollLock", ("Ctrl",), 145), "Ctrl+Break"),
        (("c", "KeyC", ("Ctrl",), 67), "Ctrl+c"),  # the key table makes it the break key
    ]

    def test_key_events_become_key_table_names(self):
        self.page.press("x")
        self.wait_for_title()
        self.page.evaluate("(() => { const host = wormTest.host; const push = host.pushKeyName.bind(host);"
                           " window.pushedNames = []; host.pushKeyName = (name, at) => { pushedNames.push(name);"
                           " push(name, at); }; })()")
        for (key, code, modifiers, virtual_code), expected in self.CASES:
            with self.subTest(key=key, code=code, modifiers=modifiers):
                # A break key may have ended the run (the second variant's at its next status message): start anew.
                if not self.page.evaluate("wormTest.running"):
                    self.page.press("x")
                    self.wait_for_title()
                self.page.evaluate("pushedNames.length = 0")
                self.page.press_as(key, code, modifiers, virtual_code)
                if document_fullscreen := self.page.evaluate("document.fullscreenElement !== null"):
                    self.page.evaluate("document.exitFullscreen()")
                self.assertEqual(self.page.evaluate("pushedNames"), [expected] if expected else [])
                self.assertEqual(document_fullscreen, code == "Enter" and modifiers == ("Alt",))


class BreakKey(WebProgramTest):
    def test_break_key(self):
        if OPTIONS.variant == "first":
            expected = recorded_screen(LEAVE_PROMPT + f"{KEY_AT} Ctrl+Break\n", KEY_AT + 1.0, "break")
            break_line, closing_line = crop(expected, BREAK_LINE), crop(expected, CLOSING_LINE)
            self.assertEqual(set(break_line), {0, 11}, "the recorder shows no \"*Break*\"")
        self.start_worm_screen()
        # Away from the canvas (here on the full-screen button) Ctrl+C is the browser's: the program reads no break,
        # and a key then changes the ring count as ever (a break taken would have ended the program at that key, in
        # either variant).
        self.assertTrue(self.page.evaluate(
            "document.getElementById('fullscreen').focus(), document.activeElement !== wormTest.canvas"))
        self.page.press("Ctrl+c")
        time.sleep(1.0)
        self.page.evaluate("wormTest.canvas.focus()")
        self.page.press("Right")
        time.sleep(1.0)
        self.assertTrue(self.page.evaluate("wormTest.running"),
                        "Ctrl+C away from the canvas was taken as the break key")
        self.page.press("Ctrl+Pause")
        if OPTIONS.variant == "first":
            # "*Break*" and "Hit any key to return to system", waiting for a key.
            self.wait_for_colours(BREAK_LINE, break_line, label="*Break*")
            self.wait_for_colours(CLOSING_LINE, closing_line, label="closing line")
            time.sleep(1.0)
            self.assertTrue(self.page.evaluate("wormTest.running"), "the program ended before its key")
            self.page.press("x")
        else:
            # The second variant marks the break and ends quietly at its next text output: a status message.
            self.page.press("Right")
        self.page.wait_for("!wormTest.running", SCREEN_SECONDS, "the end after the break key")
        self.assertEqual(self.ending(), self.texts()["endedByBreak"])
        # The start screen again, and the program starts anew from it.
        self.page.press("x")
        self.wait_for_title()


class Sound(WebProgramTest):
    RUNS_ALONE = True  # no gap is allowed, and a browser starting beside it can cause one

    def test_title_tune_pitches_and_ticks(self):
        self.page.press("x")
        self.page.wait_for("wormTest.running", START_SECONDS, "the program to start")
        # Until the tune is rendered, only cheap looks: reading the whole canvas holds the page's thread for several
        # milliseconds each time, which the page's sound would have to ride out on top of its own work.
        self.page.wait_for(f"wormTest.host.queuedSamples >= {CAPTURED_TUNE_SECONDS} * 48000", START_SECONDS,
                           "the title tune to be rendered")
        self.wait_for_title()
        self.assertTrue(self.page.evaluate("wormTest.host.sound !== null"), "the page has no sound")
        capture = os.path.join(OPTIONS.artifacts, f"{OPTIONS.program}-sound.raw")
        with open(capture, "wb") as out:
            out.write(base64.b64decode(self.page.evaluate(f"wormTest.capturedSound({CAPTURED_TUNE_SECONDS})")))
        checked = subprocess.run([OPTIONS.check, capture, "--divisors", OPTIONS.divisors, "--sounding-ticks", "49",
                                  "--silent-ticks", "6"], capture_output=True, text=True)
        print(checked.stdout, end="")
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        # Each tone change on its tick's sample: the ticks fall on rounded sample positions, so a note's start and
        # length (both measured from the first note's start) are within one sample of the ticks' exact times.
        largest = re.search(r"largest errors: pitch [-0-9.]+ Hz, start ([-0-9.]+) ms, length ([-0-9.]+) ms",
                            checked.stdout)
        self.assertIsNotNone(largest, checked.stdout)
        one_sample_ms = 1000 / 48000
        self.assertLess(abs(float(largest.group(1))), one_sample_ms, "a note starts off its tick's sample")
        self.assertLess(abs(float(largest.group(2))), one_sample_ms, "a note's length is off its ticks")
        gaps = self.page.evaluate("[wormTest.host.figures.underrunQuanta, wormTest.host.figures.underrunAtMs.map("
                                  "(atMs) => Math.round(atMs - wormTest.host.sound.startedAtMs)),"
                                  " Math.round(wormTest.host.figures.longestRunMs)]")
        self.assertEqual(gaps[0], 0, f"the sound had gaps: {gaps[0]} quanta, heard {gaps[1]} ms after the sound"
                                     f" began; the program held the page up to {gaps[2]} ms at a time")


class Responsiveness(WebProgramTest):
    RUNS_ALONE = True  # bounds in milliseconds

    def test_messages_come_quickly_at_the_slowest_delay(self):
        # From the default 10: Home three times to 1, then End fourteen times to 16384, the slowest.
        slowing = ["Home"] * 3 + ["End"] * 14
        # A second apart for the recorder, whose passes grow long at the large counts (the second variant's most).
        script = LEAVE_PROMPT + "".join(f"{KEY_AT + 1.0 * n:.2f} {key}\n" for n, key in enumerate(slowing))
        slowest = crop(recorded_screen(script, KEY_AT + 1.0 * len(slowing) + 0.5, "slowest"), STATUS_MESSAGE)
        message = crop(recorded_screen(LEAVE_PROMPT + f"{KEY_AT} Right\n", MESSAGE_AT, "right"), STATUS_MESSAGE)
        fewer = crop(recorded_screen(LEAVE_PROMPT + f"{KEY_AT} Right\n{KEY_AT + 0.2} Left\n", MESSAGE_AT, "left"),
                     STATUS_MESSAGE)
        self.start_worm_screen()
        for key in slowing:
            # One at a time: the passes grow long, and the keyboard queue holds 15 keys.
            self.page.press(key)
            self.page.wait_for("wormTest.host.keyNames.length + wormTest.host.keysTaken.length === 0", SCREEN_SECONDS,
                               f"the program to read {key}")
        self.wait_for_colours(STATUS_MESSAGE, slowest, label="delay count 16384")
        time.sleep(2.5)  # the delay's own status message is gone
        # A key waits for the next key reading: up to one pass.
        readings = self.page.evaluate("[performance.now(), wormTest.host.figures.keyReadings]")
        time.sleep(2.0)
        now = self.page.evaluate("[performance.now(), wormTest.host.figures.keyReadings]")
        pass_ms = (now[0] - readings[0]) / max(1, now[1] - readings[1])
        delays = []
        for key, shown in [("Right", message), ("Left", fewer)] * 3:
            # Watched from before the key, so that the first frame with the message counts.
            token = self.page.evaluate("wormTest.watchColours(%d, %d, %d, %d, '%s')"
                                       % (*STATUS_MESSAGE, encoded(shown)))
            self.page.press(key)
            pressed = self.page.evaluate("wormTest.lastKeyDownMs")
            presented = self.page.evaluate(f"wormTest.watched({token}, {SCREEN_SECONDS * 1000})",
                                           timeout_seconds=SCREEN_SECONDS + 10)
            self.assertIsNotNone(presented, f"the canvas never showed the message after {key}")
            delays.append(presented - pressed)
            time.sleep(0.3)
        print(f"key to message at delay 16384: {', '.join(f'{ms:.1f}' for ms in delays)} ms; a pass {pass_ms:.1f} ms")
        self.assertLess(max(delays), pass_ms + RESPONSE_LIMIT_MS)


class PictureAndRecordButtons(WebProgramTest):
    def setUp(self):
        super().setUp()
        self.downloads = tempfile.mkdtemp(prefix="worm-downloads-", dir=OPTIONS.artifacts)
        self.page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)

    def tap_button(self, button_id):
        box = self.page.evaluate("(() => { const r = document.getElementById('%s').getBoundingClientRect();"
                                 " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % button_id)
        self.page.tap(*box)

    def downloaded(self, extension, timeout_seconds=30):
        """The path of the one finished download with the extension."""
        deadline = time.monotonic() + timeout_seconds
        while time.monotonic() < deadline:
            names = [name for name in os.listdir(self.downloads) if name.endswith("." + extension)]
            if names:
                return os.path.join(self.downloads, names[0])
            time.sleep(0.1)
        self.fail(f"no .{extension} was offered; the folder holds {os.listdir(self.downloads)}")

    def test_picture_is_the_canvas_pixel_for_pixel(self):
        self.page.press("x")
        self.wait_for_title()
        self.page.press("x")  # leave the title: the worm crawls while the picture is taken
        time.sleep(1)
        # The canvas as it stands when the tap's click comes, which is the picture's moment.
        self.page.evaluate("document.getElementById('picture').addEventListener('click',"
                           " () => { window.atClick = wormTest.colours(); }, { capture: true }); true")
        self.tap_button("picture")
        path = self.downloaded("png")
        self.assertRegex(os.path.basename(path), r"^%s-\d{4}-\d\d-\d\d-\d{6}\.png$" % OPTIONS.program)
        image = harness.Image.load(path)
        self.assertEqual((image.width, image.height), (WIDTH, HEIGHT))
        shown = base64.b64decode(self.page.evaluate("window.atClick"))
        self.assertTrue(harness.colours_of_palette_image(image) == shown, "the picture is not the canvas")
        self.assertTrue(self.page.evaluate("document.activeElement === wormTest.canvas"))

    def test_record_gives_a_webm_with_picture_and_sound(self):
        self.page.press("x")
        self.wait_for_title()
        self.page.press("x")
        self.tap_button("record")
        started = time.monotonic()
        self.assertEqual(self.page.evaluate("document.getElementById('record').getAttribute('aria-pressed')"),
                         "true")
        time.sleep(3 - (time.monotonic() - started))
        self.tap_button("record")
        path = self.downloaded("webm")
        self.assertRegex(os.path.basename(path), r"^%s-\d{4}-\d\d-\d\d-\d{6}\.webm$" % OPTIONS.program)
        # MediaRecorder's WebM carries no duration in its header: ffprobe finds it from the last packets.
        probe = subprocess.run(["ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                "stream=codec_type:format=duration", "-of", "default=noprint_wrappers=1", path],
                               capture_output=True, text=True, check=True).stdout
        kinds = re.findall(r"codec_type=(\w+)", probe)
        self.assertEqual(sorted(kinds), ["audio", "video"], probe)
        duration = re.search(r"duration=([0-9.]+)", probe)
        if duration is None:  # a header without it: the last packet's time
            last = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "packet=pts_time", "-of", "csv=p=0",
                                   path], capture_output=True, text=True, check=True).stdout.split()
            seconds = max(float(t) for t in last if t not in ("N/A", ""))
        else:
            seconds = float(duration.group(1))
        self.assertGreater(seconds, 2.5, probe)
        self.assertLess(seconds, 3.8, probe)


class SiteSize(unittest.TestCase):
    def test_site_and_page_sizes(self):
        files = {name: os.path.getsize(os.path.join(OPTIONS.site, name)) for name in os.listdir(OPTIONS.site)}
        self.assertLess(sum(files.values()), 2 * 1000 * 1000, f"the site is too large: {files}")
        # The page and everything it loads: its own files and the shared ones.
        page = [f"{OPTIONS.program}.html", f"{OPTIONS.program}.js", f"{OPTIONS.program}.wasm", "style.css",
                "worm_host.js", "worm_page.js", "worm_audio.js", "status_reader.js", "glyphs.js", "site.js",
                "worm_clip.js"]
        self.assertLess(sum(files[name] for name in page), 500 * 1000, f"the page is too large: {files}")


def run_module(argv, description, module, artifacts_prefix):
    """Runs the browser-test cases of `module` with the command line both browser-test modules take; the options go
    to OPTIONS. Gives the exit status (SKIP_STATUS without chromium)."""
    global OPTIONS
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--site", "--program", "--variant", "--golden", "--wormsim", "--check", "--divisors"):
        parser.add_argument(option, required=True)
    parser.add_argument("--artifacts")
    OPTIONS, rest = parser.parse_known_args(argv)
    OPTIONS.artifacts = os.path.abspath(OPTIONS.artifacts or tempfile.mkdtemp(prefix=artifacts_prefix))
    os.makedirs(OPTIONS.artifacts, exist_ok=True)
    if not os.path.exists(CHROMIUM):
        print(f"SKIP: no chromium at {CHROMIUM}")
        return SKIP_STATUS
    program = unittest.main(module=module, argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    print(f"artifacts in {OPTIONS.artifacts}")
    return 0 if program.result.wasSuccessful() else 1


def main(argv):
    return run_module(argv, __doc__, __name__, "web-tests-")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
