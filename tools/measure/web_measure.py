"""Measures a web program in headless Chromium, through the page's own figures (web/site/worm_host.js).

    /usr/bin/python3 -B -m tools.measure.web_measure [--site build/web/site] [--program worm] [--keys 220] [--key-gap-ms 60]
        [--quiet-seconds 5] [--recording] [--json FILE]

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
5. key to sound: from each of --sound-keys Esc presses (the tune) to its first sample reaching the output, as the
   sound node records it (?capture-sound), against a bare worklet page (tools/measure/bare_worklet) in a fresh
   browser; the memory of the renderer and the JavaScript heap over --memory-minutes of crawling;
6. with --desktop, the desktop program beside it in the same run (Xvfb, its measuring log): the calibration factor
   and the passes a second at the same delays;
   with --speed-runs N only the speed, N loads of the page each beside a start of the desktop program, and for each
   load the program's calibration second: its share of it, its clock readings per millisecond of its own time
   (over the second and in each tenth) and the longest turn the browser took in it; with --desktop, a summary
   over the runs: page / desktop at each delay (each run, geometric mean, runs within 1.5) and each side's factors;
   with --only-clock only what the browser's clock calls cost, 20 ms stretches in a blank page;
7. the sound output's latency as the page reports it (AudioContext baseLatency and outputLatency, and the lead the
   program renders ahead), the longest stretch including the start, and the sizes of the site and of one page.

With --recording the page's Record button is on from the worm screen to the end, so that the figures show what
recording costs the program. Prints a table; --json writes the figures. Needs Debian's chromium and python3-websocket.
"""

import argparse
import functools
import gzip
import http.server
import json
import threading
import urllib.request
import os
import statistics
import struct
import tempfile
import sys
import time

from tests.harness.browser import Browser
from tests.harness import window_harness as harness
from tests.platform.web import web_tests
from tests.platform.web.web_tests import Site
from tools.measure import window_measure

# The program's speed calibration (its first second) is left alone: a look at the screen (wormTest.colourSet, about
# 8 ms) every 60 ms would take 14 % of that second from it and give a calibration factor that much too small.
CALIBRATION_SECONDS = 1.6
# The program's calibration itself: one second of its clock, which steps in hundredths of a second (the first
# variant) or in ticks of 65536 timer units (the second): console/first_variant.cpp, console/second_variant.cpp.
CALIBRATION_RUN_SECONDS = 1.0
TIMER_UNITS_PER_SECOND = 1193180
LEAD_SAMPLES = 1024  # platform/web/web_sound.h: kLeadSamples
# The delays measured, in turn from the default (10), and the keys that reach each from the one before: End doubles
# the delay below 10000, Home halves it, so 16384 is reached from 1.
DELAYS = [(10, []), (640, ["End"] * 6), (5120, ["End"] * 3), (10240, ["End"]), (16384, ["Home"] * 13 + ["End"] * 14)]


