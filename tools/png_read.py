"""Reads a PNG with Python alone, for the makers of generated data (tools/png-to-icon, tools/scale-icon)."""

import struct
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
