#!/usr/bin/env python3
"""Converts an 8x16 PC console font (PSF1 or PSF2, optionally gzipped) into console/glyphs_8x16.inc.

The output is a C++ initializer list of 256 glyphs x 16 rows = 4096 byte values, 16 a line (one glyph a line),
in code page 437 order; in each byte the most significant bit is the leftmost pixel.

When the font carries a unicode table, every code page 437 position is looked up through it, so a font stored in
another order is put in code page 437 order; positions the table does not name keep the font's own glyph of that
number (or stay blank, when that glyph belongs to another character). The script refuses fonts that lack the
glyphs the program's texts rely on (up and down arrows, degree sign, bullet operator, printable ASCII).

Usage: tools/psf_to_glyphs.py [--font FILE.psf[.gz]] [--output console/glyphs_8x16.inc]
The default font is Debian's console-data default8x16.psf.gz; the build does not need that package, only the
committed output file.
"""

import argparse
import gzip
import os
import struct
import sys

DEFAULT_FONT = "/usr/share/consolefonts/default8x16.psf.gz"
GLYPH_COUNT = 256
GLYPH_HEIGHT = 16
GLYPH_BYTES = 16  # 8 pixels wide: one byte a row

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE512 = 0x01
PSF1_MODEHASTAB = 0x02
PSF1_MODESEQ = 0x04
PSF1_SEPARATOR = 0xFFFF
PSF1_STARTSEQ = 0xFFFE

PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF2_HAS_UNICODE_TABLE = 0x01
PSF2_SEPARATOR = 0xFF
PSF2_STARTSEQ = 0xFE

# Code page 437 positions 0x00-0x1F and 0x7F hold pictures, not control characters.
CP437_LOW = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
CP437_HOUSE = 0x2302

# Positions whose glyph the program's own texts need: these must be found in a font's unicode table when it has one.
REQUIRED = {0x18: "up arrow", 0x19: "down arrow", 0xF8: "degree sign", 0xF9: "bullet operator", 0x41: "letter A"}


def cp437_unicode(position):
    """The unicode character code page 437 shows at a position."""
    if position < 0x20:
        return CP437_LOW[position]
    if position == 0x7F:
        return CP437_HOUSE
    return ord(bytes([position]).decode("cp437"))


def read_psf(data):
    """Returns (glyph bitmaps, unicode table or None); the table maps a glyph index to its set of code points."""
    if data[:2] == PSF1_MAGIC:
        mode, charsize = data[2], data[3]
        count = 512 if mode & PSF1_MODE512 else 256
        if charsize != GLYPH_BYTES:
            sys.exit(f"PSF1 font has {charsize} bytes a glyph, expected {GLYPH_BYTES}")
        offset = 4
        glyphs = [data[offset + i * charsize: offset + (i + 1) * charsize] for i in range(count)]
        table = None
        if mode & PSF1_MODEHASTAB:
            table = {}
            pos = offset + count * charsize
            for index in range(count):
                points, in_sequence = set(), False
                while True:
                    (value,) = struct.unpack_from("<H", data, pos)
                    pos += 2
                    if value == PSF1_SEPARATOR:
                        break
                    if value == PSF1_STARTSEQ:
                        in_sequence = True  # combining sequences do not name a single character
                    elif not in_sequence:
                        points.add(value)
                table[index] = points
        return glyphs, table
    if data[:4] == PSF2_MAGIC:
        (_, _version, headersize, flags, count, charsize, height, width) = struct.unpack_from("<4sIIIIIII", data, 0)
        if width != 8 or height != GLYPH_HEIGHT or charsize != GLYPH_BYTES:
            sys.exit(f"PSF2 font is {width}x{height} ({charsize} bytes a glyph), expected 8x{GLYPH_HEIGHT}")
        glyphs = [data[headersize + i * charsize: headersize + (i + 1) * charsize] for i in range(count)]
        table = None
        if flags & PSF2_HAS_UNICODE_TABLE:
            table = {}
            pos = headersize + count * charsize
            for index in range(count):
                end = data.index(bytes([PSF2_SEPARATOR]), pos)
                entry = data[pos:end]
                pos = end + 1
                single = entry.split(bytes([PSF2_STARTSEQ]))[0]
                table[index] = {ord(ch) for ch in single.decode("utf-8")}
        return glyphs, table
    sys.exit("not a PSF1 or PSF2 font")


def order_cp437(glyphs, table):
    """Puts the glyphs in code page 437 order; returns (256 bitmaps, list of notes)."""
    if len(glyphs) < GLYPH_COUNT:
        sys.exit(f"font has {len(glyphs)} glyphs, expected at least {GLYPH_COUNT}")
    if table is None:
        return glyphs[:GLYPH_COUNT], ["font has no unicode table: its order is taken as code page 437"]
    index_of = {}
    for index in sorted(table):
        for point in table[index]:
            index_of.setdefault(point, index)
    found = {position: index_of.get(cp437_unicode(position)) for position in range(GLYPH_COUNT)}
    claimed = {index for index in found.values() if index is not None}
    ordered, moved, unnamed, blanked = [], [], [], []
    for position in range(GLYPH_COUNT):
        index = found[position]
        if index is None:
            if position in REQUIRED:
                sys.exit(f"font has no glyph for {REQUIRED[position]} (U+{cp437_unicode(position):04X})")
            if 0x20 < position < 0x7F:
                sys.exit(f"font has no glyph for {chr(position)!r}")
            if position in claimed:
                # The font's glyph of this number is another character's: better blank than wrong.
                blanked.append(position)
                ordered.append(bytes(GLYPH_BYTES))
                continue
            unnamed.append(position)
            index = position
        elif index != position:
            moved.append(position)
        ordered.append(glyphs[index])
    in_order = GLYPH_COUNT - len(moved) - len(unnamed) - len(blanked)
    notes = [f"unicode table checked: {in_order} of {GLYPH_COUNT} positions already in code page 437 order"]
    if moved:
        notes.append("moved into place: " + " ".join(f"0x{p:02X}" for p in moved))
    if unnamed:
        notes.append("not named by the table, kept as stored: " + " ".join(f"0x{p:02X}" for p in unnamed))
    if blanked:
        notes.append("not named by the table, left blank: " + " ".join(f"0x{p:02X}" for p in blanked))
    return ordered, notes


def render(ordered, font_name):
    lines = [
        f"// The 8x16 glyphs of code page 437, 256 glyphs of 16 rows; in each row byte the most significant bit is",
        f"// the leftmost pixel. Generated by tools/psf_to_glyphs.py from {font_name} of Debian's console-data",
        f"// package (GPL-2; see NOTICE). Do not edit by hand.",
    ]
    for position, glyph in enumerate(ordered):
        values = ", ".join(f"0x{b:02X}" for b in glyph)
        lines.append(f"{values},  // 0x{position:02X}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=DEFAULT_FONT)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--output", default=os.path.normpath(os.path.join(here, "..", "console", "glyphs_8x16.inc")))
    args = parser.parse_args()

    with open(args.font, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    glyphs, table = read_psf(data)
    ordered, notes = order_cp437(glyphs, table)
    with open(args.output, "w", encoding="ascii") as f:
        f.write(render(ordered, os.path.basename(args.font)))
    for note in notes:
        print(note)
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
