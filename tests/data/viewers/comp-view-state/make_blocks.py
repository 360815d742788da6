"""Writes the composition window states' golden blocks: memory blocks (big-endian) of 'comP'
frames, as the project file keeps them. Run from this folder."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
from stream_layout import f32, frame, rect, rgb, s16, u32, u8  # noqa: E402


def layout(zoom, channel, field):
    return (rect(40, 30, 290, 430) + s16(5) + s16(7) + u32(-3) + u32(12) + u8(1) + f32(zoom) +
            u8(0) + u32(channel) + u32(field) + rgb(1000, 2000, 3000))


def record(version, zoom, channel, paint, onion, composition=None):
    fields = layout(zoom, channel, 1) + u32(paint) + u32(onion)
    if version >= 2:
        fields += u8(0)
    if version >= 3:
        fields += u32(composition[0]) + u32(composition[1])
    return frame(b'comP', version, fields)


def block(frames):
    body = b''.join(frames)
    return u32(4 + len(body)) + body + u32(0)


BLOCKS = {
    'two-windows.block': block([record(3, 2.0, 2, 3, 0, (0x11, 0x22)),
                                record(3, 0.5, 0, 1, 1, (0x33, 0x44))]),
    'old-v1.block': block([record(1, 4.0, 3, 4, 0)]),
    'old-v2.block': block([record(2, 0.25, 1, 5, 1)]),
}

for name, data in BLOCKS.items():
    with open(name, 'wb') as out:
        out.write(data)
