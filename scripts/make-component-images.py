#!/usr/bin/env python3
"""Writes the library components' icons into their resource bundles in Resources/QZCategory.

Our own simple artwork, white or black on a transparent ground; standard library only; the files are
committed. QZHud.bundle: the message overlay's status icons, a ring with a check mark (success) or a cross
(error), 80 x 80 pixels (40 points at 2x). QZShortcutManager.bundle: the shortcut recorder's buttons, a check
mark in a ring (end editing) and a cross cut out of a disc (delete), 24 x 30 pixels (12 x 15 points at 2x).
"""

import math
import os
import struct
import sys
import zlib

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "QZCategory")
OUT = os.path.join(RESOURCES, "QZHud.bundle")
SHORTCUT_OUT = os.path.join(RESOURCES, "QZShortcutManager.bundle")
SIZE = 80
SAMPLES = 4


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def icon(segments, colour):
    c = SIZE / 2
    ring_radius, ring_width, stroke = SIZE * 0.44, SIZE * 0.06, SIZE * 0.045
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = x + (sx + 0.5) / SAMPLES
                    py = y + (sy + 0.5) / SAMPLES
                    on_ring = abs(math.hypot(px - c, py - c) - ring_radius) <= ring_width / 2
                    on_mark = any(segment_distance(px, py, *s) <= stroke for s in segments)
                    hits += on_ring or on_mark
            alpha = round(255 * hits / (SAMPLES * SAMPLES))
            row.append((*colour, alpha))
        rows.append(row)
    return png(SIZE, SIZE, rows)


def scaled(points):
    return [tuple(v * SIZE for v in s) for s in points]


CHECK = scaled([(0.28, 0.52, 0.44, 0.68), (0.44, 0.68, 0.73, 0.36)])
CROSS = scaled([(0.33, 0.33, 0.67, 0.67), (0.67, 0.33, 0.33, 0.67)])

if len(sys.argv) > 1:
    # Takes no arguments: --help prints the description above, anything else is refused.
    print(__doc__.strip(), file=sys.stdout if sys.argv[1:] == ["--help"] else sys.stderr)
    sys.exit(0 if sys.argv[1:] == ["--help"] else 64)

os.makedirs(OUT, exist_ok=True)
for name, segments in (("success", CHECK), ("error", CROSS)):
    for shade, colour in (("white", (255, 255, 255)), ("black", (0, 0, 0))):
        with open(os.path.join(OUT, f"{name}_{shade}@2x.png"), "wb") as f:
            f.write(icon(segments, colour))


def shortcut_icon(covered, colour, width=24, height=30):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            hits = sum(covered(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                       for sy in range(SAMPLES) for sx in range(SAMPLES))
            row.append((*colour, round(255 * hits / (SAMPLES * SAMPLES))))
        rows.append(row)
    return png(width, height, rows)


SHORTCUT_CHECK = [(6.5, 15.5, 10.5, 19.5), (10.5, 19.5, 17.5, 11)]
SHORTCUT_CROSS = [(8, 11, 16, 19), (16, 11, 8, 19)]


def recover(px, py):
    on_ring = abs(math.hypot(px - 12, py - 15) - 9.936) <= 1.1
    return on_ring or any(segment_distance(px, py, *s) <= 1.3 for s in SHORTCUT_CHECK)


def close(px, py):
    in_disc = math.hypot(px - 12, py - 15) <= 11.04
    return in_disc and not any(segment_distance(px, py, *s) <= 1.3 for s in SHORTCUT_CROSS)


os.makedirs(SHORTCUT_OUT, exist_ok=True)
for name, covered in (("recover", recover), ("close", close)):
    for shade, colour in (("white", (255, 255, 255)), ("black", (0, 0, 0))):
        with open(os.path.join(SHORTCUT_OUT, f"shortcut_{name}_{shade}_icon@2x.png"), "wb") as f:
            f.write(shortcut_icon(covered, colour))
