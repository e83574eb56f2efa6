#!/usr/bin/python3
"""Measures a web program in headless Chromium, through the page's own figures (web/site/worm_host.js).

    tools/measure/web_measure.py [--site build/web/site] [--program worm] [--keys 220] [--key-gap-ms 60]
                                 [--quiet-seconds 5] [--json FILE]

Serves the site on 127.0.0.1, starts the program with a real key event, leaves the title screen and lets the worm
crawl at the defaults, then:

1. over --quiet-seconds without keys: the main-loop passes per second (the program's key readings), the calibration
   factor (delay turns between two key readings) and the longest stretch in which the program kept the browser
   waiting (from its return to the page to its next turn);
2. sends --keys presses, Right and Left in turn, over the DevTools protocol every --key-gap-ms; for each key the page
   notes its keydown time and the first frame it presents whose status line shows the whole message the key brings
   (as the recorder, --wormsim, draws it): the key-to-frame times, median and 99th percentile; and, for comparison,
   the first frame after the program has read the key;
3. the renderer's share of a core while the worm crawls and while the page is hidden (a second tab in front), with
   the passes made while hidden and the sound context's state then;
4. the main-loop passes per second at delays 10 (the default), 640, 5120, 10240 and 16384 (End presses);
5. the sound output's latency as the page reports it (AudioContext baseLatency and outputLatency, and the lead the
   program renders ahead), the longest stretch including the start, and the sizes of the site and of one page.

Prints a table; --json writes the figures. Needs Debian's chromium and python3-websocket.
"""

import argparse
import json
import urllib.request
import os
import statistics
import tempfile
import sys
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from browser import Browser  # noqa: E402
from web_tests import Site  # noqa: E402
import web_tests  # noqa: E402

LEAD_SAMPLES = 1024  # platform/web/web_sound.h: kLeadSamples
# The delays measured, each reached from the default (10) by End presses: each doubles it, up to 16384.
DELAYS = [(10, 0), (640, 6), (5120, 3), (10240, 1), (16384, 1)]


def renderer_cpu_seconds(browser):
    """utime + stime of the busiest renderer process under this browser, in seconds."""
    ticks = os.sysconf("SC_CLK_TCK")
    parents, renderers, cpu = {}, [], {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as stream:
                command = stream.read().split(b"\0")
            with open(f"/proc/{pid}/stat") as stream:
                fields = stream.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(pid)] = int(fields[1])
        cpu[int(pid)] = (int(fields[11]) + int(fields[12])) / ticks
        if b"--type=renderer" in command:
            renderers.append(int(pid))

    def under_browser(pid):
        while pid > 1:
            if pid == browser.process.pid:
                return True
            pid = parents.get(pid, 1)
        return False

    return max((cpu[pid] for pid in renderers if under_browser(pid)), default=0.0)


