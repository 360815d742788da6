#!/usr/bin/env python3
"""Writes the FX-brush preset seeds of this folder: small presets in the program's layout."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def rec(tag, payload=b""):
    return tag.encode() + struct.pack(">I", len(payload)) + payload


def f32(v):
    return struct.pack(">f", v)


def u32(v):
    return struct.pack(">I", v)


def code(c):
    return c.encode()


def pattern(tag, w, h, seed, raw=False):
    rows = bytes((seed * 37 + i * 11) & 0xFF for i in range(w * h * 4))
    body = rows if raw else zlib.compress(rows)
    return rec(tag, u32(w) + u32(h) + body)


def preset(params, zip_a, zip_b):
    head = rec("type", code("pain")) + rec("vers", u32(0))
    cont_at = len(head) + 8
    body = rec("comp", code("zipc"))
    parts = [("zipA", zip_a), ("zipB", zip_b), ("parm", params),
             ("thum", rec("thum", u32(2) + u32(1) + bytes(6)))]
    offset = cont_at + 68 + len(body)
    entries = b""
    for tag, data in parts:
        entries += code(tag) + u32(offset)
        body += data
        offset += len(data)
    entries += bytes(8 * (8 - len(parts)))
    return head + rec("cont", u32(len(parts)) + entries) + body + rec("done")


def values():
    out = rec("colA", u32(0xFF000000)) + rec("colB", u32(0xFF20C820))
    for tag, a, b in (("siz", 3, 20), ("opa", 100, 100), ("tap", 50, 100), ("swe", 100, 300),
                      ("ef1", 50, 100), ("ef2", 50, 100)):
        out += rec(tag + "A", f32(a)) + rec(tag + "B", f32(b))
    return out


plain = values() + rec("angl", f32(45)) + rec("bord", f32(10)) + rec("brdc", u32(0xFF000000))
full = (values() + rec("clzA") + rec("angl", f32(-30)) + rec("trkd") + rec("tpup") +
        rec("eff1", code("shak")) + rec("eff2", code("bled")) + rec("bdon") +
        rec("bord", f32(2.5)) + rec("brdc", u32(0xFFAA0011)) + rec("szsr", code("pres")) +
        rec("e2sr", code("tilt")) + rec("what", b"\x01\x02"))

seeds = {
    "plain.fxb": preset(plain, pattern("zipA", 4, 4, 1), pattern("zipB", 2, 3, 2)),
    "full.fxb": preset(full, pattern("zipA", 5, 2, 3), pattern("swtB", 3, 2, 4, raw=True)),
}
for name, data in seeds.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
