#!/usr/bin/env python3
"""Reads the movies the program rendered from a composition under Wine (vistrel_ffmovie_tests)
with ffprobe and ffmpeg: codec and its tag, size, rate, frame count, and alpha: the pixels format holds
it, the empty corners of the 96 x 72 composition are transparent and its 64 x 48 layer in the
middle opaque. Usage: check_ffmpeg_movies.py OUT"""
import json
import os
import subprocess
import sys

WIDTH, HEIGHT, FRAMES, RATE = 96, 72, 4, "30/1"
# file, codec, codec tag, the pixel formats' start
CASES = [
    ("prores4444.mov", "prores", "ap4h", "yuva444p"),
    ("png.mov", "png", "png ", "rgba"),
]


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_streams",
         "-of", "json", path], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["streams"][0]


def alphas(path):
    return subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
        check=True, capture_output=True).stdout[3::4]


def main():
    folder = sys.argv[1]
    failures = []
    for name, codec, tag, pixels in CASES:
        path = os.path.join(folder, name)
        try:
            s = probe(path)
            got = (s["codec_name"], s["codec_tag_string"], s["width"], s["height"],
                   s["r_frame_rate"], int(s["nb_read_frames"]))
            want = (codec, tag, WIDTH, HEIGHT, RATE, FRAMES)
            print("%s: %s, %s" % (name, got, s["pix_fmt"]))
            if got != want:
                failures.append("%s: %s, expected %s" % (name, got, want))
            if not s["pix_fmt"].startswith(pixels):
                failures.append("%s: pixels %s, %s... expected" % (name, s["pix_fmt"], pixels))
            a = alphas(path)
            if len(a) != WIDTH * HEIGHT * FRAMES:
                failures.append("%s: %d alpha values decoded" % (name, len(a)))
                continue
            for frame in range(FRAMES):
                at = lambda x, y: a[frame * WIDTH * HEIGHT + y * WIDTH + x]
                corners = [at(x, y) for x, y in ((1, 1), (WIDTH - 2, 1), (1, HEIGHT - 2),
                                                 (WIDTH - 2, HEIGHT - 2))]
                inside = [at(x, y) for x, y in ((WIDTH // 2, HEIGHT // 2), (20, 16), (75, 55))]
                if max(corners) > 2 or min(inside) < 253:
                    failures.append("%s: frame %d alpha %s in the corners, %s inside"
                                    % (name, frame + 1, corners, inside))
        except (subprocess.CalledProcessError, KeyError, IndexError, ValueError) as e:
            failures.append("%s: %s" % (name, e))
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
