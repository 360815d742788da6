// Fixtures for the dab tests: 32-bit frames and 8-bit tips and masks with canary bytes after every
// row, and a record wired to them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "pixel/dab/DabRecord.h"

// Rect lives in the global namespace, where the test macros look for its operators.
inline bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(l " << r.left << ", t " << r.top << ", r " << r.right << ", b " << r.bottom << ")";
}

namespace dab {

inline std::ostream& operator<<(std::ostream& os, const PixelBGRA8& p) {
  return os << "(b " << int(p.b) << ", g " << int(p.g) << ", r " << int(p.r) << ", a " << int(p.a)
            << ")";
}

constexpr uint8_t kCanary = 0xA5;

// A surface of `bytesPerPixel` bytes a pixel with `slack` canary bytes after each row and the first
// pixel `offset` bytes into the allocation.
class TestSurface {
 public:
  TestSurface(Rect bounds, int32_t bytesPerPixel, int32_t slack = 8, int32_t offset = 0,
              int32_t rowBytes = 0)
      : mBpp(bytesPerPixel), mOffset(offset) {
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    mRowBytes = rowBytes ? rowBytes : bytesPerPixel * width + slack;
    mBytes.assign(size_t(offset + mRowBytes * height + 16), kCanary);
    mSurface.mPixels = mBytes.data() + offset;
    mSurface.mRowBytes = mRowBytes;
    mSurface.mBounds = bounds;
    mSurface.mPixelSize = 8 * bytesPerPixel;
  }
  const DabSurface& Surface() const { return mSurface; }
  int32_t Width() const { return mSurface.mBounds.right - mSurface.mBounds.left; }
  int32_t Height() const { return mSurface.mBounds.bottom - mSurface.mBounds.top; }
  uint8_t* At(int32_t x, int32_t y) {
    return mSurface.mPixels + (y - mSurface.mBounds.top) * mRowBytes +
           (x - mSurface.mBounds.left) * mBpp;
  }
  PixelBGRA8 Get(int32_t x, int32_t y) {
    const uint8_t* q = At(x, y);
    return {q[0], q[1], q[2], q[3]};
  }
  void Set(int32_t x, int32_t y, PixelBGRA8 p) {
    uint8_t* q = At(x, y);
    q[0] = p.b, q[1] = p.g, q[2] = p.r, q[3] = p.a;
  }
  void Fill(PixelBGRA8 p) {
    for (int32_t y = mSurface.mBounds.top; y < mSurface.mBounds.bottom; ++y)
      for (int32_t x = mSurface.mBounds.left; x < mSurface.mBounds.right; ++x) Set(x, y, p);
  }
  void FillBytes(uint8_t v) {
    for (int32_t y = mSurface.mBounds.top; y < mSurface.mBounds.bottom; ++y)
      for (int32_t x = mSurface.mBounds.left; x < mSurface.mBounds.right; ++x)
        for (int32_t k = 0; k < mBpp; ++k) At(x, y)[k] = v;
  }
  bool CanariesIntact() const {
    const int32_t used = mBpp * Width();
    for (size_t i = 0; i < mBytes.size(); ++i) {
      const int64_t rel = int64_t(i) - mOffset;
      const bool inPixels =
          rel >= 0 && rel < int64_t(mRowBytes) * Height() && rel % mRowBytes < used;
      if (!inPixels && mBytes[i] != kCanary) return false;
    }
    return true;
  }
  const std::vector<uint8_t>& Bytes() const { return mBytes; }

 private:
  int32_t mBpp, mOffset, mRowBytes;
  std::vector<uint8_t> mBytes;
  DabSurface mSurface;
};

inline Rect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

inline Matrix3x3d Translation(double dx, double dy) {
  Matrix3x3d m;
  m.SetIdentity();
  m.PreTranslate(dx, dy);
  return m;
}

// Records every backup it is asked for.
class RecordingUndo : public DabUndo {
 public:
  void BackupDabRect(const Rect& rect) override { mRects.push_back(rect); }
  std::vector<Rect> mRects;
};

// A proxy at half size: every coordinate halved (rounded down).
class HalfProxy : public DabProxyMap {
 public:
  Rect RectToProxy(const Rect& r) override {
    return Rect{int16_t(r.top >> 1), int16_t(r.left >> 1), int16_t(r.bottom >> 1),
                int16_t(r.right >> 1)};
  }
};

// The identity proxy: the full-size clip.
class SameProxy : public DabProxyMap {
 public:
  Rect RectToProxy(const Rect& r) override { return r; }
};

// The three frames of a dab (destination, base, stroke buffer) of one size and row bytes, a tip and
// an optional mask, with a record wired to them: a composition-free stroke on the full-size clip.
struct DabScene {
  DabScene(Rect frame, Rect tipBounds, int32_t slack = 8, int32_t offset = 0)
      : dest(frame, 4, slack, offset),
        base(frame, 4, 0, offset, 4 * (frame.right - frame.left) + slack),
        buffer(frame, 4, 0, offset, 4 * (frame.right - frame.left) + slack),
        tip(tipBounds, 1),
        mask(frame, 1) {
    record.destPort = dest.Surface();
    record.basePort = base.Surface();
    record.bufferPort = buffer.Surface();
    record.tipPort = tip.Surface();
    record.paintColor = &colour;
    record.viewClip = &proxy;
    record.dabMatrix.SetIdentity();
    buffer.Fill({0, 0, 0, 0});
  }
  void UseMask() { record.maskPort = mask.Surface(); }

  TestSurface dest, base, buffer, tip, mask;
  RGBColor colour = {0xFFFF, 0, 0};  // red
  SameProxy proxy;
  DabRecord record;
};

}  // namespace dab
