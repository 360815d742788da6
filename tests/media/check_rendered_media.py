#!/usr/bin/env python3
"""Reads the files the program rendered from a composition under Wine (vistrel_render_tests) with
ffprobe and ffmpeg: codec, size, frame count and rate, and the frames against the engine's
render of the same composition (expected.bgra beside them, written by the test): the PNG frames
byte for byte, the JPEG movie within its compression's error. Usage: check_rendered_media.py OUT"""
import json
import os
import subprocess
import sys

# file or pattern, codec, frame rate (None for a sequence), largest mean difference per byte,
# width, height, the frames' file beside them, and the sequence's first frame number
CASES = [
    ("comp-jpeg.mov", "mjpeg", "30/1", 8.0, 96, 72, "expected.bgra", None),
    ("comp%04d.png", "png", None, 0.0, 96, 72, "expected.bgra", 1),
    ("half%04d.png", "png", None, 0.0, 48, 36, "expected-half.bgra", 2),
]


def probe(path, start):
    first = [] if start is None else ["-start_number", str(start)]
    out = subprocess.run(
        ["ffprobe", "-v", "error"] + first + ["-count_frames", "-select_streams", "v:0", "-show_streams",
         "-of", "json", path], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["streams"][0]


def decode(path, start):
    first = [] if start is None else ["-start_number", str(start)]
    return subprocess.run(
        ["ffmpeg", "-v", "error"] + first + ["-i", path, "-f", "rawvideo", "-pix_fmt", "bgra", "-"],
        check=True, capture_output=True).stdout


def main():
    folder = sys.argv[1]
    failures = []
    for name, codec, rate, tolerance, width, height, frames_file, start in CASES:
        frame_bytes = width * height * 4
        with open(os.path.join(folder, frames_file), "rb") as f:
            expected = f.read()
        frames = len(expected) // frame_bytes
        path = os.path.join(folder, name)
        try:
            s = probe(path, start)
            got = (s["codec_name"], s["width"], s["height"], int(s["nb_read_frames"]))
            if got != (codec, width, height, frames):
                failures.append("%s: %s, expected %s" % (name, got, (codec, width, height, frames)))
            if rate is not None and s["r_frame_rate"] != rate:
                failures.append("%s: rate %s, expected %s" % (name, s["r_frame_rate"], rate))
            pixels = decode(path, start)
            if len(pixels) != len(expected):
                failures.append("%s: %d bytes decoded, %d expected" % (name, len(pixels), len(expected)))
                continue
            for frame in range(frames):
                a = pixels[frame * frame_bytes:(frame + 1) * frame_bytes]
                b = expected[frame * frame_bytes:(frame + 1) * frame_bytes]
                mean = sum(abs(x - y) for x, y in zip(a, b)) / frame_bytes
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
