"""Measures a real program in its real window, in a private X server (Xvfb), through the backend's measuring log.

    python3 -B -m tools.measure.window_measure --program BUILD/desktop/worm [--keys 250] [--key-gap-ms 250]
        [--cpu-seconds 10] [--render-driver software] [--no-log]
        [--frame-cost-ms MS] [--artifacts DIR] [--json FILE]

The program runs with WORM_MEASURE_LOG (the backend's timing log, see platform/sdl/measure_log.h) and, unless
--sound none, SDL's "disk" audio driver, which asks for sound like a sound card and writes it to a file. The harness
leaves the title screen with a key, lets the worm crawl, and then:

1. reads /proc/PID/task/TID/stat (utime + stime) of every thread over --cpu-seconds while the worm crawls with no
   key: the share of one core of the main thread (events and presenting), of the program's thread and of the rest;
   the main-loop passes per second and the calibration factor (delay turns per pass) from the log's pass lines, and
   the frame intervals;
2. sends --keys key presses, Right and Left in turn, as real X key events through XTEST (tests/harness/x11_client.py,
   each stamped just before it is sent) every --key-gap-ms, and for each key finds in the log the time the main
   thread received it and put it in the key queue (so also the time from the key event to the queue), the time the
   program took
   it (with the screen's change count then) and the first presented frame whose change count shows the whole status
   message: every message is six characters, six changes after the key was taken, and nothing else is drawn between
   the key reading and the message. The key-to-frame times are reported as a distribution against one refresh;
3. ends the program with Enter (the tune, then the end) and reports the audio callback's work from the log.

With --no-log the program runs without the log: only the threads' shares of a core are measured (the program's
thread taken as the busiest one besides the main thread), to compare with a run with the log. --frame-cost-ms makes
every presented frame that much slower (the backend's test setting WORM_TEST_FRAME_COST_MS), to measure the input
path while frames take longer than a refresh.

Needs Python 3 alone, Xvfb and xdotool (it uses tests/harness/window_harness.py to run the X server and the program,
and libXtst through tests/harness/x11_client.py for the keys).
Exit status 0 when everything was measured, 1 when something could not be, 77 when Xvfb is missing.
"""

import argparse
import json
import os
import platform as host
import subprocess
import sys
import tempfile
import time

from tests.harness import window_harness as harness

MESSAGE_CHANGES = 6          # every status message is six characters, one screen change each
REFRESH_FLOOR_MS = 1000.0 / 60.0
WORM_SCREEN_BACKGROUND = 4   # the play area's colour when the worm screen opens
CLOCK_TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


# --- The log -----------------------------------------------------------------------------------------------------

class MeasureLog:
    def __init__(self, path):
        self.threads = {}
        self.keys = []      # (t_ns, queued)
        self.takes = []     # (t_ns, change_count)
        self.frames = []    # (t_ns, start_ns, change_count)
        self.passes = []    # (t_ns, span_ns, passes, turns_min, turns_max, counts)
        self.audio = {}     # kind -> (buffers, samples, work_ns, max_ns)
        with open(path) as stream:
            for line in stream:
                fields = line.split()
                if not fields:
                    continue
                kind, values = fields[0], fields[1:]
                if kind == "thread":
                    self.threads[values[0]] = int(values[1])
                elif kind == "key":
                    self.keys.append((int(values[0]), int(values[1])))
                elif kind == "take":
                    self.takes.append((int(values[0]), int(values[1])))
                elif kind == "frame":
                    self.frames.append((int(values[0]), int(values[1]), int(values[2])))
                elif kind == "passes":
                    self.passes.append(tuple(int(value) for value in values))
                elif kind == "audio":
                    self.audio[values[0]] = tuple(int(value) for value in values[1:])


# --- Figures -----------------------------------------------------------------------------------------------------

