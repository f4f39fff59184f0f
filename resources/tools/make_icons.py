#!/usr/bin/env python3
"""Writes the program icon KELD31 (resources/bitmaps/keld31.xpm) as the PNG files the desktop's
icon theme takes: resources/linux/icons/tavro-N.png for N = 16, 32, 48, 64 and 128 pixels.

Each pixel of a picture is the area average of the icon's pixels under it (weighted by their
opacity), so whole multiples stay sharp and 16 and 48 pixels are smoothed, not dropped.
With --check it writes nothing and exits 1 when a committed file differs from what it would write.
Run from anywhere: python3 resources/tools/make_icons.py [--check]
"""
import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
XPM = os.path.join(HERE, "..", "bitmaps", "keld31.xpm")
OUT = os.path.join(HERE, "..", "linux", "icons")
SIZES = (16, 32, 48, 64, 128)


def read_xpm(path):
    rows = re.findall(r'"([^"]*)"', open(path).read())
    w, h, ncolors, cpp = map(int, rows[0].split())
    colors = {}
    for line in rows[1:1 + ncolors]:
        key, value = line[:cpp], line[cpp:].split()[-1]
        colors[key] = None if value == "None" else tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    pixels = rows[1 + ncolors:1 + ncolors + h]
    return w, h, [[colors[row[x * cpp:(x + 1) * cpp]] for x in range(w)] for row in pixels]


def scale(w, h, px, size):
    """RGBA rows of size x size, each pixel the opacity-weighted area average of the source."""
    sx, sy = w / size, h / size
    out = []
    for ty in range(size):
        row = []
        for tx in range(size):
            acc = [0.0, 0.0, 0.0]
            alpha = 0.0
            y0, y1 = ty * sy, (ty + 1) * sy
            x0, x1 = tx * sx, (tx + 1) * sx
            for y in range(int(y0), min(h, int(-(-y1 // 1)))):
                wy = min(y + 1, y1) - max(y, y0)
                for x in range(int(x0), min(w, int(-(-x1 // 1)))):
                    weight = wy * (min(x + 1, x1) - max(x, x0))
                    c = px[y][x]
                    if c is None or weight <= 0:
                        continue
                    alpha += weight
                    for i in range(3):
                        acc[i] += weight * c[i]
            area = sx * sy
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(acc[i] / alpha + 0.5) for i in range(3)) + (int(255 * alpha / area + 0.5),))
        out.append(row)
    return out


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    check = "--check" in sys.argv[1:]
    w, h, px = read_xpm(XPM)
    stale = []
    for size in SIZES:
        path = os.path.join(OUT, "tavro-%d.png" % size)
        data = png(scale(w, h, px, size))
        if check:
            if not os.path.exists(path) or open(path, "rb").read() != data:
                stale.append(path)
        else:
            os.makedirs(OUT, exist_ok=True)
            open(path, "wb").write(data)
    if stale:
        print("not made from keld31.xpm (run resources/tools/make_icons.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
