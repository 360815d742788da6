#!/usr/bin/env python3
"""Writes the project-file golden files from the file's layout, independently of the C++ code that
the tests compare with them. Run from this folder; the outputs are committed.

The known project: two clips and a composition, saved once (save count 1) as "known.cpj", with
every id issued at 2023-12-31 23:00 UTC by a new project (seed 0, serials 0, 1, 2)."""

import struct


def u8(v):
    return struct.pack('>B', v)


def s16(v):
    return struct.pack('>h', v)


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def f64(v):
    return struct.pack('>d', v)


def pstr(text):
    data = text.encode('latin-1')
    return u8(len(data)) + data


def stdstr(text):
    data = text.encode('latin-1')
    return u32(len(data)) + data


def rect(top, left, bottom, right):
    return s16(top) + s16(left) + s16(bottom) + s16(right)


def frame(tag, version, fields):
    body = b'begn' + u32(version) + fields + b'endo'
    return b'ohbg' + u32(0) + tag + u32(len(body)) + b'ohen' + body


def file_stream(frame_bytes, count):
    return u32(1) + u32(12 + len(frame_bytes)) + u32(count) + frame_bytes


# Hour value of 2023-12-31 23:00 UTC: hour + 24 x (day of the year + 372 x (year - 1900)) + 33632.
HOURS = 23 + 24 * (364 + 372 * 123) + 33632
STAMP = HOURS & 0x1FFFF  # seed 0


def object_id(serial):
    return u32(STAMP) + u32(serial)


def frame_range(empty, first, last):
    return u8(1 if empty else 0) + u32(first) + u32(last)


def clip(serial, name, file_backed, path, file_type, bounds, frames, in_out, load, current, rate,
         alpha):
    return frame(b'clip', 1,
                 object_id(serial) + pstr(name) + u8(file_backed) + pstr(path) + file_type +
                 rect(*bounds) + frame_range(*frames) + frame_range(*in_out) +
                 frame_range(*load) + u32(current) + f64(rate) + s16(alpha))


clip_a = clip(0, 'Shot A', 1, 'C:\\Footage\\shot_a.mov', b'MooV', (0, 0, 480, 640),
              (False, 1, 48), (False, 5, 40), (True, 0, 0), 12, 24.0, 0)
clip_b = clip(1, 'Plate B', 0, '', u32(0), (0, 0, 240, 320),
              (True, 0, 0), (True, 0, 0), (True, 0, 0), 0, 30.0, 2)
no_handle = u32(0xFFFFFFFF)
window_state = u32(4) + bytes([1, 2, 3, 4])
item_a = frame(b'clBI', 1, clip_a + u8(0) + no_handle)
item_b = frame(b'clBI', 1, clip_b + u8(0) + window_state)
comp = frame(b'CxCG', 1, object_id(2) + stdstr('Comp 1') + rect(0, 0, 480, 640) + f64(24.0))
item_c = frame(b'cmBI', 1, comp)
bin_frame = frame(b'prBN', 1, u32(3) + item_a + item_b + item_c)
proj = frame(b'proj', 1, u32(1) + stdstr('known.cpj') + bin_frame)
# left, top, right, bottom, reserved, zoomed, visible
bin_window = frame(b'bwst', 1, s16(0) + s16(0) + s16(280) + s16(288) + u8(0) + u8(0) + u8(1))
# proj, clBI, clip, clBI, clip, cmBI, CxCG, prBN, bwst and pdoc itself
COUNT = 10


def pdoc(version):
    fields = proj + u8(0) + no_handle + u8(0) + u8(0)
    if version > 2:
        fields += bin_window
    if version > 3:
        fields += u8(0)
    return frame(b'pdoc', version, fields)


outputs = {
    'known-v4.cpj': file_stream(pdoc(4), COUNT),
    'known-v3.cpj': file_stream(pdoc(3), COUNT - 1),
    'known-v2.cpj': file_stream(pdoc(2), COUNT - 1),
    'known-v5.cpj': file_stream(pdoc(5), COUNT),
    'known-v1.cpj': file_stream(pdoc(1), COUNT - 1),
}

for name, data in outputs.items():
    with open(name, 'wb') as f:
        f.write(data)
    print(name, len(data))
