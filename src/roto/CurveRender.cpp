// The scan conversion, the coverage-to-byte rule, the motion-blur average and the matte path
// flattening of CurveRender.
#include "roto/CurveRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/classlib/LException.h"

namespace {

// Doubles as the end-of-list mark and as the mask that strips the direction bit from a link, so no
// edge may have this index. kMaxEdges caps the pool at the same number, which keeps the highest
// index one below it.
constexpr UInt32 kNoEdge = 0xFFFFFF;
constexpr UInt32 kEdgeUp = 1u << 24;
constexpr SInt32 kMaxEdges = 0xFFFFFF;  // the link word holds 24 bits of index

// Fixed-point products and quotients go through double and truncate toward zero; a value past the
// 32-bit range saturates rather than wrapping (only outlines far off any matte get there).
SInt32 TruncToInt32(double v) {
  // Only NaN differs from itself. It and the two range limits are tested before the cast because
  // converting such a double to an integer is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return SInt32(v);
}

// Signed 16.16 values wrap when the rule adds them, so the sum is taken unsigned.
SInt32 WrapAdd(SInt32 a, SInt32 b) { return SInt32(UInt32(a) + UInt32(b)); }

// The ceiling of a 16.16 value as the signed 16-bit whole part the scan counts in.
SInt32 CeilWhole16(SInt32 v) { return SInt16(SInt32(UInt32(v) + 0xFFFFu) >> 16); }

// The parameters are 64-bit so that the sum of two extreme 32-bit values cannot overflow. The
// shift rounds down, not toward zero: Half(-3, 0) is -2.
SInt32 Half(SInt64 a, SInt64 b) { return SInt32((a + b) >> 1); }

MatteFixedPoint Mid(const MatteFixedPoint& a, const MatteFixedPoint& b) {
  return {Half(a.x, b.x), Half(a.y, b.y)};
}

SInt16 ClampRect16(SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32768, 32767)); }

bool RectIsEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// An inverted overlap comes back as the zero rectangle, so loops from top to bottom over the
// result do not run.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
         std::min(a.right, b.right)};
  if (RectIsEmpty(r)) return Rect{0, 0, 0, 0};
  return r;
}

struct Piece {
  MatteFixedPoint p[4];
  SInt32 depth;
};

// l1 and l2 are the inner control points of the left half, r1 and r2 those of the right half; mid
// is the point of the curve that both halves share.
struct Halves {
  MatteFixedPoint l1, m, r2, l2, r1, mid;
};

// De Casteljau subdivision at t = 1/2. For x values 0, 8, 8, 0: l1 = 4, m = 8, r2 = 4, then l2 =
// r1 = 6 and mid = 6.
Halves Split(const MatteFixedPoint (&p)[4]) {
  Halves h;
  h.l1 = Mid(p[0], p[1]);
  h.m = Mid(p[1], p[2]);
  h.r2 = Mid(p[2], p[3]);
  h.l2 = Mid(h.l1, h.m);
  h.r1 = Mid(h.m, h.r2);
  h.mid = Mid(h.l2, h.r1);
  return h;
}

// The distance of a piece's midpoint from its chord, 16.16. A piece whose ends meet has no chord;
// the midpoint's larger offset from the ends stands in for it.
SInt64 Flatness(const MatteFixedPoint (&p)[4], const MatteFixedPoint& mid) {
  // The distance is the cross product of the midpoint's offset with the chord's unit vector (ux,
  // uy), itself 16.16. For a level chord 10 pixels long and a midpoint 2 pixels off it, ux = 65536
  // and uy = 0, so the result is 131072, or 2.0.
  const double dx = double(p[3].x) - double(p[0].x);
  const double dy = double(p[3].y) - double(p[0].y);
  const double len = std::trunc(std::sqrt(dx * dx + dy * dy));
  const double my = double(mid.y) - double(p[0].y);
  const double mx = double(mid.x) - double(p[0].x);
  if (len == 0.0) return SInt64(std::max(std::fabs(mx), std::fabs(my)));
  const double ux = std::trunc(dx / len * 65536.0);
  const double uy = std::trunc(dy / len * 65536.0);
  const double a = std::trunc(my * ux / 65536.0);
  const double b = std::trunc(mx * uy / 65536.0);
  return SInt64(std::fabs(a - b));
}

