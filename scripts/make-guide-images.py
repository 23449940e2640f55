#!/usr/bin/env python3
"""Writes the first-run guide's pictures into Resources/Clickora/Images.

Our own simple artwork, flat shapes with smooth edges: the three guide pages and the external-disk page
(800 x 480), the page arrows (60 x 60) and the overlay's hand and arrow (100 x 100). Standard library only;
the files are committed, so the build never runs this script: scripts/make-guide-images.py
"""

import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "Clickora", "Images")

BACKGROUND = (30, 33, 44)
WINDOW = (236, 238, 242)
TITLE_BAR = (214, 217, 224)
MENU = (250, 250, 252)
LINE = (168, 174, 186)
ACCENT = (10, 132, 255)
GREEN = (48, 209, 88)
FOLDER = (94, 170, 240)
WHITE = (255, 255, 255)


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# Shapes are signed-distance functions of a pixel centre (negative inside); coverage is the distance
# clamped over one pixel, which gives edges without supersampling.

def rounded_rect(x, y, w, h, r):
    cx, cy, hw, hh = x + w / 2, y + h / 2, w / 2 - r, h / 2 - r

    def sdf(px, py):
        qx, qy = abs(px - cx) - hw, abs(py - cy) - hh
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - r

    return sdf, (x - 1, y - 1, x + w + 1, y + h + 1)


def circle(cx, cy, r):
    return (lambda px, py: math.hypot(px - cx, py - cy) - r), (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)


def ring(cx, cy, r, width):
    return (lambda px, py: abs(math.hypot(px - cx, py - cy) - r) - width / 2), (
        cx - r - width, cy - r - width, cx + r + width, cy + r + width)


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def sdf(px, py):
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
        return math.hypot(px - ax - t * dx, py - ay - t * dy) - width / 2

    pad = width / 2 + 1
    return sdf, (min(ax, bx) - pad, min(ay, by) - pad, max(ax, bx) + pad, max(ay, by) + pad)


def triangle(a, b, c):
    def edge(p, q, px, py):
        ex, ey = q[0] - p[0], q[1] - p[1]
        length = math.hypot(ex, ey)
        return ((px - p[0]) * ey - (py - p[1]) * ex) / length

    sign = 1 if edge(a, b, c[0], c[1]) < 0 else -1

    def sdf(px, py):
        return max(sign * edge(a, b, px, py), sign * edge(b, c, px, py), sign * edge(c, a, px, py))

    xs, ys = (a[0], b[0], c[0]), (a[1], b[1], c[1])
    return sdf, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1)


class Canvas:
    def __init__(self, width, height, background=None):
        self.width, self.height = width, height
        fill = background + (255,) if background else (0, 0, 0, 0)
        self.pixels = [[list(fill) for _ in range(width)] for _ in range(height)]

    def draw(self, shape, color, alpha=1.0):
        sdf, (x0, y0, x1, y1) = shape
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)) + 1)):
            row = self.pixels[y]
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)) + 1)):
                coverage = min(1.0, max(0.0, 0.5 - sdf(x + 0.5, y + 0.5))) * alpha
                if coverage <= 0:
                    continue
                px = row[x]
                dst_a = px[3] / 255
                out_a = coverage + dst_a * (1 - coverage)
                for i in range(3):
                    px[i] = round((color[i] * coverage + px[i] * dst_a * (1 - coverage)) / out_a)
                px[3] = round(out_a * 255)

    def save(self, name):
        rows = [[c for px in row for c in px] for row in self.pixels]
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(png(self.width, self.height, rows))
        print("wrote", name)


def finder_window(canvas, x, y, w, h):
    canvas.draw(rounded_rect(x, y, w, h, 12), WINDOW)
    canvas.draw(rounded_rect(x, y, w, 34, 12), TITLE_BAR)
    canvas.draw(rounded_rect(x, y + 22, w, 12, 0), TITLE_BAR)
    for i, color in enumerate(((255, 95, 87), (254, 188, 46), (40, 200, 64))):
        canvas.draw(circle(x + 20 + i * 20, y + 17, 6), color)
    canvas.draw(rounded_rect(x, y + 34, 130, h - 34, 0), (226, 229, 235))
    for i in range(4):
        canvas.draw(rounded_rect(x + 16, y + 56 + i * 26, 90, 8, 4), LINE)


def document(canvas, x, y, color=(255, 255, 255)):
    canvas.draw(rounded_rect(x, y, 56, 72, 6), color)
    canvas.draw(rounded_rect(x, y, 56, 72, 6), LINE, 0.25)
    for i in range(4):
        canvas.draw(rounded_rect(x + 10, y + 16 + i * 12, 36 if i < 3 else 22, 5, 2.5), LINE)


