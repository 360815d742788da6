// Samplers: read the source at a 16.16 position, nearest neighbour or bilinear, and the
// multi-matrix sample of motion blur.
//
// Positions inside the engine are 64-bit so that no 16.16 value wraps; the set-up keeps every
// matrix small enough that they stay exact (ResampleSetup.cpp). The 32-bit FixedPoint forms are the
// interface that callers outside the engine use (the plug-in host's pixel-sampling callback).
// Sample is defined only where InBounds holds; under that contract no read leaves the bounds.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "pixel/common/PixelMatrix.h"
#include "pixel/resample/ResamplePixel.h"

namespace resample {

// v * 65536 truncated toward zero. Saturates far outside any source (and maps NaN there), so no
// out-of-range value reaches the integer conversion.
inline int64_t TruncFixed(double v) {
  const double t = v * 65536.0;
  constexpr double kLimit = 4503599627370496.0;  // 2^52
  constexpr int64_t kFixedLimit = int64_t(1) << 52;
  if (!(t > -kLimit)) return -kFixedLimit;
  if (t >= kLimit) return kFixedLimit;
  return int64_t(t);
}

inline const uint8_t* PixelAt(const uint8_t* base, int32_t rowBytes, int64_t col, int64_t row) {
  return base + ptrdiff_t(row) * rowBytes + ptrdiff_t(col) * 4;
}

template <class P>
struct SampleNearestNeighbor {
  using Pixel = P;
  static constexpr const char* kName = "Nearest";
  static constexpr bool kBilinear = false;

  // L <= x + 32767 < R: the pixel that Sample picks lies inside the bounds.
  static bool InBounds64(int64_t x, int64_t y, const LongRect& b) {
    return b.left <= x + 32767 && x + 32767 < b.right && b.top <= y + 32767 && y + 32767 < b.bottom;
  }

  // Adding 32767, not 32768, sends a fraction of exactly one half to the lower pixel.
  static P Sample64(int64_t x, int64_t y, const LongRect& b, const uint8_t* base, int32_t rowBytes,
                    const P&) {
    return LoadPixel<P>(
        PixelAt(base, rowBytes, (x - b.left + 32767) >> 16, (y - b.top + 32767) >> 16));
  }

  static bool InBounds(const FixedPoint& p, const LongRect& b) { return InBounds64(p.x, p.y, b); }
  static P Sample(const FixedPoint& p, const LongRect& b, const void* base, int32_t rowBytes,
                  const P& outside) {
    return Sample64(p.x, p.y, b, static_cast<const uint8_t*>(base), rowBytes, outside);
  }
};

// The four bilinear weights from the 8-bit fractions; they always add up to 255.
struct BilinearWeights {
  uint32_t w00, w10, w01, w11;
};

inline BilinearWeights MakeBilinearWeights(uint32_t fx, uint32_t fy) {
  const uint32_t w11 = Div255(fx * fy);
  const uint32_t w10 = fx - w11;
  const uint32_t w01 = fy - w11;
  return BilinearWeights{255 - w10 - w01 - w11, w10, w01, w11};
}

template <class P>
struct SampleBilinear {
  using Pixel = P;
  static constexpr const char* kName = "Bilinear";
  static constexpr bool kBilinear = true;

  // Up to just under one pixel left of or above the bounds may be sampled (it blends the edge
  // with the outside pixel); at or beyond right or bottom may not.
  static bool InBounds64(int64_t x, int64_t y, const LongRect& b) {
    return int64_t(b.left) - 65535 < x && x < b.right && int64_t(b.top) - 65535 < y && y < b.bottom;
  }

  // Each neighbour is read only when its weight is not zero and it lies inside the bounds, so a
  // whole-pixel position reads that pixel alone. Every term is rounded on its own before the sum.
  static P Sample64(int64_t x, int64_t y, const LongRect& b, const uint8_t* base, int32_t rowBytes,
                    const P& outside) {
    const int64_t col = (x - b.left) >> 16;
    const int64_t row = (y - b.top) >> 16;
    const BilinearWeights w = MakeBilinearWeights(uint32_t(x >> 8) & 255, uint32_t(y >> 8) & 255);
    const bool left = x >= b.left;
    const bool top = y >= b.top;
    const bool right = x + 65535 < b.right;
    const bool bottom = y + 65535 < b.bottom;
    const P p00 =
        (w.w00 != 0 && left && top) ? LoadPixel<P>(PixelAt(base, rowBytes, col, row)) : outside;
    const P p10 = (w.w10 != 0 && right && top) ? LoadPixel<P>(PixelAt(base, rowBytes, col + 1, row))
                                               : outside;
    const P p01 = (w.w01 != 0 && left && bottom)
                      ? LoadPixel<P>(PixelAt(base, rowBytes, col, row + 1))
                      : outside;
    const P p11 = (w.w11 != 0 && right && bottom)
                      ? LoadPixel<P>(PixelAt(base, rowBytes, col + 1, row + 1))
                      : outside;
    P r;
    for (int i = 0; i < 4; ++i) {
      r.b[i] = uint8_t(Div255(p00.b[i] * w.w00) + Div255(p10.b[i] * w.w10) +
                       Div255(p01.b[i] * w.w01) + Div255(p11.b[i] * w.w11));
    }
    return r;
  }

