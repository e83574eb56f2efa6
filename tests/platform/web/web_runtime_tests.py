"""The web edition's runtime in headless Chromium: the page at rest while hidden, and the sound the node puts out.

    /usr/bin/python3 -B -m tests.platform.web.web_runtime_tests
        --site build/web/site --program worm --variant first --golden tests/golden/title_dutch.png
        --wormsim BUILD/tools/wormsim/wormsim --check BUILD/tests/platform/sdl/tone_capture_check
        --divisors 1075,1280,... [--artifacts DIR] [unittest names...]

Takes the options of web_tests.py (whose page helpers it uses); the page is opened with ?test&capture-sound, so that
the sound node keeps what it puts out (web/site/worm_audio_capture.js). Exit status 77 when chromium or
python3-websocket is missing.
"""

import base64
import json
import os
import subprocess
import sys
import time
import unittest
import urllib.request

from tests.platform.web import web_tests
from tests.platform.web.web_tests import SCREEN_SECONDS, WebProgramTest
from tests.harness.browser import Page
from tools.measure.web_measure import calibration_figures

SAMPLE_RATE_HZ = 48000
# The tune's notes: 49 ticks sounding and 6 silent each, at 1193180 / 2048 ticks a second.
SOUNDING_TICKS, SILENT_TICKS = 49, 6
# Before the closing tune the sound node has been quiet at least this long (the worm crawls in silence).
QUIET_BEFORE_TUNE_SECONDS = 0.5
# The sound rendered ahead of what the node has played: the lead, a piece and a render quantum of the worklet
# (platform/web/web_sound.h).
MOST_BACKLOG_SAMPLES = 1024 + 256 + 128


def last_sounding_stretch(samples):
    """The samples from the start of the last sound that follows QUIET_BEFORE_TUNE_SECONDS of silence to its end."""
    quiet = int(QUIET_BEFORE_TUNE_SECONDS * SAMPLE_RATE_HZ)
    end = max((i for i, sample in enumerate(samples) if sample != 0), default=-1) + 1
    if end == 0:
        return []
    start = end - 1
    run = 0
    at = end - 1
    while at >= 0:
        if samples[at] == 0:
            run += 1
            if run >= quiet:
                break
        else:
            run = 0
            start = at
        at -= 1
    return samples[start:end]


class RuntimeTest(WebProgramTest):
    def setUp(self):
        self.page = self.browser.open(f"{self.address}/{web_tests.OPTIONS.program}.html?test&capture-sound")

    def passes(self):
        return self.page.evaluate("wormTest.host.figures.keyReadings")


class HiddenPage(RuntimeTest):
    def devtools(self, path, method="GET"):
        request = urllib.request.Request(f"http://127.0.0.1:{self.browser.port}/json/{path}", method=method)
        with urllib.request.urlopen(request, timeout=10) as answer:
            text = answer.read().decode()
        return json.loads(text) if text.startswith(("{", "[")) else text

    def activate(self, target_id):
        self.devtools(f"activate/{target_id}")

    def test_hidden_page_takes_no_turns_and_suspends_its_sound(self):
        self.start_worm_screen()
        before = self.passes()
        time.sleep(0.5)
        self.assertGreater(self.passes(), before, "the worm does not crawl")
        self.assertEqual(self.page.evaluate("wormTest.host.sound.context.state"), "running")
        own = self.page.evaluate("location.href")
        own_id = next(target["id"] for target in self.devtools("list") if target.get("url") == own)
        # A second tab brought to the front hides this one.
        other_target = self.devtools("new?about:blank", method="PUT")
        other = Page(other_target["webSocketDebuggerUrl"])
        try:
            self.activate(other_target["id"])
            self.page.wait_for("document.visibilityState === 'hidden'", SCREEN_SECONDS, "the page to be hidden")
            self.page.wait_for("wormTest.host.sound.context.state === 'suspended'", SCREEN_SECONDS,
                               "the sound to be suspended")
            time.sleep(0.3)  # the run under way when the page was hidden ends at its next turn
            hidden_at = self.passes()
            turns = self.page.evaluate("wormTest.host.figures.turns")
            time.sleep(1.5)
            self.assertEqual(self.passes(), hidden_at, "the program went on while hidden")
            self.assertEqual(self.page.evaluate("wormTest.host.figures.turns"), turns,
                             "the program was given turns while hidden")
            self.activate(own_id)
            self.page.wait_for("document.visibilityState === 'visible'", SCREEN_SECONDS, "the page to be shown")
            self.page.wait_for("wormTest.host.sound.context.state === 'running'", SCREEN_SECONDS,
                               "the sound to run again")
            self.page.wait_for(f"wormTest.host.figures.keyReadings > {hidden_at + 100}", SCREEN_SECONDS,
                               "the worm to crawl again")
        finally:
            other.close()
        # The same run goes on: the ring count still answers its key.
        self.assertTrue(self.page.evaluate("wormTest.running"))
        message = web_tests.crop(web_tests.recorded_screen(web_tests.LEAVE_PROMPT + f"{web_tests.KEY_AT} Right\n",
                                                           web_tests.MESSAGE_AT, "right"), web_tests.STATUS_MESSAGE)
        self.page.press("Right")
        self.wait_for_colours(web_tests.STATUS_MESSAGE, message, label="ring count after being shown again")


