#!/usr/bin/env python3
"""Writes tests/data/brush/mac-resource-form.bsh: the brushes of fixed-brushes.bsh as a brush set
in the Mac's resource form ('Brsh' records, 36 bytes big-endian, and 'PICT' tips, paired by id from
4500); and tests/data/brush/apple-double-companion.bin: that fork in the AppleDouble companion a
Mac's archiver leaves beside the copied file (Finder information, then the fork). Run from
anywhere."""

import os
import struct

from make_resource_seeds import build_fork

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "brush")


def read_list(raw):
    version, count = struct.unpack(">ii", raw[:8])
    assert version == 2
    at, brushes = 8, []
    for _ in range(count):
        (n,) = struct.unpack(">i", raw[at:at + 4])
        picture = raw[at + 4:at + 4 + n]
        at += 4 + n
        (n,) = struct.unpack(">i", raw[at:at + 4])
        assert n == 40
        brushes.append((picture, raw[at + 4:at + 44]))
        at += 44
    return brushes


def brsh(image):
    """The 40-byte little-endian record image as the 36-byte big-endian 'Brsh' resource."""
    out = bytearray(36)
    for at in list(range(0, 12, 2)) + list(range(14, 24, 2)) + [32, 34]:
        out[at:at + 2] = image[at + 1:at + 2] + image[at:at + 1]
    out[12] = image[12]
    return bytes(out)


def main():
    with open(os.path.join(DATA, "fixed-brushes.bsh"), "rb") as f:
        brushes = read_list(f.read())
    resources = []
    for n, (picture, image) in enumerate(brushes):
        resources.append((b"Brsh", 4500 + n, brsh(image), None))
        resources.append((b"PICT", 4500 + n, picture, None))
    fork = build_fork(resources)
    with open(os.path.join(DATA, "mac-resource-form.bsh"), "wb") as f:
        f.write(fork)
    with open(os.path.join(DATA, "apple-double-companion.bin"), "wb") as f:
        f.write(apple_double([(9, bytes(32)), (2, fork)]))


def apple_double(entries):
    """An AppleDouble file (version 2, "Mac OS X" in the filler) of (id, bytes) entries laid out in
    order after the descriptors."""
    at = 26 + 12 * len(entries)
    head = struct.pack(">II16sH", 0x00051607, 0x00020000, b"Mac OS X        ", len(entries))
    descriptors, body = b"", b""
    for entry_id, data in entries:
        descriptors += struct.pack(">III", entry_id, at + len(body), len(data))
        body += data
    return head + descriptors + body


if __name__ == "__main__":
    main()
