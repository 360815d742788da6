#!/usr/bin/env python3
"""Reads the Cineon run the program saved under Wine (vistrel_cineon_tests) with ImageMagick and
OpenImageIO: every frame is there at 64 x 48, and its codes are the ones the test expects
(expected.codes beside them, one code a line: red, green, blue of each pixel, frame after frame).
Both tools report a code c as the 16-bit value c x 65535 / 1023 when told not to convert colour
spaces. Usage: check_saved_cineon.py OUT_FOLDER"""
import os
import re
import subprocess
import sys

WIDTH, HEIGHT, FRAMES = 64, 48, 3


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def code(v):
    return (v * 1023 + 32767) // 65535


def imagemagick_codes(path):
    words = run(["convert", path, "-set", "colorspace", "sRGB", "-depth", "16", "-compress",
                 "none", "ppm:-"]).split()
    assert words[0] == "P3", "%s: ImageMagick gave %s" % (path, words[0])
    return [code(int(w)) for w in words[4:]]


def oiio_codes(path):
    codes = []
    for line in run(["oiiotool", "--dumpdata", path]).splitlines():
        m = re.match(r"\s*Pixel \(\d+, \d+\):\s*([\d\s]+)", line)
        if m:
            codes.extend(code(int(v)) for v in m.group(1).split())
    return codes


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "expected.codes")) as f:
        expected = [int(line) for line in f]
    per_frame = WIDTH * HEIGHT * 3
    assert len(expected) == FRAMES * per_frame, "expected.codes: %d codes" % len(expected)
    failures = []
    for n in range(1, FRAMES + 1):
        path = os.path.join(folder, "saved%04d.cin" % n)
        want = expected[(n - 1) * per_frame:n * per_frame]
        try:
            ident = run(["identify", path])
            if " CIN %dx%d " % (WIDTH, HEIGHT) not in ident:
                failures.append("%s: identify says %s" % (path, ident.strip()))
            info = run(["oiiotool", "--info", path])
            if not re.search(r"\b%d x\s+%d, 3 channel" % (WIDTH, HEIGHT), info):
                failures.append("%s: oiiotool says %s" % (path, info.strip()))
            for tool, got in (("ImageMagick", imagemagick_codes(path)), ("OpenImageIO", oiio_codes(path))):
                if got != want:
                    wrong = sum(1 for a, b in zip(got, want) if a != b)
                    failures.append("%s: %s reads %d codes, %d differ from the %d expected"
                                    % (path, tool, len(got), wrong + abs(len(got) - len(want)),
                                       len(want)))
        except subprocess.CalledProcessError as e:
            failures.append("%s: %s" % (path, e))
        print("%s: checked" % path)
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
