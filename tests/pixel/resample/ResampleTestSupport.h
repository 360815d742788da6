// Surfaces with canary bytes around every row, for the resampling engine's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "pixel/resample/ResampleBlit.h"

namespace resample_test {

constexpr uint8_t kCanary = 0xA5;
constexpr int kMargin = 64;

inline Rect MakeRect(int top, int left, int bottom, int right) {
  return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

inline uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return ResamplePixelWord(b0, b1, b2, b3);
}

// Pixels of the bounds in rows of rowBytes, padding after each row and a margin before and after
// the block all holding the canary. bottomUp stores rows last to first with negative row bytes.
class TestSurface {
 public:
  explicit TestSurface(Rect bounds, uint32_t format = kResampleFormatARGB, int16_t depth = 32,
                       int32_t padBytes = 8, bool bottomUp = false)
      : mBounds(bounds), mBytesPerPixel(depth / 8) {
    mWidth = bounds.right - bounds.left;
    mHeight = bounds.bottom - bounds.top;
    if (mWidth < 0) mWidth = 0;
    if (mHeight < 0) mHeight = 0;
    mStride = mWidth * mBytesPerPixel + padBytes;
    mBuffer.assign(size_t(2 * kMargin + mStride * (mHeight > 0 ? mHeight : 1)), kCanary);
    for (int y = 0; y < mHeight; ++y) std::memset(RowStart(y), 0, size_t(mWidth * mBytesPerPixel));
    uint8_t* first = mBuffer.data() + kMargin;
    mSurface.mBaseAddr = bottomUp ? first + ptrdiff_t(mHeight - 1) * mStride : first;
    mSurface.mRowBytes = bottomUp ? -mStride : mStride;
    mSurface.mPixelFormat = format;
    mSurface.mDepth = depth;
    mSurface.mBounds = bounds;
  }

  ResampleSurface& Get() { return mSurface; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Port coordinates.
  uint8_t* At(int x, int y) {
    return static_cast<uint8_t*>(mSurface.mBaseAddr) +
           ptrdiff_t(y - mBounds.top) * mSurface.mRowBytes +
           ptrdiff_t(x - mBounds.left) * mBytesPerPixel;
  }
  uint32_t Get(int x, int y) {
    uint32_t w;
    std::memcpy(&w, At(x, y), 4);
    return w;
  }
  void Set(int x, int y, uint32_t w) { std::memcpy(At(x, y), &w, 4); }
  void Fill(uint32_t w) {
    for (int y = 0; y < mHeight; ++y)
      for (int x = 0; x < mWidth; ++x) Set(mBounds.left + x, mBounds.top + y, w);
  }
  void FillRandom(uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < mHeight; ++y)
      for (int x = 0; x < mWidth * mBytesPerPixel; ++x) RowStart(y)[x] = uint8_t(rng());
  }
  // Random colours with alphas that favour the shortcut cases 0 and 255.
  void FillRandomMixedAlpha(uint32_t seed, int alphaByte) {
    std::mt19937 rng(seed);
    FillRandom(seed ^ 0x9E3779B9u);
    for (int y = 0; y < mHeight; ++y)
      for (int x = 0; x < mWidth; ++x) {
        const uint32_t pick = rng() % 4;
        uint8_t* p = At(mBounds.left + x, mBounds.top + y);
        if (pick == 0) p[alphaByte] = 0;
        if (pick == 1) p[alphaByte] = 255;
      }
  }

  // The whole buffer, canaries included: equal snapshots mean nothing was touched.
  const std::vector<uint8_t>& Bytes() const { return mBuffer; }

  bool CanariesIntact() const {
    for (int i = 0; i < kMargin; ++i) {
      if (mBuffer[size_t(i)] != kCanary || mBuffer[mBuffer.size() - 1 - size_t(i)] != kCanary)
        return false;
    }
    for (int y = 0; y < mHeight; ++y) {
      const uint8_t* row = mBuffer.data() + kMargin + ptrdiff_t(y) * mStride;
      for (int x = mWidth * mBytesPerPixel; x < mStride; ++x)
        if (row[x] != kCanary) return false;
    }
    return true;
  }

 private:
  // Physical row y of the block, whatever the row order.
  uint8_t* RowStart(int y) { return mBuffer.data() + kMargin + ptrdiff_t(y) * mStride; }

  Rect mBounds;
  int mBytesPerPixel;
  int mWidth = 0;
  int mHeight = 0;
  int32_t mStride = 0;
  std::vector<uint8_t> mBuffer;
  ResampleSurface mSurface{};
};

inline Matrix3x3d Identity() {
  Matrix3x3d m;
  m.SetIdentity();
  return m;
}

inline Matrix3x3d Affine(double m00, double m01, double m02, double m10, double m11, double m12) {
  Matrix3x3d m;
  m[0].Set(m00, m01, m02);
  m[1].Set(m10, m11, m12);
  m[2].Set(0.0, 0.0, 1.0);
  return m;
}

// The usual caller's arguments: one matrix, opacity 255, outside pixel 0, no interrupt checks.
inline void Blit(TestSurface& src, TestSurface& dst, int32_t op, const Matrix3x3d& m,
                 int32_t samplerKind = 0, uint32_t opacity = 255, uint32_t outside = 0,
                 const Rect* clip = nullptr) {
  const Rect all = dst.Get().mBounds;
  ResampleBlit(src.Get(), dst.Get(), samplerKind, &m, 1, clip != nullptr ? clip : &all, opacity, 0,
               outside, 1, nullptr, 0, 0.0, op);
}

}  // namespace resample_test
