// A single-channel 8-bit image in a locked host handle: mattes, masks, depth and distance maps.
// Filled from a world, filtered, written back or used as coverage.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/Matrix3x3.h"

#include <cstdint>
#include <vector>

namespace aelib {

class FrameBuffer;

enum ChannelMode : int32_t {
  kChannelRed = 1,
  kChannelGreen,
  kChannelBlue,
  kChannelAlpha,
  kChannelLuminance,
  kChannelHue,
  kChannelSaturation,
  kChannelBrightness,
};

// The constants of the tent blur of a 16.16 radius: a triangle of half-width rho + 1 applied with
// running sums in fixed point, the same for channels and worlds.
struct TentKernel {
  int32_t n = 0;  // ceil(rho): taps each side
  int32_t A = 0;  // the fractional weight of the outermost taps, << S
  int32_t S = 14;
  int32_t i = 0;     // floor(log2 n): the sums' pre-shift
  int32_t T = 10;    // the result's scale
  int32_t N = 1024;  // the weights' sum >> i << T
  // rho's ceiling is given (the world blur takes it from the host's ceil).
  static TentKernel For(PF_Fixed radius, double ceilRho);
  // One line of L samples, edge-clamped: t at each sample (the weighted sum >> i).
  void Line(const int32_t* p, int32_t L, int32_t* t) const;
  // K lines side by side (a row of columns, or the channels of a pixel): sample j of every line
  // from fetch(j) (K values, j already clamped to 0 .. L - 1), t of each line at j >= 0 to
  // emit(j, t). Each line's arithmetic is the one of Line.
  template <class Fetch, class Emit>
  void Lines(int32_t L, int32_t K, int32_t* U, int32_t* D, int32_t* t, Fetch fetch,
             Emit emit) const {
    auto clamp = [L](int32_t j) { return j < 0 ? 0 : j > L - 1 ? L - 1 : j; };
    const int32_t* f = fetch(0);
    for (int32_t l = 0; l < K; ++l) {
      U[l] = f[l] * (n + 1);
      D[l] = f[l] * n;
      t[l] = int32_t((int64_t(f[l]) * N) >> T);
    }
    for (int32_t j = -n; j < L; ++j) {
      const int32_t* a = fetch(clamp(j - 1));
      const int32_t* b = fetch(clamp(j + n));
      const int32_t* c = fetch(clamp(j - n - 1));
      for (int32_t l = 0; l < K; ++l) {
        const int32_t u = U[l] - a[l] + b[l], d = D[l] + a[l];
        int32_t v = t[l] + (u >> i) - ((b[l] * A) >> (i + S)) - (d >> i) + ((c[l] * A) >> (i + S));
        U[l] = u;
        D[l] = d - c[l];
        t[l] = v < 0 ? 0 : v;
      }
      if (j >= 0) emit(j, t);
    }
  }
};

class ChannelBuffer {
 public:
  ChannelBuffer() = default;
  ChannelBuffer(int32_t width, int32_t height) { Allocate(width, height); }
  ChannelBuffer(const PF_EffectWorld* world, int32_t mode, bool premultiply);
  // The world's alpha.
  explicit ChannelBuffer(const PF_EffectWorld* world);
  // 255 where the world's alpha exceeds level, else 0.
  ChannelBuffer(const PF_EffectWorld* world, int32_t level);
  ChannelBuffer(const ChannelBuffer& other);
  ChannelBuffer& operator=(const ChannelBuffer& other);
  ~ChannelBuffer() { Dispose(); }

  void Allocate(int32_t width, int32_t height);
  void Dispose();

  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  uint8_t* Data() const { return mData; }
  uint8_t& At(int32_t x, int32_t y) const { return mData[intptr_t(y) * mWidth + x]; }

  void ExtractChannel(const PF_EffectWorld* world, int32_t mode, bool premultiply);
  void CopyFromAlpha(const PF_EffectWorld* world);
  void ThresholdFromAlpha(const PF_EffectWorld* world, int32_t level);
  void CopyToAlpha(PF_EffectWorld* world) const;

  void Clear();
  void Fill(int32_t value);
  void Invert();
  void Threshold(int32_t level);
  void DistanceFromLevel(int32_t level, PF_Fixed scale);

  // In place, by a 16.16 radius; progress advances per row and per column.
  void Blur(PF_Fixed radius);
  // Values rise from zero pixels by at most 255 / (r + 1) per pixel.
  void EdgeRamp(PF_Fixed radius);

  // This from a source of the same size through the binomial 3 x 3 kernel, edges clamped.
  void Smooth3x3(const ChannelBuffer& source);
  // The byte at a 16.16 position, bilinear when interpolate is set.
  uint8_t SampleBilinear(PF_Fixed x, PF_Fixed y, bool interpolate) const;
  // This sampled from source through a matrix from destination to source positions (inverted
  // first when invert is set; a singular matrix throws 1000), with n x n samples per pixel.
  void TransformFrom(const ChannelBuffer& source, const Matrix3x3& matrix, bool interpolate,
                     int32_t samples, bool invert);

 private:
  int32_t mWidth = 0, mHeight = 0;
  uint8_t* mData = nullptr;
  PF_Handle mHandle = nullptr;
};

// Levels of a channel, each half the one before (rounded up), level 1 a smoothed full-size copy;
// sampled at a 16.16 scale between neighbouring levels.
class ChannelPyramid {
 public:
  explicit ChannelPyramid(const ChannelBuffer& source);
  ~ChannelPyramid();
  ChannelPyramid(const ChannelPyramid&) = delete;
  ChannelPyramid& operator=(const ChannelPyramid&) = delete;

  uint8_t Sample(int32_t x, int32_t y, PF_Fixed scale) const;
  // Sample at (x, y) for x from 0 to count - 1, each at its own scale.
  void SampleRow(int32_t y, const PF_Fixed* scales, int32_t count, uint8_t* out) const;
  int32_t Count() const { return mCount; }

 private:
  uint8_t Level(int32_t level, int32_t x, int32_t y) const;
  void Release();
  // Row r of level k (shift above 0) interpolated across to the sampled rows' width, kept while
  // the rows sampled still fall between it and the next: it serves 2^shift rows.
  const int16_t* Widened(int32_t k, int32_t r, int32_t count) const;

  const ChannelBuffer* mLevels[10] = {};
  int32_t mShift[10] = {};
  int32_t mCount = 1;
  // SampleRow's widened level rows: two per level (by the row's parity), mWideStride apart.
  mutable std::vector<int16_t> mWide;
  mutable std::vector<uint8_t> mPadded;
  mutable int32_t mWideRow[10][2] = {};
  mutable int32_t mWideCount = 0, mWideStride = 0;
};

}  // namespace aelib