  static bool InBounds(const FixedPoint& p, const LongRect& b) { return InBounds64(p.x, p.y, b); }
  static P Sample(const FixedPoint& p, const LongRect& b, const void* base, int32_t rowBytes,
                  const P& outside) {
    return Sample64(p.x, p.y, b, static_cast<const uint8_t*>(base), rowBytes, outside);
  }
};

// One alpha-weighted average over the positions that the matrices give for the destination point
// (x, y): one sample per matrix (blurMode 0), or samples along the path between consecutive
// matrices (blurMode 1, as many per segment as its length in whole pixels times blurQuality, at
// least one; a segment's end is the next one's start, so the last matrix's position is not taken).
// Transparent samples lower the alpha but do not darken the colour; no contribution at all gives
// outsidePixel. The sums are 64-bit, so no sample count makes them wrap.
template <class S>
typename S::Pixel SampleMultiMatrix(double x, double y, const Matrix3x3d* matrices,
                                    uint32_t matrixCount, const uint8_t* base, int32_t rowBytes,
                                    LongRect bounds, const typename S::Pixel& outsidePixel,
                                    int32_t blurMode, double blurQuality) {
  using P = typename S::Pixel;
  constexpr int kA = P::Format::kA;
  uint64_t alphaSum = 0;
  uint64_t colourSum[4] = {0, 0, 0, 0};
  uint64_t count = 0;
  auto accumulate = [&](const P& p) {
    const uint32_t a = p.b[kA];
    if (a == 0) return;
    alphaSum += a;
    for (int i = 0; i < 4; ++i) {
      if (i != kA) colourSum[i] += uint64_t(p.b[i]) * a;
    }
  };
  auto map = [&](const Matrix3x3d& m, int64_t& u, int64_t& v) {
    u = TruncFixed((m[0].x * x + m[0].y * y) + m[0].z);
    v = TruncFixed((m[1].x * x + m[1].y * y) + m[1].z);
  };

  if (blurMode == 0) {
    for (uint32_t k = 0; k < matrixCount; ++k) {
      int64_t u, v;
      map(matrices[k], u, v);
      accumulate(S::InBounds64(u, v, bounds)
                     ? S::Sample64(u, v, bounds, base, rowBytes, outsidePixel)
                     : outsidePixel);
    }
    count = matrixCount;
  } else if (blurMode == 1 && matrixCount >= 2) {
    for (uint32_t k = 0; k + 1 < matrixCount; ++k) {
      int64_t u0, v0, u1, v1;
      map(matrices[k], u0, v0);
      map(matrices[k + 1], u1, v1);
      const bool bothIn = S::InBounds64(u0, v0, bounds) && S::InBounds64(u1, v1, bounds);
      const int64_t du = u1 - u0;
      const int64_t dv = v1 - v0;
      int64_t span = du < 0 ? -du : du;
      const int64_t spanV = dv < 0 ? -dv : dv;
      if (spanV > span) span = spanV;
      span = (span + 65535) & ~int64_t(65535);
      // span * quality truncated to 32 bits, then whole pixels; saturating keeps a huge quality
      // from asking for more samples than a 32-bit count allows.
      const double want = double(span) * blurQuality;
      int64_t steps32 = 0;
      if (want >= 2147483647.0) {
        steps32 = 2147483647;
      } else if (want > -2147483648.0) {
        steps32 = int64_t(want);
      } else {
        steps32 = -2147483647 - 1;
      }
      int64_t steps = steps32 >> 16;
      if (steps < 1) steps = 1;
      const int64_t stepU = du / steps;
      const int64_t stepV = dv / steps;
      count += uint64_t(steps);
      int64_t u = u0;
      int64_t v = v0;
      for (int64_t s = 0; s < steps; ++s) {
        // Both ends inside a rectangle: every position between them is inside too.
        if (bothIn || S::InBounds64(u, v, bounds)) {
          accumulate(S::Sample64(u, v, bounds, base, rowBytes, outsidePixel));
        } else {
          accumulate(outsidePixel);
        }
        u += stepU;
        v += stepV;
      }
    }
  } else {
    return outsidePixel;
  }

  if (alphaSum == 0) return outsidePixel;
  P r;
  for (int i = 0; i < 4; ++i) {
    r.b[i] = uint8_t(i == kA ? alphaSum / count : colourSum[i] / alphaSum);
  }
  return r;
}

}  // namespace resample
