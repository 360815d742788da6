// The box feather of a matte. The window keeps the last 2r + 1 rows of a curve's bytes; the row
// in its centre slot is output, each pixel the truncated mean of its (2r + 1)^2 neighbourhood, the
// neighbourhood mirrored at the matte's edges (the edge pixel repeated). The mean goes through a
// ramp table that moves the soft edge in or out, then merges by the curve's combine rule.
#include <algorithm>
#include <new>

#include "platform/classlib/LException.h"
#include "roto/CurveClass.h"
#include "roto/CurveRender.h"

namespace {

// Both tables map a mean of 0 to 255 to another byte and keep 0 and 255 fixed. Integer division
// truncates.
struct RampTables {
  UInt8 raise[256];
  UInt8 lower[256];
  RampTables() {
    // The slope is 1.7: raising reaches 255 at 150, lowering starts at 105 and ends at 254.
    for (int b = 0; b < 256; ++b) {
      // A mean of 100 is raised to 170.
      raise[b] = UInt8(b < 150 ? 17 * b / 10 : 255);
      // A mean of 200 is lowered to 17 * 95 / 10 = 161. 255 needs its own case, because the
      // formula would give it 255 but a full interior must not depend on rounding.
      lower[b] = UInt8(b < 105 ? 0 : b == 255 ? 255 : 17 * (b - 105) / 10);
    }
  }
};

// Built on the first call and kept for the run, so pointers into the tables stay valid.
const RampTables& Ramps() {
  static const RampTables tables;
  return tables;
}

// An empty overlap comes back as the zero rectangle, so callers never see a negative width or
// height.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
         std::min(a.right, b.right)};
  if (r.left >= r.right || r.top >= r.bottom) return Rect{0, 0, 0, 0};
  return r;
}

// Computed in 32 bits and clamped, because a Rect holds 16-bit coordinates that would wrap near
// the limits.
Rect Grow(const Rect& r, SInt32 by) {
  auto c = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
  return Rect{c(r.top - by), c(r.left - by), c(r.bottom + by), c(r.right + by)};
}

}  // namespace

const UInt8* FeatherRaiseTable() { return Ramps().raise; }
const UInt8* FeatherLowerTable() { return Ramps().lower; }

// A radius of 3 gives a size of 7 and 49 cells. Radius 0 is refused, so a curve without feather
// cannot come through here.
FeatherKernel::FeatherKernel(SInt32 kind, SInt32 radius) : mKind(kind) {
  if (kind != kBox)
    ThrowLException(kGenericError, "feather: kernel kind {}, only the box ({}) known", kind,
                    SInt32(kBox));
  if (radius < 1 || radius > CurveClass::kMaxFeather)
    ThrowLException(kGenericError, "feather: radius {} pixels, 1 to {} allowed", radius,
                    CurveClass::kMaxFeather);
  mRadius = radius;
  mSize = 2 * radius + 1;
  mCellCount = mSize * mSize;
}

// Drops the buffers and the kernel of earlier work, so BeginCurve must follow before any bounds or
// spans.
void FeatherWindow::Init(UInt8* base, const Rect& bounds, SInt32 rowBytes, SInt32 pixelFormat,
                         SInt32 bytesPerPixel, SInt32 matteOffset, UInt8 clear, UInt8 opaque) {
  mWindow = std::vector<UInt8>();
  mSlots = std::vector<UInt8*>();
  mColumnSums = std::vector<UInt32>();
  mBase = base;
  mBounds = bounds;
  mRowBytes = rowBytes;
  mHeight = SInt32(bounds.bottom) - bounds.top;
  mWidth = SInt32(bounds.right) - bounds.left;
  mPixelFormat = pixelFormat;
  mBytesPerPixel = bytesPerPixel;
  mMatteOffset = matteOffset;
  mClear = clear;
  mOpaque = opaque;
  mKernel = nullptr;
}

