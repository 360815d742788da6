#!/usr/bin/env python3
"""Writes the object-stream golden files from the format's layout, independently of the C++ code
that the tests compare with them. Run from this folder; the outputs are committed."""

import struct


def u32(v):
    return struct.pack('>I', v & 0xFFFFFFFF)


def s64(v):
    return struct.pack('>q', v)


def frame(tag, version, fields):
    body = b'begn' + u32(version) + fields + b'endo'
    return b'ohbg' + u32(0) + tag + u32(len(body)) + b'ohen' + body


def file_stream(frames, count):
    data = b''.join(frames)
    return u32(1) + u32(12 + len(data)) + u32(count) + data


def memory_block(frames, tables):
    data = b''.join(frames)
    table_offset = 4 + len(data)
    section = u32(len(tables)) + b''.join(key + table for key, table in sorted(tables))
    return u32(table_offset) + data + section


# One Time: value 45000, frame duration 1000, time scale 30000 (1.5 s at 30 frames a second). The
# duration and the scale differ so that their order in the stream shows.
time_frame = frame(b'Time', 1, s64(45000) + s64(1000) + s64(30000))

# A test object 'tFRf' with two references to one film (token 7): both write index 0, and the
# block's 'filR' table holds that one film.
film_refs = frame(b'tFRf', 1, u32(0) + u32(0))
film_table = frame(b'frSt', 1, u32(1) + u32(7))

# Parameter values of the layer and arbitrary kinds. Layer values: one never bound (its flag byte 1 alone), one bound whose reference frame holds no
# own id, composition id (1, 2) and layer id (3, 4); and a layer chooser named "Layer" with the
# default layer code 2.
def flagged_id(stamp, serial):
    return b'\x01' + u32(stamp) + u32(serial)


layer_ref = frame(b'lRef', 1, b'\x00' + flagged_id(1, 2) + flagged_id(3, 4))
layer_values = [
    frame(b'layP', 1, b'\x01'),
    frame(b'layP', 1, b'\x00' + layer_ref),
    frame(b'lyUI', 1, b'\x05Layer' + u32(2)),
    # A plug-in's arbitrary data: three owner ids, then id 3, reference value 0x0A0B0C0D and the
    # flattened size 2 as raw little-endian bytes, then the data.
    frame(b'arbP', 1, u32(1) + u32(2) + u32(3) + u32(4) + u32(5) + u32(6) +
          struct.pack('<hII', 3, 0x0A0B0C0D, 2) + b'\x99\x98'),
]

outputs = {
    'empty.stream': file_stream([], 0),
    'one-time.stream': file_stream([time_frame], 1),
    'memory-one-object.block': memory_block([time_frame], []),
    'memory-film-refs.block': memory_block([film_refs], [(b'filR', film_table)]),
    'parameter-values.stream': file_stream(layer_values, 4),
}

assert len(outputs['empty.stream']) == 12
assert len(outputs['one-time.stream']) == 68
for name, data in outputs.items():
    with open(name, 'wb') as f:
        f.write(data)
    print(name, len(data))