constexpr SInt64 kFlatEnough = 0x2000;  // 1/8 pixel
// Bounds the output: at most 2^7 = 128 pieces of two points each plus the start, 257 points, well
// under kMaxSegmentPoints. The stack in FlattenBezier is sized by this depth too.
constexpr SInt32 kMaxDepth = 7;

}  // namespace

CurveRender::~CurveRender() = default;

void CurveRender::Begin(SInt32 pixelFormat, const Rect& bounds, void* base, SInt32 rowBytes) {
  switch (pixelFormat) {
    case kMatteFormatArgb:
      mBytesPerPixel = 4, mMatteOffset = 0, mClear = 0, mOpaque = 255;
      break;
    case kMatteFormatBgra:
      mBytesPerPixel = 4, mMatteOffset = 3, mClear = 0, mOpaque = 255;
      break;
    case kMatteFormatGrey:
      mBytesPerPixel = 1, mMatteOffset = 0, mClear = 255, mOpaque = 0;
      break;
    default:
      break;  // keeps the previous description
  }
  mPixelFormat = pixelFormat;
  const SInt32 width = SInt32(bounds.right) - bounds.left;
  const SInt32 height = SInt32(bounds.bottom) - bounds.top;
  // At the limit of 4096 pixels there are 32768 sub-rows, numbered 0 to 32767, the largest number
  // CeilWhole16 can return in its 16 bits.
  if (width < 0 || height < 0 || width > kMaxMatteSize || height > kMaxMatteSize)
    ThrowLException(kGenericError, "matte rasteriser: matte of {} x {} pixels, at most {} a side",
                    width, height, kMaxMatteSize);
  // An empty matte may come with a null base, since no pixel of it is ever addressed.
  if ((width > 0 && height > 0) && (base == nullptr || rowBytes < width * mBytesPerPixel))
    ThrowLException(kGenericError, "matte rasteriser: row of {} bytes for {} pixels", rowBytes,
                    width);
  mBounds = bounds;
  mWidth = width;
  mHeight = height;
  mRowBytes = rowBytes;
  mBase = static_cast<UInt8*>(base);
  mSubRows = 8 * height;
  mSubColumns = 8 * width;
  try {
    mBuckets.assign(size_t(mSubRows), kNoEdge);
    mEdges.assign(size_t(kFirstEdgePool), MatteEdge{});
    mCoverage.assign(size_t(width), 0);
  } catch (const std::bad_alloc&) {
    ThrowLException(kGenericError, "matte rasteriser: no memory for a {} x {} matte", width,
                    height);
  }
  // Must stay equal to the size of mEdges: AddEdge compares the next index with this count, not
  // with the vector.
  mEdgeCapacity = kFirstEdgePool;
  mNextEdge = 0;
  // The feather is handed the same geometry and byte sense, so this has to follow the assignments
  // above.
  mFeather.Init(mBase, mBounds, mRowBytes, mPixelFormat, mBytesPerPixel, mMatteOffset, mClear,
                mOpaque);
}

bool CurveRender::BeginCurve(bool accumulate, SInt32 pathKind, SInt32 combine, SInt32 ramp,
                             bool opaqueInside, FeatherKernel* kernel, bool closed) {
  if (combine != Replace && combine != Union && combine != Cut)
    ThrowLException(kGenericError, "matte rasteriser: combine {}, 0 to 2 allowed", combine);
  mAccumulate = accumulate;
  mPathKind = pathKind;
  mCombine = combine;
  mRamp = ramp;
  mOpaqueInside = opaqueInside;
  // The kernel is borrowed, not copied. RenderShape, PutSpan and EndCurve all test this pointer,
  // so the kernel must live until EndCurve returns.
  mKernel = kernel;
  mClosed = closed;
  // Zero coverage writes z; where z cannot change the matte under the combine, gaps stay as
  // they are.
  const UInt8 z = opaqueInside ? mClear : mOpaque;
  // Example with clear 0 and opaque 255: an opaque inside gives z = 0. Union takes max(d, 0) = d,
  // so gaps can be left alone; Cut takes min(d, 0) = 0, so they must be written.
  mGapFill =
      combine == Replace || (combine == Cut && z == mClear) || (combine == Union && z == mOpaque);
  // Already has the sense of the final matte byte, so FillGapTo must not invert it again. It can
  // also bypass Combine, because wherever mGapFill holds, combining with z yields z.
  mGapByte = z;
  if (accumulate && !mAccum.Prepare(mBounds)) return false;
  return true;
}

