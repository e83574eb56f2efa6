"""Measures wormsaver's share of a processor core in a private X server (Xvfb), in a full-screen window made as a
screensaver daemon makes one (XSCREENSAVER_WINDOW), at each speed asked for.

    python3 -B -m tools.measure.saver_measure --saver BUILD/saver/wormsaver [--speed 60 --speed 240] [--seconds 30]
        [--screen 1280x1024] [--json FILE]

For each speed the saver runs with a fixed seed and without its demo (--change 0, so that the speed stays the one
asked for; a change costs one pass's key reading), and after two
seconds of start the harness reads /proc/PID/stat (utime + stime, every thread: the program's passes and the
presenting together) and the X server's own over --seconds. The picture is presented at most 30 times a second;
the X server's share is what drawing those frames costs it.

Needs Python 3 alone and Xvfb (it uses tests/harness/window_harness.py for the X server and tests/harness/test_window.py
for the window). Exit status 0 when everything was measured, 1 when something could not be, 77 when Xvfb is missing.
"""

import argparse
import json
import os
import subprocess
import sys
import time

from tests.harness import window_harness as harness
from tests.harness.test_window import TestWindow

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stream:
        fields = stream.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def thread_seconds(pid):
    """{thread id: processor seconds}; the main thread's id is the process's."""
    used = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/stat") as stream:
                fields = stream.read().rsplit(")", 1)[1].split()
            used[int(task)] = (int(fields[11]) + int(fields[12])) / TICKS
        except OSError:
            pass
    return used


def measure(server, saver, speed, seconds, width, height):
    with TestWindow(server.display, width, height) as window:
        with server.run([saver, "--speed", str(speed), "--seed", "1", "--change", "0"],
                        extra_env={"XSCREENSAVER_WINDOW": hex(window.id)}) as run:
            run.wait_for_picture(window.id, lambda picture: picture.has_colour(11), timeout_seconds=20)
            time.sleep(2)
            x_server = server._process.pid
            start = time.monotonic()
            saver_start, x_start = cpu_seconds(run.process.pid), cpu_seconds(x_server)
            threads_start = thread_seconds(run.process.pid)
            time.sleep(seconds)
            elapsed = time.monotonic() - start
            saver_used, x_used = cpu_seconds(run.process.pid) - saver_start, cpu_seconds(x_server) - x_start
            threads = {tid: used - threads_start.get(tid, 0) for tid, used in thread_seconds(run.process.pid).items()}
            presenting = threads.pop(run.process.pid, 0)
            program = sum(threads.values())
            load = os.getloadavg()[0]
            run.signal(15)
            run.expect_exit(0)
    return {"speed": speed, "seconds": round(elapsed, 2), "saver_percent": round(100 * saver_used / elapsed, 2),
            "presenting_percent": round(100 * presenting / elapsed, 2),
            "program_percent": round(100 * program / elapsed, 2),
            "x_server_percent": round(100 * x_used / elapsed, 2), "load_average": round(load, 1)}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--saver", required=True)
    parser.add_argument("--speed", type=int, action="append")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--screen", default="1280x1024")
    parser.add_argument("--json")
    options = parser.parse_args(argv[1:])
    width, height = map(int, options.screen.split("x"))
    try:
        harness.require_tools()
    except harness.Skip as skip:
        print(f"SKIP: {skip}")
        return harness.SKIP_STATUS
    results = []
    with harness.XServer(width, height) as server:
        for speed in options.speed or [60, 240]:
            result = measure(server, options.saver, speed, options.seconds, width, height)
            results.append(result)
            print(f"--speed {speed}: wormsaver {result['saver_percent']} % of a core (program's thread "
                  f"{result['program_percent']} %, presenting {result['presenting_percent']} %), the X server "
                  f"{result['x_server_percent']} %, over {result['seconds']} s (load average "
                  f"{result['load_average']}), a {width}x{height} window")
    if options.json:
        with open(options.json, "w") as stream:
            json.dump(results, stream, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
