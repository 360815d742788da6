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
# TIFF as other programs write it: each common compression, planes, tiles, 16 bits, both byte
# orders, a palette and one bit a pixel (these two with ImageMagick's own reading of their pixels),
# and CMYK.
convert $in -compress RLE im-rgb-packbits.tif
convert $in -compress LZW -define tiff:predictor=2 im-rgb-lzw.tif
convert $in -compress Zip im-rgb-zip.tif
convert $in -compress JPEG -quality 95 im-rgb-jpeg.tif
convert $in -interlace plane -compress Zip im-rgb-planar.tif
convert $in -depth 16 -compress LZW im-rgb16-lzw.tif
convert $in -colorspace Gray -depth 16 -define tiff:endian=msb -compress None im-grey16-mm.tif
convert -size 32x24 -depth 8 rgba:frame-rgba-32x24.rgba -compress LZW \
  -define tiff:tile-geometry=16x16 im-rgba-tiled.tif
convert $in -colors 16 -type Palette -compress RLE im-palette.tif
convert im-palette.tif -depth 8 rgb:frame-palette-32x24.rgb
convert $in -monochrome -compress Group4 im-bilevel-g4.tif
convert $in -colorspace CMYK -compress LZW im-cmyk-lzw.tif
convert im-bilevel-g4.tif -depth 8 gray:frame-bilevel-32x24.gray
