#!/usr/bin/env python3
# Writes the font fuzz target's seeds: tiny TrueType fonts (a box as missing glyph, A, e, a
# combining acute and a question mark) and a one-glyph BDF bitmap font, small enough to
# mutate quickly. Run from this folder; the output is deterministic.
import struct


def table_checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def simple_glyph(contours):
    """contours: lists of (x, y) on-curve points."""
    xs = [x for c in contours for x, _ in c]
    ys = [y for c in contours for _, y in c]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    points = [p for c in contours for p in c]
    out += bytes([1] * len(points))  # on curve, 16-bit deltas
    prev = 0
    for x, _ in points:
        out += struct.pack(">h", x - prev)
        prev = x
    prev = 0
    for _, y in points:
        out += struct.pack(">h", y - prev)
        prev = y
    return out + b"\0" * (-len(out) % 2)


def font(upem, glyphs, cmap):
    """glyphs: (advance, contours); cmap: code point -> glyph index."""
    glyf = b""
    loca = []
    for _, contours in glyphs:
        loca.append(len(glyf))
        if contours:
            glyf += simple_glyph(contours)
    loca.append(len(glyf))
    all_points = [p for _, cs in glyphs for c in cs for p in c]
    x_min = min(x for x, _ in all_points)
    y_min = min(y for _, y in all_points)
    x_max = max(x for x, _ in all_points)
    y_max = max(y for _, y in all_points)
    n = len(glyphs)
    tables = {}
    tables[b"head"] = struct.pack(">IIIIHHQQhhhhHHhhh", 0x00010000, 0x00010000, 0,
                                  0x5F0F3CF5, 0x000B, upem, 0, 0, x_min, y_min, x_max,
                                  y_max, 0, 8, 2, 1, 0)
    tables[b"hhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, y_max, y_min, 0,
                                  max(a for a, _ in glyphs), 0, 0, x_max, 1, 0, 0, 0, 0, 0,
                                  0, 0, n)
    tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, n, 64, 4, 0, 0, 2, 0, 0,
                                  0, 0, 0, 0, 0, 0)
    tables[b"hmtx"] = b"".join(struct.pack(">Hh", a, 0) for a, _ in glyphs)
    tables[b"loca"] = b"".join(struct.pack(">I", o) for o in loca)
    tables[b"glyf"] = glyf
    # post version 3 with an underline.
    tables[b"post"] = struct.pack(">IIhhIIIII", 0x00030000, 0, -upem // 10, upem // 20, 0, 0,
                                  0, 0, 0)
    # cmap format 4: one segment per code point and the closing 0xFFFF segment.
    codes = sorted(cmap)
    seg = len(codes) + 1
    ends = codes + [0xFFFF]
    starts = codes + [0xFFFF]
    deltas = [(cmap[c] - c) & 0xFFFF for c in codes] + [1]
    body = b"".join(struct.pack(">H", e) for e in ends) + b"\0\0"
    body += b"".join(struct.pack(">H", s) for s in starts)
    body += b"".join(struct.pack(">H", d) for d in deltas)
    body += b"\0\0" * seg
    length = 14 + len(body)
    power = 1 << (seg.bit_length() - 1)
    sub = struct.pack(">HHHHHHH", 4, length, 0, 2 * seg, 2 * power, power.bit_length() - 1,
                      2 * seg - 2 * power) + body
    tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub

    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory = struct.pack(">IHHHH", 0x00010000, len(tags), 64, 2, len(tags) * 16 - 64)
    data = b""
    for tag in tags:
        t = tables[tag]
        directory += struct.pack(">4sIII", tag, table_checksum(t), offset + len(data), len(t))
        data += t + b"\0" * (-len(t) % 4)
    return directory + data


def box(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def write(name, data):
    with open("seeds/" + name, "wb") as f:
        f.write(data)


glyphs = [
    (600, [box(50, 0, 550, 700), box(100, 50, 500, 650)]),  # missing glyph
    (650, [[(0, 0), (325, 700), (650, 0)]]),  # A
    (560, [box(40, -10, 520, 500)]),  # e
    (0, [[(-300, 560), (-200, 700), (-150, 560)]]),  # combining acute, no advance
    (500, [box(200, 0, 300, 100), box(150, 200, 350, 700)]),  # ?
    (300, []),  # space
]
cmap = {0x41: 1, 0x65: 2, 0x301: 3, 0x3F: 4, 0x20: 5}
write("tiny.ttf", font(1000, glyphs, cmap))
write("tiny-2048.ttf", font(2048, [(a * 2, [[(x * 2, y * 2) for x, y in c] for c in cs])
                                   for a, cs in glyphs], cmap))
write("bitmap.bdf", b"""STARTFONT 2.1
FONT -fuzz-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 0
STARTPROPERTIES 4
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
FONT_ASCENT 8
FONT_DESCENT 0
ENDPROPERTIES
CHARS 1
STARTCHAR A
ENCODING 65
SWIDTH 1000 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
FF
81
81
81
81
81
81
FF
ENDCHAR
ENDFONT
""")
