#!/usr/bin/env python3
"""Draws the Motion Text scrubber bitmap: 219 x 40, 24-bit, bottom-up.

Two bevelled grey buttons, Move (x 4-105) and Scale (x 114-214), from y 5 to 34. Run once; the
.bmp file is checked in beside this script.
"""
import struct
import sys

W, H = 219, 40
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


def draw():
    px = [[192] * W for _ in range(H)]

    def button(x0, x1, y0=5, y1=34):
        for y in range(y0, y1):
            for x in range(x0, x1):
                px[y][x] = 204
        for i in range(2):  # two-pixel bevel: light top-left, dark bottom-right
            for x in range(x0 + i, x1 - i):
                px[y0 + i][x] = 255 - 24 * i
                px[y1 - 1 - i][x] = 96 + 32 * i
            for y in range(y0 + i, y1 - i):
                px[y][x0 + i] = 255 - 24 * i
                px[y][x1 - 1 - i] = 96 + 32 * i

    def text(s, x, y):
        for ch in s:
            for r, row in enumerate(FONT[ch]):
                for c, bit in enumerate(row):
                    if bit == '1':
                        px[y + r][x + c] = 0
            x += 6

    button(4, 105)
    button(114, 214)
    text("Move", 4 + (101 - 23) // 2, 16)
    text("Scale", 114 + (100 - 29) // 2, 16)
    return px


def write(path, px):
    row = (W * 3 + 3) & ~3
    pixels = b"".join(bytes(v for g in px[H - 1 - r] for v in (g, g, g)) + b"\0" * (row - 3 * W)
                      for r in range(H))
    header = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(header)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset))
        f.write(header + pixels)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    write(folder + "/PathScrubbers.bmp", draw())
