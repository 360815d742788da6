#!/usr/bin/env python3
"""Writes the seed corpus of the resource-file fuzz target: a few small valid resource files and
damaged copies of them. Run from anywhere; the seeds land in tests/data/resource."""

import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "resource")


def build_fork(resources):
    """resources: list of (type, id, bytes, name or None). Classic layout, data at 256."""
    types = []
    for r in resources:
        if r[0] not in types:
            types.append(r[0])
    ordered = [r for t in types for r in resources if r[0] == t]
    data, names, refs = b"", b"", []
    for rtype, rid, body, name in ordered:
        name_off = 0xFFFF
        if name is not None:
            name_off = len(names)
            names += bytes([len(name)]) + name
        refs.append(struct.pack(">hHB", rid, name_off, 0) + len(data).to_bytes(3, "big") + b"\0" * 4)
        data += struct.pack(">I", len(body)) + body
    type_list = 28
    ref_lists = type_list + 2 + 8 * len(types)
    name_list = ref_lists + 12 * len(refs)
    entries, index = b"", 0
    for t in types:
        count = sum(1 for r in ordered if r[0] == t)
        entries += t + struct.pack(">HH", (count - 1) & 0xFFFF, ref_lists + 12 * index - type_list)
        index += count
    data_offset = 256
    map_offset = data_offset + len(data)
    body = struct.pack(">H", (len(types) - 1) & 0xFFFF) + entries + b"".join(refs) + names
    map_length = 28 + len(body)
    header = struct.pack(">IIII", data_offset, map_offset, len(data), map_length)
    mapbytes = header + b"\0" * 8 + struct.pack(">HH", type_list, name_list) + body
    return header + b"\0" * (data_offset - 16) + data + mapbytes


def append(program, fork):
    return program + fork + b"VISTRSRC" + struct.pack(">II", len(program), len(fork))


def string_list(items):
    return struct.pack(">H", len(items)) + b"".join(bytes([len(s)]) + s for s in items)


def put(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


valid = build_fork([
    (b"TEST", 128, b"first", b"First One"),
    (b"TEST", -4, b"negative id", None),
    (b"STR#", 140, string_list([b"alpha", b"", b"gamma"]), b"Errors"),
    (b"PICT", 1, bytes(range(40)), None),
    (b"TEST", 129, b"", None),
])
map_offset = struct.unpack(">I", valid[4:8])[0]
data_length = struct.unpack(">I", valid[8:12])[0]
type_list = map_offset + 28
first_ref = type_list + 2 + 8 * 3

put("valid.rsrc", valid)
put("empty-map.rsrc", build_fork([]))
put("appended.bin", append(b"MZ" + b"\x90" * 62, valid))
put("truncated-map.rsrc", valid[:map_offset + 40])
past = bytearray(valid)
past[first_ref + 5:first_ref + 8] = (data_length - 2).to_bytes(3, "big")  # data offset past the data
put("offsets-past-end.rsrc", bytes(past))
counts = bytearray(valid)
counts[type_list:type_list + 2] = struct.pack(">H", 0x00FF)  # more types than the map holds
put("counts-too-big.rsrc", bytes(counts))
short = bytearray(valid)
stroff = valid.index(b"\x05alpha")
short[stroff - 2:stroff] = struct.pack(">H", 0x7FFF)  # a string list that claims many items
put("string-list-overcount.rsrc", bytes(short))
