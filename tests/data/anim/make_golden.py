#!/usr/bin/env python3
"""Writes the keyframed-parameter golden block from the stream layout, independently of the C++
code that the tests compare with it. Run from this folder; the output is committed."""

import struct


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def s32(v):
    return struct.pack('>i', v)


def s64(v):
    return struct.pack('>q', v)


def counted(text):
    return bytes([len(text)]) + text


def frame(tag, version, fields):
    body = b'begn' + u32(version) + fields + b'endo'
    return b'ohbg' + u32(0) + tag + u32(len(body)) + b'ohen' + body


def memory_block(frames):
    data = b''.join(frames)
    return u32(4 + len(data)) + data + u32(0)


def time_frame(value):
    return frame(b'Time', 1, s64(value) + s64(1000) + s64(30000))


def long_value(v):
    return frame(b'lonP', 1, s32(v))


def key_body(stamp, serial, time, value, selected, tangent):
    return (u32(stamp) + u32(serial) + time_frame(time) + long_value(value) + bytes([selected]) +
            s32(tangent))


# An integer slider "Count" (0 to 100, default 5), keyframing on, static value 5, a linear key
# of 10 at 1 s and a selected S-curve key of 30 at 3 s with an in tangent of 0.5 (linked).
attributes = frame(b'isUI', 1, counted(b'Count') + b''.join(s32(v) for v in (0, 100, 0, 100, 5)))
linear = frame(b'Lkey', 1, key_body(0x33, 0x44, 30000, 10, 0, 0))
curve_body = key_body(0x55, 0x66, 90000, 30, 1, 32768)
curve = frame(b'Skey', 1, curve_body + u32(1) + curve_body + bytes([1]) + s32(32768))
parameter = frame(b'kyPR', 1,
                  u32(0x11) + u32(0x22) + attributes + bytes([1]) + s32(1) + long_value(5) +
                  u32(2) + linear + curve)

outputs = {'keyframed-parameter.block': memory_block([parameter])}
for name, data in outputs.items():
    with open(name, 'wb') as f:
        f.write(data)
    print(name, len(data))
