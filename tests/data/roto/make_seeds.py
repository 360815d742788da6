#!/usr/bin/env python3
"""Writes the seed files of the rotospline fuzz target: a motion-blur settings record, a curve
count and the curve records (version 7, and one of version 1), as a layer's matte node stores
them."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def blur(samples=10, automatic=1):
    return struct.pack(">iBiiiBf", 2, 1, 180, 270, samples, automatic, 1.0)


def point(x, y, weight=1.0, v2=True):
    if not v2:
        return struct.pack(">6fBBH", x, y, x, y, x, y, 1, 0, 0)
    return b"vers" + struct.pack(">i6fBBf", 2, x, y, x - 2, y, x + 2, y, 1, 0, weight)


def curve(keys, spline=1, closed=1, matte=0, feather=0, feather_mode=0, blur_on=0, version=7):
    name = b"shape"
    out = struct.pack(">i", version) + bytes([len(name)]) + name + bytes([0, 0, 0, 0, 0xE8, 0xFD])
    out += bytes([1, 1, 0, closed]) + struct.pack(">iBiiB", matte, 0, feather_mode, feather, blur_on)
    out += struct.pack(">iiii", 180, 90, 0, len(keys))
    for frame, interp, pts in keys:
        out += struct.pack(">iff", frame, 1.0, 1.0)
        if version >= 2:
            out += struct.pack(">i", interp)
        if version >= 3:
            out += bytes([1])
        if version >= 4:
            out += struct.pack(">4f", 0, 0, 0, 0)
        if version >= 5:
            out += struct.pack(">3f", 0.5, 0.5, 1.0)
        out += struct.pack(">i", len(pts)) + b"".join(point(*p, v2=version >= 2) for p in pts)
    if version >= 6:
        out += bytes([0]) + struct.pack(">i", spline)
    if version >= 7:
        out += bytes([0])
    return out


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


square = [(4.0, 4.0), (20.0, 5.0), (22.0, 20.0), (5.0, 24.0)]
moved = [(x + 6, y + 2) for x, y in square]
write("bezier-two-keys.rcrv",
      blur() + struct.pack(">i", 2) +
      curve([(1, 2, square), (4, 5, moved)], blur_on=1) +
      curve([(1, 0, [(10.0, 10.0), (14.0, 10.0), (12.0, 14.0)])], matte=1))
write("bspline-feather.rcrv",
      blur(3, 0) + struct.pack(">i", 1) +
      curve([(0, 0, [(x, y, 0.5) for x, y in square])], spline=2, feather=2, feather_mode=1, blur_on=1))
write("version-one.rcrv",
      blur() + struct.pack(">i", 1) + curve([(1, 0, square)], version=1))
