#!/usr/bin/env python3
"""Writes clip-v4.cpj, the stream file of the clip tests: a clip on the raw footage
"Footage\\shot.vraw" beside the file (8 x 4 pixels, frames 1 to 4, 24 frames a second, with alpha)
in the full clip form (version 4, with the default Cineon conversion and no lookup table, and the
default compression settings at the clip's rate), followed by the New Clip settings taken from it,
from the layout of the object stream, independently of the C++ code. clip-v3.cpj is the same clip
in version 3, which has no compression settings; clip-v2.cpj in version 2, which also has no Cineon
conversion; clip-v5-options.cpj in version 5, with a format plug-in's options. clip-v4-trackers.cpj is clip-v3-trackers.cpj (the clip with two trackers) with the
compression settings added. Run from this folder."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from stream_layout import f32, f64, file_stream, frame, pstr, rect, rgb, s16, stdstr, u8, u16, u32  # noqa: E402


def time_range(empty, low, high):
    return frame(b'TimR', 2, u8(1 if empty else 0) + u32(low) + u32(high))


def io_type(code):
    return frame(b'ioty', 1, code + b'ZTRP' + pstr(''))


def relative_reference(path):
    record = u8(1) + pstr(path)
    return u32(1) + u8(1) + u32(len(record)) + record


STAMP, SERIAL = 0x00012345, 7
footage = relative_reference('Footage\\shot.vraw')
clip_v2_fields = (u32(STAMP) + u32(SERIAL) + u8(1) +
                  frame(b'namB', 1, stdstr('') + u32(0) + stdstr('')) +
                  stdstr('shot.vraw') +
                  time_range(False, 1, 4) + time_range(False, 1, 4) + time_range(False, 1, 4) +
                  b'BGRA' + rgb(0, 0, 0) + u16(0xFFFF) + rect(0, 0, 4, 8) + u16(0) + b'BGRA' + u32(4) +
                  u32(0) + rgb(0, 0, 0) + u8(0) + u8(1) + u8(0) + u8(0) + u32(24000) + u32(1000) +
                  f64(1.0) + io_type(b'VRAW') + footage +
                  u8(0) + u32(3) + rect(0, 0, 0, 0) + f32(1.0) + io_type(b'VRAW') + rect(0, 0, 0, 0) +
                  footage + u8(0) + u32(0) + u8(0) + u32(1))
# The default Cineon conversion as a set-up file holds it: version 1; offsets 0, 0, 0; black 95,
# white 685, soft clip 0, gamma percent 100; spare value 255; two reserved bytes, no table in use;
# table channels and entries 0; no scale. Then no lookup table.
cineon_default = (u32(1) + u32(0) * 3 + f32(95.0) + f32(685.0) + f32(0.0) + f32(100.0) + u32(255) +
                  u8(0) + u8(0) + u8(0) + u32(0) + u32(0) + u8(0))
assert len(cineon_default) == 48
clip_v2 = frame(b'clip', 2, clip_v2_fields)
clip_v3 = frame(b'clip', 3, clip_v2_fields + cineon_default + u8(0))
# The default compression settings: 'rle ', 32 bits, lossless, temporal quality 0, the clip's 24
# frames a second in 16.16, key-frame rate 0.
compression = frame(b'qtsc', 1, b'rle ' + s16(32) + u32(1024) + u32(0) + u32(24 << 16) + u32(0))
clip = frame(b'clip', 4, clip_v2_fields + cineon_default + u8(0) + compression)
settings = frame(b'clps', 1,
                 stdstr('shot.vraw') + rect(0, 0, 4, 8) + time_range(False, 1, 4) + u32(1000) + u32(24000) +
                 f64(1.0) + u32(1) + rgb(0, 0, 0) + u8(0) + u8(1))
# clip-v5-options.cpj: the clip with a format plug-in's options (version 5, written only by a clip
# that holds them): after the compression settings their byte count and the bytes.
OPTIONS = bytes([0x38, 0x42, 0x49, 0x46, 0, 1, 0, 0, 0xFF, 0x7F, 0x80, 0x00, 3])
clip_v5 = frame(b'clip', 5, clip_v2_fields + cineon_default + u8(0) + compression +
                u32(len(OPTIONS)) + OPTIONS)
# clip with namB, three TimR and two ioty; clps with its TimR
COUNT = 9
for name, clip_frame, count in (('clip-v4.cpj', clip, COUNT + 1), ('clip-v3.cpj', clip_v3, COUNT),
                                ('clip-v2.cpj', clip_v2, COUNT),
                                ('clip-v5-options.cpj', clip_v5, COUNT + 1)):
    with open(name, 'wb') as f:
        f.write(file_stream(clip_frame + settings, count))

# clip-v4-trackers.cpj: the clip of clip-v3-trackers.cpj in version 4, its compression settings
# before its end mark (the last one before the New Clip settings' frame).
with open('clip-v3-trackers.cpj', 'rb') as f:
    old = f.read()
clip_at = old.index(b'clip', 12) - 8
settings_at = old.index(b'ohbg' + u32(0) + b'clps')
end_at = settings_at - 4
assert old[end_at:settings_at] == b'endo' and old[clip_at + 20:clip_at + 24] == b'begn'
body_length = int.from_bytes(old[clip_at + 12:clip_at + 16], 'big') + len(compression)
new_clip = (old[clip_at:clip_at + 12] + u32(body_length) + old[clip_at + 16:clip_at + 24] + u32(4) +
            old[clip_at + 28:end_at] + compression + old[end_at:settings_at])
objects = int.from_bytes(old[8:12], 'big') + 1
with open('clip-v4-trackers.cpj', 'wb') as f:
    f.write(file_stream(new_clip + old[settings_at:], objects))

# project-clip-v4.cpj (v3, v2): the same clip inside a whole project file, the only
# item of the project's bin, saved once as "known.cpj" (the layout of the project file tests' known
# project). The v4 file is what the program writes, with the bin window's full state (no place,
# the first layout); the v2 file holds that state's short form of the first issues.
no_handle = u32(0xFFFFFFFF)
bin_window_v1 = frame(b'bwst', 1, s16(0) + s16(0) + s16(280) + s16(288) + u8(0) + u8(0) + u8(1))
bin_window = frame(b'bwst', 1, s16(0) + s16(0) + s16(0) + s16(0) + u8(0) + u8(0) + u8(1) +
                   u32(0) + u32(0) + u32(2) + u8(0) + u32(0) + u32(200) + u32(50) + u32(60) +
                   u32(60))
# pdoc, proj, prBN, clBI, clip with namB, three TimR and two ioty, bwst
PROJECT_COUNT = 12
for name, clip_frame, bin_state, count in (
        ('project-clip-v4.cpj', clip, bin_window, PROJECT_COUNT + 1),
        ('project-clip-v3.cpj', clip_v3, bin_window, PROJECT_COUNT),
        ('project-clip-v2.cpj', clip_v2, bin_window_v1, PROJECT_COUNT)):
    item = frame(b'clBI', 1, clip_frame + u8(0) + no_handle)
    bin_frame = frame(b'prBN', 1, u32(1) + item)
    proj = frame(b'proj', 1, u32(1) + stdstr('known.cpj') + bin_frame)
    pdoc = frame(b'pdoc', 4, proj + u8(0) + no_handle + u8(0) + u8(0) + bin_state + u8(0))
    with open(name, 'wb') as f:
        f.write(file_stream(pdoc, count))

# clip-v1.cpj: a clip in the short form (version 1) that project files of the first issue hold, then
# the default New Clip settings: id, name, file-backed flag, footage path and type, frame size, the
# frame, in/out and load ranges (bare, not framed), current frame, frame rate, alpha mode.
def bare_range(empty, first, last):
    return u8(1 if empty else 0) + u32(first) + u32(last)


short_clip = frame(b'clip', 1,
                   u32(STAMP) + u32(SERIAL) + pstr('old') + u8(0) + pstr('') + u32(0) + rect(0, 0, 4, 8) +
                   bare_range(False, 1, 5) + bare_range(False, 2, 4) + bare_range(True, 0, 0) +
                   u32(3) + f64(24.0) + s16(2))
default_settings = frame(b'clps', 1,
                         stdstr('Untitled-1') + rect(0, 0, 240, 320) + time_range(False, 1, 10) + u32(1000) +
                         u32(30000) + f64(1.0) + u32(1) + rgb(0, 0, 0) + u8(1) + u8(0))
short_frames = short_clip + default_settings
# clip; clps with its TimR
with open('clip-v1.cpj', 'wb') as f:
    f.write(file_stream(short_frames, 3))
