#!/usr/bin/env python3
"""Writes the program's icon at the sizes the web site needs, from the 256-pixel PNG, with Python alone.

    tools/scale_icon.py ICON_256_PNG OUTPUT_DIR SIZE...

writes OUTPUT_DIR/icon-SIZE.png for each SIZE: a whole multiple of 256 by repeating pixels, any other size by
averaging the area each output pixel covers.
"""

import os
import struct
import sys
import zlib

from png_read import read_png


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as stream:
        stream.write(png)


def weights(source, target):
    """For each target index, (source index, share) of the source span it covers."""
    spans = []
    for i in range(target):
        start, end = i * source / target, (i + 1) * source / target
        span = []
        j = int(start)
        while j < end and j < source:
            share = min(end, j + 1) - max(start, j)
            if share > 1e-9:
                span.append((j, share * target / source))
            j += 1
        spans.append(span)
    return spans


def scaled(width, height, rows, size):
    if size % width == 0 and size % height == 0:
        factor = size // width
        return [bytes(b for x in range(width) for b in row[3 * x:3 * x + 3] * factor)
                for row in rows for _ in range(factor)]
    across, down = weights(width, size), weights(height, size)
    narrow = [[tuple(sum(row[3 * j + c] * share for j, share in span) for c in range(3)) for span in across]
              for row in rows]
    out = []
    for span in down:
        line = bytearray()
        for x in range(size):
            for c in range(3):
                line.append(min(255, round(sum(narrow[j][x][c] * share for j, share in span))))
        out.append(line)
    return out


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, folder, sizes = argv[0], argv[1], [int(size) for size in argv[2:]]
    width, height, rows = read_png(source)
    os.makedirs(folder, exist_ok=True)
    for size in sizes:
        write_png(os.path.join(folder, f"icon-{size}.png"), size, size, scaled(width, height, rows, size))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