// Starts one curve: call this, then SetBounds, then PutSpan by rising row, then Finish. The kernel
// is kept by pointer and must live until Finish returns.
void FeatherWindow::BeginCurve(FeatherKernel* kernel, SInt32 combine, SInt32 ramp,
                               bool opaqueInside) {
  if (combine != Replace && combine != Union && combine != Cut)
    ThrowLException(kGenericError, "feather: combine {}, 0 to 2 allowed", combine);
  mBoundsSet = false;
  mKernel = kernel;
  mCombine = combine;
  mOpaqueInside = opaqueInside;
  kernel->mCombine = combine;
  kernel->mRamp = ramp;
  kernel->mPixelFormat = mPixelFormat;
  kernel->mBytesPerPixel = mBytesPerPixel;
  kernel->mMatteOffset = mMatteOffset;
  kernel->mClear = mClear;
  kernel->mOpaque = mOpaque;
  mZero = opaqueInside ? mClear : mOpaque;
  // Pixels out of the filter's reach hold mZero and need writing only if merging mZero would
  // change them. A union with clear or a cut with opaque leaves the matte as it is, so those cases
  // skip the fill.
  mFillOutside = combine == Replace || (combine == Cut && mZero == mClear) ||
                 (combine == Union && mZero == mOpaque);
  mFillByte = mZero;
  // A 32-bit matte is opaque at 255, grey at 0, so the tables swap between them.
  const bool grey = mClear == 255;
  if (ramp == TowardClear)
    mRamp = grey ? Ramps().raise : Ramps().lower;
  else if (ramp == TowardOpaque)
    mRamp = grey ? Ramps().lower : Ramps().raise;
  else
    mRamp = nullptr;
  mRadius = kernel->GetRadius();
  mPadded = mWidth + 2 * mRadius;
  mRows = 2 * mRadius + 1;
  try {
    const size_t bytes = size_t(mPadded) * size_t(mRows);
    // A width of 100 at radius 2 takes 5 rows of 104 bytes. The buffer only grows between curves.
    if (mWindow.size() < bytes) mWindow.resize(bytes);
    mSlots.resize(size_t(mRows));
    mColumnSums.resize(size_t(mPadded));
  } catch (const std::bad_alloc&) {
    ThrowLException(kGenericError, "feather: no memory for {} rows of {} bytes", mRows, mPadded);
  }
  std::fill(mWindow.begin(), mWindow.end(), mZero);
  // The slots are set anew each time, since the resize may move the buffer and the last curve left
  // them rotated.
  for (SInt32 j = 0; j < mRows; ++j) mSlots[size_t(j)] = mWindow.data() + SInt64(j) * mPadded;
  mIncomingY = mBounds.top;
  mSumsValid = false;
}

// Limits the filtering to the shape grown by the radius. Without this call ProcessRow takes the
// whole matte.
void FeatherWindow::SetBounds(const Rect& shapeBounds) {
  if (!mKernel) ThrowLException(kGenericError, "feather: bounds given without a kernel");
  const Rect s = Intersect(shapeBounds, mBounds);
  mGrown = Grow(s, mRadius);
  mClip = Intersect(mGrown, mBounds);
  // An index into a padded row, where the matte's first pixel stands at mRadius.
  mClipX = mRadius + mClip.left - mBounds.left;
  mClipWidth = mClip.right - mClip.left;
  mBoundsSet = true;
}

// Spans must come in order of y, because a row that has been processed takes no more bytes. With
// row 10 incoming, a span for row 13 first processes rows 10 to 12.
void FeatherWindow::PutSpan(SInt32 x, SInt32 y, SInt32 length, UInt8 b) {
  if (y < mIncomingY)
    ThrowLException(kGenericError, "feather: span for row {}, row {} is already in", y, mIncomingY);
  while (mIncomingY < y) ProcessRow();
  const SInt32 from = std::max<SInt32>(x - mBounds.left, 0);
  const SInt32 to = std::min<SInt32>(x - mBounds.left + length, mWidth);
  UInt8* row = mSlots[size_t(mRows - 1)] + mRadius;
  for (SInt32 i = from; i < to; ++i) row[i] = b;
}

// Overwrites without merging, which is right because mFillOutside is set just where the merge
// would give mFillByte anyway.
void FeatherWindow::FillRow(SInt32 y, SInt32 from, SInt32 to) {
  if (y < mBounds.top || y >= mBounds.bottom) return;
  from = std::max<SInt32>(from, mBounds.left);
  to = std::min<SInt32>(to, mBounds.right);
  UInt8* p = from < to ? Pixel(from, y) : nullptr;
  for (SInt32 x = from; x < to; ++x, p += mBytesPerPixel) *p = mFillByte;
}

