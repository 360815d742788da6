// Fixtures for the compositor tests: images in either layout with canary bytes after every row,
// and a one-pixel composite that runs in all four format pairs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "pixel/xfer/TransferModeComposite.h"

struct Argb {
  uint8_t a, r, g, b;
  bool operator==(const Argb& o) const { return a == o.a && r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Argb& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const Argb& p) {
  return os << "(A " << int(p.a) << "; " << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ")";
}

inline const char* FormatName(OSType f) { return f == kPixelFormatBgra32 ? "BGRA" : "ARGB"; }

// Byte positions of a channel by name in a layout.
inline int ByteOfA(OSType f) { return f == kPixelFormatBgra32 ? 3 : 0; }
inline int ByteOfR(OSType f) { return f == kPixelFormatBgra32 ? 2 : 1; }
inline int ByteOfG(OSType f) { return f == kPixelFormatBgra32 ? 1 : 2; }
inline int ByteOfB(OSType f) { return f == kPixelFormatBgra32 ? 0 : 3; }

// Four bytes given by channel name laid out in a format's byte order (weights, tint colours).
inline std::array<uint8_t, 4> LayOut(Argb v, OSType f) {
  std::array<uint8_t, 4> out{};
  out[size_t(ByteOfA(f))] = v.a;
  out[size_t(ByteOfR(f))] = v.r;
  out[size_t(ByteOfG(f))] = v.g;
  out[size_t(ByteOfB(f))] = v.b;
  return out;
}

constexpr uint8_t kCanary = 0xA5;

// A pixel buffer with `slack` canary bytes after each row's last pixel and the first pixel
// `offset` bytes into the allocation, so rows need not be aligned.
class TestImage {
 public:
  TestImage(OSType format, Rect bounds, int32_t slack = 8, int32_t offset = 0, int32_t depth = 32)
      : mFormat(format), mOffset(offset) {
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    mRowBytes = 4 * (width > 0 ? width : 0) + slack;
    mBytes.assign(size_t(offset + mRowBytes * (height > 0 ? height : 0) + 16), kCanary);
    mSurface.mBaseAddr = mBytes.data() + offset;
    mSurface.mRowBytes = mRowBytes;
    mSurface.mPixelFormat = format;
    mSurface.mPixelSize = depth;
    mSurface.mBounds = bounds;
  }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;

  XferSurface* Surface() { return &mSurface; }
  OSType Format() const { return mFormat; }
  int32_t Width() const { return mSurface.mBounds.right - mSurface.mBounds.left; }
  int32_t Height() const { return mSurface.mBounds.bottom - mSurface.mBounds.top; }

  // Coordinates are the plane's, as the area is given.
  uint8_t* At(int32_t x, int32_t y) {
    return mSurface.mBaseAddr + (y - mSurface.mBounds.top) * mRowBytes +
           (x - mSurface.mBounds.left) * 4;
  }
  void Set(int32_t x, int32_t y, Argb p) {
    uint8_t* q = At(x, y);
    q[ByteOfA(mFormat)] = p.a, q[ByteOfR(mFormat)] = p.r, q[ByteOfG(mFormat)] = p.g,
    q[ByteOfB(mFormat)] = p.b;
  }
  Argb Get(int32_t x, int32_t y) {
    const uint8_t* q = At(x, y);
    return {q[ByteOfA(mFormat)], q[ByteOfR(mFormat)], q[ByteOfG(mFormat)], q[ByteOfB(mFormat)]};
  }
  void Fill(Argb p) {
    for (int32_t y = mSurface.mBounds.top; y < mSurface.mBounds.bottom; ++y)
      for (int32_t x = mSurface.mBounds.left; x < mSurface.mBounds.right; ++x) Set(x, y, p);
  }
  // Every byte outside the pixels still holds the canary.
  bool CanariesIntact() const {
    const int32_t used = 4 * (mSurface.mBounds.right - mSurface.mBounds.left);
    for (size_t i = 0; i < mBytes.size(); ++i) {
      const int64_t rel = int64_t(i) - mOffset;
      const bool inPixels =
          rel >= 0 && rel < int64_t(mRowBytes) * Height() && rel % mRowBytes < used;
      if (!inPixels && mBytes[i] != kCanary) return false;
    }
    return true;
  }
  std::vector<uint8_t>& Bytes() { return mBytes; }

 private:
  OSType mFormat;
  int32_t mOffset;
  int32_t mRowBytes;
  std::vector<uint8_t> mBytes;
  XferSurface mSurface;
};

inline Rect MakeRect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  Rect r;
  r.top = top, r.left = left, r.bottom = bottom, r.right = right;
  return r;
}

constexpr OSType kFormats[2] = {kPixelFormatArgb32, kPixelFormatBgra32};

// The wide row sets this build runs on this processor, narrowest first.
inline std::vector<XferRowSet> WideRowSets() {
  std::vector<XferRowSet> sets;
  if (XferWidestRowSet() >= XferRowSet::kSse2) sets.push_back(XferRowSet::kSse2);
  if (XferWidestRowSet() >= XferRowSet::kAvx2) sets.push_back(XferRowSet::kAvx2);
  if (XferWidestRowSet() >= XferRowSet::kAvx512) sets.push_back(XferRowSet::kAvx512);
  return sets;
}

inline const char* RowSetName(XferRowSet set) {
  return set == XferRowSet::kAvx512 ? "AVX-512"
         : set == XferRowSet::kAvx2 ? "AVX2"
         : set == XferRowSet::kSse2 ? "SSE2"
                                    : "reference";
}

// The float opacity whose byte is exactly k.
inline float OpacityFor(int k) { return k >= 255 ? 1.0f : (float(k) + 0.5f) / 255.0f; }

// Composites a row of `width` copies of one pixel (long enough for the wide rows and their scalar
// tail) and returns the result, failing when the copies disagree or a canary was hit.
inline Argb CompositeRow(CompositeOp op, Argb s, Argb d, float opacity, bool invert,
                         Argb weightsByName, OSType sf, OSType df, int32_t width = 37) {
  TestImage src(sf, MakeRect(0, 0, 1, int16_t(width)));
  TestImage dst(df, MakeRect(0, 0, 1, int16_t(width)));
  src.Fill(s);
  dst.Fill(d);
  const std::array<uint8_t, 4> w = LayOut(weightsByName, sf);
  TransferModeCompositeSurfaces(src.Surface(), dst.Surface(), opacity,
                                MakeRect(0, 0, 1, int16_t(width)), w.data(), 0, invert, nullptr,
                                op);
  const Argb first = dst.Get(0, 0);
  for (int32_t x = 1; x < width; ++x) EXPECT_EQ(dst.Get(x, 0), first) << "pixel " << x;
  EXPECT_TRUE(dst.CanariesIntact());
  EXPECT_TRUE(src.CanariesIntact());
  return first;
}