def cpu_share(browser, seconds):
    start = renderer_cpu_seconds(browser)
    time.sleep(seconds)
    return (renderer_cpu_seconds(browser) - start) / seconds


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default="build/web/site")
    parser.add_argument("--program", default="worm")
    parser.add_argument("--keys", type=int, default=220)
    parser.add_argument("--key-gap-ms", type=float, default=60)
    parser.add_argument("--quiet-seconds", type=float, default=5)
    parser.add_argument("--wormsim", default="build/dev/tools/wormsim/wormsim",
                        help="the recorder, for the status messages the keys bring")
    parser.add_argument("--json")
    options = parser.parse_args(argv)
    artifacts = tempfile.mkdtemp(prefix="web-measure-")
    web_tests.OPTIONS = argparse.Namespace(site=os.path.abspath(options.site), program=options.program,
                                           wormsim=options.wormsim, artifacts=artifacts)
    script = web_tests.LEAVE_PROMPT + f"{web_tests.KEY_AT} Right\n"
    messages = [web_tests.crop(web_tests.recorded_screen(script, web_tests.MESSAGE_AT, "right"),
                               web_tests.STATUS_MESSAGE),
                web_tests.crop(web_tests.recorded_screen(script + f"{web_tests.KEY_AT + 0.2} Left\n",
                                                         web_tests.MESSAGE_AT, "left"), web_tests.STATUS_MESSAGE)]
    report = {"program": options.program}
    with Site() as address, Browser() as browser:
        page = browser.open(f"{address}/{options.program}.html?test")
        page.press("x")
        page.wait_for("wormTest.running", 30, "the start")
        # The title screen is up once its yellow credit line (colour 14) shows; the calibration second is before it.
        page.wait_for("wormTest.colourSet().includes(14)", 30, "the title screen")
        page.press("x")
        page.wait_for("(() => { const shown = wormTest.colourSet(); return [4, 11, 13].every(c => shown.includes(c))"
                      " && ![7, 10, 14].some(c => shown.includes(c)); })()", 30, "the worm screen")
        time.sleep(2.5)
        report["longest_stretch_with_start_ms"] = page.evaluate("wormTest.host.figures.longestRunMs")

        page.evaluate("(() => { const old = wormTest.host.figures; wormTest.host.figures = new RunFigures();"
                      " wormTest.host.figures.delayTurns = old.delayTurns; })()")
        start = page.evaluate("[performance.now(), wormTest.host.figures.keyReadings]")
        time.sleep(options.quiet_seconds)
        end = page.evaluate("[performance.now(), wormTest.host.figures.keyReadings]")
        figures = page.evaluate("wormTest.host.figures")
        report["passes_per_second"] = (end[1] - start[1]) * 1000 / (end[0] - start[0])
        report["calibration_factor"] = figures["turnsInLastPass"]
        report["longest_stretch_crawling_ms"] = figures["longestRunMs"]
        report["turns_per_second"] = figures["turns"] * 1000 / (end[0] - start[0])

        report["renderer_cpu_share_crawling"] = cpu_share(browser, 3)

        # Hidden: a second tab in front.
        request = urllib.request.Request(f"http://127.0.0.1:{browser.port}/json/new?about:blank", method="PUT")
        with urllib.request.urlopen(request, timeout=10) as answer:
            other = json.load(answer)
        with urllib.request.urlopen(f"http://127.0.0.1:{browser.port}/json/activate/{other['id']}", timeout=10):
            pass
        page.wait_for("document.visibilityState === 'hidden'", 30, "the page hidden")
        time.sleep(0.5)
        before = page.evaluate("wormTest.host.figures.keyReadings")
        report["renderer_cpu_share_hidden"] = cpu_share(browser, 3)
        report["passes_while_hidden"] = page.evaluate("wormTest.host.figures.keyReadings") - before
        report["sound_state_hidden"] = page.evaluate("wormTest.host.sound && wormTest.host.sound.context.state")
        with urllib.request.urlopen(f"http://127.0.0.1:{browser.port}/json/close/{other['id']}", timeout=10):
            pass
        page.wait_for("document.visibilityState === 'visible'", 30, "the page shown")
        time.sleep(1.0)

        page.evaluate("wormTest.keyDownTimes = []")
        tokens = []
        for index in range(options.keys):
            # Watched from before its key: the first frame that shows the whole message.
            tokens.append(page.evaluate("wormTest.watchColours(%d, %d, %d, %d, '%s')"
                                        % (*web_tests.STATUS_MESSAGE, web_tests.encoded(messages[index % 2]))))
            page.press("Right" if index % 2 == 0 else "Left")
            time.sleep(options.key_gap_ms / 1000)
        time.sleep(1.0)
        figures = page.evaluate("wormTest.host.figures")
        pressed = page.evaluate("wormTest.keyDownTimes")
        shown = [page.evaluate(f"wormTest.watched({token}, 1000)") for token in tokens]
        times = [at - down for at, down in zip(shown, pressed) if at is not None]
        first_frames = figures["keyToFrameMs"]
        report["key_to_first_changed_frame_median_ms"] = statistics.median(first_frames)
        report["keys_sent"] = options.keys
        report["keys_measured"] = len(times)
        report["key_to_message_frame_median_ms"] = statistics.median(times)
        report["key_to_message_frame_p99_ms"] = percentile(times, 0.99)
        report["key_to_message_frame_max_ms"] = max(times)
        report["longest_stretch_with_keys_ms"] = figures["longestRunMs"]
        report["sound_underrun_quanta"] = figures["underrunQuanta"]
        report["sound_latency_ms"] = page.evaluate(f"wormTest.host.soundLatencyMs({LEAD_SAMPLES})")

        # Passes a second at each delay (End presses from the default), after its status message has gone.
        for delay, presses in DELAYS:
            for _ in range(presses):
                page.press("End")
                page.wait_for("wormTest.host.keyNames.length + wormTest.host.keysTaken.length === 0", 30,
                              "the program to read End")
            time.sleep(2.5)
            start = page.evaluate("[performance.now(), wormTest.host.figures.keyReadings]")
            time.sleep(options.quiet_seconds)
            end = page.evaluate("[performance.now(), wormTest.host.figures.keyReadings]")
            report[f"passes_per_second_delay_{delay}"] = (end[1] - start[1]) * 1000 / (end[0] - start[0])
        page.close()
    files = {name: os.path.getsize(os.path.join(options.site, name)) for name in os.listdir(options.site)}
    report["site_bytes"] = sum(files.values())
    page_files = [f"{options.program}.html", f"{options.program}.js", f"{options.program}.wasm", "style.css",
                  "worm_host.js", "worm_page.js", "worm_audio.js"]
    report["page_bytes"] = sum(files[name] for name in page_files)
    report["wasm_bytes"] = files[f"{options.program}.wasm"]

    for key, value in report.items():
        print(f"{key:32} {value if not isinstance(value, float) else f'{value:.2f}'}")
    if options.json:
        with open(options.json, "w") as out:
            json.dump(report, out, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
