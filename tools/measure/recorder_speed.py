"""How fast the recorder runs against real time, through wormsim itself.

Runs `wormsim --program P --keys K --until U --png F --tones F [--trace F]` with its outputs in a temporary folder,
for every program of the build's table (BUILD/worm_programs.json, found from --wormsim BUILD/tools/wormsim/wormsim,
or --program-table FILE), with and without --trace, at the default drawing and at the heaviest (50 rings of radius
20 and a 200 % head), and gives virtual seconds per real second (U / wall-clock time, the median of --repeat runs)
and the largest resident memory of a run. With --before the same runs of another recorder stand beside each
figure. --linearity instead runs every program without options at two lengths (60 s and 24 virtual hours by
default) and compares the cost per virtual second and the memory.

    python3 -B -m tools.measure.recorder_speed
        --wormsim BUILD/tools/wormsim/wormsim [--before WORMSIM | --before-rev REV]
        [--until 3600] [--repeat 3] [--before-repeat 1] [--programs worm,kevrin,...] [--json FILE]
    python3 -B -m tools.measure.recorder_speed --wormsim BUILD/tools/wormsim/wormsim --linearity [--lengths 60,86400]
    python3 -B -m tools.measure.recorder_speed
        --wormsim BUILD/tools/wormsim/wormsim --clips [--programs worm] [--until 3600]
        [--clip-kinds none,gif,video]

--clips runs the default drawing without a clip, with --gif FILE and with --video FILE.mp4 (each at its defaults)
and gives, beside the speed and the memory, the clip's size a minute of virtual time.

--before-rev builds REV's recorder (Release) in a temporary git worktree of this repository.
"""

import argparse
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time



def table_programs(path):
    """The names of the programs in the build's table, in its order."""
    try:
        with open(path, encoding="utf-8") as stream:
            return [row["name"] for row in json.load(stream)["programs"]]
    except FileNotFoundError:
        raise SystemExit(f"recorder_speed.py: no table of programs at {path}: give the build's "
                         "worm_programs.json with --program-table") from None
    except (OSError, ValueError, KeyError, TypeError) as error:
        raise SystemExit(f"recorder_speed.py: {path} is not a table of programs ({error!r})") from None


def default_keys():
    return "0.5 x\n"


def heavy_keys():
    # After the title tune (it ends before 4 s): one key every 10 ms, each read in its own pass.
    lines = ["0.5 x"]
    at = 400
    for key, count in (("Right", 40), ("Up", 15), ("PageUp", 10)):
        for _ in range(count):
            lines.append(f"{at // 100}.{at % 100:02d} {key}")
            at += 1
    return "\n".join(lines) + "\n"


class PeakMemory:
    """The child's peak resident memory (VmHWM), read every 10 ms on a thread of its own. The kernel's rusage
    figure cannot serve: a child forked from this interpreter starts with the interpreter's pages counted."""

    def __init__(self, pid):
        self.kib = 0
        self._path = f"/proc/{pid}/status"
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        while not self._done.is_set():
            try:
                for line in pathlib.Path(self._path).read_text().splitlines():
                    if line.startswith("VmHWM:"):
                        self.kib = max(self.kib, int(line.split()[1]))
            except (OSError, ValueError):
                pass
            self._done.wait(0.01)

    def stop(self):
        self._done.set()
        self._thread.join()


def run_once(wormsim, program, keys_path, until, trace, work, clip=None, sizes=None):
    """One run; gives (wall seconds, largest resident KiB). With `clip` ("--gif" or "--video") the run also writes
    that clip, whose size in bytes is appended to `sizes`."""
    out = pathlib.Path(tempfile.mkdtemp(dir=work))
    command = [str(wormsim), "--program", program, "--keys", str(keys_path), "--until", str(until),
               "--png", str(out / "screen.png"), "--tones", str(out / "tones.txt")]
    if trace:
        command += ["--trace", str(out / "trace.txt")]
    clip_path = out / ("clip.gif" if clip == "--gif" else "clip.mp4")
    if clip:
        command += [clip, str(clip_path)]
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak = PeakMemory(process.pid)
    _, status, _ = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    peak.stop()
    process.returncode = os.waitstatus_to_exitcode(status)
    errors = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if clip and process.returncode == 0 and sizes is not None:
        sizes.append(clip_path.stat().st_size)
    shutil.rmtree(out)
    if process.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} ended with {process.returncode}: {errors}")
    return wall, peak.kib


def measure(wormsim, program, keys_path, until, trace, repeat, work):
    walls, memory = [], 0
    for _ in range(repeat):
        wall, rss = run_once(wormsim, program, keys_path, until, trace, work)
        walls.append(wall)
        memory = max(memory, rss)
    wall = statistics.median(walls)
    return {"wall_s": wall, "walls_s": walls, "x_real_time": until / wall, "max_rss_kib": memory}


