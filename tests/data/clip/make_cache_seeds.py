#!/usr/bin/env python3
"""Writes the stored disk-cache objects of the clip tests and the seeds of the cache fuzz target,
from the memory-block layout of the object stream (big-endian, byte-order code 1), independently
of the C++ code that reads them. Run from this folder; the outputs are committed."""

import struct


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def s64(v):
    return struct.pack('>q', v)


def s16(v):
    return struct.pack('>h', v)


def pstr(text):
    data = text.encode('latin-1')
    return bytes([len(data)]) + data


def frame(tag, version, fields):
    body = b'begn' + u32(version) + fields + b'endo'
    return b'ohbg' + u32(0) + tag + u32(len(body)) + b'ohen' + body


def block(frames):
    data = b''.join(frames)
    return u32(4 + len(data)) + data + u32(0)  # table offset, frames, no tables


def chff(index, offset, size):
    return frame(b'chff', 1, u32(index) + s64(offset) + u32(size))


def cach(flags, path, bounds, row_bytes, sector, frame_count, records):
    top, left, bottom, right = bounds
    frame_bytes = (bottom - top) * row_bytes
    slot = (frame_bytes + sector - 1) // sector * sector
    fields = (u32(flags) + pstr(path) + u32(frame_bytes) + u32(slot) + u32(8) + u32(sector) + u32(1000) +
              u32(2000) + u32(frame_count) + s16(top) + s16(left) + s16(bottom) + s16(right) + u32(row_bytes) +
              u32(len(records)) + b''.join(chff(i, i * slot, slot) for i in records))
    return frame(b'cach', 1, fields)


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


# A page file of 64 x 32 ports with slots 0 and 1 in use: the reader's fixture.
page = block([cach(0, 'C:\\VistrelCache\\CacheFile64x32r256 5f3a12bc 0.ccc', (0, 0, 32, 64), 256, 512, 2, [0, 1])])
write('page-file.cach', page)
write('cache/page-file.bin', page)
write('cache/durudivoze.bin',
      block([cach(1, 'D:\\VistrelCache\\shot 5f3a12bc 1.ccc', (0, 0, 486, 720), 2880, 512, 0, [3, 7])]))
write('cache/frame-record.bin', block([chff(2, 2 * 8192, 8192)]))
write('cache/outside-folder.bin', block([cach(0, 'C:\\Windows\\x.ccc', (0, 0, 32, 64), 256, 512, 1, [0])]))

# The clip of clip-v2.cpj with its settings record, as a memory block (run make_clip_golden.py first).
with open('clip-v2.cpj', 'rb') as f:
    write('cache/clip-and-settings.bin', block([f.read()[12:]]))
