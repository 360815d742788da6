#!/usr/bin/env python3
"""Writes clip-v2.cpj, the stream file of the clip tests: a clip on the raw footage
"Footage\\shot.vraw" beside the file (8 x 4 pixels, frames 1 to 4, 24 frames a second, with alpha)
in the full clip form (version 2), followed by the New Clip settings taken from it, from the
layout of the object stream, independently of the C++ code. Run from this folder."""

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
clip = frame(b'clip', 2,
             u32(STAMP) + u32(SERIAL) + u8(1) +
             frame(b'namB', 1, stdstr('') + u32(0) + stdstr('')) +
             stdstr('shot.vraw') +
             time_range(False, 1, 4) + time_range(False, 1, 4) + time_range(False, 1, 4) +
             b'BGRA' + rgb(0, 0, 0) + u16(0xFFFF) + rect(0, 0, 4, 8) + u16(0) + b'BGRA' + u32(4) +
             u32(0) + rgb(0, 0, 0) + u8(0) + u8(1) + u8(0) + u8(0) + u32(24000) + u32(1000) + f64(1.0) +
             io_type(b'VRAW') + footage +
             u8(0) + u32(3) + rect(0, 0, 0, 0) + f32(1.0) + io_type(b'VRAW') + rect(0, 0, 0, 0) + footage +
             u8(0) + u32(0) + u8(0) + u32(1))
settings = frame(b'clps', 1,
                 stdstr('shot.vraw') + rect(0, 0, 4, 8) + time_range(False, 1, 4) + u32(1000) + u32(24000) +
                 f64(1.0) + u32(1) + rgb(0, 0, 0) + u8(0) + u8(1))
frames = clip + settings
# clip with namB, three TimR and two ioty; clps with its TimR
COUNT = 9
with open('clip-v2.cpj', 'wb') as f:
    f.write(file_stream(frames, COUNT))

# project-clip-v2.cpj: the same clip inside a whole project file, the only item of the project's bin,
# saved once as "known.cpj" (the layout of the project file tests' known project).
no_handle = u32(0xFFFFFFFF)
item = frame(b'clBI', 1, clip + u8(0) + no_handle)
bin_frame = frame(b'prBN', 1, u32(1) + item)
proj = frame(b'proj', 1, u32(1) + stdstr('known.cpj') + bin_frame)
bin_window = frame(b'bwst', 1, s16(0) + s16(0) + s16(280) + s16(288) + u8(0) + u8(0) + u8(1))
pdoc = frame(b'pdoc', 4, proj + u8(0) + no_handle + u8(0) + u8(0) + bin_window + u8(0))
# pdoc, proj, prBN, clBI, clip with namB, three TimR and two ioty, bwst
PROJECT_COUNT = 12
with open('project-clip-v2.cpj', 'wb') as f:
    f.write(file_stream(pdoc, PROJECT_COUNT))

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
