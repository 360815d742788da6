#!/usr/bin/env python3
"""Cuts the frames out of ffmpeg's movies here as seeds for the codec fuzz targets: each seed is
width (16 bits), height (16 bits), depth (16 bits), all big-endian, then one frame's bytes."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def atoms(data, start, end):
    while start + 8 <= end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        if size < 8:
            break
        yield kind, start + 8, start + size
        start += size


def find(data, path, start=0, end=None):
    end = len(data) if end is None else end
    for kind, body, stop in atoms(data, start, end):
        if kind == path[0]:
            return (body, stop) if len(path) == 1 else find(data, path[1:], body, stop)
    return None


def frames(name):
    data = open(os.path.join(HERE, name), "rb").read()
    stbl = find(data, [b"moov", b"trak", b"mdia", b"minf", b"stbl"])
    sub = lambda k: find(data, [k], *stbl)[0]
    stsd = sub(b"stsd")
    width, height = struct.unpack(">HH", data[stsd + 8 + 32:stsd + 8 + 36])
    depth = struct.unpack(">H", data[stsd + 8 + 82:stsd + 8 + 84])[0]
    stsz = sub(b"stsz")
    constant, count = struct.unpack(">II", data[stsz + 4:stsz + 12])
    sizes = [constant] * count if constant else list(
        struct.unpack(">%dI" % count, data[stsz + 12:stsz + 12 + 4 * count]))
    stco = sub(b"stco")
    chunks = struct.unpack(">I", data[stco + 4:stco + 8])[0]
    offsets = struct.unpack(">%dI" % chunks, data[stco + 8:stco + 8 + 4 * chunks])
    stsc = sub(b"stsc")
    entries = struct.unpack(">I", data[stsc + 4:stsc + 8])[0]
    table = [struct.unpack(">III", data[stsc + 8 + 12 * i:stsc + 20 + 12 * i]) for i in range(entries)]
    sample = 0
    for c in range(chunks):
        per = [t for t in table if t[0] <= c + 1][-1][1]
        at = offsets[c]
        for _ in range(per):
            if sample == count:
                break
            yield struct.pack(">HHH", width, height, depth) + data[at:at + sizes[sample]]
            at += sizes[sample]
            sample += 1


for folder, movies in (("rle", ["ffmpeg-qtrle24.mov", "ffmpeg-qtrle32.mov"]),
                       ("jpeg", ["ffmpeg-mjpeg.mov"])):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    for movie in movies:
        for i, seed in enumerate(frames(movie)):
            if i in (0, 1):  # a key frame and a difference frame are enough
                name = "%s-%d.bin" % (os.path.splitext(movie)[0], i + 1)
                open(os.path.join(HERE, folder, name), "wb").write(seed)
