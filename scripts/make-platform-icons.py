#!/usr/bin/env python3
"""Writes the platform's generic file icons into Resources/Platform as ICNS files.

Our own simple artwork in the style of the guide's pictures: the folder, the document and the application
icon that the workspace gives an item without an icon of its own. Each file holds PNG entries of 16, 32, 64
(32 at 2x), 128, 256 and 512 pixels, every size drawn at its own resolution. Standard library only; the files
are committed, so the build never runs this script: scripts/make-platform-icons.py
"""

import importlib.util
import os
import struct

_spec = importlib.util.spec_from_file_location(
    "guide_images", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-guide-images.py"))
g = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(g)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "Platform")
WHITE = g.WHITE

# The ICNS entry types of the sizes written, as the platform names them (pixels, type).
ENTRIES = ((16, b"icp4"), (32, b"icp5"), (64, b"ic12"), (128, b"ic07"), (256, b"ic08"), (512, b"ic09"))


class Scaled:
    """A canvas of `size` pixels on which shapes are given in a 128-unit square."""

    def __init__(self, size):
        self.canvas = g.Canvas(size, size)
        self.k = size / 128

    def rounded_rect(self, x, y, w, h, r, color, alpha=1.0):
        k = self.k
        self.canvas.draw(g.rounded_rect(x * k, y * k, w * k, h * k, r * k), color, alpha)

    def triangle(self, a, b, c, color, alpha=1.0):
        k = self.k
        self.canvas.draw(g.triangle((a[0] * k, a[1] * k), (b[0] * k, b[1] * k), (c[0] * k, c[1] * k)), color, alpha)

    def segment(self, ax, ay, bx, by, width, color, alpha=1.0):
        k = self.k
        self.canvas.draw(g.segment(ax * k, ay * k, bx * k, by * k, max(width * k, 1)), color, alpha)

    def circle(self, cx, cy, r, color, alpha=1.0):
        k = self.k
        self.canvas.draw(g.circle(cx * k, cy * k, r * k), color, alpha)

    def png(self):
        rows = [[c for px in row for c in px] for row in self.canvas.pixels]
        return g.png(self.canvas.width, self.canvas.height, rows)


def folder(c):
    back, front, edge = (70, 146, 222), (112, 184, 246), (52, 120, 196)
    c.rounded_rect(8, 22, 50, 22, 6, back)
    c.rounded_rect(8, 30, 112, 80, 8, back)
    c.rounded_rect(8, 42, 112, 70, 8, edge, 0.6)
    c.rounded_rect(8, 44, 112, 68, 8, front)
    c.segment(16, 50, 112, 50, 2, WHITE, 0.35)


def document(c):
    border, page, line, fold = (170, 176, 188), (252, 252, 253), (196, 201, 210), (226, 229, 235)
    c.rounded_rect(24, 8, 80, 112, 7, border)
    c.rounded_rect(26, 10, 76, 108, 6, page)
    # The folded top right corner.
    c.triangle((78, 8), (105, 8), (105, 35), (255, 255, 255))
    c.triangle((78, 8), (78, 35), (105, 35), fold)
    c.segment(78, 9, 78, 35, 2, border)
    c.segment(78, 35, 104, 35, 2, border)
    for i in range(6):
        c.segment(38, 50 + i * 11, 90 if i % 3 != 2 else 72, 50 + i * 11, 4, line)


def application(c):
    plate, rim, tool = (98, 110, 134), (72, 82, 102), WHITE
    c.rounded_rect(12, 12, 104, 104, 24, rim)
    c.rounded_rect(14, 14, 100, 100, 22, plate)
    # A ruler, a pencil and a brush crossed into an "A", the sign of an application.
    c.segment(40, 94, 64, 34, 9, tool)
    c.segment(88, 94, 64, 34, 9, tool)
    c.segment(48, 74, 80, 74, 8, tool)
    c.circle(64, 32, 7, tool)


def icns(painter):
    body = b""
    for pixels, kind in ENTRIES:
        canvas = Scaled(pixels)
        painter(canvas)
        data = canvas.png()
        body += kind + struct.pack(">I", len(data) + 8) + data
    return b"icns" + struct.pack(">I", len(body) + 8) + body


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, painter in (("GenericFolderIcon", folder), ("GenericDocumentIcon", document),
                          ("GenericApplicationIcon", application)):
        with open(os.path.join(OUT, name + ".icns"), "wb") as f:
            f.write(icns(painter))
        print("wrote", name)
