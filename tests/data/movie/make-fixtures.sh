#!/bin/sh
# Makes the movies ffmpeg writes for the reader's tests (ffmpeg 5.1 of Debian 12) from one set of
# frames, and keeps those frames. Run from this folder; the files are small and kept.
set -eu
ffmpeg -v error -y -f lavfi -i "testsrc2=size=32x24:rate=5" -frames:v 5 -pix_fmt rgb24 -f rawvideo frames-32x24.rgb
src="-f rawvideo -pix_fmt rgb24 -s 32x24 -r 5 -i frames-32x24.rgb"
ffmpeg -v error -y $src -pix_fmt rgb24 -c:v rawvideo ffmpeg-raw24.mov
ffmpeg -v error -y $src -pix_fmt argb -c:v rawvideo ffmpeg-raw32.mov
ffmpeg -v error -y $src -pix_fmt rgb24 -c:v qtrle -g 3 ffmpeg-qtrle24.mov
ffmpeg -v error -y $src -pix_fmt argb -c:v qtrle -g 3 ffmpeg-qtrle32.mov
ffmpeg -v error -y $src -pix_fmt yuvj444p -c:v mjpeg -q:v 2 ffmpeg-mjpeg.mov
# Grey at an odd width: rows are padded to an even byte count.
ffmpeg -v error -y $src -frames:v 2 -vf crop=31:24:0:0 -pix_fmt gray -c:v rawvideo ffmpeg-grey.mov
# Decoded through its palette to RGB (a conversion to grey would round).
ffmpeg -v error -y -i ffmpeg-grey.mov -pix_fmt rgb24 -f rawvideo frames-grey-31x24.rgb
# A codec the reader does not have (FFmpeg decodes it).
ffmpeg -v error -y $src -frames:v 2 -c:v png ffmpeg-png.mov
# Sound first, video second: the video is found as the second track.
ffmpeg -v error -y -f lavfi -i "anullsrc=r=1000:cl=mono" $src -map 0:a -map 1:v -t 1 -c:a pcm_s16be -c:v qtrle -pix_fmt rgb24 ffmpeg-sound-first.mov
# Seeds of the fuzz target over FFmpeg's containers and decoders (libav/).
lav="-f lavfi -i testsrc2=size=32x24:rate=5"
ffmpeg -v error -y $lav -frames:v 4 -c:v libx264 -pix_fmt yuv420p -x264-params log-level=error libav/h264.mp4
ffmpeg -v error -y $lav -frames:v 3 -c:v libx265 -tag:v hvc1 -x265-params log-level=error libav/hevc.mp4
ffmpeg -v error -y -f lavfi -i "testsrc2=size=32x24:rate=5,format=rgba" -frames:v 2 -c:v prores_ks -profile:v 4 -pix_fmt yuva444p10le libav/prores4444.mov
ffmpeg -v error -y $lav -frames:v 3 -c:v mjpeg libav/mjpeg.avi
ffmpeg -v error -y -f lavfi -i testsrc2=size=256x120:rate=25 -frames:v 1 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p libav/dnxhr.mxf
ffmpeg -v error -y $lav -frames:v 2 -c:v v210 libav/v210.mov
# ffmpeg's own decode of each, as ARGB, for the builds that have no ffmpeg to ask (Windows).
for f in h264.mp4 hevc.mp4 prores4444.mov mjpeg.avi dnxhr.mxf v210.mov; do
  ffmpeg -v error -y -i libav/$f -fps_mode passthrough -f rawvideo -pix_fmt argb libav-frames/$f.argb
done
# Our own codecs cut short inside the last frame, the movie atom first: the movie is the 4 frames
# before it.
for made in "rawvideo cut-raw24" "qtrle cut-qtrle24"; do
  set -- $made
  ffmpeg -v error -y $src -pix_fmt rgb24 -c:v $1 -g 3 -movflags faststart whole.mov
  last=$(ffprobe -v error -select_streams v -show_entries packet=size -of csv=p=0 whole.mov | tail -n 1)
  head -c $(($(wc -c < whole.mov) - last / 2)) whole.mov > $2.mov
done
rm whole.mov
