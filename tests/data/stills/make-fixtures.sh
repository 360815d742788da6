#!/bin/sh
# Stills that ImageMagick 6.9 (Debian 12) writes, made from the first frame of
# ../movie/frames-32x24.rgb, for the still readers' tests. Run from this folder.
set -eu
head -c 2304 ../movie/frames-32x24.rgb >frame-32x24.rgb
in="-size 32x24 -depth 8 rgb:frame-32x24.rgb"
convert $in im-rgb.bmp
convert $in -compress None im-rgb.tif
convert $in im-rgb.png
convert $in -quality 95 im-rgb.jpg
convert $in im-rgb.pct
convert $in -colorspace Gray im-grey.png
convert $in -colorspace Gray -compress None im-grey.tif
# Grey as ImageMagick makes it, for the grey files' pixels.
convert $in -colorspace Gray -depth 8 gray:frame-grey-32x24.gray
# Alpha: a ramp over the rows.
convert $in \( -size 32x24 gradient:white-black \) -alpha off -compose CopyOpacity -composite \
  -depth 8 rgba:frame-rgba-32x24.rgba
convert -size 32x24 -depth 8 rgba:frame-rgba-32x24.rgba im-rgba.png
convert -size 32x24 -depth 8 rgba:frame-rgba-32x24.rgba -compress None im-rgba.tif
convert -size 32x24 -depth 8 rgba:frame-rgba-32x24.rgba im-rgba.bmp
