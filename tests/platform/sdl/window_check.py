"""Checks a program's real window in a private X server (Xvfb, 1280x1024x24).

    python3 -B -m tests.platform.sdl.window_check
        --program BUILD/worm --title worm --expect-colour 11 --expect-colour 13

starts the program, waits for its window, optionally presses keys, and waits (up to --timeout seconds) for a
screenshot in which the window shows only palette colours, the 640x480 picture at a whole-number scale on a black
border, and everything asked for: each --expect-colour present, the picture equal to --golden (a 640x480 PNG in
palette colours), the scale equal to --expect-scale. Then it closes the window (as a window manager does, or with
--close-keys), and checks the exit status (--expect-exit, 0 by default) and that no process of the program is left.
Screenshots and the program's standard error go to --artifacts. Exit status 0 when every check holds, 1 when one
fails (with the reason on standard error), 77 when Xvfb is missing.
"""

import argparse
import os
import sys
import tempfile

from tests.harness import window_harness as harness


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the program to run")
    parser.add_argument("--title", required=True, help="the window's whole title")
    parser.add_argument("--arg", action="append", default=[], help="an argument for the program (repeatable)")
    parser.add_argument("--keys", action="append", default=[],
                        help="xdotool key names to press before the screenshot, separated by spaces (repeatable; "
                             "each --keys is one xdotool call)")
    parser.add_argument("--expect-colour", type=int, action="append", default=[], help="a colour number that must "
                        "be in the picture (repeatable)")
    parser.add_argument("--golden", help="a 640x480 PNG in palette colours that the picture must equal")
    parser.add_argument("--expect-scale", type=int, help="the whole-number scale the picture must have")
    parser.add_argument("--close-keys", help="xdotool key names that end the program, instead of closing the window")
    parser.add_argument("--expect-exit", type=int, default=0, help="the exit status expected (0)")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds to wait for the picture (20)")
    parser.add_argument("--artifacts", help="folder for the screenshots and the program's standard error")
    parser.add_argument("--save-picture", help="write the picture read back, as a 640x480 PNG, to this file")
    return parser.parse_args(argv)


def check(options):
    golden = None
    if options.golden:
        golden = harness.colours_of_palette_image(harness.Image.load(options.golden))
        if len(golden) != harness.SCREEN_WIDTH * harness.SCREEN_HEIGHT:
            raise harness.CheckFailed(f"the golden picture {options.golden} is not 640x480")

    def wanted(picture):
        if options.expect_scale is not None and picture.scale != options.expect_scale:
            return False
        if any(not picture.has_colour(colour) for colour in options.expect_colour):
            return False
        return golden is None or picture.colours == golden

    artifacts = options.artifacts or tempfile.mkdtemp(prefix="window-check-")
    with harness.XServer(artifacts=artifacts) as server:
        with server.run([options.program] + options.arg, name="program") as run:
            window = run.wait_for_window(options.title)
            for keys in options.keys:
                run.press(window, *keys.split())
            try:
                picture = run.wait_for_picture(window, wanted, timeout_seconds=options.timeout)
            except harness.CheckFailed:
                last = harness.read_picture(run.screenshot(window, "last"))
                missing = [colour for colour in options.expect_colour if not last.has_colour(colour)]
                details = []
                if options.expect_scale is not None and last.scale != options.expect_scale:
                    details.append(f"scale {last.scale}, expected {options.expect_scale}")
                if missing:
                    details.append(f"colours missing: {missing}")
                if golden is not None:
                    differences = last.differences_from(golden)
                    if differences:
                        x, y, shown, expected = differences[0]
                        details.append(f"{len(differences)} pixels differ from {options.golden}, the first at "
                                       f"({x}, {y}): colour {shown}, expected {expected}")
                        last.to_image().save_png(os.path.join(artifacts, "picture-read-back.png"))
                raise harness.CheckFailed("; ".join(details) or "the picture never held")
            if options.save_picture:
                picture.to_image().save_png(options.save_picture)
            print(f"picture at scale {picture.scale}, at ({picture.left}, {picture.top}); colours present: "
                  f"{sorted(set(picture.colours))}")
            if options.close_keys:
                run.press(window, *options.close_keys.split())
            else:
                run.close(window)
            run.expect_exit(options.expect_exit)
    print(f"window check passed (artifacts in {artifacts})")


def main(argv):
    options = parse_arguments(argv)
    try:
        check(options)
    except harness.Skip as skip:
        print(f"SKIP: {skip}")
        return harness.SKIP_STATUS
    except harness.CheckFailed as failure:
        print(f"window check FAILED: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
