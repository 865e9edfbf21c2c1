#!/usr/bin/env python3
"""Draws the viewer's bitmaps (uncompressed BMP files) into this folder.

24-bit bitmaps mark transparent pixels with magenta; 32-bit ones carry alpha.
Run it again after changing a drawing; the BMP files are kept in the tree.
"""
import math
import os
import struct

MAGENTA = (255, 0, 255)
HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[None] * w for _ in range(h)]  # None: transparent

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def disc(self, cx, cy, r, c, ring=None):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    self.put(x, y, ring if ring and d > r - 1.2 else c)

    def rect(self, x0, y0, x1, y1, c, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = edge and (x in (x0, x1) or y in (y0, y1))
                self.put(x, y, edge if border else c)

    def line(self, x0, y0, x1, y1, c, width=1.6):
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                dx, dy = x1 - x0, y1 - y0
                t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
                if math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= width / 2:
                    self.put(x, y, c)

    def poly(self, pts, c, edge=None):
        def inside(px, py):
            n, odd = len(pts), False
            for i in range(n):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
                if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
                    odd = not odd
            return odd
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5, y + 0.5):
                    self.put(x, y, c)
        if edge:
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                self.line(x0, y0, x1, y1, edge, 1.0)

    def glyph(self, rows, x0, y0, c):
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch == '#':
                    self.put(x0 + dx, y0 + dy, c)

    def paste(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] is not None:
                    self.put(x0 + x, y0 + y, other.px[y][x])


