#!/usr/bin/env python3
"""Writes a movie of each codec and container the FFmpeg reader's table test reads
(LibavMovieTests.cpp), with Debian's ffmpeg, and ffmpeg's own decode of each as ARGB beside it:
OUT/NAME/m.EXT and OUT/NAME/ref.argb, then OUT/made once all are there. Run at build time, so the
Windows builds' test under Wine reads what the host's ffmpeg made. Usage: make_libav_table.py OUT"""
import os
import subprocess
import sys

# 256 x 144 (DNxHR's least height is 120), 12 frames at 25 a second; the alpha source ramps
# across the picture and from frame to frame.
SOURCE = "testsrc2=s=256x144:r=25:d=0.48"
ALPHA = SOURCE + ",format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X+N*8'"
DV = "testsrc2=s=720x480:r=30000/1001:d=0.4"
X264 = "-c:v libx264 -x264-params log-level=error"

# name (as the test's table), file, source, ffmpeg's output options
CASES = [
    ("H264_mp4", "m.mp4", SOURCE, X264 + " -pix_fmt yuv420p"),
    ("HEVC_mp4", "m.mp4", SOURCE,
     "-c:v libx265 -pix_fmt yuv420p -tag:v hvc1 -x265-params log-level=error"),
    ("H264_mov", "m.mov", SOURCE, X264 + " -pix_fmt yuv444p"),
    ("ProRes422_mov", "m.mov", SOURCE, "-c:v prores_ks -profile:v 2"),
    ("ProRes4444_alpha_mov", "m.mov", ALPHA, "-c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le"),
    ("DNxHR_mov", "m.mov", SOURCE, "-c:v dnxhd -profile:v dnxhr_hq -pix_fmt yuv422p"),
    ("DNxHR_mxf", "m.mxf", SOURCE, "-c:v dnxhd -profile:v dnxhr_sq -pix_fmt yuv422p"),
    ("MJPEG_avi", "m.avi", SOURCE, "-c:v mjpeg -q:v 2"),
    ("PhotoJPEG_mov", "m.mov", SOURCE, "-c:v mjpeg -q:v 2"),
    ("PNG_alpha_mov", "m.mov", ALPHA, "-c:v png -pix_fmt rgba"),
    ("PNG_avi", "m.avi", SOURCE, "-c:v png -pix_fmt rgb24"),
    ("Animation_alpha_mov", "m.mov", ALPHA, "-c:v qtrle -pix_fmt argb"),
    ("Animation_rgb_mov", "m.mov", SOURCE, "-c:v qtrle -pix_fmt rgb24"),
    ("2vuy_mov", "m.mov", SOURCE, "-c:v rawvideo -pix_fmt uyvy422 -tag:v 2vuy"),
    ("v210_mov", "m.mov", SOURCE, "-c:v v210"),
    ("RGB_mov", "m.mov", SOURCE, "-c:v rawvideo -pix_fmt rgb24"),
    ("RGB_avi", "m.avi", SOURCE, "-c:v rawvideo -pix_fmt bgr24"),
    ("DV_mov", "m.mov", DV, "-c:v dvvideo -pix_fmt yuv411p"),
    ("DV_avi", "m.avi", DV, "-c:v dvvideo -pix_fmt yuv411p"),
]


def main():
    out = sys.argv[1]
    for name, file, source, options in CASES:
        folder = os.path.join(out, name)
        os.makedirs(folder, exist_ok=True)
        movie = os.path.join(folder, file)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source]
                       + options.split() + [movie], check=True)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", movie, "-fps_mode", "passthrough",
                        "-f", "rawvideo", "-pix_fmt", "argb", os.path.join(folder, "ref.argb")],
                       check=True)
    with open(os.path.join(out, "made"), "w") as f:
        f.write("\n".join(name for name, _, _, _ in CASES) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
