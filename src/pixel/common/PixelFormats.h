// The pixel formats the engines take, as traits: byte positions of the channels, pixel size, and
// a pixel's load and store by channel name. An engine instance names its pair
// (XferRow<Multiply, Argb32, Bgra32>), so every byte position is a constant of the instance.
#pragma once

#include <cstdint>

namespace pixel {

// A is byte 0; bytes A, R, G, B in memory.
struct Argb32 {
  static constexpr int kA = 0, kR = 1, kG = 2, kB = 3;
  static constexpr int kSize = 4;
  static constexpr bool kIsBgra = false;  // the other 32-bit layout: the same bytes reversed
  static constexpr bool kGrey = false;
  static constexpr const char* kName = "Argb32";
};

// Bytes B, G, R, A in memory.
struct Bgra32 {
  static constexpr int kA = 3, kR = 2, kG = 1, kB = 0;
  static constexpr int kSize = 4;
  static constexpr bool kIsBgra = true;
  static constexpr bool kGrey = false;
  static constexpr const char* kName = "Bgra32";
};

// One byte of grey; what it stands for (a level, or an alpha) is each rule's own.
struct Grey8 {
  static constexpr int kSize = 1;
  static constexpr bool kGrey = true;
  static constexpr const char* kName = "Grey8";
};

// One pixel by channel name, whatever its byte order in memory. Values are bytes held in 32 bits
// so that products need no casts.
struct Px {
  uint32_t a, r, g, b;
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

}  // namespace pixel
