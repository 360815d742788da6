// Pixel types and integer helpers of the resampling engine.
//
// Every combine step works on a pixel in A, R, G, B byte order (Pixel32<Argb32>); a BGRA surface's
// pixel is the same four bytes reversed, so a format pair is nothing but a load and a store that
// reverse or not. Operations other than 201 and 204 read every surface as ARGB, which on a BGRA
// surface makes blue the alpha: that is the engine's contract, not an accident.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/common/PixelFormats.h"
#include "pixel/common/PixelMath.h"

namespace resample {

using pixel::Argb32;
using pixel::Bgra32;
using pixel::Div255;
using pixel::Unpremultiply;

// A pixel of format F (pixel/common/PixelFormats.h) as its four bytes in memory.
template <class F>
struct Pixel32 {
  using Format = F;
  uint8_t b[4];
};

template <class P>
inline P LoadPixel(const void* p) {
  P v;
  std::memcpy(v.b, p, 4);
  return v;
}

template <class P>
inline void StorePixel(void* p, const P& v) {
  std::memcpy(p, v.b, 4);
}

// A pixel of type From as type To, channels matched by name.
template <class To, class From>
inline To ConvertPixel(const From& v) {
  To r;
  if (From::Format::kIsBgra == To::Format::kIsBgra) {
    std::memcpy(r.b, v.b, 4);
  } else {
    r.b[0] = v.b[3];
    r.b[1] = v.b[2];
    r.b[2] = v.b[1];
    r.b[3] = v.b[0];
  }
  return r;
}

// The engine's rectangle of 16.16 source bounds and set-up areas: left, top, right, bottom; empty
// when right < left.
struct LongRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// A source position, x then y, in 16.16 fixed point in the source's own coordinates.
struct FixedPoint {
  int32_t x;
  int32_t y;
};

}  // namespace resample