bool AccumBuffer::Prepare(const Rect& bounds) {
  mBounds = bounds;
  mWidth = SInt32(bounds.right) - bounds.left;
  const SInt32 needed = mWidth * (SInt32(bounds.bottom) - bounds.top);
  // A buffer that is too small is freed before the larger one is requested, so the two are never
  // held together. One that is large enough is reused.
  if (!mSums.empty() && mCapacity < needed) {
    mSums = std::vector<UInt32>();
    mCapacity = 0;
  }
  if (mSums.empty()) {
    try {
      mSums.assign(size_t(needed), 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    mCapacity = needed;
  }
  std::fill(mSums.begin(), mSums.end(), 0);
  mSumCount = needed;
  // Zero makes the next RenderShape take its shape bounds as they are instead of uniting them with
  // those of an earlier curve.
  mPassCount = 0;
  return true;
}

AccumBuffer::~AccumBuffer() = default;

// Each call is one complete pass: it clears the edge and coverage buffers, builds the edges, then
// scans them. Without motion blur the rows go straight to the matte or the feather; with it they
// only add to the sums, and EndCurve emits the result.
void CurveRender::RenderShape(const MattePoint* points, SInt32 count) {
  mCursorX = mBounds.left;
  mCursorY = mBounds.top;
  if (mKernel) mFeather.BeginCurve(mKernel, mCombine, mRamp, mOpaqueInside);
  mPoints = points;
  // Null points count as an empty outline. The scan still runs, so every row goes out with zero
  // coverage.
  mPointCount = points ? count : 0;
  std::fill(mCoverage.begin(), mCoverage.end(), 0);
  std::fill(mBuckets.begin(), mBuckets.end(), kNoEdge);
  mNextEdge = 0;
  const Rect shape = BuildEdges();
  if (mAccumulate) {
    ++mAccum.mPassCount;
    if (mAccum.mPassCount == 1) {
      mAccum.mShapeBounds = shape;
    } else {
      Rect& a = mAccum.mShapeBounds;
      a = Rect{std::min(a.top, shape.top), std::min(a.left, shape.left),
               std::max(a.bottom, shape.bottom), std::max(a.right, shape.right)};
    }
  } else if (mKernel) {
    mFeather.SetBounds(shape);
  }

  UInt32 active = kNoEdge;
  SInt32 xs[kMaxCrossings];
  SInt32 s = 0;
  // Edges that reach below the matte would keep the scan going, but every row past the matte's
  // last is discarded, so the scan ends there.
  for (; s < mSubRows; ++s) {
    if (s < mSubRows) {
      for (UInt32 e = mBuckets[size_t(s)]; e != kNoEdge;) {
        MatteEdge& edge = mEdges[e];
        // The successor has to be read first, because the next line relinks this edge into the
        // active list.
        const UInt32 next = edge.link & kNoEdge;
        edge.link = (edge.link & kEdgeUp) | active;
        active = e;
        e = next;
      }
      mBuckets[size_t(s)] = kNoEdge;
    }
    const SInt64 here = SInt64(s) * 65536;
    // The link word holds the direction bit above the index, so unlinking keeps it.
    for (UInt32 e = active, prev = kNoEdge; e != kNoEdge;) {
      const UInt32 next = mEdges[e].link & kNoEdge;
      // The end is exclusive, so a vertex shared by two edges counts once: an edge from 8.0 to
      // 16.0 crosses sub-rows 8 to 15 and its successor starts at 16. Removal must come between
      // insertion and collection, since an edge from 3.2 to 3.7 enters at sub-row 4 and has to
      // leave again without giving a crossing.
      if (SInt64(mEdges[e].yEnd) <= here) {
        if (prev == kNoEdge)
          active = next;
        else
          mEdges[prev].link = (mEdges[prev].link & kEdgeUp) | next;
      } else {
        prev = e;
      }
      e = next;
    }
    SInt32 n = 0;
    for (UInt32 e = active; e != kNoEdge; e = mEdges[e].link & kNoEdge) {
      if (n < kMaxCrossings) xs[n++] = CeilWhole16(mEdges[e].x);
    }
    // Crossings are consumed in pairs, so an odd count gives up the last one collected.
    if (n & 1) --n;
    // Insertion sort keeps equal crossings in the order they were collected.
    for (SInt32 i = 1; i < n; ++i) {
      const SInt32 v = xs[i];
      SInt32 j = i - 1;
      while (j >= 0 && xs[j] > v) {
        xs[j + 1] = xs[j];
        --j;
      }
      xs[j + 1] = v;
    }
    // Even-odd rule: sorted crossings 8, 24, 40, 56 fill 8 to 24 and 40 to 56 and leave 24 to 40
    // as a hole.
    for (SInt32 i = 0; i + 1 < n; i += 2) AddCoverage(xs[i], xs[i + 1]);
    // Sub-rows 8 to 15 together make pixel row 1, which goes out after the eighth of them.
    if ((s & 7) == 7) FlushRow(s >> 3);
    // The step comes after the crossings are taken, because AddEdge stores x for the edge's first
    // sub-row, not for the one before it.
    for (UInt32 e = active; e != kNoEdge; e = mEdges[e].link & kNoEdge)
      mEdges[e].x = WrapAdd(mEdges[e].x, mEdges[e].dx);
  }
  if ((s & 7) != 0) FlushRow(s >> 3);
}

// Adds the half-open span x0 to x1 of one sub-row to the counts. A span from 5 to 19 gives pixel 0
// three sub-columns, pixel 1 eight and pixel 2 three, 14 in all.
void CurveRender::AddCoverage(SInt32 x0, SInt32 x1) {
  if (x1 <= 0 || x0 >= mSubColumns) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, mSubColumns);
  if (x1 <= x0) return;
  const SInt32 first = x0 >> 3, last = x1 >> 3;
  if (first == last) {
    mCoverage[size_t(first)] += UInt32(x1 - x0);
    return;
  }
  mCoverage[size_t(first)] += UInt32(8 - (x0 & 7));
  for (SInt32 px = first + 1; px < last; ++px) mCoverage[size_t(px)] += 8;
  // When x1 is a multiple of 8, last is the pixel after the span. At the right border that index
  // equals the width, so without this test the write would run past mCoverage.
  if (x1 & 7) mCoverage[size_t(last)] += UInt32(x1 & 7);
}

// A full pixel counts 8 x 8 = 64. Half covered, c = 32, gives a = 8160 >> 6 = 127: the hole byte
// is 127 where clear is 255, and 255 - 127 = 128 where clear is 0.
void CurveRender::FlushRow(SInt32 row) {
  for (SInt32 x = 0; x < mWidth; ++x) {
    const UInt32 c = mCoverage[size_t(x)];
    UInt8 h;
    if (c == 0) {
      h = mOpaque;
    } else if (c >= 64) {
      h = mClear;
    } else {
      const UInt32 a = (c * 256 - c) >> 6;  // floor(255 c / 64)
      h = UInt8(mClear == 255 ? a : 255 - a);
    }
    AddRowSpan(x, row, 1, h);
  }
  // The counts belong to a single pixel row and must be zero before the next sub-row adds to them.
  std::fill(mCoverage.begin(), mCoverage.end(), 0);
}

// x and y count from the matte's top left corner here, while PutSpan takes absolute port
// coordinates. The sums receive the hole byte before any inversion, which PutSpan applies once to
// the average.
void CurveRender::AddRowSpan(SInt32 x, SInt32 y, SInt32 length, UInt8 b) {
  if (y < 0 || y >= mHeight || x >= mWidth || SInt64(x) + length <= 0) return;
  SInt32 end = SInt32(std::min<SInt64>(SInt64(x) + length, mWidth));
  x = std::max(x, 0);
  if (mAccumulate) {
    UInt32* sum = mAccum.mSums.data() + SInt64(y) * mWidth;
    for (SInt32 i = x; i < end; ++i) sum[i] += b;
    return;
  }
  PutSpan(mBounds.left + x, mBounds.top + y, end - x, b);
}

// Union keeps the more opaque byte and Cut the clearer one, whichever end of the scale is opaque.
// With d = 100 and b = 40, Union gives 100 if opaque is 255 and 40 if opaque is 0.
UInt8 CurveRender::Combine(UInt8 d, UInt8 b) const {
  const bool opaqueHigh = mOpaque > mClear;
  switch (mCombine) {
    case Union:
      return opaqueHigh ? std::max(d, b) : std::min(d, b);
    case Cut:
      return opaqueHigh ? std::min(d, b) : std::max(d, b);
    default:
      return b;
  }
}

void CurveRender::WriteBytes(SInt32 x, SInt32 y, SInt32 length, UInt8 b, bool plain) {
  if (y < mBounds.top || y >= mBounds.bottom || length <= 0) return;
  const SInt32 from = std::max<SInt32>(x, mBounds.left);
  const SInt32 to = std::min<SInt32>(x + length, mBounds.right);
  if (from >= to) return;
  UInt8* p = mBase + SInt64(y - mBounds.top) * mRowBytes +
             SInt64(from - mBounds.left) * mBytesPerPixel + mMatteOffset;
  // Steps a whole pixel at a time, so the colour bytes of a 32-bit pixel stay untouched.
  for (SInt32 i = from; i < to; ++i, p += mBytesPerPixel) *p = plain ? b : Combine(*p, b);
}

void CurveRender::PutSpan(SInt32 x, SInt32 y, SInt32 length, UInt8 b) {
  // Clear and opaque are 0 and 255 in one order or the other, so the subtraction swaps them and
  // mirrors the values between.
  if (mOpaqueInside) b = UInt8(255 - b);
  if (mKernel) {
    mFeather.PutSpan(x, y, length, b);
    return;
  }
  // Anything skipped since the last span is filled first, so spans must arrive top to bottom and
  // left to right. After a full row the cursor stands at the right border; moving on to the next
  // row then writes nothing.
  if (mGapFill && (x != mCursorX || y != mCursorY)) FillGapTo(x, y, mGapByte);
  WriteBytes(x, y, length, b, false);
  mCursorX = x + length;
  mCursorY = y;
}

// Fills from the cursor up to, but not including, x in row y. In a matte spanning columns 0 to 19,
// going from (10, 2) to (4, 4) writes columns 10 to 19 of row 2, all of row 3 and columns 0 to 3
// of row 4.
void CurveRender::FillGapTo(SInt32 x, SInt32 y, UInt8 b) {
  while (mCursorY < y) {
    WriteBytes(mCursorX, mCursorY, mBounds.right - mCursorX, b, true);
    mCursorX = mBounds.left;
    ++mCursorY;
  }
  WriteBytes(mCursorX, y, x - mCursorX, b, true);
  mCursorX = x;
  mCursorY = y;
}

void CurveRender::EndCurve() {
  const SInt32 n = mAccum.mPassCount;
  // Without a pass there is nothing to average, and the division by n below would fail.
  if (mAccumulate && n > 0) {
    // Runs of wholly clear or wholly opaque pixels go out as one span each.
    const Rect a = Intersect(mAccum.mShapeBounds, mBounds);
    // Bytes lie between 0 and 255, so a sum reaches either of these values only if every pass gave
    // that same byte.
    const UInt32 allClear = UInt32(n) * mClear, allOpaque = UInt32(n) * mOpaque;
    for (SInt32 y = a.top; y < a.bottom; ++y) {
      const UInt32* row = mAccum.mSums.data() + SInt64(y - mBounds.top) * mWidth;
      for (SInt32 x = a.left; x < a.right;) {
        const UInt32 sum = row[x - mBounds.left];
        SInt32 run = 1;
        if (sum == allClear || sum == allOpaque)
          while (x + run < a.right && row[x + run - mBounds.left] == sum) ++run;
        // The average truncates: three passes of 255, 255 and 0 give 510 / 3 = 170.
        PutSpan(x, y, run, UInt8(sum / UInt32(n)));
        x += run;
      }
    }
  }
  if (mKernel) {
    mFeather.Finish();
  } else if (mGapFill && (mCursorX != mBounds.right || mCursorY != mBounds.bottom - 1)) {
    // Covers what lies after the last span, down to the bottom right corner. After an unblurred
    // pass the cursor is already there, so this matters for blurred curves, whose spans stop at
    // the shape bounds.
    FillGapTo(mBounds.right, mBounds.bottom - 1, mGapByte);
  }
}

// ---- Matte path flattening ----

void CurveRender::WeightedCorners(const MattePoint& p0, const MattePoint& p1, const MattePoint& p2,
                                  const MattePoint& p3, MattePoint& a, MattePoint& b) {
  // The added 65536 is a weight of 1.0. With all weights 1.0 each fraction is 1/3 (21845), and the
  // anchor becomes (p0 + 4 p1 + p2) / 6, the uniform cubic B-spline. A weight of 0 at p1 makes ta
  // and tb zero, which puts the segment's start on that corner.
  auto fraction = [](SInt32 w, SInt32 u, SInt32 v) {
    return TruncToInt32(double(w) / (double(u) + double(v) + 65536.0) * 65536.0);
  };
  const SInt32 ta = fraction(p1.weight, p0.weight, p1.weight);
  const SInt32 tb = fraction(p1.weight, p1.weight, p2.weight);
  const SInt32 tc = fraction(p2.weight, p1.weight, p2.weight);
  const SInt32 td = fraction(p2.weight, p2.weight, p3.weight);
  // mix(a, b, t): the point at fraction t of the way from b to a.
  auto mix = [](SInt32 u, SInt32 v, SInt32 t) {
    return WrapAdd(TruncToInt32(double(u) * double(t) / 65536.0),
                   TruncToInt32(double(v) * (65536.0 - double(t)) / 65536.0));
  };
  auto mixPoint = [&](const MatteFixedPoint& u, const MatteFixedPoint& v, SInt32 t) {
    return MatteFixedPoint{mix(u.x, v.x, t), mix(u.y, v.y, t)};
  };
  a = MattePoint{};
  b = MattePoint{};
  a.inHandle = mixPoint(p0.anchor, p1.anchor, ta);
  a.outHandle = mixPoint(p2.anchor, p1.anchor, tb);
  b.inHandle = mixPoint(p1.anchor, p2.anchor, tc);
  b.outHandle = mixPoint(p3.anchor, p2.anchor, td);
  // Taking the midpoint of the two handles gives the curve one tangent on both sides of the join.
  // Since b here is computed from the same inputs as a of the next segment, adjoining segments
  // meet exactly.
  a.anchor = Mid(a.inHandle, a.outHandle);
  b.anchor = Mid(b.inHandle, b.outHandle);
}

void CurveRender::FlattenBezier(const MatteFixedPoint& p0, const MatteFixedPoint& p1,
                                const MatteFixedPoint& p2, const MatteFixedPoint& p3,
                                std::vector<MatteFixedPoint>& out) {
  out.clear();
  auto same = [](const MatteFixedPoint& a, const MatteFixedPoint& b) {
    return a.x == b.x && a.y == b.y;
  };
  // Both handles rest on their anchors, so the segment is a straight line and two points describe
  // it.
  if (same(p0, p1) && same(p2, p3)) {
    out.push_back(p0);
    out.push_back(p3);
    return;
  }
  auto append = [&](const MatteFixedPoint& p) {
    if (SInt32(out.size()) >= kMaxSegmentPoints)
      ThrowLException(kGenericError, "matte rasteriser: segment of more than {} points",
                      kMaxSegmentPoints);
    out.push_back(p);
  };
  append(p0);
  // Eight entries suffice: each split replaces one piece by two, and a chain of splits down to
  // depth 7 leaves at most 1 + 7 pieces waiting.
  Piece stack[8];
  SInt32 top = 0;
  stack[top++] = Piece{{p0, p1, p2, p3}, 0};
  while (top > 0) {
    const Piece piece = stack[--top];
    const Halves h = Split(piece.p);
    // The whole segment always splits once; a half splits while it is not flat and not too deep.
    const bool split =
        piece.depth == 0 || (piece.depth < kMaxDepth && Flatness(piece.p, h.mid) >= kFlatEnough);
    // The forced first split is needed because an S-shaped segment can have its midpoint right on
    // the chord and would pass for flat despite its bulges.
    if (split) {
      // The right half is pushed first so that the left half is popped first, which keeps the
      // points in order along the curve.
      stack[top++] = Piece{{h.mid, h.r1, h.r2, piece.p[3]}, piece.depth + 1};
      stack[top++] = Piece{{piece.p[0], h.l1, h.l2, h.mid}, piece.depth + 1};
    } else {
      // The piece's start is left out, as it was appended by the piece before or as p0.
      append(h.mid);
      append(piece.p[3]);
    }
  }
}

MatteFixedPoint CurveRender::ToSubPixels(const MatteFixedPoint& p) const {
  auto convert = [](SInt32 v, SInt32 origin) {
    // The matte's origin is taken off in 64 bits, then the factor 8 turns pixels into sub-pixels.
    // With left = 10, x = 10.5 leaves 0.5 and becomes 4.0 sub-columns.
    const SInt64 d = SInt64(v) - SInt64(origin) * 65536;
    // 0x0FFFE000 times 8 is 0x7FFF0000, or 32767.0. Anything above would have a ceiling of 32768,
    // which CeilWhole16 would wrap to a negative row.
    if (d >= 0x0FFFE000) return SInt32(0x7FFF0000);
    if (d <= -0x10000000) return INT32_MIN;
    return SInt32(d * 8);
  };
  return MatteFixedPoint{convert(p.x, mBounds.left), convert(p.y, mBounds.top)};
}

void CurveRender::AddEdge(const MatteFixedPoint& point) {
  const MatteFixedPoint q = ToSubPixels(point);
  const bool up = q.y < mPen.y;
  const MatteFixedPoint upper = up ? q : mPen;
  const MatteFixedPoint lower = up ? mPen : q;
  // The pen moves before any early return, so an edge that is dropped still leaves the next one
  // starting at the right point.
  mPen = q;
  // Edges are sampled on whole sub-rows, so one whose upper end is at 2.25 is first crossed at
  // sub-row 3.
  SInt32 r = CeilWhole16(upper.y);
  if (r < 0) {
    r = 0;
    if (lower.y < 0) return;  // wholly above the matte
  }
  // Level edges cross no sub-row, and dropping them here also keeps the slope below from dividing
  // by zero.
  if (r >= mSubRows || lower.y == upper.y) return;
  if (mNextEdge >= mEdgeCapacity) {
    if (mEdgeCapacity + kEdgePoolGrowth > kMaxEdges)
      ThrowLException(kGenericError, "matte rasteriser: outline of more than {} edges", kMaxEdges);
    try {
      // Growing may move the array. Buckets and links hold indices, not pointers, so they stay
      // valid; the reference to the new edge is taken only afterwards.
      mEdges.resize(size_t(mEdgeCapacity + kEdgePoolGrowth));
    } catch (const std::bad_alloc&) {
      ThrowLException(kGenericError, "matte rasteriser: no memory for {} edges",
                      mEdgeCapacity + kEdgePoolGrowth);
    }
    mEdgeCapacity += kEdgePoolGrowth;
  }
  MatteEdge& e = mEdges[size_t(mNextEdge)];
  const double dx = std::trunc((double(lower.x) - double(upper.x)) /
                               (double(lower.y) - double(upper.y)) * 65536.0);
  e.dx = TruncToInt32(dx);
  // Moves x from the upper end to sub-row r. From (4.0, 2.25) to (12.0, 6.25) the slope is 2.0 and
  // r is 3, so x starts at 4.0 + 0.75 * 2.0 = 5.5.
  e.x = WrapAdd(upper.x,
                TruncToInt32((double(r) * 65536.0 - double(upper.y)) * double(e.dx) / 65536.0));
  e.yEnd = lower.y;
  e.link = mBuckets[size_t(r)] | (up ? kEdgeUp : 0);
  mBuckets[size_t(r)] = UInt32(mNextEdge);
  ++mNextEdge;
}

// Grows the shape bounds by the box of the four control points, which encloses the curve. Segments
// wholly above or below the matte add no edges, but those to its left or right do, since a span
// can begin left of the matte and reach into it.
void CurveRender::EnterSegment(const MatteFixedPoint (&p)[4], Rect& shape, bool& any) {
  SInt32 minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const MatteFixedPoint& q : p) {
    minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
  }
  // Top and left round down, bottom and right round up, so partly touched pixels are included:
  // 3.25 to 7.25 becomes 3 to 8. The upper ends are widened so that adding 0xFFFF cannot overflow.
  const Rect r{ClampRect16(minY >> 16), ClampRect16(minX >> 16),
               ClampRect16((SInt64(maxY) + 0xFFFF) >> 16),
               ClampRect16((SInt64(maxX) + 0xFFFF) >> 16)};
  if (!any) {
    shape = r;
    any = true;
  } else {
    shape = Rect{std::min(shape.top, r.top), std::min(shape.left, r.left),
                 std::max(shape.bottom, r.bottom), std::max(shape.right, r.right)};
  }
  // A segment that no sub-row of the matte crosses cannot change a pixel.
  if (!(r.top < mBounds.bottom && r.bottom > mBounds.top)) return;
  std::vector<MatteFixedPoint> line;
  FlattenBezier(p[0], p[1], p[2], p[3], line);
  // The pen is set afresh for each segment, so a skipped neighbour leaves no stray edge across the
  // gap.
  mPen = ToSubPixels(line.front());
  for (size_t i = 1; i < line.size(); ++i) AddEdge(line[i]);
}

