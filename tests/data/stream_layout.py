"""Big-endian field writers and object frames of the object-stream layout, shared by the scripts
that write the golden files of the stream, clip and project tests."""

import struct


def u8(v):
    return struct.pack('>B', v)


def u16(v):
    return struct.pack('>H', v)


def s16(v):
    return struct.pack('>h', v)


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def f32(v):
    return struct.pack('>f', v)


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


def rgb(r, g, b):
    return u16(r) + u16(g) + u16(b)


def frame(tag, version, fields):
    body = b'begn' + u32(version) + fields + b'endo'
    return b'ohbg' + u32(0) + tag + u32(len(body)) + b'ohen' + body


def file_stream(frame_bytes, count):
    """A stream file: its version, its length and the count of objects it holds, then the frames."""
    return u32(1) + u32(12 + len(frame_bytes)) + u32(count) + frame_bytes