class CalibrationLog(RuntimeTest):
    def test_first_turns_account_for_the_calibration_factor(self):
        # The page's log of the run's first turns (the program's clock readings at each) is what the measurements
        # split the calibration second by: the readings it puts in that second must make the factor the program
        # found (a reading every 1/500 of a turn), and the program's share of the second must be a share.
        self.start_worm_screen()
        factor = self.page.evaluate("wormTest.host.figures.turnsInLastPass")
        figures = calibration_figures(self.page, web_tests.OPTIONS.variant)
        self.assertTrue(figures, "the page kept no log of the calibration second")
        share = figures["calibration_program_share"]
        self.assertGreater(share, 0)
        self.assertLessEqual(share, 1)
        readings = figures["calibration_readings_per_program_ms"] * share * figures["calibration_ms"]
        # The edges: the runs cut at the second's ends (where the program's clock ends it: 989 to 1044 ms after
        # its first reading).
        self.assertAlmostEqual(readings / 500 / factor, 1, delta=0.02,
                               msg=f"{readings:.0f} readings in the calibration second, factor {factor}")


class SoundAtTheNode(RuntimeTest):
    RUNS_ALONE = True  # the sound's lead and gaps, in milliseconds

    def test_sound_runs_just_ahead_of_the_output(self):
        self.start_worm_screen()
        backlogs = []
        for _ in range(40):
            backlogs.append(self.page.evaluate("wormTest.host.queuedSamples - wormTest.host.playedSamples()"))
            time.sleep(0.05)
        print(f"rendered ahead of the node (samples): {sorted(backlogs)}")
        self.assertLessEqual(max(backlogs), MOST_BACKLOG_SAMPLES, "the sound piles up ahead of the output")
        latency = self.page.evaluate("wormTest.host.soundLatencyMs(0)")
        self.assertGreater(latency["baseMs"], 0, "the page does not report the context's latency")

    def test_a_take_back_never_drops_a_sound_still_to_play(self):
        # The worklet keeps what is not idle silence whatever the page offers: in the middle of the tune Esc plays,
        # the whole queue offered (it holds sound) and its last sample alone (the sound before it is still to play)
        # are both refused, and the tune comes whole at the node.
        self.start_worm_screen()
        figures = "wormTest.host.figures"
        offered = self.page.evaluate(f"{figures}.takeBacks")
        self.page.press("Esc")
        self.page.wait_for(f"{figures}.takeBacks > {offered} && wormTest.host.sound.takeBack === null",
                           SCREEN_SECONDS, "the tune's own take-back to be answered")
        taken_back = self.page.evaluate(f"{figures}.takenBackSamples")
        time.sleep(0.2)
        for idle in ("wormTest.host.queuedSamples", "1"):
            self.page.evaluate(f"wormTest.host.takeBackSilence({idle})")
            self.page.wait_for("wormTest.host.sound.takeBack === null", SCREEN_SECONDS, "the worklet's answer")
            self.assertEqual(self.page.evaluate(f"{figures}.takenBackSamples"), taken_back,
                             f"the worklet dropped samples offered as the last {idle} queued")
        time.sleep(1.5)  # to the tune's end
        self.check_tune("wormTest.host.soundAtNode()", "esc-tune", web_tests.OPTIONS.divisors.split(","))

    def check_tune(self, capture_promise, name, divisors):
        """The last tune in what the node put out (`capture_promise`, a page expression giving the capture): these
        notes, each its ticks sounding and silent."""
        capture = self.page.evaluate(
            f"({capture_promise}).then((c) => {{ let text = ''; const bytes = new Uint8Array(c.captured.buffer);"
            " for (let i = 0; i < bytes.length; i += 0x8000)"
            " text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)); return btoa(text); })",
            timeout_seconds=SCREEN_SECONDS)
        raw = base64.b64decode(capture)
        samples = [int.from_bytes(raw[i:i + 2], "little", signed=True) for i in range(0, len(raw), 2)]
        tune = last_sounding_stretch(samples)
        path = os.path.join(web_tests.OPTIONS.artifacts, f"{web_tests.OPTIONS.program}-{name}.raw")
        with open(path, "wb") as out:
            out.write(b"".join(sample.to_bytes(2, "little", signed=True) for sample in tune))
        checked = subprocess.run([web_tests.OPTIONS.check, path, "--divisors", ",".join(divisors), "--sounding-ticks",
                                  str(SOUNDING_TICKS), "--silent-ticks", str(SILENT_TICKS)],
                                 capture_output=True, text=True)
        print(checked.stdout, end="")
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertIn(f" {len(divisors)} tones found", checked.stdout,
                      "other notes were heard than the variant lets sound")

    def test_closing_tune_plays_out_before_the_sound_closes(self):
        divisors = web_tests.OPTIONS.divisors.split(",")
        # The first variant cuts the stop tune at the end of the program: playMusic returns at the sixth note's last
        # tick, and the last note is not heard. The second waits for the music, so all of it is. What was rendered
        # up to there must reach the node before the page closes its sound.
        heard = divisors[:-1] if web_tests.OPTIONS.variant == "first" else divisors
        self.start_worm_screen()
        # The worm crawls in silence, so the tune follows idle silence: the worklet drops what it holds of that, and
        # the tune must still come whole, its rests and all.
        taken_back = "wormTest.host.figures.takenBackSamples"
        before = self.page.evaluate(taken_back)
        self.page.press("Enter")
        self.page.wait_for("!wormTest.running", SCREEN_SECONDS, "the end after Enter")
        self.assertGreater(self.page.evaluate(taken_back), before, "the silence before the tune was not taken back")
        self.check_tune("wormTest.host.nodeCapture", "closing-tune", heard)


def main(argv):
    return web_tests.run_module(argv, __doc__, __name__, "web-runtime-tests-")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
