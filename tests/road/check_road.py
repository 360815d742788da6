#!/usr/bin/env python3
"""After the main road under Wine (vistrel_road_tests): the files it wrote, read on the host. The
clip's copies (Save A Copy As, a movie and an AVI) by ffprobe: the footage's size and frame count.
The composition's renders: the Photo - JPEG movie by ffprobe (codec, size, frames), the PNG
sequence frame by frame, and each PNG against the movie's frame decoded by ffmpeg (the same
render, through a lossy codec). Usage: check_road.py ROAD_FOLDER

With --host-render PROGRAM: the saved project's composition rendered by the host build's
PROGRAM (road_host_render) the same way, its PNG frames and its Photo - JPEG movie's decoded
frames equal, byte for byte, to the program's; with --twin-render TWIN as well, by the 64-bit
Windows build's TWIN under wine64 (scripts/wine-run), equal to them too. Usage: check_road.py
--host-render PROGRAM [--twin-render TWIN] ROAD_FOLDER"""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

WIDTH, HEIGHT, FRAMES = 720, 486, 30
# Mean difference per channel allowed between a PNG frame and the JPEG movie's frame.
JPEG_MEAN_LIMIT = 6.0


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_streams",
         "-of", "json", path], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["streams"][0]


def shape(stream):
    return stream.get("width"), stream.get("height"), int(stream.get("nb_read_frames", 0))


def rgb_frames(path, width, height):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                          "rgb24", "-"], check=True, capture_output=True).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("%s: not a PNG" % path)
    if zlib.crc32(head[12:29]) != struct.unpack(">I", head[29:33])[0]:
        raise ValueError("%s: IHDR checksum wrong" % path)
    return struct.unpack(">II", head[16:24])


def check_copies(folder, failures):
    for name in ("road-copy.mov", "road-copy.avi"):
        path = os.path.join(folder, "out", name)
        if not os.path.exists(path):
            failures.append("%s: not saved" % path)
            continue
        stream = probe(path)
        got = shape(stream)
        if got != (WIDTH, HEIGHT, FRAMES):
            failures.append("%s: %d x %d, %d frames; expected %d x %d, %d frames"
                            % (path, *got, WIDTH, HEIGHT, FRAMES))
        print("%s: codec %s, %d x %d, %d frames" % (path, stream.get("codec_name"), *got))


def check_renders(folder, failures):
    movie = os.path.join(folder, "out", "road-render.mov")
    pngs = sorted(glob.glob(os.path.join(folder, "out", "road-render[0-9][0-9][0-9][0-9].png")))
    if not os.path.exists(movie):
        failures.append("%s: not rendered" % movie)
        return
    stream = probe(movie)
    width, height, frames = shape(stream)
    print("%s: codec %s, %d x %d, %d frames" % (movie, stream.get("codec_name"), width, height,
                                                frames))
    if stream.get("codec_name") != "mjpeg":
        failures.append("%s: codec %s, mjpeg (Photo - JPEG) expected"
                        % (movie, stream.get("codec_name")))
    if frames < 1:
        failures.append("%s: no frames" % movie)
    print("%d PNG frames" % len(pngs))
    if len(pngs) != frames:
        failures.append("%d PNG frames, the movie has %d" % (len(pngs), frames))
        return
    expected_names = ["road-render%04d.png" % n for n in range(1, frames + 1)]
    if [os.path.basename(p) for p in pngs] != expected_names:
        failures.append("PNG names %s, expected %s" % ([os.path.basename(p) for p in pngs],
                                                       expected_names))
        return
    if frames != FRAMES:
        failures.append("%s: %d frames, the composition's layers last %d" % (movie, frames, FRAMES))
    movie_frames = rgb_frames(movie, width, height)
    # The top layer's position is keyed from the first frame to the 30th: they differ.
    if len(pngs) > 1 and rgb_frames(pngs[0], width, height) == rgb_frames(pngs[-1], width, height):
        failures.append("%s and %s are the same frame: the keyed position did not move the layer"
                        % (os.path.basename(pngs[0]), os.path.basename(pngs[-1])))
    before = len(failures)
    for n, path in enumerate(pngs):
        if png_size(path) != (width, height):
            failures.append("%s: %d x %d, the movie is %d x %d"
                            % (path, *png_size(path), width, height))
            continue
        # Every 7th byte: all channels and places, in a tenth of the time.
        frame = rgb_frames(path, width, height)[0][::7]
        mean = sum(abs(a - b) for a, b in zip(frame, movie_frames[n][::7])) / len(frame)
        if mean > JPEG_MEAN_LIMIT:
            failures.append("%s: differs from the movie's frame %d by %.2f a channel on average"
                            % (path, n + 1, mean))
    if len(failures) == before:
        print("the PNG frames match the JPEG movie's frames")