Rect CurveRender::BuildEdges() {
  const SInt32 n = mPointCount;
  const bool bspline = mPathKind == kMatteBSpline;
  // Too few points give no edges and an empty shape.
  if (n < (bspline ? 3 : 2)) return Rect{0, 0, 0, 0};
  const SInt32 segments = mClosed ? n : n - 1;
  Rect shape{0, 0, 0, 0};
  bool any = false;
  MatteFixedPoint first{}, last{};
  for (SInt32 i = 0; i < segments; ++i) {
    MatteFixedPoint p[4];
    if (!bspline) {
      const MattePoint& a = mPoints[i];
      const MattePoint& b = mPoints[(i + 1) % n];
      p[0] = a.anchor, p[1] = a.outHandle, p[2] = b.inHandle, p[3] = b.anchor;
    } else {
      auto at = [&](SInt32 k) -> const MattePoint& {
        // The remainder of a negative number is negative in C++, hence the added n: with five
        // points, k = -1 gives -1 + 5 = 4, the last one.
        if (mClosed) return mPoints[((k % n) + n) % n];
        // An open path has no neighbour beyond its ends, so the end point is used again in its
        // place.
        return mPoints[std::clamp(k, 0, n - 1)];
      };
      MattePoint a, b;
      WeightedCorners(at(i - 1), at(i), at(i + 1), at(i + 2), a, b);
      p[0] = a.anchor, p[1] = a.outHandle, p[2] = b.inHandle, p[3] = b.anchor;
    }
    if (i == 0) first = p[0];
    last = p[3];
    EnterSegment(p, shape, any);
  }
  // An open path is closed with a straight edge, because the even-odd pairing needs an outline
  // that returns to its start. The shape need not grow, as both ends already lie within it.
  if (!mClosed) {
    mPen = ToSubPixels(last);
    AddEdge(first);
  }
  return shape;
}
