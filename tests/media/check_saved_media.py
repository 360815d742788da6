#!/usr/bin/env python3
"""Reads the files the program saved under Wine (vistrel_save_tests) with ffprobe and ffmpeg: each
has the right codec, size, frame count and rate, and every frame decodes to the clip's frame
(expected.bgra beside them, written by the test). Usage: check_saved_media.py OUT_FOLDER"""
import json
import os
import subprocess
import sys

WIDTH, HEIGHT, FRAMES = 64, 48, 6
FRAME_BYTES = WIDTH * HEIGHT * 4

# file or pattern, codec, frame rate (None for a sequence), largest difference allowed per byte
CASES = [
    ("anim-rle.mov", "qtrle", "24/1", 0),
    ("anim-jpeg.mov", "mjpeg", "12/1", 16),  # the rate typed in its Compression Settings
    ("seq%04d.png", "png", None, 0),
    ("tif%04d.tiff", "tiff", None, 0),
    ("anim.avi", "rawvideo", "24/1", 0),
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
                worst = max(abs(x - y) for x, y in zip(a, b))
                if frame == 0:
                    print("%s: frame 1 within %d of the clip's" % (name, worst))
                if worst > tolerance:
                    failures.append("%s: frame %d differs by %d" % (name, frame + 1, worst))
        except (subprocess.CalledProcessError, KeyError, IndexError) as e:
            failures.append("%s: %s" % (name, e))
        print("%s: checked" % name)
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