def renderer_cpu_seconds(browser):
    """utime + stime of the busiest renderer process under this browser, in seconds."""
    ticks = os.sysconf("SC_CLK_TCK")
    parents, renderers, cpu = {}, [], {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as stream:
                command = stream.read()  # chromium rewrites its processes' titles: one string, or several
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


def sound_onsets_after(keys_ms, onsets_ms):
    """For each key, the time to the first sound that began after it."""
    times = []
    for key in keys_ms:
        later = [onset for onset in onsets_ms if onset > key]
        if later:
            times.append(later[0] - key)
    return times


def latency_figures(prefix, times):
    if not times:
        return {f"{prefix}_measured": 0}
    return {f"{prefix}_measured": len(times), f"{prefix}_median_ms": statistics.median(times),
            f"{prefix}_p99_ms": percentile(times, 0.99)}


# Installed in the measured page: window.renderedOnsets, [page ms, ms ahead of the play position the program is given
# (the page adds its extra lead to it after gaps), that extra lead in ms] for each piece handed to the worklet whose
# sound follows silence.
WATCH_RENDERED_ONSETS = """(() => {
  const host = wormTest.host;
  const queue = host.queueSamples.bind(host);
  let quiet = true;
  window.renderedOnsets = [];
  host.queueSamples = (heap16, index, count) => {
    let first = -1;
    for (let i = 0; i < count && first < 0; ++i) if (heap16[index + i] !== 0) first = i;
    if (first >= 0 && quiet) {
      const played = host.playedSamples();
      window.renderedOnsets.push([performance.now(), (host.queuedSamples + first - played) * 1000 / 48000,
                                  host.extraLeadSamples * 1000 / 48000]);
    }
    if (count > 0) quiet = first < 0 && heap16[index + count - 1] === 0;
    queue(heap16, index, count);
  };
  return true;
})()"""


def key_to_sound_page(browser, address, options):
    """Esc plays the tune: from each Esc's keydown to its first sound reaching the output (the sound node's own
    record of when it began, web/site/worm_audio_capture.js, mapped to the page's clock)."""
    page = browser.open(f"{address}/{options.program}.html?test&capture-sound")
    page.press("x")
    page.wait_for("wormTest.running", 30, "the start")
    page.wait_for("wormTest.colourSet().includes(14)", 30, "the title screen")
    page.press("x")
    time.sleep(3.0)
    # Where the time goes (watched from here, not in the page's own code): each piece that brings sound after
    # silence, when the program handed it over and how far ahead of the play position its first sound lies.
    page.evaluate(WATCH_RENDERED_ONSETS)
    page.evaluate("wormTest.keyDownTimes = []")
    underruns_before = page.evaluate("wormTest.host.figures.underrunQuanta")
    take_backs_before = page.evaluate("[wormTest.host.figures.takeBacks, wormTest.host.figures.takenBackSamples]")
    for _ in range(options.sound_keys):
        page.press("Esc")
        time.sleep(1.2)  # the tune lasts 0.66 s
    keys = page.evaluate("wormTest.keyDownTimes")
    take_backs = page.evaluate("[wormTest.host.figures.takeBacks, wormTest.host.figures.takenBackSamples]")
    rendered = page.evaluate("window.renderedOnsets")
    onsets = page.evaluate("wormTest.host.soundAtNode().then((c) => c.onsetFrames.map((f) => wormTest.host.frameOutputMs(f)))")
    latency = page.evaluate(f"wormTest.host.soundLatencyMs({LEAD_SAMPLES})")
    underruns = page.evaluate("wormTest.host.figures.underrunQuanta")
    page.close()
    figures = latency_figures("key_to_sound_page", sound_onsets_after(keys, onsets))
    figures.update(latency_figures("key_to_sound_rendered", sound_onsets_after(keys, [r[0] for r in rendered])))
    ahead = [r[1] for r in rendered]
    if ahead:
        figures["sound_rendered_ahead_of_play_ms_median_max"] = [statistics.median(ahead), max(ahead)]
    # The same for each key's first sound alone (the others follow the rests inside the tune), ahead of the output's
    # own play position (without the page's extra lead).
    first_ahead = []
    for key in keys:
        later = [r for r in rendered if r[0] > key]
        if later:
            first_ahead.append(later[0][1] + later[0][2])
    if first_ahead:
        figures["sound_key_first_ahead_of_play_ms_median_max"] = [statistics.median(first_ahead), max(first_ahead)]
    # From the handing over to the output: the lead, what the worklet holds, and the output's own latency.
    after = []
    for at_ms, *_ in rendered:
        later = [onset for onset in onsets if onset > at_ms]
        if later:
            after.append(later[0] - at_ms)
    figures.update(latency_figures("sound_rendered_to_output", after))
    figures["sound_latency_reported_ms"] = latency
    figures["sound_underrun_quanta_with_esc"] = underruns
    # The gaps while the keys were pressed, not those of the start (the title screen, watched by polling).
    figures["sound_underrun_quanta_during_keys"] = underruns - underruns_before
    # Sounds after idle silence whose silence the page offered back, and the silence the worklet dropped for them.
    if take_backs[0] is not None:
        offered = take_backs[0] - take_backs_before[0]
        dropped_ms = (take_backs[1] - take_backs_before[1]) * 1000 / 48000
        figures["sound_take_backs_during_keys"] = offered
        figures["sound_taken_back_ms_mean"] = dropped_ms / offered if offered else 0
    return figures


def key_to_sound_bare(options):
    """The same keys on a page that does nothing but start a tone in its worklet (tools/measure/bare_worklet)."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare_worklet")
    handler = functools.partial(web_tests.QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        with Browser() as browser:
            page = browser.new_tab()
            page.call("Page.navigate", url=f"http://127.0.0.1:{server.server_address[1]}/index.html")
            page.wait_for("document.readyState === 'complete' && window.bare !== undefined", 30, "the bare page")
            page.press("x")
            page.wait_for("bare.context !== null", 30, "the bare page's sound")
            time.sleep(0.5)
            for _ in range(options.sound_keys):
                page.press("x")
                time.sleep(0.3)
            time.sleep(0.5)
            keys = page.evaluate("bare.keyDownMs")
            onsets = page.evaluate("bare.onsets")
            page.close()
    finally:
        server.shutdown()
        server.server_close()
    return latency_figures("key_to_sound_bare_worklet", sound_onsets_after(keys, onsets))


def renderer_memory_mb(browser):
    """VmRSS and VmHWM (its peak so far) of the busiest renderer under this browser, in MB."""
    best = (0.0, 0.0)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as stream:
                if b"--type=renderer" not in stream.read():
                    continue
            with open(f"/proc/{pid}/status") as stream:
                status = stream.read()
        except OSError:
            continue
        parent = int(status.split("PPid:")[1].split()[0])
        while parent > 1 and parent != browser.process.pid:
            try:
                with open(f"/proc/{parent}/status") as stream:
                    parent = int(stream.read().split("PPid:")[1].split()[0])
            except OSError:
                break
        if parent != browser.process.pid:
            continue
        best = max(best, (int(status.split("VmRSS:")[1].split()[0]) / 1024,
                          int(status.split("VmHWM:")[1].split()[0]) / 1024))
    return best


def memory_over_time(browser, address, options):
    """The renderer's resident memory (now and its peak, VmHWM) and the page's JavaScript heap while the worm
    crawls, every --memory-sample-seconds; with --memory-esc-seconds an Esc that often, so that the tune sounds
    throughout and the sound's gaps are counted over the crawl as well."""
    page = browser.open(f"{address}/{options.program}.html?test")
    page.press("x")
    page.wait_for("wormTest.colourSet().includes(14)", 30, "the title screen")
    page.press("x")
    time.sleep(3.0)
    samples = []
    start = time.monotonic()
    deadline = start + options.memory_minutes * 60
    next_esc = start + options.memory_esc_seconds if options.memory_esc_seconds > 0 else float("inf")
    next_sample = start
    while True:
        now = time.monotonic()
        if now >= next_sample:
            heap = page.call("Runtime.getHeapUsage")
            counts = page.evaluate("(() => { const f = wormTest.host.figures; return [f.underrunQuanta,"
                                   " f.quietGapQuanta, f.keyReadings]; })()")
            rss, peak = renderer_memory_mb(browser)
            samples.append({"s": round(now - start, 1), "rss_mb": rss, "rss_peak_mb": peak,
                            "heap_used_mb": heap["usedSize"] / 1e6, "heap_total_mb": heap["totalSize"] / 1e6,
                            "underrun_quanta": counts[0], "quiet_gap_quanta": counts[1], "passes": counts[2],
                            "load": os.getloadavg()[0]})
            if options.memory_log:
                with open(options.memory_log, "a") as log:
                    log.write(json.dumps(samples[-1]) + "\n")
            next_sample += options.memory_sample_seconds
            if now >= deadline:
                break
        if now >= next_esc:
            page.press("Esc")
            next_esc += options.memory_esc_seconds
        time.sleep(max(0.05, min(next_sample, next_esc, deadline) - time.monotonic()))
    page.close()

    def first_last_peak(key):
        return [samples[0][key], samples[-1][key], max(s[key] for s in samples)]

    ten_minutes = [s for s in samples if s["s"] <= 600]
    return {"memory_minutes": options.memory_minutes,
            "renderer_rss_mb_first_last_peak": first_last_peak("rss_mb"),
            "renderer_rss_peak_vmhwm_mb_first_last": [samples[0]["rss_peak_mb"], samples[-1]["rss_peak_mb"]],
            "js_heap_used_mb_first_last_peak": first_last_peak("heap_used_mb"),
            "js_heap_total_mb_first_last_peak": first_last_peak("heap_total_mb"),
            "memory_esc_seconds": options.memory_esc_seconds,
            "underrun_quanta_first_10_minutes": ten_minutes[-1]["underrun_quanta"] - samples[0]["underrun_quanta"],
            "underrun_quanta_whole_crawl": samples[-1]["underrun_quanta"] - samples[0]["underrun_quanta"],
            "memory_samples": samples}


def passes_at_delays(page, options):
    """Passes a second at each delay (End presses from the default), after its status message has gone."""
    figures = {}
    for delay, keys in DELAYS:
        for key in keys:
            page.press(key)
            page.wait_for("wormTest.host.keyNames.length + wormTest.host.keysTaken.length === 0", 30,
                          f"the program to read {key}")
        time.sleep(2.5)
        start = page.evaluate("[performance.now(), wormTest.host.figures.keyReadings]")
        time.sleep(options.quiet_seconds)
        end = page.evaluate("[performance.now(), wormTest.host.figures.keyReadings]")
        figures[f"passes_per_second_delay_{delay}"] = (end[1] - start[1]) * 1000 / (end[0] - start[0])
    return figures


def _single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def calibration_end_units(start_units, variant):
    """Where the program's calibration second ends, in timer units of the time of day, when it began at
    `start_units`: at the first step of the variant's clock whose reading (single precision, as the program holds
    it) lies a second or more after the first: 19 ticks from the start of the tick it began in (989 to 1044 ms) in
    the second variant, 100 or 101 hundredths (990 to 1010 ms) in the first."""
    if variant == "first":
        step_of = lambda units: units * 100 // TIMER_UNITS_PER_SECOND
        seconds_of = lambda step: _single(step / 100)
        units_of = lambda step: -(-step * TIMER_UNITS_PER_SECOND // 100)
    else:
        step_of = lambda units: units // 65536
        seconds_of = lambda step: _single(step * 65536 / TIMER_UNITS_PER_SECOND)
        units_of = lambda step: step * 65536
    first = step_of(start_units)
    step = first + 1
    while seconds_of(step) - seconds_of(first) < CALIBRATION_RUN_SECONDS:
        step += 1
    return units_of(step)


def calibration_figures(page, variant):
    """The program's calibration second, from the page's log of the run's first turns (worm_host.js startTurns):
    how much of that second the program had (the rest went to the browser's turns), the longest turn in it, and
    the program's clock readings per millisecond of its own time, over the second and in each tenth of it. The
    factor is the readings of the second / 500, so it moves with both the share and the readings' rate."""
    start_ms, start_units, log = json.loads(page.evaluate(
        "JSON.stringify([wormTest.host.figures.firstClockReadingAtMs, wormTest.host.figures.clockUnitsAtFirstReading,"
        " wormTest.host.figures.startTurns])"))
    if start_ms is None or len(log) < 6:
        return {}
    start_units = int(start_units)
    end_ms = start_ms + (calibration_end_units(start_units, variant) - start_units) * 1000 / TIMER_UNITS_PER_SECOND
    program_ms = [0.0] * 10
    readings = [0.0] * 10
    longest_turn_ms = 0.0
    previous_readings = 0
    previous_turn_ms = None
    for index in range(0, len(log) - 2, 3):
        turn_ms, resumed_ms, count = log[index:index + 3]
        if previous_turn_ms is not None and start_ms <= resumed_ms < end_ms:
            longest_turn_ms = max(longest_turn_ms, resumed_ms - previous_turn_ms)
        run_from, run_to = max(resumed_ms, start_ms), min(turn_ms, end_ms)
        if run_to > run_from:
            # The run's readings, spread evenly over it from the calibration's first reading, into the tenths it
            # overlaps.
            per_ms = (count - previous_readings) / (turn_ms - run_from)
            for tenth in range(10):
                tenth_from = start_ms + tenth * (end_ms - start_ms) / 10
                tenth_to = tenth_from + (end_ms - start_ms) / 10
                overlap = min(run_to, tenth_to) - max(run_from, tenth_from)
                if overlap > 0:
                    program_ms[tenth] += overlap
                    readings[tenth] += overlap * per_ms
        previous_readings, previous_turn_ms = count, turn_ms
    total_ms = sum(program_ms)
    return {"calibration_ms": end_ms - start_ms,
            "calibration_program_share": total_ms / (end_ms - start_ms),
            "calibration_longest_turn_ms": longest_turn_ms,
            "calibration_readings_per_program_ms": sum(readings) / total_ms if total_ms else None,
            "calibration_readings_per_program_ms_by_tenth": [round(r / ms) if ms else None
                                                              for r, ms in zip(readings, program_ms)]}


# --only-clock: in a blank page, 20 ms of each in turn, 80 times: plain arithmetic, the page's clock (Date.now()),
# and its monotonic clock (performance.now()), each as calls per millisecond.
CLOCK_LOOPS = r"""(() => {
  const kinds = { plain: [], date: [], performance: [] };
  let x = 0;
  const run = (kind, body) => {
    const end = performance.now() + 20;
    let n = 0;
    for (;;) { x = body(x); ++n; if ((n & 255) === 0 && performance.now() >= end) break; }
    kinds[kind].push(Math.round(n / 20));
  };
  for (let window = 0; window < 80; ++window) {
    run("plain", (v) => { for (let i = 0; i < 64; ++i) v = (v * 1103515245 + 12345) | 0; return v; });
    run("date", (v) => v + (Date.now() & 1));
    run("performance", (v) => v + (performance.now() > 0 ? 1 : 0));
  }
  return JSON.stringify(kinds);
})()"""


def clock_costs(options):
    """What the browser's clock calls cost, stretch by stretch, beside plain arithmetic in the same loop."""
    with Browser() as browser:
        page = browser.new_tab()
        kinds = json.loads(page.evaluate(CLOCK_LOOPS, timeout_seconds=120))
    report = {"load": os.getloadavg()[0]}
    for kind, rates in kinds.items():
        report[f"{kind}_per_ms_median"] = statistics.median(rates)
        report[f"{kind}_per_ms_min_max"] = [min(rates), max(rates)]
        report[f"{kind}_per_ms"] = rates
    return report


def page_speed(browser, address, options):
    """One load of the page: its calibration factor and its passes a second at each delay."""
    page = browser.open(f"{address}/{options.program}.html?test")
    page.press("x")
    time.sleep(CALIBRATION_SECONDS)
    page.wait_for("wormTest.colourSet().includes(14)", 30, "the title screen")
    time.sleep(1.5)
    page.press("x")
    time.sleep(2.5)
    figures = {"load": os.getloadavg()[0],
               "calibration_factor": page.evaluate("wormTest.host.figures.turnsInLastPass")}
    figures.update(calibration_figures(page, "second" if options.program.endswith("2") else "first"))
    figures.update(passes_at_delays(page, options))
    page.close()
    return figures


def speed_runs(options):
    """--speed-runs N: N loads of the page, each beside one start of the desktop program, in turn."""
    runs = []
    for _ in range(options.speed_runs):
        with Site() as address, Browser() as browser:
            page = page_speed(browser, address, options)
        run = {"page": page}
        if options.desktop:
            load = os.getloadavg()[0]
            run["desktop"] = desktop_passes(options)
            run["desktop"]["load"] = load
        runs.append(run)
        print(json.dumps(run), flush=True)
    report = {"speed_runs": runs}
    if options.desktop:
        report.update(speed_summary(runs))
    return report


def speed_summary(runs):
    """Page against desktop over the runs: at each delay the ratio of passes a second in each run (page / desktop),
    their geometric mean and the runs within a factor of 1.5 either way; and each side's calibration factors, lowest
    to highest, with the spread (highest / lowest)."""
    summary = {}
    within = [True] * len(runs)
    for delay, _ in DELAYS:
        ratios = [run["page"][f"passes_per_second_delay_{delay}"] /
                  run["desktop"][f"desktop_passes_per_second_delay_{delay}"] for run in runs]
        near = [1 / 1.5 <= ratio <= 1.5 for ratio in ratios]
        within = [was and now for was, now in zip(within, near)]
        summary[f"page_over_desktop_delay_{delay}"] = {"each_run": [round(ratio, 2) for ratio in ratios],
                                                        "geometric_mean": round(statistics.geometric_mean(ratios), 2),
                                                        "runs_within_1.5": sum(near)}
    summary["runs_within_1.5_at_every_delay"] = sum(within)
    for side, key in (("page", "calibration_factor"), ("desktop", "desktop_calibration_factor")):
        factors = [run[side][key] for run in runs]
        summary[f"{side}_factors"] = {"lowest": min(factors), "highest": max(factors),
                                      "spread": round(max(factors) / min(factors), 2)}
    return summary


def desktop_passes(options):
    """The desktop program's calibration factor and passes a second at the same delays, from its measuring log."""
    artifacts = tempfile.mkdtemp(prefix="web-measure-desktop-")
    log_path = os.path.join(artifacts, "measure.log")
    env = {"WORM_MEASURE_LOG": log_path, "SDL_AUDIODRIVER": "disk",
           "SDL_DISKAUDIOFILE": os.path.join(artifacts, "sound.raw")}
    windows = []
    with harness.XServer(artifacts=artifacts) as server:
        with server.run([options.desktop], extra_env=env, name="desktop") as run:
            window = run.wait_for_window(os.path.basename(options.desktop))
            time.sleep(3.0)
            run.press(window, "x")
            run.wait_for_picture(window, lambda p: p.count_of(4) > 100000, timeout_seconds=20, label="worm-screen")
            time.sleep(2.0)
            for delay, keys in DELAYS:
                for key in keys:
                    run.press(window, key)
                    time.sleep(0.25)
                time.sleep(2.5)
                start = time.monotonic_ns()
                time.sleep(options.quiet_seconds)
                windows.append((delay, start, time.monotonic_ns()))
            run.press(window, "Return")
            run.expect_exit(0, timeout_seconds=30)
    log = window_measure.MeasureLog(log_path)
    figures = {}
    for delay, start, end in windows:
        passes, seconds, turns_min, turns_max, counts = window_measure.passes_between(log, start, end)
        figures[f"desktop_passes_per_second_delay_{delay}"] = passes / seconds
        figures[f"desktop_delay_count_at_{delay}"] = counts
        figures["desktop_calibration_factor"] = turns_min
    return figures


def sizes(options):
    """The site's and one page's bytes, plain and gzip-compressed (as a server would send them)."""
    files = {}
    for name in os.listdir(options.site):
        path = os.path.join(options.site, name)
        if os.path.isfile(path):
            with open(path, "rb") as stream:
                data = stream.read()
            files[name] = (len(data), len(gzip.compress(data, 9)))
    # The program's own files and the shared scripts and style; not the other programs', nor the tests' capture.
    # Each program of the site has its NAME.wasm.
    programs = {name[:-len(".wasm")] for name in files if name.endswith(".wasm")}
    page_files = [name for name in files if name.startswith(options.program + ".")
                  or name.endswith((".css", ".js")) and name[:-3] not in programs
                  and name != "worm_audio_capture.js"]
    return {"site_bytes_plain_gzip": [sum(f[0] for f in files.values()), sum(f[1] for f in files.values())],
            "page_bytes_plain_gzip": [sum(files[n][0] for n in page_files), sum(files[n][1] for n in page_files)],
            "wasm_bytes_plain_gzip": list(files[f"{options.program}.wasm"])}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", default="build/web/site")
    parser.add_argument("--program", default="worm")
    parser.add_argument("--keys", type=int, default=220)
    parser.add_argument("--key-gap-ms", type=float, default=60)
    parser.add_argument("--quiet-seconds", type=float, default=5)
    parser.add_argument("--wormsim", default="build/dev/tools/wormsim/wormsim",
                        help="the recorder, for the status messages the keys bring")
    parser.add_argument("--recording", action="store_true", help="measure while the Record button records")
    parser.add_argument("--desktop", help="the desktop program (BUILD/desktop/worm) to measure beside the page")
    parser.add_argument("--sound-keys", type=int, default=20, help="Esc presses for the key-to-sound times")
    parser.add_argument("--memory-minutes", type=float, default=2, help="how long to watch the memory")
    parser.add_argument("--memory-sample-seconds", type=float, default=10)
    parser.add_argument("--memory-esc-seconds", type=float, default=0,
                        help="an Esc (the tune) this often while the memory is watched; 0: none")
    parser.add_argument("--memory-log", help="append each memory sample to this file as it is taken (JSON lines)")
    parser.add_argument("--only-sound", action="store_true", help="measure only key to sound, page and bare page")
    parser.add_argument("--only-memory", action="store_true", help="measure only the memory (and the sound's gaps)")
    parser.add_argument("--speed-runs", type=int, default=0,
                        help="measure only the speed: this many loads of the page (each beside a start of --desktop)")
    parser.add_argument("--only-clock", action="store_true",
                        help="measure only what the browser's clock calls cost, in a blank page, over 5 s")
    parser.add_argument("--json")
    options = parser.parse_args(argv)
    artifacts = tempfile.mkdtemp(prefix="web-measure-")
    web_tests.OPTIONS = argparse.Namespace(site=os.path.abspath(options.site), program=options.program,
                                           wormsim=options.wormsim, artifacts=artifacts)
    if options.speed_runs:
        return print_report(speed_runs(options), options)
    if options.only_clock:
        return print_report(clock_costs(options), options)
    if options.only_sound:
        with Site() as address, Browser() as browser:
            report = {"program": options.program, "load_at_start": os.getloadavg()}
            report.update(key_to_sound_page(browser, address, options))
        report.update(key_to_sound_bare(options))
        report["load_at_end"] = os.getloadavg()
        return print_report(report, options)
    if options.only_memory:
        with Site() as address, Browser() as browser:
            report = {"program": options.program, "load_at_start": os.getloadavg()}
            report.update(memory_over_time(browser, address, options))
        return print_report(report, options)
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
        time.sleep(CALIBRATION_SECONDS)
        # The title screen is up once its yellow credit line (colour 14) shows; the calibration second is before it.
        page.wait_for("wormTest.colourSet().includes(14)", 30, "the title screen")
        time.sleep(1.5)  # the title tune and the prompt's note: then the program waits for a key
        report["renderer_cpu_share_title"] = cpu_share(browser, 3)
        page.press("x")
        page.wait_for("(() => { const shown = wormTest.colourSet(); return [4, 11, 13].every(c => shown.includes(c))"
                      " && ![7, 10, 14].some(c => shown.includes(c)); })()", 30, "the worm screen")
        if options.recording:
            page.evaluate("document.getElementById('record').click(); true")
            page.wait_for("window.wormClips.recorder !== null", 10, "the recording")
        report["recording"] = options.recording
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
        other = browser.new_target()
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
        if options.recording:
            report["still_recording_at_end"] = page.evaluate("window.wormClips.recorder.state === 'recording'")
            page.evaluate("document.getElementById('record').click(); true")

        report.update(passes_at_delays(page, options))
        page.close()
        report.update(key_to_sound_page(browser, address, options))
        report.update(memory_over_time(browser, address, options))
    report.update(key_to_sound_bare(options))
    if options.desktop:
        report.update(desktop_passes(options))
    report.update(sizes(options))

    return print_report(report, options)


def print_report(report, options):
    for key, value in report.items():
        if key != "memory_samples":
            print(f"{key:32} {value if not isinstance(value, float) else f'{value:.2f}'}")
    if options.json:
        with open(options.json, "w") as out:
            json.dump(report, out, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
