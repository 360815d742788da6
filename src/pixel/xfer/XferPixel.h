// Pixel arithmetic and pixel-format traits shared by every rule of the transfer-mode compositor.
// Everything here is the scalar reference; the SSE2 twins live in XferPixelSse2.h.
#pragma once

#include <cstdint>

namespace xfer {

// One pixel by channel name, whatever its byte order in memory. Values are bytes held in 32 bits
// so that products need no casts.
struct Px {
  uint32_t a, r, g, b;
};

// x / 255 rounded to nearest for 0 <= x <= 65025 (a tie cannot occur); Div255(b * 255) == b.
constexpr uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

constexpr uint32_t Mul255(uint32_t x, uint32_t y) { return Div255(x * y); }

// Straight colour back from a premultiplied byte p and alpha r. The factor is 256 and the quotient
// truncates, so p == r gives 256 and only the clamp brings it back to 255.
constexpr uint32_t Unpremultiply(uint32_t p, uint32_t r) {
  if (r == 255) return p;
  if (r == 0) return p != 0 ? 255 : 0;
  const uint32_t q = (p << 8) / r;
  return q > 255 ? 255 : q;
}

constexpr uint32_t Min255(uint32_t x) { return x > 255 ? 255 : x; }

// mix(p, q, w): p laid over q by the weight w, with both ends exact.
constexpr uint32_t Mix(uint32_t p, uint32_t q, uint32_t w) {
  return w == 0 ? q : w == 255 ? p : Div255(p * w) + Div255(q * (255 - w));
}

// Byte positions of the two 32-bit layouts the compositor takes.
struct Argb32 {
  static constexpr int kA = 0, kR = 1, kG = 2, kB = 3;
  static constexpr bool kIsBgra = false;
  static constexpr const char* kName = "Argb32";
};
struct Bgra32 {
  static constexpr int kA = 3, kR = 2, kG = 1, kB = 0;
  static constexpr bool kIsBgra = true;
  static constexpr const char* kName = "Bgra32";
};

template <class F>
inline Px LoadPx(const uint8_t* p) {
  return {p[F::kA], p[F::kR], p[F::kG], p[F::kB]};
}

template <class F>
inline void StorePx(uint8_t* p, const Px& x) {
  p[F::kA] = uint8_t(x.a);
  p[F::kR] = uint8_t(x.r);
  p[F::kG] = uint8_t(x.g);
  p[F::kB] = uint8_t(x.b);
}

// What a row needs of the call, worked out once by the loop frame.
struct XferParams {
  uint32_t k;      // opacity byte
  bool invert;     // use 255 - source alpha
  Px weights;      // weights or tint colour, paired with the source's channels by name
};

// Opacity to byte: opacity x 255 truncated toward zero, low eight bits kept (1.7 gives 177, -0.4
// gives 154). A value the conversion cannot hold (NaN, huge) gives 0 instead of undefined behaviour.
inline uint32_t OpacityByte(float opacity) {
  const double x = double(opacity) * 255.0;
  if (!(x > -2147483648.0 && x < 2147483648.0)) return 0;
  return uint32_t(int32_t(x)) & 255u;
}

}  // namespace xfer