def first_difference(a, b, width, channels):
    """Where two equal-sized frames first differ: x, y, channel, the two values."""
    at = next(i for i, (x, y) in enumerate(zip(a, b)) if x != y)
    pixel = at // channels
    return pixel % width, pixel // width, at % channels, a[at], b[at]


def wine_path(path):
    """The path under Wine, where drive Z: is the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def check_against_render(folder, program, who, failures, twin=False):
    out = os.path.join(folder, "%s-render" % who)
    if not os.path.exists(program):
        failures.append("%s: not built (the %s preset builds it)"
                        % (program, "win64" if twin else "host"))
        return
    if twin:
        # The twin's own prefix beside its build (scripts/wine-run makes it on first use).
        build = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(program))))
        env = dict(os.environ, VISTREL_ROAD_FOLDER=wine_path(folder),
                   VISTREL_ROAD_HOST_OUT=wine_path(out), VISTREL_WINE_BUILD="win64",
                   WINEPREFIX=os.path.join(build, "wineprefix"))
        command = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                                "wine-run"), program, "--gtest_brief=1"]
    else:
        env = dict(os.environ, VISTREL_ROAD_FOLDER=folder, VISTREL_ROAD_HOST_OUT=out)
        command = [program, "--gtest_brief=1"]
    run = subprocess.run(command, env=env, capture_output=True, text=True)
    if run.returncode != 0 or "SKIPPED" in run.stdout:
        failures.append("the %s render failed:\n%s%s" % (who, run.stdout, run.stderr))
        return
    shutil.rmtree(os.path.join(out, "wine-paths"), ignore_errors=True)
    program_pngs = sorted(glob.glob(os.path.join(folder, "out", "road-render[0-9]*.png")))
    their_pngs = sorted(glob.glob(os.path.join(out, "road-render[0-9]*.png")))
    if [os.path.basename(p) for p in program_pngs] != [os.path.basename(p) for p in their_pngs]:
        failures.append("the program rendered %d PNG frames, the %s %d"
                        % (len(program_pngs), who, len(their_pngs)))
        return
    # The pixels as RGBA: the alpha the PNG writer keeps is compared too.
    for mine, theirs in zip(program_pngs, their_pngs):
        width, height = png_size(mine)
        if png_size(theirs) != (width, height):
            failures.append("%s: %d x %d, the %s's %d x %d"
                            % (mine, width, height, who, *png_size(theirs)))
            continue
        a = rgba_frame(mine)
        b = rgba_frame(theirs)
        if a != b:
            x, y, channel, value, their_value = first_difference(a, b, width, 4)
            failures.append("%s: differs from the %s's at x %d, y %d, channel %d: %d, %s %d"
                            % (mine, who, x, y, channel, value, who, their_value))
    # The same codec on both sides: the movies decode to the same frames.
    movie = os.path.join(folder, "out", "road-render.mov")
    their_movie = os.path.join(out, "road-render.mov")
    width, height, frames = shape(probe(movie))
    if shape(probe(their_movie)) != (width, height, frames):
        failures.append("%s: %d x %d, %d frames; the %s's %d x %d, %d frames"
                        % (movie, width, height, frames, who, *shape(probe(their_movie))))
        return
    for n, (a, b) in enumerate(zip(rgb_frames(movie, width, height),
                                   rgb_frames(their_movie, width, height))):
        if a != b:
            x, y, channel, value, their_value = first_difference(a, b, width, 3)
            failures.append("%s frame %d: differs from the %s's at x %d, y %d, channel %d: "
                            "%d, %s %d" % (movie, n + 1, who, x, y, channel, value, who,
                                           their_value))
    print("%d PNG frames and %d movie frames compared with the %s's render"
          % (len(program_pngs), frames, who))


def rgba_frame(path):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                           "rgba", "-"], check=True, capture_output=True).stdout


def main():
    failures = []
    if sys.argv[1] == "--host-render":
        folder = os.path.abspath(sys.argv[-1])
        check_against_render(folder, sys.argv[2], "host", failures)
        if sys.argv[3] == "--twin-render":
            check_against_render(folder, sys.argv[4], "twin", failures, twin=True)
        for failure in failures:
            print("FAIL " + failure)
        return 1 if failures else 0
    folder = sys.argv[1]
    check_copies(folder, failures)
    check_renders(folder, failures)
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
