// Pixel types and integer helpers of the resampling engine.
//
// Every combine step works on a pixel in A, R, G, B byte order (PixelARGB8); a BGRA surface's
// pixel is the same four bytes reversed, so a format pair is nothing but a load and a store that
// reverse or not. Operations other than 201 and 204 read every surface as ARGB, which on a BGRA
// surface makes blue the alpha: that is the engine's contract, not an accident.
#pragma once

#include <cstdint>
#include <cstring>

namespace resample {

// Rounded division by 255 for 0 <= x <= 65025: x += 128; (x + (x >> 8)) >> 8.
constexpr uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// A colour byte t premultiplied by alpha a back to straight colour. The factor is 256, not 255,
// and the quotient truncates: that rounding is part of every over step's results.
constexpr uint32_t Unpremul(uint32_t t, uint32_t a) {
  if (a == 255) return t;
  if (a == 0) return t > 0 ? 255 : 0;
  const uint32_t q = (t * 256) / a;
  return q > 255 ? 255 : q;
}

struct PixelARGB8 {
  static constexpr int kAlpha = 0;
  static constexpr bool kReversed = false;  // relative to A, R, G, B
  static constexpr const char* kName = "Argb32";
  uint8_t b[4];
};

struct PixelBGRA8 {
  static constexpr int kAlpha = 3;
  static constexpr bool kReversed = true;
  static constexpr const char* kName = "Bgra32";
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
  if (From::kReversed == To::kReversed) {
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
