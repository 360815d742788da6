// The matte rasteriser: turns the closed outlines of the rotosplines of one frame into one 8-bit
// channel of a port (the alpha byte of a 32-bit pixel, or the byte of an 8-bit grey pixel, where
// 0 is opaque). Per curve it flattens the outline into edges in a space of 8 x 8 sub-pixels per
// pixel (16.16 fixed point), scan-converts them by the even-odd rule into coverage counts, turns
// each pixel's count into a hole byte (the byte of a pixel as opaque as the part left uncovered),
// inverts it when the inside is to be opaque, and merges it into the matte by the curve's combine
// rule. Motion blur adds the hole bytes of several passes into per-pixel sums averaged at the end
// (AccumBuffer); a feather sends the final bytes through the box filter of FeatherWindow instead of
// writing them.
//
//   Begin (per matte) -> per curve: BeginCurve, RenderShape (once, or per motion-blur sample),
//   EndCurve.
//
// Every pixel is written during a pass without motion blur, so zero coverage of a Replace curve
// resets the whole matte; with motion blur only the accumulated shape bounds are emitted and the
// rest is filled with the zero-coverage byte where that byte changes something (the gap fill).
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

enum MatteCombine : SInt32 { Replace = 0, Union = 1, Cut = 2 };
enum FeatherRamp : SInt32 { TowardClear = 0, TowardOpaque = 1, NoRamp = 2 };
enum MattePathKind : SInt32 { kMatteBezier = 0, kMatteBSpline = 1 };

enum : SInt32 { kMatteFormatArgb = 32, kMatteFormatGrey = 40, kMatteFormatBgra = 'BGRA' };

struct MatteFixedPoint {
  SInt32 x;  // 16.16, absolute pixels of the matte's port
  SInt32 y;
};

struct MattePoint {
  MatteFixedPoint anchor;
  MatteFixedPoint inHandle;   // toward the previous point
  MatteFixedPoint outHandle;  // toward the next point
  SInt32 weight;              // 16.16
};

struct MatteEdge {
  UInt32 link;  // bits 0-23 the next edge (0xFFFFFF none), bit 24 drawn upward
  SInt32 x;     // sub-column at the current sub-row, 16.16
  SInt32 dx;    // change of x per sub-row, 16.16
  SInt32 yEnd;  // sub-row at which the edge stops (exclusive), 16.16
};

// The box of a feather: the per-curve output settings travel with it.
class FeatherKernel {
 public:
  enum : SInt32 { kBox = 1 };
  // Throws -1 for another kind or a radius outside 1 to CurveClass::kMaxFeather.
  FeatherKernel(SInt32 kind, SInt32 radius);

  SInt32 GetRadius() const { return mRadius; }
  SInt32 GetCellCount() const { return mCellCount; }

  SInt32 mKind;
  SInt32 mCombine = Replace;
  SInt32 mRamp = NoRamp;
  SInt32 mSize;
  SInt32 mCellCount;
  SInt32 mRadius;
  SInt32 mPixelFormat = kMatteFormatArgb;
  SInt32 mBytesPerPixel = 4;
  SInt32 mMatteOffset = 0;
  UInt8 mClear = 0;
  UInt8 mOpaque = 255;
};

// The ramp tables of the feather: U raises the soft edge, D lowers it.
const UInt8* FeatherRaiseTable();
const UInt8* FeatherLowerTable();

// The last 2r + 1 rows of a feathered curve's bytes, each widened by r mirrored bytes a side;
// every output pixel is the box average of its (2r + 1)^2 neighbourhood through the ramp.
class FeatherWindow {
 public:
  void Init(UInt8* base, const Rect& bounds, SInt32 rowBytes, SInt32 pixelFormat,
            SInt32 bytesPerPixel, SInt32 matteOffset, UInt8 clear, UInt8 opaque);
  void BeginCurve(FeatherKernel* kernel, SInt32 combine, SInt32 ramp, bool opaqueInside);
  void SetBounds(const Rect& shapeBounds);
  // Rows in non-decreasing order; a row already output throws -1.
  void PutSpan(SInt32 x, SInt32 y, SInt32 length, UInt8 b);
  void ProcessRow();
  void Finish();

 private:
  UInt8* Pixel(SInt32 x, SInt32 y) const {
    return mBase + SInt64(y - mBounds.top) * mRowBytes + SInt64(x - mBounds.left) * mBytesPerPixel +
           mMatteOffset;
  }
  void FillRow(SInt32 y, SInt32 from, SInt32 to);
  void FilterRow(SInt32 yOut);

  UInt8* mBase = nullptr;
  Rect mBounds = {0, 0, 0, 0};
  SInt32 mRowBytes = 0;
  SInt32 mRadius = 0;
  SInt32 mHeight = 0;
  SInt32 mWidth = 0;
  FeatherKernel* mKernel = nullptr;
  SInt32 mCombine = Replace;
  bool mOpaqueInside = false;
  bool mFillOutside = false;
  UInt8 mFillByte = 0;
  UInt8 mZero = 0;
  const UInt8* mRamp = nullptr;
  SInt32 mPadded = 0;
  SInt32 mRows = 0;
  SInt32 mIncomingY = 0;
  bool mBoundsSet = false;
  Rect mClip = {0, 0, 0, 0};
  Rect mGrown = {0, 0, 0, 0};
  SInt32 mClipX = 0;
  SInt32 mClipWidth = 0;
  std::vector<UInt8> mWindow;
  std::vector<UInt8*> mSlots;  // slot j holds row y_in - 2r + j
  std::vector<UInt32> mColumnSums;
  bool mSumsValid = false;  // the sums hold every window row but the incoming one
  SInt32 mPixelFormat = kMatteFormatArgb;
  SInt32 mBytesPerPixel = 4;
  SInt32 mMatteOffset = 0;
  UInt8 mClear = 0;
  UInt8 mOpaque = 255;
};

