// The convolution loops over pixel planes: the edge-padded copy, the integer custom kernel and the
// separable Gaussian and sharpen passes. A plane is a rectangle of 8-bit or B,G,R,A 32-bit pixels;
// a caller convolving an area of a port passes the area as the plane.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/convolve/ConvolutionKernel.h"

namespace convolve {

struct Plane {
  uint8_t* pixels = nullptr;
  ptrdiff_t stride = 0;  // bytes from one row to the next
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 32;  // 8 or 32
  uint8_t* PixelAt(int32_t x, int32_t y) const {
    return pixels + y * stride + x * (depth == 8 ? 1 : 4);
  }
};

// What a filter changes on a 32-bit plane; 8-bit planes have one channel and ignore it.
enum ChannelSelector : int32_t {
  kChannelRgb = 0,
  kChannelAlpha = 1,
  kChannelRed = 2,
  kChannelGreen = 3,
  kChannelBlue = 4,
  kChannelRgba = 5,
};

enum class Variant { kByte, kRgb, kOneChannel, kRgba };
struct ChannelPick {
  Variant variant = Variant::kByte;
  int32_t byteOffset = 0;  // kOneChannel: the byte inside the pixel
};

// The loop variant for a plane's depth and a selector; one-channel bytes come from the port's
// A,R,G,B byte-offset table (null: the index itself). False for a depth other than 8 or 32 or a
// selector above 5 on a 32-bit plane: the loops then do nothing.
bool PickChannels(int32_t depth, int32_t selector, const uint8_t* channelOffsets,
                  ChannelPick& pick);

// Writes the bytes a pick processes from result (a whole row of width pixels) into destination,
// keeping the others; setBits are then set in every 32-bit pixel word.
void MergeRow(uint8_t* destination, const uint8_t* result, int32_t width, const ChannelPick& pick,
              uint32_t setBits = 0);

// 256 doubles, entry i holding i.
const double* ByteToDoubleTable();

// Copies source into the middle of padded (source's size grown by dh columns each side and dv rows
// top and bottom) and fills the margins by repeating the edge pixels, corners from the corners.
void FillPadded(const Plane& source, const Plane& padded, int32_t dh, int32_t dv);

// Kind 0: padded is the area grown by width / 2 and height / 2 and filled by FillPadded; the
// result goes to port (the area). 16-bit sums that wrap for RGB and RGBA, 32-bit otherwise.
void ConvolveCustomKernel(const Plane& padded, const Plane& port, const ConvolutionKernel& kernel,
                          const ChannelPick& pick);

// Kinds 2 and 3: rows from port into scratch (the area's size), columns back into port. Nothing
// happens where the plane is not at least one pixel wider and taller than the kernel, except the
// RGBA Gaussian, which shortens the kernel to the plane (to an odd size) and leaves the result in
// scratch too. Answers whether the passes ran.
bool ConvolveGaussian(const Plane& port, const Plane& scratch, const ConvolutionKernel& kernel,
                      const ChannelPick& pick);
bool ConvolveSharpen(const Plane& port, const Plane& scratch, const ConvolutionKernel& kernel,
                     const ChannelPick& pick);

// Kind 1: the running-sum box blur of the area (x, y, width, height in port's pixels) of port,
// blended by the kernel's strength; the window reads port's pixels around the area, its edge
// pixels repeating past the port. scratch has the area's size and takes the first pass (both,
// when only one radius is above 0, the result then copied back).
struct Area {
  int32_t left = 0, top = 0, width = 0, height = 0;
};
void ConvolveBox(const Plane& port, const Plane& scratch, const ConvolutionKernel& kernel,
                 const ChannelPick& pick, const Area& area);
// The strength of a box-blur level 0..10 as a byte: trunc(level x 0.1 x 255).
uint8_t BoxStrength(int32_t level);

}  // namespace convolve
