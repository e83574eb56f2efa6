#!/usr/bin/env python3
"""The real program's own sound, through SDL's "disk" audio driver: the title tune it plays at start, measured.

    program_sound_check.py --program BUILD/program/worm --check BUILD/tests/audio/tone_capture_check
                           --divisors 1075,1280,... --sounding-ticks 49 --silent-ticks 6 [--artifacts DIR]

runs the program in a private X server (it needs a window) with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE set, so
that every buffer its sound device plays is written to a file. The program plays the title tune after its calibration
second, then prints the title and sounds the prompt's short note. Once the blinking prompt shows, the window is
closed (the program must end with status 0 and leave no process), and tone_capture_check measures the captured
tune: each note's pitch and timing, printed with their errors. Exit status 0 when it passes, 1 when not, 77 when
Xvfb is missing.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window"))
import window_harness as harness  # noqa: E402

# The prompt: text row 28 from column 18, 21 cells of 8 x 16 pixels, in colour 11 or 5.
PROMPT_ROWS = range(27 * 16, 28 * 16)
PROMPT_COLUMNS = range(17 * 8, 17 * 8 + 21 * 8)
# The prompt's short note sounds before the prompt shows and lasts under 0.2 s.
AFTER_PROMPT_SECONDS = 0.6


def prompt_is_shown(picture):
    colours = {picture.colour_at(x, y) for y in PROMPT_ROWS for x in PROMPT_COLUMNS}
    return colours in ({0, 11}, {0, 5})


def capture(options, capture_file):
    if os.path.exists(capture_file):
        os.remove(capture_file)
    name = os.path.basename(options.program)
    sound = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": capture_file}
    with harness.XServer(artifacts=options.artifacts) as server:
        with server.run([options.program], extra_env=sound, name=name) as run:
            window = run.wait_for_window(name)
            run.wait_for_picture(window, prompt_is_shown, timeout_seconds=30, label="prompt")
            time.sleep(AFTER_PROMPT_SECONDS)
            run.close(window)
            run.expect_exit(0, timeout_seconds=20)
            # The program says so on standard error when it has no sound (in its own language); with the disk driver
            # it must have it, and has nothing else to say.
            if run.stderr():
                raise harness.CheckFailed(f"the program reported a sound problem: {run.stderr()!r}")
    if not os.path.exists(capture_file) or os.path.getsize(capture_file) == 0:
        raise harness.CheckFailed(f"the disk audio driver wrote nothing to {capture_file}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--check", required=True, help="the tone_capture_check command")
    parser.add_argument("--divisors", required=True)
    parser.add_argument("--sounding-ticks", required=True)
    parser.add_argument("--silent-ticks", required=True)
    parser.add_argument("--artifacts")
    options = parser.parse_args(argv)
    options.artifacts = os.path.abspath(options.artifacts or tempfile.mkdtemp(prefix="program-sound-"))
    os.makedirs(options.artifacts, exist_ok=True)
    capture_file = os.path.join(options.artifacts, "capture.raw")
    try:
        capture(options, capture_file)
    except harness.Skip as skip:
        print(f"SKIP: {skip}")
        return harness.SKIP_STATUS
    except harness.CheckFailed as failure:
        print(f"program sound check FAILED: {failure}", file=sys.stderr)
        return 1
    sys.stdout.flush()
    checked = subprocess.run([options.check, capture_file, "--divisors", options.divisors,
                              "--sounding-ticks", options.sounding_ticks, "--silent-ticks", options.silent_ticks])
    print(f"capture and screenshots in {options.artifacts}")
    return 0 if checked.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