def context_menu(canvas, x, y, rows, highlighted):
    height = rows * 28 + 12
    canvas.draw(rounded_rect(x + 3, y + 5, 200, height, 10), (0, 0, 0), 0.25)
    canvas.draw(rounded_rect(x, y, 200, height, 10), MENU)
    for i in range(rows):
        top = y + 6 + i * 28
        if i == highlighted:
            canvas.draw(rounded_rect(x + 6, top, 188, 28, 6), ACCENT)
            canvas.draw(rounded_rect(x + 40, top + 11, 110, 6, 3), WHITE)
            canvas.draw(rounded_rect(x + 16, top + 7, 14, 14, 3), WHITE)
        else:
            canvas.draw(rounded_rect(x + 40, top + 11, 90 + (i * 23) % 50, 6, 3), LINE)
            canvas.draw(rounded_rect(x + 16, top + 7, 14, 14, 3), LINE, 0.6)


def pointer(canvas, x, y):
    shape = triangle((x, y), (x, y + 30), (x + 21, y + 21))
    canvas.draw(shape, (0, 0, 0))
    canvas.draw(triangle((x + 2, y + 5), (x + 2, y + 25), (x + 16, y + 19)), WHITE)


def cloud(canvas, cx, cy, color):
    for shape in (circle(cx - 60, cy + 10, 42), circle(cx, cy - 20, 62), circle(cx + 62, cy + 12, 40),
                  rounded_rect(cx - 100, cy + 10, 200, 42, 21)):
        canvas.draw(shape, color)


def guide_1():
    canvas = Canvas(800, 480, BACKGROUND)
    finder_window(canvas, 120, 60, 560, 360)
    document(canvas, 300, 130)
    document(canvas, 390, 130)
    canvas.draw(rounded_rect(382, 122, 72, 88, 10), ACCENT, 0.25)
    context_menu(canvas, 440, 170, 6, 2)
    pointer(canvas, 430, 160)
    canvas.save("guide_1")


def guide_2():
    canvas = Canvas(800, 480, BACKGROUND)
    cloud(canvas, 290, 220, FOLDER)
    canvas.draw(rounded_rect(240, 230, 100, 70, 10), WHITE, 0.9)
    canvas.draw(rounded_rect(240, 220, 44, 18, 6), WHITE, 0.9)
    canvas.draw(segment(290, 252, 290, 282, 8), FOLDER)
    canvas.draw(triangle((276, 256), (304, 256), (290, 242)), FOLDER)
    context_menu(canvas, 450, 140, 6, 3)
    pointer(canvas, 440, 130)
    canvas.save("guide_2")


def guide_3():
    canvas = Canvas(800, 480, BACKGROUND)
    canvas.draw(circle(400, 230, 120), GREEN, 0.18)
    canvas.draw(circle(400, 230, 90), GREEN)
    canvas.draw(segment(355, 232, 388, 264, 18), WHITE)
    canvas.draw(segment(388, 264, 450, 196, 18), WHITE)
    for x, y, r in ((230, 120, 6), (585, 110, 8), (610, 330, 5), (200, 340, 7), (520, 400, 4), (290, 410, 5)):
        canvas.draw(circle(x, y, r), (255, 214, 10))
    canvas.save("guide_3")


def guide_disk_icon_pro():
    canvas = Canvas(800, 480, BACKGROUND)
    canvas.draw(rounded_rect(190, 170, 240, 150, 26), (196, 201, 210))
    canvas.draw(rounded_rect(190, 170, 240, 40, 26), (225, 228, 234))
    canvas.draw(rounded_rect(190, 190, 240, 20, 0), (225, 228, 234))
    canvas.draw(rounded_rect(214, 270, 120, 10, 5), (150, 156, 168))
    canvas.draw(circle(394, 275, 9), GREEN)
    context_menu(canvas, 470, 150, 6, 1)
    pointer(canvas, 460, 140)
    canvas.save("guide_disk_icon_pro")


def page_arrow(name, pointing_right):
    canvas = Canvas(60, 60)
    a, b, c = (24, 14), (38, 30), (24, 46)
    if not pointing_right:
        a, b, c = (36, 14), (22, 30), (36, 46)
    canvas.draw(segment(*a, *b, 6), WHITE)
    canvas.draw(segment(*b, *c, 6), WHITE)
    canvas.save(name)


def mask_hand_down():
    canvas = Canvas(100, 100)
    canvas.draw(rounded_rect(38, 8, 24, 54, 12), WHITE)
    canvas.draw(triangle((18, 52), (82, 52), (50, 92)), WHITE)
    canvas.save("guide_mask_hand_down")


def mask_right():
    canvas = Canvas(100, 100)
    canvas.draw(rounded_rect(8, 38, 54, 24, 12), WHITE)
    canvas.draw(triangle((52, 18), (52, 82), (92, 50)), WHITE)
    canvas.save("guide_mask_right")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        # Takes no arguments: --help prints the description above, anything else is refused.
        print(__doc__.strip(), file=sys.stdout if sys.argv[1:] == ["--help"] else sys.stderr)
        sys.exit(0 if sys.argv[1:] == ["--help"] else 64)
    os.makedirs(OUT, exist_ok=True)
    guide_1()
    guide_2()
    guide_3()
    guide_disk_icon_pro()
    page_arrow("guide_left", False)
    page_arrow("guide_right", True)
    mask_hand_down()
    mask_right()
