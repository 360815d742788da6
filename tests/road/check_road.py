#!/usr/bin/env python3
"""After the main road under Wine (vistrel_road_tests): the movie it saved through Save A Copy As
read by ffprobe: the footage's size and frame count. Usage: check_road.py ROAD_FOLDER"""
import json
import os
import subprocess
import sys

WIDTH, HEIGHT, FRAMES = 720, 486, 30


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_streams",
         "-of", "json", path], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["streams"][0]


def main():
    folder = sys.argv[1]
    failures = []
    movie = os.path.join(folder, "out", "road-copy.mov")
    if not os.path.exists(movie):
        failures.append("%s: not saved" % movie)
    else:
        stream = probe(movie)
        got = (stream.get("width"), stream.get("height"), int(stream.get("nb_read_frames", 0)))
        if got != (WIDTH, HEIGHT, FRAMES):
            failures.append("%s: %d x %d, %d frames; expected %d x %d, %d frames"
                            % (movie, got[0], got[1], got[2], WIDTH, HEIGHT, FRAMES))
        print("%s: codec %s, %d x %d, %d frames" % (movie, stream.get("codec_name"), *got))
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
