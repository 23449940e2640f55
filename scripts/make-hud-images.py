#!/usr/bin/env python3
"""Writes the message overlay's status icons into Resources/QZCategory/QZHud.bundle.

Our own simple artwork: a ring with a check mark (success) or a cross (error), white or black on a
transparent ground, 80 x 80 pixels (40 points at 2x). Standard library only; the files are committed.
"""

import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "QZCategory", "QZHud.bundle")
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
