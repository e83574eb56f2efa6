#!/usr/bin/env python3
"""Converts the 48x48 icon PNG into the window icon's committed data file: 48 x 48 RGB triplets as a C++
initializer list.

    tools/png_to_icon.py packaging/icon/worm-48.png platform/sdl/window_icon_48.inc

Reads 8-bit RGB, non-interlaced PNGs (what packaging/icon/make-icon writes) with nothing but the standard library.
"""

import sys

from png_read import read_png

SIZE = 48


def read_rgb_png(path):
    width, height, rows = read_png(path)
    if (width, height) != (SIZE, SIZE):
        raise ValueError(f"{path}: expected a {SIZE}x{SIZE} PNG")
    return b"".join(bytes(row) for row in rows)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pixels = read_rgb_png(argv[0])
    with open(argv[1], "w") as out:
        out.write(f"// The window's icon: {SIZE}x{SIZE} RGB, made by tools/png_to_icon.py from {argv[0]}.\n")
        for start in range(0, len(pixels), 24):
            out.write(", ".join(str(byte) for byte in pixels[start:start + 24]) + ",\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