// Per-pixel sums of the motion-blur passes of one curve.
class AccumBuffer {
 public:
  virtual ~AccumBuffer();
  // False when the sums cannot be had; all of them zero otherwise.
  bool Prepare(const Rect& bounds);

  Rect mBounds = {0, 0, 0, 0};
  std::vector<UInt32> mSums;
  SInt32 mWidth = 0;
  SInt32 mCapacity = 0;
  SInt32 mSumCount = 0;
  Rect mShapeBounds = {0, 0, 0, 0};
  SInt32 mPassCount = 0;
};

class CurveRender {
 public:
  // Mattes the sub-pixel space can hold: 8 sub-rows or sub-columns a pixel, counted in 16 bits.
  static constexpr SInt32 kMaxMatteSize = 4096;
  static constexpr SInt32 kFirstEdgePool = 2500;
  static constexpr SInt32 kEdgePoolGrowth = 750;
  static constexpr SInt32 kMaxSegmentPoints = 2000;
  static constexpr SInt32 kMaxCrossings = 256;

  CurveRender() = default;
  CurveRender(const CurveRender&) = delete;
  CurveRender& operator=(const CurveRender&) = delete;
  virtual ~CurveRender();

  // The matte: its pixel format picks the byte and its sense (an unknown format keeps the last
  // one); the pixels at base, rowBytes apart, cover bounds. Throws -1 for a matte larger than
  // kMaxMatteSize either way or buffers that cannot be had.
  void Begin(SInt32 pixelFormat, const Rect& bounds, void* base, SInt32 rowBytes);
  // False when motion-blur sums cannot be had (the curve is then skipped). Throws -1 for a
  // combine other than Replace, Union and Cut.
  bool BeginCurve(bool accumulate, SInt32 pathKind, SInt32 combine, SInt32 ramp, bool opaqueInside,
                  FeatherKernel* kernel, bool closed);
  void RenderShape(const MattePoint* points, SInt32 count);
  void EndCurve();

  // The matte's bytes, for the feed and tests.
  UInt8 GetClearByte() const { return mClear; }
  UInt8 GetOpaqueByte() const { return mOpaque; }
  // Passes averaged into the last motion-blurred curve.
  SInt32 GetAccumulatedPasses() const { return mAccum.mPassCount; }

  // Exposed for tests of the flattening: the polyline of one cubic segment (16.16 points).
  static void FlattenBezier(const MatteFixedPoint& p0, const MatteFixedPoint& p1,
                            const MatteFixedPoint& p2, const MatteFixedPoint& p3,
                            std::vector<MatteFixedPoint>& out);
  static void WeightedCorners(const MattePoint& p0, const MattePoint& p1, const MattePoint& p2,
                              const MattePoint& p3, MattePoint& a, MattePoint& b);

 private:
  Rect BuildEdges();
  void EnterSegment(const MatteFixedPoint (&p)[4], Rect& shape, bool& any);
  MatteFixedPoint ToSubPixels(const MatteFixedPoint& p) const;
  void AddEdge(const MatteFixedPoint& point);
  void AddCoverage(SInt32 x0, SInt32 x1);
  void FlushRow(SInt32 row);
  void AddRowSpan(SInt32 x, SInt32 y, SInt32 length, UInt8 b);
  void PutSpan(SInt32 x, SInt32 y, SInt32 length, UInt8 b);
  void FillGapTo(SInt32 x, SInt32 y, UInt8 b);
  void WriteBytes(SInt32 x, SInt32 y, SInt32 length, UInt8 b, bool plain);
  UInt8 Combine(UInt8 d, UInt8 b) const;

  // The matte.
  SInt32 mHeight = 0;
  SInt32 mWidth = 0;
  SInt32 mRowBytes = 0;
  Rect mBounds = {0, 0, 0, 0};
  UInt8* mBase = nullptr;
  SInt32 mBytesPerPixel = 4;
  SInt32 mMatteOffset = 0;
  UInt8 mClear = 0;
  UInt8 mOpaque = 255;
  // Edges.
  std::vector<MatteEdge> mEdges;
  SInt32 mEdgeCapacity = 0;
  SInt32 mNextEdge = 0;
  SInt32 mSubRows = 0;
  SInt32 mSubColumns = 0;
  MatteFixedPoint mPen = {0, 0};  // sub-pixel space
  std::vector<UInt32> mCoverage;
  std::vector<UInt32> mBuckets;
  SInt32 mPixelFormat = kMatteFormatArgb;
  SInt32 mCursorX = 0;
  SInt32 mCursorY = 0;
  // The curve.
  FeatherKernel* mKernel = nullptr;
  FeatherWindow mFeather;
  SInt32 mRamp = NoRamp;
  SInt32 mPathKind = kMatteBezier;
  SInt32 mCombine = Replace;
  bool mOpaqueInside = false;
  bool mAccumulate = false;
  bool mGapFill = false;
  UInt8 mGapByte = 0;
  const MattePoint* mPoints = nullptr;
  SInt32 mPointCount = 0;
  bool mClosed = false;
  AccumBuffer mAccum;
};
