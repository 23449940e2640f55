#!/usr/bin/env python3
"""Writes the shortcut recorder's two icons into Resources/QZCategory/QZShortcutManager.bundle.

Our own simple artwork, white or black on a transparent ground, 24 x 30 pixels (12 x 15 points at 2x): a
check mark in a ring (end editing) and a cross in a filled disc (delete). Standard library only; the files
are committed.
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "QZCategory",
                   "QZShortcutManager.bundle")
WIDTH, HEIGHT = 24, 30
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


def icon(covered, colour):
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            hits = sum(covered(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                       for sy in range(SAMPLES) for sx in range(SAMPLES))
            row.append((*colour, round(255 * hits / (SAMPLES * SAMPLES))))
        rows.append(row)
    return png(WIDTH, HEIGHT, rows)


CX, CY, RADIUS = WIDTH / 2, HEIGHT / 2, WIDTH * 0.46
CHECK = [(6.5, 15.5, 10.5, 19.5), (10.5, 19.5, 17.5, 11)]
CROSS = [(8, 11, 16, 19), (16, 11, 8, 19)]


def recover(px, py):
    on_ring = abs(math.hypot(px - CX, py - CY) - RADIUS * 0.9) <= 1.1
    return on_ring or any(segment_distance(px, py, *s) <= 1.3 for s in CHECK)


def close(px, py):
    in_disc = math.hypot(px - CX, py - CY) <= RADIUS
    return in_disc and not any(segment_distance(px, py, *s) <= 1.3 for s in CROSS)


os.makedirs(OUT, exist_ok=True)
for name, covered in (("recover", recover), ("close", close)):
    for shade, colour in (("white", (255, 255, 255)), ("black", (0, 0, 0))):
        with open(os.path.join(OUT, f"shortcut_{name}_{shade}_icon@2x.png"), "wb") as f:
            f.write(icon(covered, colour))
