#!/usr/bin/env python3
"""Writes the settings window's pictures into Resources/Clickora/Images.

Our own simple artwork in the style of the guide's pictures: the sidebar's logo and entry icons (white glyphs
for the dark sidebar, 44 x 44), the General page's section icons (44 x 44), the status item's template image
(36 x 36, black on transparent), the extension prompt's Terminal picture (1000 x 600), the Study tutorial
page's two button pictures (800 x 280), the Contact page's section icons (44 x 44) and the Free Apps page's
product logos (100 x 100). Standard library only; the files are committed, so the build never runs
this script: scripts/make-settings-images.py
"""

import importlib.util
import os

_spec = importlib.util.spec_from_file_location(
    "guide_images", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-guide-images.py"))
g = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(g)

Canvas, rounded_rect, circle, ring, segment, triangle = g.Canvas, g.rounded_rect, g.circle, g.ring, g.segment, g.triangle
WHITE, ACCENT, GREEN = g.WHITE, g.ACCENT, g.GREEN
BLACK = (0, 0, 0)


def logo():
    c = Canvas(140, 140)
    c.draw(rounded_rect(6, 6, 128, 128, 30), (58, 110, 240))
    c.draw(rounded_rect(30, 34, 80, 74, 10), WHITE)
    for i in range(3):
        c.draw(rounded_rect(42, 48 + i * 18, 56 if i != 1 else 40, 9, 4.5), (58, 110, 240), 0.85)
    g_pointer = triangle((86, 70), (86, 112), (116, 100))
    c.draw(g_pointer, BLACK)
    c.draw(triangle((90, 78), (90, 104), (108, 97)), WHITE)
    c.save("logo")


def icon(name, painter, color=WHITE, size=44):
    c = Canvas(size, size)
    painter(c, color)
    c.save(name)


def general(c, k):
    c.draw(ring(22, 22, 11, 5), k)
    for dx, dy in ((0, -15), (0, 15), (-15, 0), (15, 0)):
        c.draw(segment(22 + dx * 0.8, 22 + dy * 0.8, 22 + dx * 1.2, 22 + dy * 1.2, 5), k)


def new_file(c, k):
    c.draw(rounded_rect(10, 6, 24, 32, 4), k)
    c.draw(rounded_rect(13, 9, 18, 26, 2), BLACK, 0)
    c.draw(segment(22, 16, 22, 30, 3), BLACK if k == BLACK else (60, 60, 70))
    c.draw(segment(15, 23, 29, 23, 3), BLACK if k == BLACK else (60, 60, 70))


def send_to(c, k):
    c.draw(segment(8, 22, 32, 22, 4), k)
    c.draw(triangle((28, 12), (28, 32), (40, 22)), k)


def common_folder(c, k):
    c.draw(rounded_rect(6, 10, 16, 8, 3), k)
    c.draw(rounded_rect(6, 14, 32, 22, 4), k)


def file_icon(c, k):
    c.draw(rounded_rect(6, 6, 32, 32, 8), k)
    c.draw(circle(22, 22, 8), (60, 60, 70))


def toolbox(c, k):
    c.draw(rounded_rect(6, 16, 32, 22, 4), k)
    c.draw(ring(22, 16, 7, 3), k)
    c.draw(rounded_rect(6, 24, 32, 3, 1), (60, 60, 70))


def study(c, k):
    c.draw(triangle((4, 18), (40, 18), (22, 8)), k)
    c.draw(rounded_rect(12, 18, 20, 12, 3), k)
    c.draw(segment(38, 18, 38, 30, 2.5), k)


def apps(c, k):
    for x in (8, 24):
        for y in (8, 24):
            c.draw(rounded_rect(x, y, 12, 12, 3), k)


def contact(c, _):
    """Coloured, so that it reads on the dark sidebar and on the Contact page's light box alike."""
    c.draw(rounded_rect(6, 8, 32, 22, 8), (52, 199, 89))
    c.draw(triangle((12, 26), (22, 28), (12, 38)), (52, 199, 89))
    for x in (15, 22, 29):
        c.draw(circle(x, 19, 2.4), WHITE)


def section_communication(c, _):
    c.draw(rounded_rect(4, 6, 26, 18, 7), (10, 132, 255))
    c.draw(triangle((9, 22), (17, 23), (9, 30)), (10, 132, 255))
    c.draw(rounded_rect(16, 16, 24, 17, 7), (90, 200, 250))
    c.draw(triangle((35, 31), (27, 32), (35, 39)), (90, 200, 250))


def section_news(c, _):
    c.draw(triangle((8, 16), (26, 8), (26, 36)), (255, 149, 0))
    c.draw(rounded_rect(4, 15, 10, 14, 3), (255, 149, 0))
    c.draw(ring(26, 22, 10, 3), (255, 149, 0), 0.8)
    c.draw(rounded_rect(6, 28, 7, 10, 2), (255, 149, 0))


# The Free Apps page's product logos (100 x 100): a coloured tile with a white glyph each.
def free_app_logo(name, color, glyph):
    c = Canvas(100, 100)
    c.draw(rounded_rect(4, 4, 92, 92, 22), color)
    glyph(c)
    c.save("freeapp_" + name)


def glyph_packwell(c):
    c.draw(rounded_rect(24, 30, 52, 44, 6), WHITE)
    c.draw(rounded_rect(20, 24, 60, 12, 4), WHITE)
    for y in range(38, 70, 8):
        c.draw(rounded_rect(46, y, 8, 5, 1.5), (140, 90, 40))


def glyph_snapbay(c):
    for x0, y0, x1, y1 in ((22, 22, 40, 22), (22, 22, 22, 40), (78, 60, 78, 78), (60, 78, 78, 78)):
        c.draw(segment(x0, y0, x1, y1, 7), WHITE)
    c.draw(ring(50, 50, 13, 6), WHITE)


def glyph_clipvault(c):
    c.draw(rounded_rect(28, 24, 44, 56, 7), WHITE)
    c.draw(rounded_rect(38, 18, 24, 12, 4), (200, 210, 220))
    for y in (42, 54, 66):
        c.draw(segment(36, y, 64, y, 4), (110, 80, 200))


def glyph_colorsip(c):
    c.draw(segment(34, 66, 62, 38, 10), WHITE)
    c.draw(circle(66, 34, 10), WHITE)
    c.draw(circle(30, 70, 6), (255, 204, 0))


def glyph_fontshelf(c):
    c.draw(segment(30, 74, 50, 26, 8), WHITE)
    c.draw(segment(50, 26, 70, 74, 8), WHITE)
    c.draw(segment(38, 58, 62, 58, 7), WHITE)


def glyph_keyglow(c):
    c.draw(rounded_rect(20, 30, 60, 40, 8), WHITE)
    for x in (28, 40, 52, 64):
        c.draw(rounded_rect(x, 38, 8, 8, 2), (70, 70, 80))
    c.draw(rounded_rect(34, 54, 32, 7, 2), (70, 70, 80))


def glyph_netpulse(c):
    pts = ((18, 52), (34, 52), (42, 30), (54, 72), (62, 46), (82, 46))
    for a, b in zip(pts, pts[1:]):
        c.draw(segment(a[0], a[1], b[0], b[1], 6), WHITE)


def glyph_pixpress(c):
    c.draw(rounded_rect(22, 26, 56, 48, 6), WHITE)
    c.draw(triangle((28, 68), (46, 42), (60, 68)), (40, 170, 120))
    c.draw(circle(62, 40, 6), (255, 204, 0))


def glyph_quillnote(c):
    c.draw(segment(30, 72, 70, 28, 8), WHITE)
    c.draw(triangle((26, 78), (30, 64), (38, 72)), WHITE)
    c.draw(segment(44, 76, 74, 76, 4), WHITE)


def glyph_tidybar(c):
    c.draw(rounded_rect(18, 30, 64, 14, 4), WHITE)
    for x in (24, 38, 52):
        c.draw(circle(x, 37, 3.5), (60, 120, 220))
    c.draw(rounded_rect(30, 54, 40, 6, 3), WHITE, 0.7)
    c.draw(rounded_rect(36, 66, 28, 6, 3), WHITE, 0.45)


def glyph_timeweave(c):
    c.draw(ring(50, 50, 24, 7), WHITE)
    c.draw(segment(50, 50, 50, 34, 6), WHITE)
    c.draw(segment(50, 50, 62, 58, 6), WHITE)


def glyph_wavecut(c):
    for i, h in enumerate((12, 26, 40, 22, 34, 16, 8)):
        x = 22 + i * 9.3
        c.draw(segment(x, 50 - h / 2, x, 50 + h / 2, 5), WHITE)


def free_app_logos():
    for name, color, glyph in (
            ("packwell", (214, 140, 60), glyph_packwell), ("snapbay", (40, 150, 250), glyph_snapbay),
            ("clipvault", (120, 90, 220), glyph_clipvault), ("colorsip", (236, 80, 120), glyph_colorsip),
            ("fontshelf", (88, 96, 120), glyph_fontshelf), ("keyglow", (255, 170, 30), glyph_keyglow),
            ("netpulse", (30, 170, 160), glyph_netpulse), ("pixpress", (52, 120, 90), glyph_pixpress),
            ("quillnote", (90, 100, 230), glyph_quillnote), ("tidybar", (60, 120, 220), glyph_tidybar),
            ("timeweave", (230, 90, 60), glyph_timeweave), ("wavecut", (170, 60, 200), glyph_wavecut)):
        free_app_logo(name, color, glyph)


def status_icon():
    c = Canvas(36, 36)
    c.draw(rounded_rect(5, 6, 26, 24, 5), BLACK)
    for i in range(3):
        c.draw(rounded_rect(10, 11 + i * 6, 16 if i != 1 else 11, 3, 1.5), WHITE)
    c.save("menuIcon")


def section_start_display(c, _):
    c.draw(rounded_rect(4, 8, 36, 24, 5), (90, 200, 250))
    c.draw(rounded_rect(16, 34, 12, 4, 2), (120, 130, 140))


def section_icloud(c, _):
    for shape in (circle(15, 26, 8), circle(23, 20, 11), circle(31, 27, 7), rounded_rect(8, 26, 30, 9, 4.5)):
        c.draw(shape, (80, 160, 250))


def section_authority(c, _):
    c.draw(ring(22, 16, 7, 3.5), (250, 180, 40))
    c.draw(rounded_rect(10, 18, 24, 20, 5), (250, 180, 40))
    c.draw(circle(22, 27, 3), WHITE)


def terminal_guide():
    c = Canvas(1000, 600, (30, 33, 44))
    c.draw(rounded_rect(100, 60, 800, 480, 18), (24, 24, 28))
    c.draw(rounded_rect(100, 60, 800, 44, 18), (58, 60, 66))
    c.draw(rounded_rect(100, 84, 800, 20, 0), (58, 60, 66))
    for i, color in enumerate(((255, 95, 87), (254, 188, 46), (40, 200, 64))):
        c.draw(circle(126 + i * 24, 82, 7), color)
    # A prompt, the pasted command and the cursor.
    c.draw(triangle((140, 150), (140, 174), (158, 162)), GREEN)
    c.draw(rounded_rect(176, 156, 520, 12, 6), (220, 222, 228))
    c.draw(rounded_rect(710, 156, 120, 12, 6), (255, 214, 10))
    c.draw(rounded_rect(846, 148, 14, 28, 2), WHITE, 0.8)
    # Command and V.
    for x, w in ((330, 150), (500, 110)):
        c.draw(rounded_rect(x, 330, w, 110, 18), (70, 74, 84))
        c.draw(rounded_rect(x + 4, 334, w - 8, 98, 15), (92, 96, 108))
    c.draw(ring(380, 375, 12, 6), WHITE)
    c.draw(ring(420, 375, 12, 6), WHITE)
    c.draw(segment(392, 375, 408, 375, 6), WHITE)
    c.draw(segment(535, 355, 555, 405, 8), WHITE)
    c.draw(segment(555, 405, 575, 355, 8), WHITE)
    c.draw(segment(480, 385, 490, 385, 5), WHITE)
    c.draw(segment(485, 380, 485, 390, 5), WHITE)
    c.save("terminal_guide")


def tutorial_background(name, base, accent, painter):
    """The Study tutorial page's button pictures (800 x 280): a coloured field with a large glyph."""
    c = Canvas(800, 280, base)
    c.draw(circle(660, 60, 170), accent, 0.55)
    c.draw(circle(120, 260, 130), accent, 0.35)
    painter(c)
    c.save(name)


def video_glyph(c):
    c.draw(rounded_rect(600, 90, 130, 100, 22), WHITE, 0.35)
    c.draw(triangle((648, 114), (648, 166), (690, 140)), WHITE, 0.9)


def question_glyph(c):
    c.draw(ring(665, 140, 52, 10), WHITE, 0.5)
    c.draw(segment(650, 122, 665, 110, 9), WHITE, 0.9)
    c.draw(segment(665, 110, 682, 124, 9), WHITE, 0.9)
    c.draw(segment(682, 124, 665, 146, 9), WHITE, 0.9)
    c.draw(circle(665, 166, 6), WHITE, 0.9)


def tutorial_backgrounds():
    tutorial_background("learn_video_bg", (52, 92, 200), (96, 150, 255), video_glyph)
    tutorial_background("question_bg", (36, 140, 120), (90, 200, 170), question_glyph)


if __name__ == "__main__":
    os.makedirs(g.OUT, exist_ok=True)
    logo()
    for name, painter in (("general_icon", general), ("newFile_icon", new_file), ("sendTo_icon", send_to),
                          ("toolbox_icon", toolbox), ("study_icon", study), ("apps_icon", apps),
                          ("contact_icon", contact)):
        icon(name, painter)
    for name, painter in (("start_display", section_start_display), ("icloud_menu_icon", section_icloud),
                          ("Authority", section_authority), ("communication_icon", section_communication),
                          ("news_icon", section_news)):
        icon(name, painter)
    status_icon()
    terminal_guide()
    tutorial_backgrounds()
    free_app_logos()
