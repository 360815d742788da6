#include "pixel/dab/DabLoop.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/classlib/LException.h"

namespace dab {

namespace {

int32_t Width(const Rect& r) { return int32_t(r.right) - r.left; }
int32_t Height(const Rect& r) { return int32_t(r.bottom) - r.top; }

const DabSurface& Checked(const DabSurface& s, const char* which) {
  if (!s.Valid()) ThrowLException(kNilPointerError, "dab: no {} port", which);
  return s;
}

Rect ToProxy(DabProxyMap* map, const Rect& r) {
  if (map == nullptr) ThrowLException(kNilPointerError, "dab: proxy mapping without a clip");
  return map->RectToProxy(r);
}

bool IsWhole(double v) { return v == std::floor(v) && std::fabs(v) < 1073741824.0; }

}  // namespace

TipSampler::TipSampler(const DabSurface& tip, const Rect& tipBounds, const Matrix3x3d& inverse,
                       const DabRecord& record)
    : mPixels(tip.mPixels),
      mRowBytes(tip.mRowBytes),
      mPixelBytes(tip.mPixelSize / 8 > 1 ? tip.mPixelSize / 8 : 1),
      mWidth(Width(tipBounds)),
      mHeight(Height(tipBounds)),
      m00(1.0),
      m01(0.0),
      m02(record.tipOffset[0]),
      m10(0.0),
      m11(1.0),
      m12(record.tipOffset[1]),
      mWhole(false),
      mShiftX(0),
      mShiftY(0),
      mInvert(record.invertCoverage ? 255 : 0) {
  if (record.useDabMatrix) {
    m00 = inverse[0].x, m01 = inverse[0].y, m02 = inverse[0].z;
    m10 = inverse[1].x, m11 = inverse[1].y, m12 = inverse[1].z;
  }
  // 1 x + 0 y + s is x + s exactly for whole s, so such a mapping reads the tip's bytes directly.
  if (m00 == 1.0 && m01 == 0.0 && m10 == 0.0 && m11 == 1.0 && IsWhole(m02) && IsWhole(m12)) {
    mWhole = true;
    mShiftX = int32_t(m02), mShiftY = int32_t(m12);
  }
}

uint32_t TipSampler::Sample(int32_t ix, int32_t iy) const {
  if (ix < 0 || ix >= mWidth || iy < 0 || iy >= mHeight) return 0;
  return mPixels[int64_t(iy) * mRowBytes + int64_t(ix) * mPixelBytes];
}

uint32_t TipSampler::At(double u, double v) const {
  // Positions at or beyond a whole pixel outside the tip sample nothing (NaN included); the test
  // also keeps the floors below within 32 bits.
  if (!(u > -1.0 && u < double(mWidth) && v > -1.0 && v < double(mHeight))) return 0;
  const double fu = std::floor(u), fv = std::floor(v);
  const int32_t ix = int32_t(fu), iy = int32_t(fv);
  const float fx = float(u - fu), fy = float(v - fv);
  const uint32_t s00 = Sample(ix, iy);
  if (fx == 0.0f && fy == 0.0f) return s00;
  const float s10 = float(Sample(ix + 1, iy)), s01 = float(Sample(ix, iy + 1)),
              s11 = float(Sample(ix + 1, iy + 1));
  const float c = s11 * fx * fy + s01 * (1.0f - fx) * fy + s10 * fx * (1.0f - fy) +
                  float(s00) * (1.0f - fx) * (1.0f - fy) + 0.5f;
  return c >= 255.0f ? 255 : uint32_t(c);
}

void TipSampler::Row(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  for (int32_t i = 0; i < n; ++i) {
    const double fx = double(x + i), fy = double(y);
    const double u = m00 * fx + m01 * fy + m02, v = m10 * fx + m11 * fy + m12;
    const uint32_t c = At(u, v) ^ mInvert;  // 255 - c, for c <= 255
    for (int k = 0; k < 4; ++k) cover[4 * i + k] = uint8_t(c);
  }
}

void TipSampler::RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  if (!mWhole) return Row(y, x, n, cover);
  const int32_t iy = y + mShiftY;
  const uint8_t* tipRow = iy >= 0 && iy < mHeight ? mPixels + int64_t(iy) * mRowBytes : nullptr;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t ix = x + i + mShiftX;
    const uint32_t c =
        (tipRow && ix >= 0 && ix < mWidth ? tipRow[int64_t(ix) * mPixelBytes] : 0u) ^ mInvert;
    const uint32_t slot = c * 0x01010101u;
    std::memcpy(cover + 4 * i, &slot, 4);
  }
}

DabLoopSetup::DabLoopSetup(DabRecord& record) {
  destBounds = Checked(record.destPort, "destination").mBounds;
  baseBounds = Checked(record.basePort, "base").mBounds;
  bufferBounds = Checked(record.bufferPort, "buffer").mBounds;
  tipBounds = Checked(record.tipPort, "tip").mBounds;
  if (record.inComposition && record.proxyBounds) {
    destBounds = ToProxy(record.viewClip, destBounds);
    baseBounds = ToProxy(record.viewClip, baseBounds);
    bufferBounds = ToProxy(record.viewClip, bufferBounds);
  }
  stride = record.destPort.mRowBytes;
  record.dabMatrix.Invert(inverse);

  DabBounds frame;
  DabFrameBounds(frame, DabBounds{tipBounds.left, tipBounds.top, tipBounds.right, tipBounds.bottom},
                 record.dabMatrix);
  const auto grow = [](int32_t v, int32_t by) {
    const int64_t g = int64_t(v) + by;
    return int32_t(g < INT32_MIN ? INT32_MIN : g > INT32_MAX ? INT32_MAX : g);
  };
  left = grow(frame.left, -1) > destBounds.left ? grow(frame.left, -1) : destBounds.left;
  top = grow(frame.top, -1) > destBounds.top ? grow(frame.top, -1) : destBounds.top;
  right = grow(frame.right, 1) < destBounds.right ? grow(frame.right, 1) : destBounds.right;
  bottom = grow(frame.bottom, 1) < destBounds.bottom ? grow(frame.bottom, 1) : destBounds.bottom;

  // Clipped to the destination, every value is a 16-bit coordinate but for an empty side.
  const auto clamp16 = [](int32_t v) {
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  };
  record.changedRect = Rect{clamp16(top), clamp16(left), clamp16(bottom), clamp16(right)};
  if (!record.inComposition) record.changedRect = ToProxy(record.viewClip, record.changedRect);
  if (record.undoAction) record.undoAction->BackupDabRect(record.changedRect);

  firstRow = top, rowStep = 1;
  const bool odd = (top & 1) != 0;  // two's complement: -3 & 1 is 1
  if (record.fieldMode == 1 || record.fieldMode == 2) {
    rowStep = 2;
    if ((record.fieldMode == 1) != odd) ++firstRow;
  }
}

}  // namespace dab
