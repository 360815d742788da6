// The set-up: which destination pixels can the source reach, and is every matrix usable?
//
// Each matrix maps destination to source, so its inverse carries the source's corners into the
// destination; their box, rounded outwards, bounds every pixel worth visiting. This is also where a
// matrix is refused (LException -2) before anything is touched: a zero or NaN pivot, an entry that
// is not finite, or an entry so large that 16.16 positions of a 16-bit destination would leave
// 64-bit headroom (|linear part| >= 32768 source pixels per destination pixel, |translation| >=
// 2^30 pixels). Within those limits every fixed-point step fits 32 bits as the contract has it,
// and every position is exact in the loop's 64-bit arithmetic.

#include <cmath>
#include <cstdint>

#include "pixel/resample/ResampleLoop.h"

namespace resample {
namespace {

constexpr double kMaxLinear = 32768.0;
constexpr double kMaxTranslation = 1073741824.0;  // 2^30

void RefuseUnless(bool ok) {
  if (!ok) throw LException(kSingularMatrixError);
}

bool Usable(const Matrix3x3d& m) {
  for (int r = 0; r < 3; ++r) {
    if (!std::isfinite(m[r].x) || !std::isfinite(m[r].y) || !std::isfinite(m[r].z)) return false;
  }
  for (int r = 0; r < 2; ++r) {
    if (!(std::fabs(m[r].x) < kMaxLinear) || !(std::fabs(m[r].y) < kMaxLinear)) return false;
    if (!(std::fabs(m[r].z) < kMaxTranslation)) return false;
  }
  return true;
}

bool FiniteAffine(const Matrix3x3d& m) {
  return std::isfinite(m[0].x) && std::isfinite(m[0].y) && std::isfinite(m[0].z) &&
         std::isfinite(m[1].x) && std::isfinite(m[1].y) && std::isfinite(m[1].z);
}

// A whole-number double to 32 bits, saturating: a side far outside any port stays far outside.
int32_t SaturateToInt32(double v) {
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

int16_t ClampToInt16(int32_t v) {
  if (v < -32768) return -32768;
  if (v > 32767) return 32767;
  return int16_t(v);
}

void UnionLongRect(const LongRect& a, const LongRect& b, LongRect& result) {
  if (a.right < a.left) {
    result = b;
  } else if (b.right < b.left) {
    result = a;
  } else {
    result =
        LongRect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                 a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
  }
}

// a ∩ b; false, with out all zero, when the result has no area. out may alias a or b.
bool RectIntersect(const Rect& a, const Rect& b, Rect& out) {
  const Rect r{a.top > b.top ? a.top : b.top, a.left > b.left ? a.left : b.left,
               a.bottom < b.bottom ? a.bottom : b.bottom, a.right < b.right ? a.right : b.right};
  if (r.bottom <= r.top || r.right <= r.left) {
    out = Rect{0, 0, 0, 0};
    return false;
  }
  out = r;
  return true;
}

}  // namespace

bool MakeLoopFrame(const ResampleCall& call, LoopFrame& f) {
  f.mDstBounds = call.mDst->mBounds;
  f.mSrcBounds = call.mSrc->mBounds;
  f.mSrcFixed = LongRect{int32_t(uint32_t(int32_t(f.mSrcBounds.left)) << 16),
                         int32_t(uint32_t(int32_t(f.mSrcBounds.top)) << 16),
                         int32_t(uint32_t(int32_t(f.mSrcBounds.right)) << 16),
                         int32_t(uint32_t(int32_t(f.mSrcBounds.bottom)) << 16)};
  Rect clipped;
  if (!RectIntersect(call.mClip, f.mDstBounds, clipped)) return false;
  const Rect box = ResampleDestBounds(f.mSrcBounds, call.mMatrices, call.mMatrixCount);
  RectIntersect(clipped, box, f.mBoxRect);
  if (call.mMatrixCount == 0) return false;
  const Rect sampled = ResampleSampledBounds(f.mSrcBounds, call.mMatrices, call.mMatrixCount);
  RectIntersect(clipped, sampled, f.mDrawRect);
  const int32_t top = f.mDstBounds.top, left = f.mDstBounds.left;
  f.mRowStart = int32_t(f.mDrawRect.top) - top;
  f.mRowEnd = int32_t(f.mDrawRect.bottom) - top;
  f.mColStart = int32_t(f.mDrawRect.left) - left;
  f.mColEnd = int32_t(f.mDrawRect.right) - left;
  const bool haveBox = f.mBoxRect.bottom > f.mBoxRect.top;
  f.mBoxRowStart = haveBox ? int32_t(f.mBoxRect.top) - top : 0;
  f.mBoxRowEnd = haveBox ? int32_t(f.mBoxRect.bottom) - top : 0;
  f.mBoxColStart = haveBox ? int32_t(f.mBoxRect.left) - left : 0;
  f.mBoxColEnd = haveBox ? int32_t(f.mBoxRect.right) - left : 0;
  f.mOriginCol = haveBox ? f.mBoxColStart : f.mColStart;
  f.mOriginRow = haveBox ? f.mBoxRowStart : f.mRowStart;
  f.mSrcRowBytes = call.mSrc->mRowBytes;
  f.mDstRowBytes = call.mDst->mRowBytes;
  f.mDstBase = static_cast<uint8_t*>(call.mDst->mBaseAddr);
  f.mSrcBase = static_cast<const uint8_t*>(call.mSrc->mBaseAddr);
  return f.mRowEnd > f.mRowStart;
}

// Runs after ResampleDestBounds has accepted every matrix. The source rectangle is widened by the
// samplers' reach past the bounds (half a pixel for nearest neighbour, just under one for bilinear)
// and by two pixels more for the truncation that 16.16 steps accumulate over at most 2^17 steps.
Rect ResampleSampledBounds(const Rect& srcBounds, const Matrix3x3d* matrices,
                           uint32_t matrixCount) {
  const double left = double(srcBounds.left) - 3, top = double(srcBounds.top) - 3;
  const double right = double(srcBounds.right) + 2, bottom = double(srcBounds.bottom) + 2;
  const double cx[4] = {left, right, right, left};
  const double cy[4] = {top, top, bottom, bottom};
  LongRect area{0, 0, -1, -1};
  for (uint32_t k = 0; k < matrixCount; ++k) {
    Matrix3x3d b;
    matrices[k].Invert(b);
    LongRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int c = 0; c < 4; ++c) {
      const double qx = (b[0].y * cy[c] + b[0].x * cx[c]) + b[0].z;
      const double qy = (b[1].x * cx[c] + b[1].y * cy[c]) + b[1].z;
      RefuseUnless(!std::isnan(qx) && !std::isnan(qy));
      const int32_t fl = SaturateToInt32(std::floor(qx)), cl = SaturateToInt32(std::ceil(qx) + 1);
      const int32_t ft = SaturateToInt32(std::floor(qy)), ct = SaturateToInt32(std::ceil(qy) + 1);
      if (fl < box.left) box.left = fl;
      if (cl > box.right) box.right = cl;
      if (ft < box.top) box.top = ft;
      if (ct > box.bottom) box.bottom = ct;
    }
    UnionLongRect(area, box, area);
  }
  if (area.right < area.left) return Rect{0, 0, -1, -1};
  return Rect{ClampToInt16(area.top), ClampToInt16(area.left), ClampToInt16(area.bottom),
              ClampToInt16(area.right)};
}

}  // namespace resample