def build_revision(rev, work):
    root = pathlib.Path(__file__).resolve().parents[2]
    tree, build = work / "before-tree", work / "before-build"
    subprocess.run(["git", "-C", str(root), "worktree", "add", "--detach", str(tree), rev], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["cmake", "-S", str(tree), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release", "-DWORM_TESTS=OFF",
                    "-DWORM_BENCHMARKS=OFF", "-DWORM_WITH_SDL=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "--parallel", "6"], check=True, stdout=subprocess.DEVNULL)
    found = [p for p in build.rglob("wormsim") if p.is_file() and os.access(p, os.X_OK)]
    if not found:
        raise RuntimeError(f"no wormsim in the build of {rev}")
    return root, tree, found[0]


def speed_table(args, work):
    keys = {"default": work / "default.keys", "heaviest": work / "heavy.keys"}
    keys["default"].write_text(default_keys())
    keys["heaviest"].write_text(heavy_keys())
    rows = []
    for program in args.programs:
        for drawing in ("default", "heaviest"):
            for trace in (False, True):
                row = {"program": program, "drawing": drawing, "trace": trace}
                row["after"] = measure(args.wormsim, program, keys[drawing], args.until, trace, args.repeat, work)
                if args.before:
                    row["before"] = measure(args.before, program, keys[drawing], args.until, trace,
                                            args.before_repeat, work)
                rows.append(row)
                print_row(row, args.until)
    return rows


def print_row(row, until):
    after = row["after"]
    text = (f"| {row['program']} | {row['drawing']} | {'yes' if row['trace'] else 'no'} | "
            f"{after['x_real_time']:.0f}x ({after['wall_s']:.2f} s) |")
    if "before" in row:
        before = row["before"]
        text += (f" {before['x_real_time']:.0f}x ({before['wall_s']:.2f} s) |"
                 f" {after['x_real_time'] / before['x_real_time']:.1f} |")
    text += f" {after['max_rss_kib'] / 1024:.1f} MiB |"
    print(text, flush=True)


def clips(args, work):
    keys = work / "default.keys"
    keys.write_text(default_keys())
    rows = []
    for program in args.programs:
        for clip in [{"none": None, "gif": "--gif", "video": "--video"}[kind] for kind in args.clip_kinds]:
            sizes = []
            walls, memory = [], 0
            for _ in range(args.repeat):
                wall, rss = run_once(args.wormsim, program, keys, args.until, False, work, clip, sizes)
                walls.append(wall)
                memory = max(memory, rss)
            wall = statistics.median(walls)
            row = {"program": program, "clip": clip or "none", "wall_s": wall, "walls_s": walls,
                   "x_real_time": args.until / wall, "max_rss_kib": memory}
            size = ""
            if sizes:
                row["bytes"] = sizes[0]
                size = f"{sizes[0] / (args.until / 60) / 1e6:.2f} MB"
            print(f"| {program} | {row['clip']} | {row['x_real_time']:.1f}x ({wall:.1f} s) | "
                  f"{memory / 1024:.1f} MiB | {size} |", flush=True)
            rows.append(row)
    return rows


def linearity(args, work):
    keys = work / "default.keys"
    keys.write_text(default_keys())
    rows = []
    for program in args.programs:
        row = {"program": program, "lengths": {}}
        for length in args.lengths:
            row["lengths"][length] = measure(args.wormsim, program, keys, length, False, 1, work)
        first, last = args.lengths[0], args.lengths[-1]
        a, b = row["lengths"][first], row["lengths"][last]
        print(f"| {program} | {first} s: {a['wall_s']:.3f} s, {a['x_real_time']:.0f}x, "
              f"{a['max_rss_kib'] / 1024:.1f} MiB | {last} s: {b['wall_s']:.1f} s, {b['x_real_time']:.0f}x, "
              f"{b['max_rss_kib'] / 1024:.1f} MiB |", flush=True)
        rows.append(row)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wormsim", required=True, type=pathlib.Path)
    parser.add_argument("--before", type=pathlib.Path, help="another recorder, measured beside")
    parser.add_argument("--before-rev", help="build this revision's recorder and measure it beside")
    parser.add_argument("--until", type=int, default=3600)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--before-repeat", type=int, default=1)
    parser.add_argument("--programs", help="a comma-separated list of the table's programs (default: all)")
    parser.add_argument("--program-table", type=pathlib.Path,
                        help="the build's worm_programs.json (default: the one of --wormsim's build)")
    parser.add_argument("--linearity", action="store_true")
    parser.add_argument("--clips", action="store_true", help="without a clip, with --gif and with --video")
    parser.add_argument("--clip-kinds", default="none,gif,video", help="which of those --clips runs")
    parser.add_argument("--lengths", default="60,86400")
    parser.add_argument("--json", type=pathlib.Path)
    args = parser.parse_args()
    table = table_programs(args.program_table or args.wormsim.resolve().parents[2] / "worm_programs.json")
    args.programs = args.programs.split(",") if args.programs else table
    args.lengths = [int(x) for x in args.lengths.split(",")]
    args.clip_kinds = args.clip_kinds.split(",")
    if any(k not in ("none", "gif", "video") for k in args.clip_kinds):
        parser.error("--clip-kinds takes none, gif and video")
    if any(p not in table for p in args.programs):
        parser.error(f"--programs takes names of {', '.join(table)}")
    args.wormsim = args.wormsim.resolve()
    if args.before:
        args.before = args.before.resolve()

    work = pathlib.Path(tempfile.mkdtemp(prefix="recorder-speed-"))
    root = tree = None
    try:
        if args.before_rev:
            root, tree, args.before = build_revision(args.before_rev, work)
        print(f"load average at the start: {os.getloadavg()[0]:.1f}; nproc {os.cpu_count()}")
        if args.clips:
            print("| program | clip | speed | memory | clip a minute |")
            result = {"clips": clips(args, work)}
        elif args.linearity:
            print("| program | short run | long run |")
            result = {"linearity": linearity(args, work)}
        else:
            header = "| program | drawing | --trace | after |"
            if args.before:
                header += " before | gain |"
            print(header + " memory after |")
            result = {"until_s": args.until, "rows": speed_table(args, work)}
        result["load_average_end"] = os.getloadavg()[0]
        print(f"load average at the end: {result['load_average_end']:.1f}")
        if args.json:
            args.json.write_text(json.dumps(result, indent=1))
    finally:
        if tree is not None:
            subprocess.run(["git", "-C", str(root), "worktree", "remove", "--force", str(tree)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