def percentile(values, fraction):
    """The nearest-rank percentile: the smallest value with at least `fraction` of the values at or below it."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * fraction // 1))
    return ordered[int(rank) - 1]


def distribution(values_ms):
    return {"count": len(values_ms), "min": min(values_ms), "median": percentile(values_ms, 0.5),
            "mean": sum(values_ms) / len(values_ms), "p99": percentile(values_ms, 0.99), "max": max(values_ms)}


def format_distribution(d):
    return (f"median {d['median']:.2f} ms, 99th percentile {d['p99']:.2f} ms (min {d['min']:.2f}, mean "
            f"{d['mean']:.2f}, max {d['max']:.2f}; {d['count']} keys)")


def thread_times(pid):
    """{tid: (name, cpu seconds)} of every thread of the process."""
    times = {}
    for entry in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{entry}/stat") as stream:
                text = stream.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        times[int(entry)] = (name, (int(fields[11]) + int(fields[12])) / CLOCK_TICKS_PER_SECOND)
    return times


def cpu_shares(before, after, seconds):
    return {tid: (after[tid][0], (after[tid][1] - before.get(tid, (None, 0.0))[1]) / seconds) for tid in after}


def passes_between(log, start_ns, end_ns):
    """Passes, seconds and the delay turns per pass over the log's pass spans that lie within the window."""
    spans = [span for span in log.passes if span[0] - span[1] >= start_ns and span[0] <= end_ns]
    if not spans:
        raise harness.CheckFailed("the measuring log has no pass counts for the quiet window")
    passes = sum(span[2] for span in spans)
    seconds = sum(span[1] for span in spans) / 1e9
    return passes, seconds, min(span[3] for span in spans), max(span[4] for span in spans), spans[-1][5]


def frame_intervals_ms(log, start_ns, end_ns):
    times = [t for t, _, _ in log.frames if start_ns <= t <= end_ns]
    return [(b - a) / 1e6 for a, b in zip(times, times[1:])]


def present_durations_ms(log, start_ns, end_ns):
    """From the start of each frame (before the screen is copied) to the return of its present call."""
    return [(t - start) / 1e6 for t, start, _ in log.frames if start_ns <= t <= end_ns]


def key_latencies(log, batch_start_ns, key_count, sent_ns):
    """For each key of the batch: (received -> taken, taken -> frame, received -> frame, first frame with any of
    the message -> frame with all of it, taken -> start of the frame that shows it, sent -> received) in ms."""
    keys = [t for t, queued in log.keys if t >= batch_start_ns and queued == 1][:key_count]
    takes = [(t, changes) for t, changes in log.takes if t >= batch_start_ns][:key_count]
    if len(keys) != key_count or len(takes) != key_count:
        raise harness.CheckFailed(f"sent {key_count} keys; the log has {len(keys)} received and {len(takes)} taken")
    frame_times = [t for t, _, _ in log.frames]
    frame_starts = [start for _, start, _ in log.frames]
    frame_changes = [changes for _, _, changes in log.frames]
    results = []
    frame_index = 0
    for number, (received, (taken, changes)) in enumerate(zip(keys, takes)):
        # The queue keeps the order, so the n-th key received is the n-th taken.
        if taken < received:
            raise harness.CheckFailed(f"key {number}: received at {received}, taken before, at {taken}")
        while frame_index < len(frame_times) and frame_changes[frame_index] <= changes:
            frame_index += 1
        first = frame_index
        whole = first
        while whole < len(frame_times) and frame_changes[whole] < changes + MESSAGE_CHANGES:
            whole += 1
        if whole >= len(frame_times):
            raise harness.CheckFailed(f"key {number}: no presented frame shows its message")
        shown = frame_times[whole]
        results.append(((taken - received) / 1e6, (shown - taken) / 1e6, (shown - received) / 1e6,
                        (shown - frame_times[first]) / 1e6, (frame_starts[whole] - taken) / 1e6,
                        (received - sent_ns[number]) / 1e6))
    return results


def load_average():
    with open("/proc/loadavg") as stream:
        return " ".join(stream.read().split()[:3])


def cpu_model():
    with open("/proc/cpuinfo") as stream:
        for line in stream:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return host.processor() or "unknown"


# --- The run -----------------------------------------------------------------------------------------------------

