// What every dab loop shares: the tip sampler (the coverage stage) and the set-up of a dab (the
// frame rectangle it may change, the undo backup, the rows it visits).
#pragma once

#include <cstdint>

#include "pixel/dab/DabRecord.h"
#include "pixel/dab/DabRows.h"

namespace dab {

// Pixels per chunk of a row: the stages' arrays live on the stack.
constexpr int32_t kDabChunk = 128;

// The tip samplings and dab rectangles: soft (bilinear, the dab grown by a pixel for the filter's
// edge: colour and the sampled loops), hard (one tip pixel by truncation, the dab's own rectangle:
// the pencil) and inside (soft, kept a column and a row step inside the destination so that a
// filter's neighbourhood lies in it: blur/sharpen).
enum class DabEdge { kSoft, kHard, kInside };

// The rows of the shared stages at a row set (ColorDabLoop.cpp): the paint step, a mode's blend
// (null for Normal, which has none) and a store kind's.
PaintRowFn ColourPaintRowFor(DabRowSet set);
BlendRowFn BlendRowFor(BrushBlendMode mode, DabRowSet set);
StoreRowFn StoreRowFor(PixelStore kind, DabRowSet set);

// The opacity byte, trunc(opacity x 255): 0.5 gives 127. Values outside 0 to 1 are held to the
// byte's ends rather than converted out of range.
inline uint32_t OpacityByte(double opacity) {
  const double v = opacity * 255.0;
  return v >= 255.0 ? 255 : v > 0.0 ? uint32_t(v) : 0;
}

// The tip's coverage under frame pixels. A frame pixel's integer coordinates map to the tip
// position (u, v), through the inverse of dabMatrix or by tipOffset; the coverage is the bilinear
// sample of the four tip pixels around it (0 outside the tip), in single precision, truncated after
// adding 0.5. A position with no fraction takes its tip pixel as it is.
class TipSampler {
 public:
  TipSampler(const DabSurface& tip, const Rect& tipBounds, const Matrix3x3d& inverse,
             const DabRecord& record);