void FeatherWindow::FilterRow(SInt32 yOut) {
  const SInt32 r = mRadius;
  const UInt32 n = UInt32(mRows) * UInt32(mRows);
  // Column sums over the window's rows, then a moving sum along the row: the same integer sum as
  // adding the n bytes one by one. Between two filtered rows in a row the window only loses its
  // first row (taken off after filtering) and gains the incoming one (added here).
  const SInt32 c0 = mClipX - r, c1 = mClipX + mClipWidth - 1 + r;
  if (mSumsValid) {
    const UInt8* in = mSlots[size_t(mRows - 1)];
    for (SInt32 c = c0; c <= c1; ++c) mColumnSums[size_t(c)] += in[c];
  } else {
    for (SInt32 c = c0; c <= c1; ++c) {
      UInt32 sum = 0;
      for (SInt32 j = 0; j < mRows; ++j) sum += mSlots[size_t(j)][c];
      mColumnSums[size_t(c)] = sum;
    }
  }
  // The box starts one column short. Each step adds the column at c + r, takes the mean, then
  // drops the one at c - r.
  UInt32 box = 0;
  for (SInt32 c = c0; c < c0 + 2 * r; ++c) box += mColumnSums[size_t(c)];
  const bool opaqueHigh = mOpaque > mClear;
  UInt8* p = mClipWidth > 0 ? Pixel(mClip.left, yOut) : nullptr;
  for (SInt32 k = 0; k < mClipWidth; ++k, p += mBytesPerPixel) {
    const SInt32 c = mClipX + k;
    box += mColumnSums[size_t(c + r)];
    // At radius 1, four neighbours of 255 give 1020 / 9 = 113, which the raising table turns into
    // 192 and the lowering one into 13.
    const UInt32 v = box / n;
    box -= mColumnSums[size_t(c - r)];
    const UInt8 b = mRamp ? mRamp[v] : UInt8(v);
    const UInt8 d = *p;
    // Union keeps the more opaque byte and cut the clearer one, so the choice of max or min
    // follows which end of the scale is opaque.
    switch (mCombine) {
      case Union:
        *p = opaqueHigh ? std::max(d, b) : std::min(d, b);
        break;
      case Cut:
        *p = opaqueHigh ? std::min(d, b) : std::max(d, b);
        break;
      default:
        *p = b;
        break;
    }
  }
  const UInt8* leaving = mSlots[0];
  for (SInt32 c = c0; c <= c1; ++c) mColumnSums[size_t(c)] -= leaving[c];
  mSumsValid = true;
}

// Takes in the finished incoming row and outputs the one mRadius rows above it, now in the centre
// slot.
void FeatherWindow::ProcessRow() {
  const SInt32 r = mRadius, w = mWidth;
  if (!mBoundsSet) {
    mClip = mBounds;
    mGrown = Grow(mBounds, r);
    mClipX = r;
    mClipWidth = w;
    mBoundsSet = true;
  }
  UInt8* in = mSlots[size_t(2 * r)];
  // Mirrors the left margin, in[r - 1] taking in[r] and so on outward. If the shape does not reach
  // past the edge, the margin keeps mZero.
  if (mGrown.left < mBounds.left)
    for (SInt32 i = 0; i < r; ++i) in[r - 1 - i] = in[r + i];
  if (mGrown.right >= mBounds.right)
    for (SInt32 i = 0; i < r; ++i) in[r + w + i] = in[r + w - 1 - i];
  const SInt32 yOut = mIncomingY - r;
  if (mClip.top <= yOut && yOut < mClip.bottom) {
    // The first row of the matte is in the centre slot, so the slots above it get the rows below
    // in reverse. Sums taken before this copy would be wrong.
    if (yOut == mBounds.top && mGrown.top < mBounds.top) {
      for (SInt32 i = 0; i < r; ++i)
        std::copy_n(mSlots[size_t(r + i)], mPadded, mSlots[size_t(r - 1 - i)]);
      mSumsValid = false;
    }
    // Past the bottom there is no new row, so an earlier one is copied in. At radius 3 the three
    // rows come from slots 5, 3 and 1, as the source moves up while the window moves down.
    if (mIncomingY >= mBounds.bottom && mGrown.bottom >= mBounds.bottom)
      std::copy_n(mSlots[size_t(2 * r - 1 - 2 * (mIncomingY - mBounds.bottom))], mPadded, in);
    if (mFillOutside) FillRow(yOut, mBounds.left, mClip.left);
    FilterRow(yOut);
    if (mFillOutside) FillRow(yOut, mClip.right, mBounds.right);
  } else {
    // A skipped row does not update the column sums, so the next filtered row must add them up
    // from the slots.
    mSumsValid = false;
    if (mFillOutside && mBounds.top <= yOut && yOut < mBounds.bottom)
      FillRow(yOut, mBounds.left, mBounds.right);
  }
  std::rotate(mSlots.begin(), mSlots.begin() + 1, mSlots.end());
  ++mIncomingY;
  // The slot that rotated round still holds the oldest row and is cleared for new spans. Rows past
  // mGrown.bottom + r need no clearing, as their output row is already below the clip.
  if (mGrown.top - r <= mIncomingY && mIncomingY < mGrown.bottom + r)
    std::fill_n(mSlots[size_t(2 * r)], mPadded, mZero);
}

// Flushes the rows still waiting in the window, then fills the rest. With rows 0 to 99, radius 3
// and the last span on row 40, seven calls output rows 37 to 43 and the fill covers 44 to 99.
void FeatherWindow::Finish() {
  for (SInt32 i = 0; i < mRows && mIncomingY - mRadius < mBounds.bottom; ++i) ProcessRow();
  if (mFillOutside)
    for (SInt32 y = mIncomingY - mRadius; y < mBounds.bottom; ++y)
      FillRow(y, mBounds.left, mBounds.right);
}