def measure(options):
    artifacts = options.artifacts or tempfile.mkdtemp(prefix="window-measure-")
    os.makedirs(artifacts, exist_ok=True)
    log_path = os.path.join(artifacts, "measure.log")
    title = options.title or os.path.basename(options.program)
    extra_env = {} if options.no_log else {"WORM_MEASURE_LOG": log_path}
    if options.render_driver:
        extra_env["SDL_RENDER_DRIVER"] = options.render_driver
        if options.render_driver == "software":
            # Without this SDL puts OpenGL behind the window's framebuffer, and the frames still go through it.
            extra_env["SDL_FRAMEBUFFER_ACCELERATION"] = "0"
    if options.frame_cost_ms:
        extra_env["WORM_TEST_FRAME_COST_MS"] = str(options.frame_cost_ms)
    if options.sound == "disk":
        extra_env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.path.join(artifacts, "sound.raw")})
    report = {"program": os.path.basename(options.program), "cpu": cpu_model(), "nproc": os.cpu_count(),
              "render_driver": options.render_driver or "SDL's default", "load_before": load_average(),
              "frame_cost_ms": options.frame_cost_ms}

    with harness.XServer(artifacts=artifacts) as server:
        with server.run([options.program], extra_env=extra_env, name="run") as run:
            window = run.wait_for_window(title)
            # The calibration second and the title tune, then any key leaves the title screen.
            time.sleep(3.0)
            run.press(window, "x")
            run.wait_for_picture(window, lambda p: p.count_of(WORM_SCREEN_BACKGROUND) > 100000,
                                 timeout_seconds=20, label="worm-screen")
            time.sleep(2.0)  # the worm screen's tune, then the worm crawls

            quiet_start = time.monotonic_ns()
            before = thread_times(run.process.pid)
            time.sleep(options.cpu_seconds)
            after = thread_times(run.process.pid)
            quiet_end = time.monotonic_ns()
            seconds = (quiet_end - quiet_start) / 1e9

            batch_start = time.monotonic_ns()
            sent = []
            if options.keys > 0 and not options.no_log:
                run.focus(window)
                presser = harness.x11_client.KeyPresser(server.display)
                try:
                    for number in range(options.keys):
                        sent.append(presser.press("Right" if number % 2 == 0 else "Left"))
                        time.sleep(options.key_gap_ms / 1000.0)
                finally:
                    presser.close()
                time.sleep(1.0)
            run.press(window, "Return")
            run.expect_exit(0, timeout_seconds=20)
    report["load_after"] = load_average()

    shares = cpu_shares(before, after, seconds)
    main_tid = run.process.pid
    if options.no_log:
        log = None
        program_tid = max((tid for tid in shares if tid != main_tid), key=lambda tid: shares[tid][1])
    else:
        log = MeasureLog(log_path)
        program_tid = log.threads.get("program")
    if program_tid not in shares:
        raise harness.CheckFailed(f"the program's thread {program_tid} is not among the process's threads")
    others = {tid: (name, share) for tid, (name, share) in shares.items() if tid not in (main_tid, program_tid)}
    rasteriser = sum(share for name, share in others.values() if name.startswith("llvmpipe"))
    report["cpu_window_s"] = seconds
    report["cpu_share"] = {"main": shares[main_tid][1], "program": shares[program_tid][1],
                           "rasteriser": rasteriser,
                           "others": sum(share for _, share in others.values()) - rasteriser,
                           "threads": {str(tid): {"name": name, "share": share} for tid, (name, share) in
                                       sorted(shares.items())}}
    report["artifacts"] = artifacts
    if log is None:
        return report

    passes, pass_seconds, turns_min, turns_max, counts = passes_between(log, quiet_start, quiet_end)
    report["calibration_factor"] = turns_min if turns_min == turns_max else [turns_min, turns_max]
    report["delay_count"] = counts
    report["passes_per_second"] = passes / pass_seconds
    intervals = frame_intervals_ms(log, quiet_start, quiet_end)
    report["frame_interval_ms"] = distribution(intervals)
    report["present_ms"] = distribution(present_durations_ms(log, quiet_start, quiet_end))

    if options.keys > 0 and not options.no_log:
        latencies = key_latencies(log, batch_start, options.keys, sent)
        report["key_to_frame_ms"] = distribution([row[2] for row in latencies])
        report["key_to_take_ms"] = distribution([row[0] for row in latencies])
        report["take_to_frame_ms"] = distribution([row[1] for row in latencies])
        report["take_to_frame_start_ms"] = distribution([row[4] for row in latencies])
        report["keys_with_a_partial_frame"] = sum(1 for row in latencies if row[3] > 0)
        report["sent_to_queue_ms"] = distribution([row[5] for row in latencies])

    for kind, (buffers, samples, work_ns, max_ns) in log.audio.items():
        sound_seconds = samples / 48000.0
        report[f"audio_{kind}"] = {"buffers": buffers, "sound_s": sound_seconds,
                                   "work_ms_per_sound_s": work_ns / 1e6 / sound_seconds,
                                   "longest_buffer_us": max_ns / 1e3}
    return report


