#!/usr/bin/env python3
"""Converts the 48x48 icon PNG into the window icon's committed data file: 48 x 48 RGB triplets as a C++
initializer list.

    tools/png_to_icon.py packaging/icon/worm-48.png platform/sdl/window_icon_48.inc

Reads 8-bit RGB, non-interlaced PNGs (what packaging/icon/make-icon writes) with nothing but the standard library.
"""

import struct
import sys
import zlib

SIZE = 48


def read_rgb_png(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    position, header, compressed = 8, None, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if (width, height, depth, colour_type, interlace) != (SIZE, SIZE, 8, 2, 0):
        raise ValueError(f"{path}: expected a {SIZE}x{SIZE} 8-bit RGB PNG without interlacing")
    raw = zlib.decompress(compressed)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up = previous[x]
            upper_left = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - upper_left
                distances = (abs(estimate - left), abs(estimate - up), abs(estimate - upper_left))
                predictor = (left, up, upper_left)[distances.index(min(distances))]
                line[x] = (line[x] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return b"".join(rows)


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
