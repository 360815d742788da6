#!/usr/bin/env python3
"""Writes tests/data/brush/mac-resource-form.bsh: the brushes of fixed-brushes.bsh as a brush set
in the Mac's resource form ('Brsh' records, 36 bytes big-endian, and 'PICT' tips, paired by id from
4500). Run from anywhere."""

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
    with open(os.path.join(DATA, "mac-resource-form.bsh"), "wb") as f:
        f.write(build_fork(resources))


if __name__ == "__main__":
    main()
