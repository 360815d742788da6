// Surfaces with canary bytes around every row for the transform blit's tests,
// and pixel helpers by byte order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pixel/warp/TransformBlit.h"
#include "pixel/warp/TransformTable.h"
#include "platform/classlib/LException.h"

namespace warp_test {

// Provides in-memory surfaces that reveal writes outside their pixels, and a way to turn a thrown
// error into a number. A Port owns one buffer filled with canary bytes, clears only the pixel
// bytes in it and describes them with a TransformSurface. Tests fill it, pass P() or S() to a
// blit, then compare Pixels() and ask CanariesIntact(). The helpers that fill or copy whole rows
// stop at the row data, so they leave the canaries alone.
constexpr uint8_t kCanary = 0xA5;
// Bytes before the first row and after the last, so a stray write that near stays inside the
// buffer and is noticed.
constexpr int kMargin = 32;
constexpr int kPad = 8;

inline Rect R(int top, int left, int bottom, int right) {
  return Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// Width-by-height rectangle at (left, top), in the Rect field order top, left,
// bottom, right.
inline Rect At(int left, int top, int width, int height) {
  // At(20, 10, 100, 100) gives top 10, left 20, bottom 110, right 120; R takes top first, At takes
  // left first.
  return R(top, left, top + height, left + width);
}

inline int PixelSize(uint32_t format) { return format == kTransformFormatGrey ? 1 : 4; }

inline const char* FormatName(uint32_t format) {
  return format == kTransformFormatARGB   ? "Argb32"
         : format == kTransformFormatBGRA ? "Bgra32"
                                          : "Grey8";
}

constexpr uint32_t kFormats[3] = {kTransformFormatARGB, kTransformFormatBGRA, kTransformFormatGrey};

// A pixel by channel name, for 32-bit formats.
struct Argb {
  // Channel order is fixed here, so {128, 255, 0, 0} is half-covered red whatever the surface's
  // byte order.
  uint8_t a, r, g, b;
  bool operator==(const Argb& o) const { return a == o.a && r == o.r && g == o.g && b == o.b; }
};

class Port {
 public:
  explicit Port(uint32_t format, Rect bounds, int16_t depth = 0)
      : mBounds(bounds),
        mSize(format == kTransformFormatGrey ? 1
              : format == 1                  ? 1
                                             : 4) {
    mWidth = std::max(0, bounds.right - bounds.left);
    mHeight = std::max(0, bounds.bottom - bounds.top);
    const int rowData = format == 1 ? (mWidth + 7) / 8 : mWidth * mSize;
    // At least kPad bytes follow each row, rounded up to a multiple of 4: three 32-bit pixels take
    // 12 bytes and a stride of 20, five grey ones 5 and 16.
    mStride = ((rowData + kPad) + 3) & ~3;
    mRowData = rowData;
    // An empty surface still gets one stride of canaries.
    mBuffer.assign(size_t(2 * kMargin + mStride * std::max(mHeight, 1)), kCanary);
    for (int y = 0; y < mHeight; ++y) std::memset(Row(y), 0, size_t(rowData));
    // The buffer is sized once, above, so this address holds as long as the Port does.
    mSurface.mBaseAddr = mBuffer.data() + kMargin;
    mSurface.mRowBytes = mStride;
    mSurface.mPixelFormat = format;
    mSurface.mDepth = depth != 0 ? depth : int16_t(format == 1 ? 1 : mSize * 8);
    mSurface.mBounds = bounds;
  }

  TransformSurface& S() { return mSurface; }
  const TransformSurface* P() const { return &mSurface; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int Size() const { return mSize; }

  uint8_t* Row(int y) { return mBuffer.data() + kMargin + size_t(y) * mStride; }
  // Plane coordinates.
  uint8_t* At(int h, int v) { return Row(v - mBounds.top) + (h - mBounds.left) * mSize; }

  void Set(int h, int v, std::initializer_list<uint8_t> bytes) {
    int i = 0;
    for (uint8_t b : bytes) At(h, v)[i++] = b;
  }
  std::vector<uint8_t> Bytes(int h, int v) {
    return std::vector<uint8_t>(At(h, v), At(h, v) + mSize);
  }
  // The pixel by channel name (32-bit formats).
  Argb Px(int h, int v) {
    const uint8_t* p = At(h, v);
    if (mSurface.mPixelFormat == kTransformFormatBGRA) return Argb{p[3], p[2], p[1], p[0]};
    return Argb{p[0], p[1], p[2], p[3]};
  }
  void SetPx(int h, int v, Argb x) {
    uint8_t* p = At(h, v);
    if (mSurface.mPixelFormat == kTransformFormatBGRA) {
      p[0] = x.b, p[1] = x.g, p[2] = x.r, p[3] = x.a;
    } else {
      p[0] = x.a, p[1] = x.r, p[2] = x.g, p[3] = x.b;
    }
  }

  void Fill(uint8_t value) {
    for (int y = 0; y < mHeight; ++y) std::memset(Row(y), value, size_t(mRowData));
  }
  void FillRandom(std::mt19937& rng) {
    for (int y = 0; y < mHeight; ++y) {
      for (int x = 0; x < mRowData; ++x) Row(y)[x] = uint8_t(rng());
    }
  }
  // Every alpha byte 255 (32-bit formats).
  void MakeOpaque() {
    if (mSize != 4) return;
    const int a = mSurface.mPixelFormat == kTransformFormatBGRA ? 3 : 0;
    for (int y = 0; y < mHeight; ++y) {
      for (int x = 0; x < mWidth; ++x) Row(y)[x * 4 + a] = 255;
    }
  }

  // Both ports need the same format and size; the row count and length come from this one.
  void CopyFrom(Port& other) {
    for (int y = 0; y < mHeight; ++y) std::memcpy(Row(y), other.Row(y), size_t(mRowData));
  }

  // The pixel bytes, rows joined, without padding.
  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> out;
    for (int y = 0; y < mHeight; ++y) out.insert(out.end(), Row(y), Row(y) + mRowData);
    return out;
  }

  bool CanariesIntact() const {
    for (size_t i = 0; i < mBuffer.size(); ++i) {
      // In the front margin there is no offset, and the first test below rules those bytes out.
      // With rows of 8 bytes and a stride of 16, offsets 0 to 7 are pixels and 8 to 15 canaries.
      const size_t off = i < size_t(kMargin) ? size_t(-1) : i - kMargin;
      const bool inPixels =
          i >= size_t(kMargin) && off < size_t(mStride) * mHeight && int(off % mStride) < mRowData;
      if (!inPixels && mBuffer[i] != kCanary) return false;
    }
    return true;
  }

 private:
  Rect mBounds;
  int mSize;
  int mWidth = 0, mHeight = 0, mStride = 0, mRowData = 0;
  std::vector<uint8_t> mBuffer;
  TransformSurface mSurface{};
};

// Returns 0 when nothing is thrown; exceptions other than LException pass through to the caller.
inline int32_t ThrownCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const LException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

}  // namespace warp_test
