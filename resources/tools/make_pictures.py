#!/usr/bin/env python3
"""Draws the program's pictures and writes them as XPM sources into resources/bitmaps/.

Block tiles BLT0..BLT8 (32x40), the window pictures SPEAKER and MICRO (64x64, 16 colours,
background exactly #008080) and the program icon KELD31 (32x32, transparent background).
Run from anywhere: python3 resources/tools/make_pictures.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bitmaps")

# The 16-colour palette the pictures draw from, by the one-character key used in the XPM.
PALETTE = {
    "k": "#000000",  # black
    "r": "#800000",  # dark red
    "g": "#008000",  # dark green
    "o": "#808000",  # olive
    "b": "#000080",  # navy
    "p": "#800080",  # purple
    ".": "#008080",  # window background (teal)
    "s": "#C0C0C0",  # light grey
    "d": "#808080",  # dark grey
    "R": "#FF0000",  # red
    "G": "#00FF00",  # green
    "Y": "#FFFF00",  # yellow
    "B": "#0000FF",  # blue
    "M": "#FF00FF",  # magenta
    "C": "#00FFFF",  # cyan
    "W": "#FFFFFF",  # white
    " ": "None",     # transparent (icon only)
}


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):  # filled, inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            if width == 1:
                self.set(x, y, c)
            else:
                self.disc(x, y, width / 2.0, c)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.set(x, y, c)

    def ring(self, cx, cy, r0, r1, c, a0=-180, a1=180):
        """Annulus r0 <= d <= r1 between angles a0..a1 (degrees, 0 = right, y down)."""
        for y in range(int(cy - r1) - 1, int(cy + r1) + 2):
            for x in range(int(cx - r1) - 1, int(cx + r1) + 2):
                d = math.hypot(x - cx, y - cy)
                a = math.degrees(math.atan2(y - cy, x - cx))
                if r0 <= d <= r1 and a0 <= a <= a1:
                    self.set(x, y, c)

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.set(x, y, c)

    def glyph(self, rows, x0, y0, c, scale=1):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == "#":
                    self.rect(x0 + i * scale, y0 + j * scale, x0 + i * scale + scale - 1,
                              y0 + j * scale + scale - 1, c)

    def xpm(self, name):
        used = sorted({c for row in self.px for c in row}, key=lambda k: list(PALETTE).index(k))
        out = ["/* XPM */", "static const char* const %s_xpm[] = {" % name.lower(),
               '"%d %d %d 1",' % (self.w, self.h, len(used))]
        out += ['"%s c %s",' % (k, PALETTE[k]) for k in used]
        out += ['"%s",' % "".join(row) for row in self.px]
        out[-1] = out[-1].rstrip(",")
        out.append("};")
        return "\n".join(out) + "\n"


# Letters, 4 wide and 7 high, for the STOP sign; 5 x 7 for the larger faces.
FONT4 = {
    "S": [" ## ", "#  #", "#   ", " ## ", "   #", "#  #", " ## "],
    "T": ["####", " ## ", " ## ", " ## ", " ## ", " ## ", " ## "],
    "O": [" ## ", "#  #", "#  #", "#  #", "#  #", "#  #", " ## "],
    "P": ["### ", "#  #", "#  #", "### ", "#   ", "#   ", "#   "],
}
LETTER_S = [" ### ", "#   #", "#    ", " ### ", "    #", "#   #", " ### "]
LETTER_A = [" #### ", "##  ##", "##  ##", "######", "##  ##", "##  ##", "##  ##"]
QUESTION = [" #### ", "##  ##", "    ##", "   ## ", "  ##  ", "      ", "  ##  "]


def tile(face):
    """A 32x40 block tile: background rows, a raised 32x32 square with the face colour inside."""
    c = Canvas(32, 40, ".")
    c.rect(0, 4, 31, 35, face)
    c.frame(0, 4, 31, 35, "k")
    for x in range(1, 31):
        c.set(x, 5, "W")
        c.set(x, 34, "d")
    for y in range(5, 35):
        c.set(1, y, "W")
        c.set(30, y, "d")
    c.set(1, 34, "d")
    return c


def burst(c, x0, x1, ymid, amp, period, col):
    """A waveform burst between x0 and x1: a sine of the given period in pixels under a
    bell-shaped envelope, traced as a one-pixel line."""
    prev = None
    steps = (x1 - x0) * 4
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / float(steps)
        t = (x - x0) / float(x1 - x0)
        y = ymid - amp * math.sin(math.pi * t) * math.sin(2 * math.pi * (x - x0) / period)
        if prev is not None:
            c.line(prev[0], prev[1], x, y, col)
        prev = (x, y)


def blt0():  # end of file: a STOP sign
    c = tile("R")
    cx, cy, r = 15.5, 19.5, 12.6
    pts = [(cx + r * math.cos(math.radians(22.5 + 45 * i)), cy + r * math.sin(math.radians(22.5 + 45 * i)))
           for i in range(8)]
    c.polygon(pts, "k")
    x = 6
    for ch in "STOP":
        c.glyph(FONT4[ch], x, 16, "W")
        x += 5
    return c


def blt1():  # sound data: two bursts on a line
    c = tile("G")
    c.line(3, 20, 28, 20, "k")
    burst(c, 3, 15, 20, 10, 4, "k")
    burst(c, 16, 28, 20, 7, 4, "k")
    return c


def blt2():  # continuation: a dotted lead-in rising into a burst
    c = tile("B")
    c.line(3, 20, 28, 20, "W")
    for i, x in enumerate(range(3, 15, 2)):
        c.set(x, 19 - i, "W")
        c.set(x, 21 + i, "W")
    burst(c, 14, 28, 20, 11, 4.7, "W")
    return c


def blt3():  # silence: a bar over a letter S
    c = tile("M")
    c.rect(6, 9, 25, 11, "k")
    c.glyph(LETTER_S, 11, 14, "k", 2)
    return c


def blt4():  # marker: a flag
    c = tile("C")
    c.rect(9, 8, 10, 31, "k")
    c.rect(6, 31, 13, 32, "k")
    c.polygon([(11, 8), (24, 10), (20, 14), (24, 18), (11, 19)], "k")
    return c


def blt5():  # text message: a letter A
    c = tile("W")
    c.glyph(LETTER_A, 7, 9, "k", 3)
    c.frame(1, 5, 30, 34, "W")
    for x in range(1, 31):
        c.set(x, 34, "d")
    for y in range(5, 35):
        c.set(30, y, "d")
    return c


def bracket(opening):
    c = tile("Y")
    x0 = 11 if opening else 17
    c.rect(x0, 8, x0 + 3, 31, "k")
    if opening:
        c.rect(x0, 8, x0 + 9, 10, "k")
        c.rect(x0, 29, x0 + 9, 31, "k")
    else:
        c.rect(x0 - 6, 8, x0 + 3, 10, "k")
        c.rect(x0 - 6, 29, x0 + 3, 31, "k")
    return c


def blt8():  # a type without a meaning of its own: a question mark
    c = tile("M")
    c.glyph(QUESTION, 7, 9, "k", 3)
    return c


def speaker():
    c = Canvas(64, 64, ".")
    # magnet housing and cone, seen from the side, facing right
    c.rect(5, 24, 14, 39, "k")
    c.rect(6, 25, 13, 38, "d")
    c.rect(7, 26, 9, 37, "s")
    c.polygon([(14, 23), (27, 10), (29, 10), (29, 53), (27, 53), (14, 40)], "k")
    c.polygon([(15, 25), (27, 12), (27, 51), (15, 38)], "d")
    c.polygon([(15, 25), (27, 12), (27, 22), (15, 31)], "s")
    c.rect(28, 10, 29, 53, "s")
    c.line(28, 10, 28, 53, "W")
    # sound waves: red nearest, then yellow, green, blue
    for i, col in enumerate("RYGB"):
        r0 = 7 + i * 7
        c.ring(29, 31.5, r0, r0 + 2.6, col, -50, 50)
    return c


def micro():
    c = Canvas(64, 64, ".")
    # blue cable from the bottom of the handle, curling down to the lower left
    prev = None
    for i in range(0, 61):
        t = i / 60.0
        x = 24 - 18 * t + 5 * math.sin(t * 2.6 * math.pi)
        y = 45 + 16 * t - 4 * math.sin(t * math.pi)
        if prev:
            c.line(prev[0], prev[1], x, y, "B", 2.6)
        prev = (x, y)
    # purple handle, slanting up to the right
    hx0, hy0, hx1, hy1 = 25, 45, 40, 24
    c.line(hx0, hy0, hx1, hy1, "k", 10)
    c.line(hx0, hy0, hx1, hy1, "p", 8)
    c.line(hx0 - 1.5, hy0 - 2, hx1 - 1.5, hy1 - 2, "M", 1.5)
    # collar under the head
    c.line(37, 27, 43, 31, "k", 4)
    c.line(37.5, 27.5, 42.5, 31, "p", 2)
    # the head: a ball with a yellow grille
    cx, cy, r = 45, 18, 12
    c.disc(cx, cy, r + 1.2, "k")
    c.disc(cx, cy, r, "Y")
    for y in range(int(cy - r), int(cy + r) + 1):
        for x in range(int(cx - r), int(cx + r) + 1):
            d = math.hypot(x - cx, y - cy)
            if d <= r and ((x + y) % 4 == 0 or (x - y) % 4 == 0):
                c.set(x, y, "o")
    c.disc(cx - 4, cy - 4, 2.2, "W")
    return c


def keld31():
    """The program icon: a reel-to-reel tape recorder, two white reels over a cyan body."""
    c = Canvas(32, 32, " ")
    # body
    c.rect(1, 17, 30, 30, "k")
    c.rect(2, 18, 29, 29, "C")
    c.rect(2, 18, 29, 18, "W")
    c.rect(29, 19, 29, 29, "b")
    c.rect(2, 29, 29, 29, "b")
    # head cover and buttons
    c.rect(11, 19, 20, 22, "k")
    c.rect(12, 20, 19, 21, "d")
    for i, col in enumerate("kkkR"):
        c.rect(4 + i * 3, 25, 5 + i * 3, 27, col)
    c.rect(19, 25, 27, 27, "k")
    c.rect(20, 26, 26, 26, "G")
    # reels
    for cx in (8.0, 23.0):
        cy = 8.5
        c.disc(cx, cy, 7.3, "k")
        c.disc(cx, cy, 6.3, "W")
        c.disc(cx, cy, 1.6, "k")
        for a in (90, 210, 330):
            c.disc(cx + 3.7 * math.cos(math.radians(a)), cy - 3.7 * math.sin(math.radians(a)), 1.3, "d")
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {"BLT0": blt0(), "BLT1": blt1(), "BLT2": blt2(), "BLT3": blt3(), "BLT4": blt4(),
                "BLT5": blt5(), "BLT6": bracket(True), "BLT7": bracket(False), "BLT8": blt8(),
                "SPEAKER": speaker(), "MICRO": micro(), "KELD31": keld31()}
    for name, canvas in pictures.items():
        with open(os.path.join(OUT, name.lower() + ".xpm"), "w") as f:
            f.write(canvas.xpm(name))


if __name__ == "__main__":
    main()