QUESTION = [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "]
BANG = ["#", "#", "#", "#", "#", " ", "#"]
INFO = ["#", " ", "#", "#", "#", "#", "#"]

WHITE = (255, 255, 255)
GREEN, DARK_GREEN = (46, 160, 67), (20, 100, 35)
RED, DARK_RED = (210, 40, 40), (130, 15, 15)
GREY, DARK_GREY = (150, 150, 160), (90, 90, 100)
BLUE, DARK_BLUE = (40, 110, 210), (20, 60, 140)
YELLOW, BROWN = (240, 190, 40), (140, 100, 20)
ORANGE = (235, 130, 30)


def check(c, ox=0, oy=0):
    c.line(ox + 4, oy + 8.5, ox + 7, oy + 11.5, WHITE, 2.2)
    c.line(ox + 7, oy + 11.5, ox + 12, oy + 4.5, WHITE, 2.2)


def verified(s=16):
    c = Canvas(s, s)
    c.disc(8, 8, 7.5, GREEN, DARK_GREEN)
    check(c)
    return c


def failed(s=16):
    c = Canvas(s, s)
    c.disc(8, 8, 7.5, RED, DARK_RED)
    c.line(5, 5, 11, 11, WHITE, 2.2)
    c.line(11, 5, 5, 11, WHITE, 2.2)
    return c


def unknown(s=16):
    c = Canvas(s, s)
    c.disc(8, 8, 7.5, GREY, DARK_GREY)
    c.glyph(QUESTION, 6, 4, WHITE)
    return c


def shield(fill, edge, mark):
    c = Canvas(16, 16)
    c.poly([(2, 2), (8, 0.5), (14, 2), (14, 8), (8, 15.5), (2, 8)], fill, edge)
    mark(c)
    return c


def info():
    c = Canvas(16, 16)
    c.disc(8, 8, 7.5, BLUE, DARK_BLUE)
    c.glyph(INFO, 7, 4, WHITE)
    return c


def warning():
    c = Canvas(16, 16)
    c.poly([(8, 0.5), (15.5, 15), (0.5, 15)], YELLOW, BROWN)
    c.glyph(BANG, 7, 6, (0, 0, 0))
    return c


def important():
    c = Canvas(16, 16)
    c.disc(8, 8, 7.5, ORANGE, BROWN)
    c.glyph(BANG, 7, 4, WHITE)
    return c


def lock(fill, edge):
    c = Canvas(16, 16)
    c.disc(8, 6, 4.5, None)
    for y in range(16):
        for x in range(16):
            d = math.hypot(x + 0.5 - 8, y + 0.5 - 6)
            if 2.5 <= d <= 4.2 and y < 8:
                c.put(x, y, DARK_GREY)
    c.rect(3, 7, 12, 14, fill, edge)
    c.rect(7, 9, 8, 12, edge)
    return c


def gear():
    c = Canvas(16, 16)
    for k in range(8):
        a = k * math.pi / 4
        c.line(8, 8, 8 + 7 * math.cos(a), 8 + 7 * math.sin(a), DARK_GREY, 2.6)
    c.disc(8, 8, 5, GREY, DARK_GREY)
    c.disc(8, 8, 2, None)
    for y in range(16):
        for x in range(16):
            if math.hypot(x + 0.5 - 8, y + 0.5 - 8) <= 2:
                c.px[y][x] = None
    return c


def folder():
    c = Canvas(16, 15)
    c.poly([(1, 3), (6, 3), (7, 5), (14, 5), (14, 13), (1, 13)], YELLOW, BROWN)
    c.rect(2, 6, 13, 6, (255, 230, 140))
    return c


def export():
    c = Canvas(16, 15)
    c.rect(2, 1, 10, 14, WHITE, DARK_GREY)
    for y in (4, 6, 8, 10):
        c.line(4, y + 0.5, 8, y + 0.5, BLUE, 1.0)
    c.line(8, 9.5, 14.5, 9.5, GREEN, 2.0)
    c.poly([(15.5, 9.5), (12, 6), (12, 13)], GREEN)
    return c


def about():
    c = Canvas(16, 15)
    c.disc(8, 7.5, 7, BLUE, DARK_BLUE)
    c.glyph(QUESTION, 6, 4, WHITE)
    return c


def arrow(up):
    c = Canvas(8, 8)
    pts = [(4, 1.5), (7.5, 6.5), (0.5, 6.5)] if up else [(0.5, 1.5), (7.5, 1.5), (4, 6.5)]
    c.poly(pts, DARK_GREY)
    return c


def strip(images, w, h, cell_w):
    out = Canvas(w, h)
    for i, img in enumerate(images):
        out.paste(img, i * cell_w + (cell_w - img.w) // 2, (18 - img.h) // 2)
    return out


def write_bmp(name, c, bits):
    row = ((c.w * bits // 8) + 3) & ~3
    data = bytearray()
    for y in range(c.h - 1, -1, -1):  # bottom-up rows
        line = bytearray()
        for x in range(c.w):
            p = c.px[y][x]
            if bits == 24:
                r, g, b = p if p else MAGENTA
                line += bytes((b, g, r))
            else:
                r, g, b = p if p else (0, 0, 0)
                line += bytes((b, g, r, 255 if p else 0))
        data += line + b"\0" * (row - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, c.w, c.h, 1, bits, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(data), 0, 0, 14 + len(header))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(head + header + data)


def main():
    cells = [verified(), failed(), unknown(), info(), warning(), important(),
             shield(GREEN, DARK_GREEN, check), lock(ORANGE, BROWN), gear()]
    write_bmp("156.bmp", strip(cells, 180, 19, 20), 24)          # row icons
    down, up = arrow(False), arrow(True)
    arrows = Canvas(16, 8)
    arrows.paste(down, 0, 0)
    arrows.paste(up, 8, 0)
    write_bmp("157.bmp", arrows, 24)                               # header arrows
    write_bmp("143.bmp", shield(GREEN, DARK_GREEN, check), 32)     # register passed
    write_bmp("144.bmp", failed(), 32)                             # register failed
    write_bmp("146.bmp", unknown(), 32)                            # register not checked
    bar = Canvas(48, 15)
    for i, img in enumerate((folder(), export(), about())):
        bar.paste(img, i * 16, 0)
    write_bmp("128.bmp", bar, 24)                                  # toolbar: open, export, about


if __name__ == "__main__":
    main()
