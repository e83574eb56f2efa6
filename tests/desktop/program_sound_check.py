"""The real program's own sound, through SDL's "disk" audio driver: the title tune it plays at start, measured.

    python3 -B -m tests.desktop.program_sound_check
        --program BUILD/desktop/worm --check BUILD/tests/platform/sdl/tone_capture_check
        --divisors 1075,1280,... --sounding-ticks 49 --silent-ticks 6 [--closing]
        [--artifacts DIR]

runs the program in a private X server (it needs a window) with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE set, so
that every buffer its sound device plays is written to a file. The program plays the title tune after its calibration
second, then prints the title and sounds the prompt's short note. Once the blinking prompt shows, the window is
closed (the program must end with status 0 and leave no process), and tone_capture_check measures the captured
tune: each note's pitch and timing, printed with their errors. Exit status 0 when it passes, 1 when not, 77 when
Xvfb is missing.

With --closing the program is ended as its user ends it instead: a key leaves the prompt, and Enter on the worm screen
plays the closing tune and ends the program (status 0). The tune checked is then the last tones of the capture: the
closing tune as far as it sounds before the program has ended.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

from tests.harness import window_harness as harness

# The prompt: text row 28 from column 18, 21 cells of 8 x 16 pixels, in colour 11 or 5.
PROMPT_ROWS = range(27 * 16, 28 * 16)
PROMPT_COLUMNS = range(17 * 8, 17 * 8 + 21 * 8)
# The prompt's short note sounds before the prompt shows and lasts under 0.2 s.
AFTER_PROMPT_SECONDS = 0.6
# The play area below the status line: the worm screen shows it in the background colour 4 with rings in 11 and heads
# in 13, and none of the title screen's colours 7, 10 and 14.
PLAY_ROWS = range(16, 480)
# The closing tune lasts under 0.7 s; a loaded machine may take a while to bring the key.
CLOSING_EXIT_SECONDS = 20


def prompt_is_shown(picture):
    colours = {picture.colour_at(x, y) for y in PROMPT_ROWS for x in PROMPT_COLUMNS}
    return colours in ({0, 11}, {0, 5})


def worm_screen_is_shown(picture):
    colours = {picture.colour_at(x, y) for y in PLAY_ROWS[::4] for x in range(0, 640, 4)}
    return not colours & {7, 10, 14} and {4, 11, 13} <= colours


def end_with_enter(run, window):
    """A key leaves the prompt; Enter on the worm screen plays the closing tune and ends the program."""
    run.press(window, "x")
    run.wait_for_picture(window, worm_screen_is_shown, timeout_seconds=30, label="worm")
    run.press(window, "Return")
    run.expect_exit(0, timeout_seconds=CLOSING_EXIT_SECONDS)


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
            if options.closing:
                end_with_enter(run, window)
            else:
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
    parser.add_argument("--closing", action="store_true", help="end with Enter on the worm screen; check the "
                        "closing tune at the capture's end")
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
                              "--sounding-ticks", options.sounding_ticks, "--silent-ticks", options.silent_ticks]
                             + (["--last"] if options.closing else []))
    print(f"capture and screenshots in {options.artifacts}")
    return 0 if checked.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