def print_report(report):
    print(f"{report['program']} on {report['nproc']} x {report['cpu']} (load average {report['load_before']} "
          f"before, {report['load_after']} after)")
    share = report["cpu_share"]
    print(f"  while the worm crawls, {report['cpu_window_s']:.1f} s without keys:")
    print(f"    share of one core: main thread {100 * share['main']:.1f} %, program thread "
          f"{100 * share['program']:.1f} %, the OpenGL rasteriser's threads (llvmpipe) "
          f"{100 * share['rasteriser']:.1f} %, other threads {100 * share['others']:.1f} % "
          f"(renderer: {report['render_driver']}"
          f"{', every frame slowed by %d ms' % report['frame_cost_ms'] if report['frame_cost_ms'] else ''})")
    if "passes_per_second" not in report:
        print(f"  run without the measuring log; log and screenshots: {report['artifacts']}")
        return
    factor = report["calibration_factor"]
    print(f"    calibrationFactor {factor}, delayCount {report['delay_count']}: "
          f"{report['passes_per_second']:.1f} passes per second")
    print(f"    frame interval: {format_distribution(report['frame_interval_ms']).replace('keys', 'intervals')}")
    print(f"    one frame's work (copy, convert, present): "
          f"{format_distribution(report['present_ms']).replace('keys', 'frames')}")
    if "key_to_frame_ms" in report:
        print(f"  key event to the first presented frame with the whole status message: "
              f"{format_distribution(report['key_to_frame_ms'])}; one refresh is {REFRESH_FLOOR_MS:.1f} ms")
        print(f"    key event sent -> in the key queue: {format_distribution(report['sent_to_queue_ms'])}")
        print(f"    received -> taken by the program: {format_distribution(report['key_to_take_ms'])}")
        print(f"    taken -> presented: {format_distribution(report['take_to_frame_ms'])}")
        print(f"    taken -> start of that frame: {format_distribution(report['take_to_frame_start_ms'])}")
        print(f"    keys whose message first showed in part: {report['keys_with_a_partial_frame']}")
    for kind in ("playing", "idle"):
        audio = report.get(f"audio_{kind}")
        if audio:
            print(f"  audio callback, {kind} ({audio['sound_s']:.2f} s of sound in {audio['buffers']} buffers): "
                  f"{audio['work_ms_per_sound_s']:.3f} ms of work per second of sound, longest buffer "
                  f"{audio['longest_buffer_us']:.1f} us")
    print(f"  log and screenshots: {report['artifacts']}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the real program (BUILD/desktop/worm, kevrin, ...)")
    parser.add_argument("--title", help="the window's title (the program's file name)")
    parser.add_argument("--keys", type=int, default=250, help="key presses for the key-to-frame times (250)")
    parser.add_argument("--key-gap-ms", type=int, default=250, help="milliseconds between key presses (250)")
    parser.add_argument("--cpu-seconds", type=float, default=10.0, help="length of the quiet window (10)")
    parser.add_argument("--sound", choices=("disk", "none"), default="disk",
                        help="SDL's disk audio driver (the default), or whatever SDL finds")
    parser.add_argument("--render-driver", help="SDL_RENDER_DRIVER for the run; SDL's default when not given. "
                        "software also sets SDL_FRAMEBUFFER_ACCELERATION=0, so that no OpenGL is used at all")
    parser.add_argument("--frame-cost-ms", type=int, default=0, help="milliseconds added to every presented frame "
                        "(WORM_TEST_FRAME_COST_MS), for slow frames")
    parser.add_argument("--no-log", action="store_true", help="run without the measuring log: the threads' shares "
                        "of a core only")
    parser.add_argument("--artifacts", help="folder for the log, the sound file and the screenshots")
    parser.add_argument("--json", help="also write the figures to this file")
    options = parser.parse_args(argv)
    try:
        report = measure(options)
    except harness.Skip as skip:
        print(f"window_measure: skipped: {skip}", file=sys.stderr)
        return harness.SKIP_STATUS
    except (harness.CheckFailed, subprocess.SubprocessError, OSError) as failure:
        print(f"window_measure: {failure}", file=sys.stderr)
        return 1
    print_report(report)
    if options.json:
        with open(options.json, "w") as stream:
            json.dump(report, stream, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
