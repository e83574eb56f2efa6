#!/usr/bin/env python3
"""Writes the program's icon at the sizes the web site needs, from the 256-pixel PNG, with Python alone.

    scale_icon.py ICON_256_PNG OUTPUT_DIR SIZE...

writes OUTPUT_DIR/icon-SIZE.png for each SIZE: a whole multiple of 256 by repeating pixels, any other size by
averaging the area each output pixel covers.
"""

import os
import struct
import sys
import zlib


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit or palette PNG without interlace."""
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    at, chunks, palette, idat = 8, {}, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            chunks["IHDR"] = body
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks["IHDR"])
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    if interlace or (colour_type != 3 and depth != 8):
        raise ValueError(f"{path}: only 8-bit or palette PNGs without interlace")
    bits_per_pixel = depth * channels
    stride = (width * bits_per_pixel + 7) // 8
    step = max(1, bits_per_pixel // 8)
    raw = zlib.decompress(idat)
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, current = line[0], bytearray(line[1:])
        for i in range(stride):
            left = current[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                current[i] = (current[i] + left) & 255
            elif kind == 2:
                current[i] = (current[i] + up) & 255
            elif kind == 3:
                current[i] = (current[i] + (left + up) // 2) & 255
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                nearest = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                current[i] = (current[i] + nearest) & 255
        previous = current
        rgb = bytearray()
        for x in range(width):
            if colour_type == 3:
                bit = x * depth
                index = (current[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                rgb += palette[3 * index:3 * index + 3]
            elif colour_type in (0, 4):
                rgb += bytes([current[x * channels]]) * 3
            else:
                rgb += current[x * channels:x * channels + 3]
        rows.append(rgb)
    return width, height, rows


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