Rect ResampleDestBounds(const Rect& srcBounds, const Matrix3x3d* matrices, uint32_t matrixCount) {
  using resample::LongRect;
  LongRect area{0, 0, -1, -1};
  const double left = srcBounds.left, top = srcBounds.top;
  const double right = srcBounds.right, bottom = srcBounds.bottom;
  const double cx[4] = {left, right, right, left};
  const double cy[4] = {top, top, bottom, bottom};
  for (uint32_t k = 0; k < matrixCount; ++k) {
    resample::RefuseUnless(resample::Usable(matrices[k]));
    Matrix3x3d b;
    matrices[k].Invert(b);
    resample::RefuseUnless(resample::FiniteAffine(b));
    LongRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int c = 0; c < 4; ++c) {
      const double qx = (b[0].y * cy[c] + b[0].x * cx[c]) + b[0].z;
      const double qy = (b[1].x * cx[c] + b[1].y * cy[c]) + b[1].z;
      // Finite inverse entries can still overflow to infinities that cancel into NaN.
      resample::RefuseUnless(!std::isnan(qx) && !std::isnan(qy));
      const int32_t fl = resample::SaturateToInt32(std::floor(qx));
      const int32_t cl = resample::SaturateToInt32(std::ceil(qx));
      const int32_t ft = resample::SaturateToInt32(std::floor(qy));
      const int32_t ct = resample::SaturateToInt32(std::ceil(qy));
      if (fl < box.left) box.left = fl;
      if (cl > box.right) box.right = cl;
      if (ft < box.top) box.top = ft;
      if (ct > box.bottom) box.bottom = ct;
    }
    resample::UnionLongRect(area, box, area);
  }
  if (area.right < area.left) return Rect{0, 0, -1, -1};
  // Every side limited to 16 bits: an area wholly outside the 16-bit plane collapses to an edge,
  // which every intersection turns into nothing.
  return Rect{resample::ClampToInt16(area.top), resample::ClampToInt16(area.left),
              resample::ClampToInt16(area.bottom), resample::ClampToInt16(area.right)};
}
