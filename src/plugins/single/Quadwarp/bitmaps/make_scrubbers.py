#!/usr/bin/env python3
"""Draws the Corner Pin scrubber bitmaps: 262 x 40, 8-bit grey, bottom-up.

Three raised buttons: Move (x 4-105), the perspective grid (x 115-147) and Scale (x 157-256), all
from y 5 to 35. Run once; the .bmp files are checked in beside this script.
"""
import struct
import sys

W, H = 262, 40
FONT = {  # 5 x 7 glyphs, rows top to bottom
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'o': ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    'v': ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    'e': ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'c': ["00000", "00000", "01110", "10000", "10000", "10001", "01110"],
    'a': ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    'l': ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
}


def draw(perspective):
    px = [[192] * W for _ in range(H)]

    def button(x0, x1, y0=5, y1=35):
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = 200
        for x in range(x0, x1):
            px[y0][x] = 255
            px[y1 - 1][x] = 96
        for y in range(y0, y1):
            px[y][x0] = 255
            px[y][x1 - 1] = 96

    def text(s, x, y):
        for ch in s:
            for r, row in enumerate(FONT[ch]):
                for c, bit in enumerate(row):
                    if bit == '1':
                        px[y + r][x + c] = 0
            x += 6

    button(4, 105)
    button(115, 147)
    button(157, 256)
    text("Move", 4 + (101 - 23) // 2, 16)
    text("Scale", 157 + (99 - 29) // 2, 16)
    # The grid: converging verticals when perspective is on, straight ones when off.
    for i in range(5):
        top = 121 + i * 5
        bottom = 119 + i * 6 if perspective else top
        for y in range(10, 30):
            t = (y - 10) / 19.0
            px[y][int(round(top + (bottom - top) * t))] = 0
    for j in range(5):
        y = 10 + j * (4 + (j if perspective else 0)) if perspective else 10 + j * 5
        y = min(y, 29)
        for x in range(119, 144):
            px[y][x] = 0
    return px


def write(path, px):
    row = (W + 3) & ~3
    pixels = b"".join(bytes(px[H - 1 - r]) + b"\0" * (row - W) for r in range(H))
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(pixels), 2835, 2835, 256, 256)
    offset = 14 + len(header) + len(palette)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        f.write(header + palette + pixels)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    write(folder + "/ScrubbersPerspective.bmp", draw(True))
    write(folder + "/ScrubbersFlat.bmp", draw(False))