  // n coverages of row y from column x, one per chunk slot: the reference, pixel by pixel.
  void Row(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  // The same bytes, taking whole tip rows where every position is whole.
  void RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  // RowFast's coverages one byte per pixel, for the rows that spread them to slots themselves;
  // cover has kDabChunkPadding bytes past n, which it may write.
  void RowFastBytes(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;

  // Where every position is whole and the tip small enough, lays out RowFastBytes' rows once,
  // each inside a border of what lies off the tip and kDabChunkPadding bytes past it, so that a
  // row's coverages are read where they lie instead of copied a row at a time. False otherwise.
  bool LayOutBytes();
  // The laid-out coverages of n pixels from column x of rows y to lastY, row y's first (each next
  // row LaidOutRowBytes() on); null where they reach past the border.
  const uint8_t* BytesInPlace(int32_t y, int32_t lastY, int32_t x, int32_t n) const;
  int32_t LaidOutRowBytes() const { return mPaddedWidth; }

 private:
  uint32_t Sample(int32_t ix, int32_t iy) const;
  uint32_t At(double u, double v) const;
  // kSlot: bytes per coverage written, 4 (a slot) or 1.
  template <int kSlot>
  void RowAt(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  template <int kSlot>
  void RowFastAs(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  template <int kSlot>
  void RowBilinear(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;

  const uint8_t* mPixels;
  int32_t mRowBytes, mPixelBytes, mWidth, mHeight;
  double m00, m01, m02, m10, m11, m12;  // frame to tip: the inverse's first two rows, or a shift
  bool mWhole;                          // every position whole: u = x + mShiftX, v = y + mShiftY
  int32_t mShiftX, mShiftY;
  uint32_t mInvert;  // 255 when the coverage is inverted, else 0
  // The tip's coverage bytes inside a border of zeros, for the vector rows' taps without bounds
  // tests; tips too large for it take the reference's way.
  static constexpr int32_t kPaddedBytes = 16384;
  bool mPadded = false, mLaidOut = false;
  int32_t mPaddedWidth = 0;
  uint8_t mPadding[kPaddedBytes];
};

// The pencil's coverage: the tip pixel at the truncated tip position, column 0 or row 0 for a
// position left of or above the tip (v rounded to float first); 0 at or beyond its right or bottom
// edge, where the tip's pixels end.
class HardTipSampler {
 public:
  HardTipSampler(const DabSurface& tip, const Rect& tipBounds, const Matrix3x3d& inverse,
                 const DabRecord& record);
  void Row(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  // The same bytes, the tip row found once where every position is whole.
  void RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  void RowFastBytes(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;

 private:
  uint32_t At(double u, double v) const;
  template <int kSlot>
  void RowAt(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  template <int kSlot>
  void RowFastAs(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;

  const uint8_t* mPixels;
  int32_t mRowBytes, mPixelBytes, mWidth, mHeight;
  double m00, m01, m02, m10, m11, m12;
  bool mWhole;
  int32_t mShiftX, mShiftY;
  uint32_t mInvert;
};

// The tip weight of the sampled loops (dodge/burn, clone): the frame pixel mapped through the
// inverse as (m0 x + m2) + m1 y, the taps found by truncation (one less below 0), the fractions in
// single precision (the row's from v rounded to float) and the bilinear sum in double.
class SampledTipSampler {
 public:
  SampledTipSampler(const DabSurface& tip, const Rect& tipBounds, const Matrix3x3d& inverse,
                    bool invert);
  void Row(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  // The same bytes, taking whole tip rows where every position is whole.
  void RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;
  uint32_t At(int32_t x, int32_t y) const;

 private:
  uint32_t Tap(int64_t col, int64_t row) const;

  const uint8_t* mPixels;
  int32_t mRowBytes, mPixelBytes, mWidth, mHeight;
  Matrix3x3d mInverse;
  uint32_t mInvert;
  bool mWhole = false;
  int32_t mShiftX = 0, mShiftY = 0;
};

// The tip weight of the clone-style loops over a 'BGRA' sample: the frame pixel mapped through the
// inverse as m0 x + m1 y + m2, the taps found by floor, the fractions and the bilinear sum in
// double, the result inverted by xor with 255 when asked.
class BgraTipSampler {
 public:
  BgraTipSampler(const DabSurface& tip, const Rect& tipBounds, const Matrix3x3d& inverse,
                 bool invert);
  uint32_t At(int32_t x, int32_t y) const;
  // n weights of row y from column x into chunk slots; whole tip rows where every position is
  // whole (no fraction: the sum is the tap itself plus 0.5, truncated).
  void RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const;

 private:
  uint32_t Tap(int64_t col, int64_t row) const;

  const uint8_t* mPixels;
  int32_t mRowBytes, mPixelBytes, mWidth, mHeight;
  Matrix3x3d mInverse;
  uint32_t mInvert;
  bool mWhole = false;
  int32_t mShiftX = 0, mShiftY = 0;
};

// The sampled loops' two roundings of a position to a pixel, for values within 32 bits; false
// outside them (such a position lies outside every port).
inline bool FloorWithin32(double v, int64_t& out) {
  if (!(v < 2147483648.0 && v > -2147483648.0)) return false;
  const int64_t t = int64_t(v);
  out = double(t) > v ? t - 1 : t;
  return true;
}
// Truncation toward zero, less one below 0 (so -2.0 gives -3).
inline bool TruncLessWithin32(double v, int64_t& out) {
  if (!(v < 2147483648.0 && v > -2147483648.0)) return false;
  out = int64_t(v) - (v < 0 ? 1 : 0);
  return true;
}

// A mode's blend row at a row set (ColorDabLoop.cpp; null for Normal), instantiated for the
// eighteen modes of DabModes.inc.
template <class Mode>
BlendRowFn ChooseBlendRow(DabRowSet set);

// The set-up every loop runs before its first pixel, in this order: the surfaces checked and their
// bounds taken (mapped to proxy coordinates in a composition when the record asks), the dab matrix
// inverted (LException -2 for a zero pivot), the loop rectangle found (soft: the dab's frame bounds
// grown by one pixel; hard: its truncated bounds, at least one pixel wide and high, as 16-bit
// values; clipped to the destination, or inside it by a column and a row step) and written to
// changedRect (mapped to proxy coordinates
// outside a composition), and the undo backup asked for.
struct DabLoopSetup {
  // baseAtOrigin: the base's bounds moved to (0, 0) first, as the sampled loops place it.
  DabLoopSetup(DabRecord& record, DabEdge edge, bool baseAtOrigin = false);

  Rect destBounds, baseBounds, bufferBounds, tipBounds;
  Matrix3x3d inverse;
  int32_t left, top, right, bottom;  // the loop rectangle, right and bottom exclusive
  int32_t firstRow, rowStep;         // after the field mode
  int32_t stride;                    // row bytes of the three frames

  uint8_t* Row(const DabSurface& s, const Rect& bounds, int32_t x, int32_t y) const {
    return s.mPixels + (int64_t(y) - bounds.top) * stride + (int64_t(x) - bounds.left) * 4;
  }
};

}  // namespace dab
