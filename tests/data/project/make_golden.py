#!/usr/bin/env python3
"""Writes the project-file golden files from the file's layout, independently of the C++ code that
the tests compare with them. Run from this folder; the outputs are committed.

The known project: two clips and a composition, saved once (save count 1) as "known.cpj", with
every id issued at 2023-12-31 23:00 UTC by a new project (seed 0, serials 0, 1, 2).

known-v4.cpj is what the program writes: the clips in their full form (clip version 4, with the
default Cineon conversion and the default compression settings at each clip's rate) and the
composition item in version 2, with its window-open flag. known-v4-clip3 holds the clips in clip
version 3, without compression settings.
known-v4-comp1 holds the composition item in version 1, without the flag (known-v4-comp1-open
the same with the document's composition window flag set). known-v4-clip2 holds the clips in
clip version 2, which has no Cineon conversion. The project files of the first issue (known-v1
to known-v3 and known-v4-clip1) hold the clips' short form (clip version 1). Every file but
known-v4 holds the bin window's state in its short form, without the list's layout. Read and
saved again, each gives known-v4.cpj. known-v4-timeline is known-v4 saved with the timeline window
open (its 'tlSt' state)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from stream_layout import f32, f64, file_stream, frame, pstr, rect, s16, stdstr, u8, u16, u32  # noqa: E402


# Hour value of 2023-12-31 23:00 UTC: hour + 24 x (day of the year + 372 x (year - 1900)) + 33632.
HOURS = 23 + 24 * (364 + 372 * 123) + 33632
STAMP = HOURS & 0x1FFFF  # seed 0


def object_id(serial):
    return u32(STAMP) + u32(serial)


def frame_range(empty, first, last):
    return u8(1 if empty else 0) + u32(first) + u32(last)


def clip_v1(serial, name, file_backed, path, file_type, bounds, frames, in_out, load, current, rate,
            alpha):
    return frame(b'clip', 1,
                 object_id(serial) + pstr(name) + u8(file_backed) + pstr(path) + file_type +
                 rect(*bounds) + frame_range(*frames) + frame_range(*in_out) +
                 frame_range(*load) + u32(current) + f64(rate) + s16(alpha))


def time_range(r):
    return frame(b'TimR', 2, frame_range(*r))


def io_type(code):
    return frame(b'ioty', 1, code + b'ZTRP' + pstr(''))


def plain_reference(path):
    # no alias (the file is not there): version, has-alias 0, volume, directory, name
    return u32(1) + u8(0) + s16(0) + u32(0) + pstr(path)


# The full form with every field the short form lacks at its default: no proxy, full frame rect =
# frame size, straight black premultiply colour, aspect 1, field dominance 1, no trackers.
def clip_v2(serial, name, file_backed, path, file_type, bounds, frames, in_out, load, rate, alpha,
            version=2, tail=b''):
    black = u16(0) * 3
    return frame(b'clip', version,
                 object_id(serial) + u8(file_backed) +
                 frame(b'namB', 1, stdstr('') + u32(0) + stdstr('')) + stdstr(name) +
                 time_range(load) + time_range(in_out) + time_range(frames) +
                 b'BGRA' + black + u16(0xFFFF) + rect(*bounds) + u16(0) + b'BGRA' + u32(4) +
                 u32(alpha) + black + u8(0) + u8(1) + u8(0) + u8(0) +
                 u32(int(round(rate * 1000))) + u32(1000) + f64(1.0) + io_type(file_type) +
                 (plain_reference(path) if file_backed else b'') +
                 u8(0) + u32(3) + rect(0, 0, 0, 0) + f32(1.0) + io_type(u32(0)) + rect(0, 0, 0, 0) +
                 plain_reference('') + u8(0) + u32(0) + u8(0) + u32(1) + tail)


# The default Cineon conversion as a set-up file holds it (version 1, offsets 0, black 95, white
# 685, soft clip 0, gamma percent 100, spare value 255, reserved bytes, no table in use, no table
# counts, no scale), then no lookup table.
CINEON_DEFAULT = (u32(1) + u32(0) * 3 + f32(95.0) + f32(685.0) + f32(0.0) + f32(100.0) + u32(255) +
                  u8(0) * 3 + u32(0) * 2 + u8(0) + u8(0))


def clip_v3(**fields):
    return clip_v2(version=3, tail=CINEON_DEFAULT, **fields)


# Version 4 adds the clip's compression settings: the defaults ('rle ', 32 bits, lossless, temporal
# quality 0, key-frame rate 0) at the clip's rate in 16.16, truncated.
def clip_v4(**fields):
    fps = int(round(fields['rate'] * 1000)) * 65536 // 1000
    compression = frame(b'qtsc', 1, b'rle ' + s16(32) + u32(1024) + u32(0) + u32(fps) + u32(0))
    return clip_v2(version=4, tail=CINEON_DEFAULT + compression, **fields)


# Clip A as the short form stores it, and clip B as a default clip of that time (empty ranges,
# 30 frames a second) was stored.
A = dict(serial=0, name='Shot A', file_backed=1, path='C:\\Footage\\shot_a.mov', file_type=b'MooV',
         bounds=(0, 0, 480, 640), frames=(False, 1, 48), in_out=(False, 5, 40), load=(True, 0, 0),
         rate=24.0, alpha=0)
B = dict(serial=1, name='Plate B', file_backed=0, path='', file_type=u32(0), bounds=(0, 0, 240, 320),
         frames=(True, 0, 0), in_out=(True, 0, 0), load=(True, 0, 0), rate=30.0, alpha=2)
CLIPS_V1 = (clip_v1(current=12, **A), clip_v1(current=0, **B))
CLIPS_V2 = (clip_v2(**A), clip_v2(**B))
CLIPS_V3 = (clip_v3(**A), clip_v3(**B))
CLIPS_V4 = (clip_v4(**A), clip_v4(**B))
no_handle = u32(0xFFFFFFFF)
window_state = u32(4) + bytes([1, 2, 3, 4])
comp = frame(b'CxCG', 1, object_id(2) + stdstr('Comp 1') + rect(0, 0, 480, 640) + f64(24.0))
item_c_v1 = frame(b'cmBI', 1, comp)
item_c_v2 = frame(b'cmBI', 2, comp + u8(0))
# left, top, right, bottom, reserved, zoomed, visible: the short form of the first issues
bin_window_v1 = frame(b'bwst', 1, s16(0) + s16(0) + s16(280) + s16(288) + u8(0) + u8(0) + u8(1))
# what the program writes: no place (never shown), then the two scroll values, sort key 2 (Name),
# ascending, no selected row and the widths of the Name, Size, Frames and Source columns
bin_window = frame(b'bwst', 1, s16(0) + s16(0) + s16(0) + s16(0) + u8(0) + u8(0) + u8(1) +
                   u32(0) + u32(0) + u32(2) + u8(0) + u32(0) + u32(200) + u32(50) + u32(60) +
                   u32(60))


def proj(clips, item_c):
    item_a = frame(b'clBI', 1, clips[0] + u8(0) + no_handle)
    item_b = frame(b'clBI', 1, clips[1] + u8(0) + window_state)
    bin_frame = frame(b'prBN', 1, u32(3) + item_a + item_b + item_c)
    return frame(b'proj', 1, u32(1) + stdstr('known.cpj') + bin_frame)


# the timeline window's state: its place (top 440, left 20, bottom 740, right 1020), not zoomed,
# visible, expanded, the layer area's centre v and h, the span shown (frames 30 to 90) and the
# current frame 12
timeline_window = frame(b'tlSt', 1, s16(20) + s16(440) + s16(1020) + s16(740) + u8(0) + u8(0) +
                        u8(1) + u8(1) + u32(0) + u32(0) + u32(30) + u32(90) + u32(12))


def pdoc(version, clips, item_c=item_c_v1, comp_open=0, bin_state=bin_window_v1, timeline=None):
    fields = proj(clips, item_c) + u8(comp_open) + no_handle
    fields += u8(1) + timeline if timeline else u8(0)
    fields += u8(0)
    if version > 2:
        fields += bin_state
    if version > 3:
        fields += u8(0)
    return frame(b'pdoc', version, fields)


# proj, clBI, clip, clBI, clip, cmBI, CxCG, prBN, bwst and pdoc itself
COUNT = 10
# each full-form clip adds its namB, three TimR and two ioty
COUNT_V2 = COUNT + 2 * 6

# each version-4 clip adds its qtsc too
COUNT_V4 = COUNT_V2 + 2

outputs = {
    'known-v4.cpj': file_stream(pdoc(4, CLIPS_V4, item_c_v2, bin_state=bin_window), COUNT_V4),
    'known-v4-timeline.cpj': file_stream(
        pdoc(4, CLIPS_V4, item_c_v2, bin_state=bin_window, timeline=timeline_window), COUNT_V4 + 1),
    'known-v4-clip3.cpj': file_stream(pdoc(4, CLIPS_V3, item_c_v2, bin_state=bin_window), COUNT_V2),
    'known-v4-comp1.cpj': file_stream(pdoc(4, CLIPS_V3), COUNT_V2),
    'known-v4-comp1-open.cpj': file_stream(pdoc(4, CLIPS_V3, comp_open=1), COUNT_V2),
    'known-v4-clip2.cpj': file_stream(pdoc(4, CLIPS_V2), COUNT_V2),
    'known-v4-clip1.cpj': file_stream(pdoc(4, CLIPS_V1), COUNT),
    'known-v3.cpj': file_stream(pdoc(3, CLIPS_V1), COUNT - 1),
    'known-v2.cpj': file_stream(pdoc(2, CLIPS_V1), COUNT - 1),
    'known-v5.cpj': file_stream(pdoc(5, CLIPS_V1), COUNT),
    'known-v1.cpj': file_stream(pdoc(1, CLIPS_V1), COUNT - 1),
}

for name, data in outputs.items():
    with open(name, 'wb') as f:
        f.write(data)
    print(name, len(data))
