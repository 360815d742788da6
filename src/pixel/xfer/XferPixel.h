// What every rule of the transfer-mode compositor shares: the byte arithmetic and the format
// traits of pixel/common, named in this namespace, and the call's parameters.
#pragma once

#include <cstdint>

#include "pixel/common/PixelFormats.h"
#include "pixel/common/PixelMath.h"

namespace xfer {

using pixel::Argb32;
using pixel::Bgra32;
using pixel::Div255;
using pixel::LoadPx;
using pixel::Min255;
using pixel::Mix;
using pixel::Mul255;
using pixel::Px;
using pixel::StorePx;
using pixel::Unpremultiply;

// What a row needs of the call, worked out once by the loop frame.
struct XferParams {
  uint32_t k;   // opacity byte
  bool invert;  // use 255 - source alpha
  Px weights;   // weights or tint colour, paired with the source's channels by name
  // The calling thread's ProgramRandom state, looked up once a call: Dissolve draws per pixel,
  // and a thread-local read is a call of its own on some builds (MinGW's emulated TLS).
  uint32_t* random = nullptr;
};

// Opacity to byte: opacity x 255 truncated toward zero, low eight bits kept (1.7 gives 177, -0.4
// gives 154). A value the conversion cannot hold (NaN, huge) gives 0 instead of undefined
// behaviour.
inline uint32_t OpacityByte(float opacity) {
  const double x = double(opacity) * 255.0;
  if (!(x > -2147483648.0 && x < 2147483648.0)) return 0;
  return uint32_t(int32_t(x)) & 255u;
}

}  // namespace xfer
