#!/usr/bin/env python3
"""Reads the files the program rendered from a composition under Wine (vistrel_render_tests) with
ffprobe and ffmpeg: codec, size, frame count and rate, and the frames against the engine's
render of the same composition (expected.bgra beside them, written by the test): the PNG frames
byte for byte, the JPEG movie within its compression's error. Usage: check_rendered_media.py OUT"""
import json
import os
import subprocess
import sys

WIDTH, HEIGHT, FRAMES = 96, 72, 4
FRAME_BYTES = WIDTH * HEIGHT * 4

# file or pattern, codec, frame rate (None for a sequence), largest mean difference per byte
CASES = [
    ("comp-jpeg.mov", "mjpeg", "30/1", 8.0),
    ("comp%04d.png", "png", None, 0.0),
]


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_streams",
         "-of", "json", path], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["streams"][0]


def decode(path):
    return subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgra", "-"],
        check=True, capture_output=True).stdout


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "expected.bgra"), "rb") as f:
        expected = f.read()
    assert len(expected) == FRAMES * FRAME_BYTES, "expected.bgra: %d bytes" % len(expected)
    failures = []
    for name, codec, rate, tolerance in CASES:
        path = os.path.join(folder, name)
        try:
            s = probe(path)
            got = (s["codec_name"], s["width"], s["height"], int(s["nb_read_frames"]))
            if got != (codec, WIDTH, HEIGHT, FRAMES):
                failures.append("%s: %s, expected %s" % (name, got, (codec, WIDTH, HEIGHT, FRAMES)))
            if rate is not None and s["r_frame_rate"] != rate:
                failures.append("%s: rate %s, expected %s" % (name, s["r_frame_rate"], rate))
            pixels = decode(path)
            if len(pixels) != len(expected):
                failures.append("%s: %d bytes decoded, %d expected" % (name, len(pixels), len(expected)))
                continue
            for frame in range(FRAMES):
                a = pixels[frame * FRAME_BYTES:(frame + 1) * FRAME_BYTES]
                b = expected[frame * FRAME_BYTES:(frame + 1) * FRAME_BYTES]
                mean = sum(abs(x - y) for x, y in zip(a, b)) / FRAME_BYTES
                print("%s: frame %d within %.2f of the engine's on average" % (name, frame + 1, mean))
                if mean > tolerance:
                    failures.append("%s: frame %d differs by %.2f on average" % (name, frame + 1, mean))
        except (subprocess.CalledProcessError, KeyError, IndexError) as e:
            failures.append("%s: %s" % (name, e))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
