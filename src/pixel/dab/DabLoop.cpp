#include "pixel/dab/DabLoop.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "pixel/common/Lanes.h"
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

// floor for |v| below 2^31, without the library call that SSE2 code makes of std::floor: the
// truncation, one less where it rose above v. Exact: both steps are exact on such values.
inline double FloorOf(double v) {
  const double t = double(int64_t(v));
  return t > v ? t - 1.0 : t;
}

// n coverage bytes (at `step` bytes apart) into their slots, each byte in all four of its slot's
// bytes, inverted by xor with `invert` (0 or 255).
void ExpandCoverage(const uint8_t* tip, int32_t step, int32_t n, uint32_t invert, uint8_t* cover) {
  int32_t i = 0;
#if PIXEL_LANES_SSE2
  if (step == 1) {
    // Sixteen at a time, each byte doubled and doubled again into its slot.
    const __m128i x = _mm_set1_epi8(char(invert));
    for (; i + 16 <= n; i += 16) {
      const __m128i c =
          _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tip + i)), x);
      const __m128i lo = _mm_unpacklo_epi8(c, c), hi = _mm_unpackhi_epi8(c, c);
      __m128i* out = reinterpret_cast<__m128i*>(cover + 4 * i);
      _mm_storeu_si128(out, _mm_unpacklo_epi16(lo, lo));
      _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo, lo));
      _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(hi, hi));
      _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(hi, hi));
    }
  }
#endif
  for (; i < n; ++i) {
    const uint32_t slot = (tip[int64_t(i) * step] ^ invert) * 0x01010101u;
    std::memcpy(cover + 4 * i, &slot, 4);
  }
}

void FillCoverage(uint32_t c, int32_t n, uint8_t* cover) {
  const uint32_t slot = c * 0x01010101u;
  for (int32_t i = 0; i < n; ++i) std::memcpy(cover + 4 * i, &slot, 4);
}

// The same into one byte per pixel (kSlot 1), for the rows that spread the bytes themselves.
template <int kSlot>
void CopyCoverage(const uint8_t* tip, int32_t step, int32_t n, uint32_t invert, uint8_t* cover) {
  if constexpr (kSlot == 4) {
    ExpandCoverage(tip, step, n, invert, cover);
    return;
  }
#if PIXEL_LANES_SSE2
  if (step == 1 && n >= 16) {
    // A tip row of a dab is a few registers: copied inline, the last register overlapping the
    // one before it rather than a call.
    const __m128i x = _mm_set1_epi8(char(invert));
    const auto copy = [&](int32_t i) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tip + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cover + i), _mm_xor_si128(c, x));
    };
    for (int32_t i = 0; i + 16 <= n; i += 16) copy(i);
    copy(n - 16);
    return;
  }
#endif
  for (int32_t i = 0; i < n; ++i) cover[i] = uint8_t(tip[int64_t(i) * step] ^ invert);
}
// A byte row's fills are mostly the pixel of the dab's grown border: one store of a register
// (over the padding the row has past its end) instead of a call.
template <int kSlot>
void FillCoverageAs(uint32_t c, int32_t n, uint8_t* cover) {
  if constexpr (kSlot == 4) {
    FillCoverage(c, n, cover);
    return;
  }
#if PIXEL_LANES_SSE2
  if (n <= 16) {
    if (n > 0) _mm_storeu_si128(reinterpret_cast<__m128i*>(cover), _mm_set1_epi8(char(c)));
    return;
  }
#endif
  if (n > 0) std::memset(cover, int(c), size_t(n));
}
template <int kSlot>
void PutCoverage(uint8_t* cover, uint32_t c) {
  if constexpr (kSlot == 4)
    PutSlot(cover, c);
  else
    *cover = uint8_t(c);
}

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
  } else if (int64_t(mWidth + 2) * (mHeight + 2) <= kPaddedBytes && mWidth > 0 && mHeight > 0) {
    mPadded = true;
    mPaddedWidth = mWidth + 2;
    std::memset(mPadding, 0, size_t(mPaddedWidth) * size_t(mHeight + 2));
    for (int32_t j = 0; j < mHeight; ++j) {
      uint8_t* row = mPadding + (j + 1) * mPaddedWidth + 1;
      const uint8_t* from = mPixels + int64_t(j) * mRowBytes;
      if (mPixelBytes == 1) {
        std::memcpy(row, from, size_t(mWidth));
      } else {
        for (int32_t i = 0; i < mWidth; ++i) row[i] = from[int64_t(i) * mPixelBytes];
      }
    }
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
  const double fu = FloorOf(u), fv = FloorOf(v);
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
  RowAt<4>(y, x, n, cover);
}

template <int kSlot>
void TipSampler::RowAt(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  for (int32_t i = 0; i < n; ++i) {
    const double fx = double(x + i), fy = double(y);
    const double u = m00 * fx + m01 * fy + m02, v = m10 * fx + m11 * fy + m12;
    PutCoverage<kSlot>(cover + kSlot * i, At(u, v) ^ mInvert);  // 255 - c, for c <= 255
  }
}

void TipSampler::RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  RowFastAs<4>(y, x, n, cover);
}
void TipSampler::RowFastBytes(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  RowFastAs<1>(y, x, n, cover);
}

template <int kSlot>
void TipSampler::RowFastAs(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  if (!mWhole) {
#if PIXEL_LANES_SSE2
    if (mPadded) return RowBilinear<kSlot>(y, x, n, cover);
#endif
    return RowAt<kSlot>(y, x, n, cover);
  }
  const int32_t iy = y + mShiftY;
  // The columns [from, to) of the chunk lie over the tip; the rest read 0.
  int32_t from = 0, to = 0;
  const int64_t first = int64_t(x) + mShiftX;  // tip column of slot 0
  if (iy >= 0 && iy < mHeight) {
    from = int32_t(first < 0 ? (-first < n ? -first : n) : 0);
    const int64_t end = int64_t(mWidth) - first;  // slots before the tip's right edge
    to = int32_t(end < from ? from : end > n ? n : end);
  }
  FillCoverageAs<kSlot>(mInvert, from, cover);
  if (to > from)
    CopyCoverage<kSlot>(mPixels + int64_t(iy) * mRowBytes + (first + from) * mPixelBytes,
                        mPixelBytes, to - from, mInvert, cover + kSlot * from);
  FillCoverageAs<kSlot>(mInvert, n - to, cover + kSlot * to);
}

bool TipSampler::LayOutBytes() {
  // Rows -1 to mHeight and columns -1 to mWidth + kDabChunkPadding: the loop rectangle of a whole
  // dab is the tip grown by a pixel. The members held apart, which the stores could alias.
  const int32_t w = mWidth, h = mHeight, step = mPixelBytes, invert = int32_t(mInvert);
  const int64_t width = int64_t(w) + 2 + kDabChunkPadding, rowBytes = mRowBytes;
  if (!mWhole || w <= 0 || h <= 0 || width * (h + 2) > kPaddedBytes) return false;
  mPaddedWidth = int32_t(width);
  uint8_t* const padding = mPadding;
  const uint8_t* const pixels = mPixels;
  std::memset(padding, invert, size_t(width));
#if PIXEL_LANES_SSE2
  const bool byRegisters = step == 1 && w >= 16;
  const int32_t last = w - 16;
#endif
  for (int32_t j = 0; j < h; ++j) {
    uint8_t* row = padding + (j + 1) * width;
    const uint8_t* from = pixels + j * rowBytes;
#if PIXEL_LANES_SSE2
    // The border by whole registers (the row is at least 19 bytes): its first, then the tip's
    // bytes over all but its first byte, then its last 17 bytes by two overlapping stores.
    const __m128i b = _mm_set1_epi8(char(invert));
    const auto put = [](uint8_t* q, __m128i v) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v);
    };
    put(row, b);
    if (byRegisters) {
      const auto copy = [&](int32_t i) {
        put(row + 1 + i,
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), b));
      };
      // The last register ends at the row's end, and the ones before it stop short of it.
      for (int32_t i = 0; i < last; i += 16) copy(i);
      copy(last);
    } else {
      CopyCoverage<1>(from, step, w, uint32_t(invert), row + 1);
    }
    put(row + 1 + w, b);
    put(row + width - 16, b);
#else
    row[0] = uint8_t(invert);
    CopyCoverage<1>(from, step, w, uint32_t(invert), row + 1);
    std::memset(row + 1 + w, invert, size_t(width - 1 - w));
#endif
  }
  std::memset(padding + (h + 1) * width, invert, size_t(width));
  mLaidOut = true;
  return true;
}

const uint8_t* TipSampler::BytesInPlace(int32_t y, int32_t lastY, int32_t x, int32_t n) const {
  const int64_t iy = int64_t(y) + mShiftY, lastIy = int64_t(lastY) + mShiftY;
  const int64_t ix = int64_t(x) + mShiftX;
  if (!mLaidOut || iy < -1 || lastIy > mHeight || ix < -1 || ix + n > int64_t(mWidth) + 1)
    return nullptr;
  return mPadding + (iy + 1) * mPaddedWidth + (ix + 1);
}

HardTipSampler::HardTipSampler(const DabSurface& tip, const Rect& tipBounds,
                               const Matrix3x3d& inverse, const DabRecord& record)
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
  // The row goes through a float: whole shifts below 2^23 keep every 16-bit row's v exact there.
  if (m00 == 1.0 && m01 == 0.0 && m10 == 0.0 && m11 == 1.0 && IsWhole(m02) && IsWhole(m12) &&
      std::fabs(m12) < 8388608.0) {
    mWhole = true;
    mShiftX = int32_t(m02), mShiftY = int32_t(m12);
  }
}

uint32_t HardTipSampler::At(double u, double v) const {
  const float fv = float(v);
  // Negative positions (and NaN) read the first column or row; the tip ends at its bounds.
  const int32_t col = u > 0.0 ? (u < double(mWidth) ? int32_t(u) : mWidth) : 0;
  const int32_t row = fv > 0.0f ? (fv < float(mHeight) ? int32_t(fv) : mHeight) : 0;
  if (col >= mWidth || row >= mHeight) return 0;
  return mPixels[int64_t(row) * mRowBytes + int64_t(col) * mPixelBytes];
}

void HardTipSampler::Row(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  RowAt<4>(y, x, n, cover);
}

template <int kSlot>
void HardTipSampler::RowAt(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  for (int32_t i = 0; i < n; ++i) {
    const double fx = double(x + i), fy = double(y);
    PutCoverage<kSlot>(cover + kSlot * i,
                       At(m00 * fx + m01 * fy + m02, m10 * fx + m11 * fy + m12) ^ mInvert);
  }
}

void HardTipSampler::RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  RowFastAs<4>(y, x, n, cover);
}
void HardTipSampler::RowFastBytes(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  RowFastAs<1>(y, x, n, cover);
}

template <int kSlot>
void HardTipSampler::RowFastAs(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  if (!mWhole) return RowAt<kSlot>(y, x, n, cover);
  const int64_t iy = int64_t(y) + mShiftY, first = int64_t(x) + mShiftX;
  const int64_t row = iy < 0 ? 0 : iy;
  if (row >= mHeight || mWidth <= 0) return FillCoverageAs<kSlot>(mInvert, n, cover);
  const uint8_t* tipRow = mPixels + row * mRowBytes;
  // Slots left of the tip read its first column, those past it 0.
  const int64_t left = first < 0 ? (-first < n ? -first : n) : 0;
  const int64_t end = int64_t(mWidth) - first;
  const int64_t right = end < left ? left : end > n ? n : end;
  FillCoverageAs<kSlot>(tipRow[0] ^ mInvert, int32_t(left), cover);
  if (right > left)
    CopyCoverage<kSlot>(tipRow + (first + left) * mPixelBytes, mPixelBytes, int32_t(right - left),
                        mInvert, cover + kSlot * left);
  FillCoverageAs<kSlot>(mInvert, int32_t(n - right), cover + kSlot * right);
}

SampledTipSampler::SampledTipSampler(const DabSurface& tip, const Rect& tipBounds,
                                     const Matrix3x3d& inverse, bool invert)
    : mPixels(tip.mPixels),
      mRowBytes(tip.mRowBytes),
      mPixelBytes(tip.mPixelSize / 8 > 1 ? tip.mPixelSize / 8 : 1),
      mWidth(Width(tipBounds)),
      mHeight(Height(tipBounds)),
      mInverse(inverse),
      mInvert(invert ? 255 : 0) {
  // A whole shift maps whole frame pixels onto whole tip pixels: no fraction, and a negative
  // position's tap (one further left or up) lies outside the tip as the position itself does. The
  // row's v goes through a float, exact below 2^23.
  const Matrix3x3d& m = inverse;
  if (m[0].x == 1.0 && m[0].y == 0.0 && m[1].x == 0.0 && m[1].y == 1.0 && IsWhole(m[0].z) &&
      IsWhole(m[1].z) && std::fabs(m[1].z) < 8388608.0) {
    mWhole = true;
    mShiftX = int32_t(m[0].z), mShiftY = int32_t(m[1].z);
  }
}

namespace {

// n slots of tip row iy from tip column `first`, 0 (inverted) outside the tip: the weights of the
// sampled samplers under a whole shift.
void WholeTipRow(const uint8_t* pixels, int32_t rowBytes, int32_t pixelBytes, int32_t width,
                 int32_t height, int64_t iy, int64_t first, int32_t n, uint32_t invert,
                 uint8_t* cover) {
  if (iy < 0 || iy >= height) return FillCoverage(invert, n, cover);
  const int64_t from = first < 0 ? (-first < n ? -first : n) : 0;
  const int64_t end = int64_t(width) - first;
  const int64_t to = end < from ? from : end > n ? n : end;
  FillCoverage(invert, int32_t(from), cover);
  if (to > from)
    ExpandCoverage(pixels + iy * rowBytes + (first + from) * pixelBytes, pixelBytes,
                   int32_t(to - from), invert, cover + 4 * from);
  FillCoverage(invert, int32_t(n - to), cover + 4 * to);
}

// Whether an inverse maps whole frame pixels onto whole tip pixels with no fraction: a whole shift,
// the row's v exact through a float below 2^23.
bool WholeShift(const Matrix3x3d& m) {
  return m[0].x == 1.0 && m[0].y == 0.0 && m[1].x == 0.0 && m[1].y == 1.0 && IsWhole(m[0].z) &&
         IsWhole(m[1].z) && std::fabs(m[1].z) < 8388608.0;
}

}  // namespace

void SampledTipSampler::RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  if (!mWhole) return Row(y, x, n, cover);
  WholeTipRow(mPixels, mRowBytes, mPixelBytes, mWidth, mHeight, int64_t(y) + mShiftY,
              int64_t(x) + mShiftX, n, mInvert, cover);
}

BgraTipSampler::BgraTipSampler(const DabSurface& tip, const Rect& tipBounds,
                               const Matrix3x3d& inverse, bool invert)
    : mPixels(tip.mPixels),
      mRowBytes(tip.mRowBytes),
      mPixelBytes(tip.mPixelSize / 8 > 1 ? tip.mPixelSize / 8 : 1),
      mWidth(Width(tipBounds)),
      mHeight(Height(tipBounds)),
      mInverse(inverse),
      mInvert(invert ? 255 : 0) {
  // 1 x + 0 y + s is x + s exactly, and its floor too, for whole s; a tap outside reads 0 as the
  // reference's does.
  if (WholeShift(inverse)) {
    mWhole = true;
    mShiftX = int32_t(inverse[0].z), mShiftY = int32_t(inverse[1].z);
  }
}

uint32_t BgraTipSampler::Tap(int64_t col, int64_t row) const {
  if (col < 0 || col >= mWidth || row < 0 || row >= mHeight) return 0;
  return mPixels[row * mRowBytes + col * mPixelBytes];
}

uint32_t BgraTipSampler::At(int32_t x, int32_t y) const {
  const Matrix3x3d& a = mInverse;
  const double u = a[0].x * x + a[0].y * y + a[0].z, v = a[1].x * x + a[1].y * y + a[1].z;
  int64_t iu, iv;
  if (!FloorWithin32(u, iu) || !FloorWithin32(v, iv)) return mInvert;
  const double fu = u - double(iu), fv = v - double(iv);
  const double m = Tap(iu, iv) * (1.0 - fu) * (1.0 - fv) + Tap(iu + 1, iv) * fu * (1.0 - fv) +
                   Tap(iu, iv + 1) * (1.0 - fu) * fv + Tap(iu + 1, iv + 1) * fu * fv + 0.5;
  return (m >= 255.0 ? 255 : m <= 0.0 ? 0 : uint32_t(m)) ^ mInvert;
}

void BgraTipSampler::RowFast(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  if (mWhole)
    return WholeTipRow(mPixels, mRowBytes, mPixelBytes, mWidth, mHeight, int64_t(y) + mShiftY,
                       int64_t(x) + mShiftX, n, mInvert, cover);
  for (int32_t i = 0; i < n; ++i) PutSlot(cover + 4 * i, At(x + i, y));
}

uint32_t SampledTipSampler::Tap(int64_t col, int64_t row) const {
  if (col < 0 || col >= mWidth || row < 0 || row >= mHeight) return 0;
  return mPixels[row * mRowBytes + col * mPixelBytes];
}

uint32_t SampledTipSampler::At(int32_t x, int32_t y) const {
  const Matrix3x3d& m = mInverse;
  const double px = (m[0].x * x + m[0].z) + m[0].y * y;
  const double py = (m[1].x * x + m[1].z) + m[1].y * y;
  // Far outside the tip (or NaN) every tap reads 0; the test keeps the truncations in range.
  if (!(std::fabs(px) < 1073741824.0 && std::fabs(py) < 1073741824.0)) return 0 ^ mInvert;
  const int64_t ix = int64_t(px) - (px < 0 ? 1 : 0), iy = int64_t(py) - (py < 0 ? 1 : 0);
  const auto fraction = [](float f) {
    f = std::fabs(f);
    return f - float(int64_t(f));
  };
  const float fx = fraction(float(px - double(ix)));
  const float fy = fraction(float(double(float(py)) - double(iy)));
  const uint32_t t00 = Tap(ix, iy);
  uint32_t w = t00;
  if (fx != 0.0f || fy != 0.0f) {
    const double dx = fx, dy = fy;
    const double v = t00 * (1.0 - dx) * (1.0 - dy) + Tap(ix + 1, iy) * dx * (1.0 - dy) +
                     Tap(ix, iy + 1) * (1.0 - dx) * dy + Tap(ix + 1, iy + 1) * dx * dy + 0.5;
    w = v >= 255.0 ? 255 : v <= 0.0 ? 0 : uint32_t(v);
  }
  return w ^ mInvert;
}

void SampledTipSampler::Row(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t slot = At(x + i, y) * 0x01010101u;
    std::memcpy(cover + 4 * i, &slot, 4);
  }
}

#if PIXEL_LANES_SSE2
// Row's arithmetic four pixels at a time, operation for operation in the same order and precision
// (so the same bytes): u and v in double, two to a register; the floor as the truncation less one
// where it rose; the fractions rounded to float; the bilinear sum in float. A position with no
// fraction needs no case of its own here: s00 (1 - 0)(1 - 0) + 0.5 truncates to s00. The taps come
// from the padded copy, whose border reads 0 as the tip's outside does.
template <int kSlot>
void TipSampler::RowBilinear(int32_t y, int32_t x, int32_t n, uint8_t* cover) const {
  const double fy = double(y);
  const __m128d a00 = _mm_set1_pd(m00), a01y = _mm_set1_pd(m01 * fy), a02 = _mm_set1_pd(m02);
  const __m128d a10 = _mm_set1_pd(m10), a11y = _mm_set1_pd(m11 * fy), a12 = _mm_set1_pd(m12);
  const __m128d lowBound = _mm_set1_pd(-1.0), w = _mm_set1_pd(double(mWidth)),
                h = _mm_set1_pd(double(mHeight)), one = _mm_set1_pd(1.0);
  const __m128 onef = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
  const __m128i invert = _mm_set1_epi32(int32_t(mInvert)), steps = _mm_setr_epi32(0, 1, 2, 3);
  const auto floorPd = [&](__m128d v) {
    const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    return _mm_sub_pd(t, _mm_and_pd(_mm_cmpgt_pd(t, v), one));
  };
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const double x0 = double(x + i);
    __m128d u[2], v[2], inside[2];
    for (int k = 0; k < 2; ++k) {
      const __m128d px = _mm_set_pd(x0 + 2 * k + 1, x0 + 2 * k);
      u[k] = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a00, px), a01y), a02);
      v[k] = _mm_add_pd(_mm_add_pd(_mm_mul_pd(a10, px), a11y), a12);
      inside[k] = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(u[k], lowBound), _mm_cmplt_pd(u[k], w)),
                             _mm_and_pd(_mm_cmpgt_pd(v[k], lowBound), _mm_cmplt_pd(v[k], h)));
      // Positions outside sample nothing; 0 keeps their conversions in range.
      u[k] = _mm_and_pd(u[k], inside[k]), v[k] = _mm_and_pd(v[k], inside[k]);
    }
    const __m128d fu0 = floorPd(u[0]), fu1 = floorPd(u[1]);
    const __m128d fv0 = floorPd(v[0]), fv1 = floorPd(v[1]);
    const __m128 fx =
        _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(u[0], fu0)), _mm_cvtpd_ps(_mm_sub_pd(u[1], fu1)));
    const __m128 fyv =
        _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(v[0], fv0)), _mm_cvtpd_ps(_mm_sub_pd(v[1], fv1)));
    const __m128i ixv = _mm_unpacklo_epi64(_mm_cvttpd_epi32(fu0), _mm_cvttpd_epi32(fu1));
    const __m128i iyv = _mm_unpacklo_epi64(_mm_cvttpd_epi32(fv0), _mm_cvttpd_epi32(fv1));
    __m128 t00, t10, t01, t11;
    // Four taps side by side on one tip row (a dab moved without turning or scaling) are four
    // bytes at once from the two rows, the same bytes the taps one by one would read.
    const __m128i side =
        _mm_and_si128(_mm_cmpeq_epi32(ixv, _mm_add_epi32(_mm_shuffle_epi32(ixv, 0), steps)),
                      _mm_cmpeq_epi32(iyv, _mm_shuffle_epi32(iyv, 0)));
    if (_mm_movemask_epi8(side) == 0xFFFF) {
      const uint8_t* q =
          mPadding + (_mm_cvtsi128_si32(iyv) + 1) * mPaddedWidth + (_mm_cvtsi128_si32(ixv) + 1);
      const auto four = [](const uint8_t* p) {
        uint32_t bytes;
        std::memcpy(&bytes, p, 4);
        const __m128i z = _mm_setzero_si128();
        return _mm_cvtepi32_ps(
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(bytes)), z), z));
      };
      t00 = four(q), t10 = four(q + 1), t01 = four(q + mPaddedWidth);
      t11 = four(q + mPaddedWidth + 1);
    } else {
      alignas(16) int32_t ix[4], iy[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(ix), ixv);
      _mm_store_si128(reinterpret_cast<__m128i*>(iy), iyv);
      alignas(16) float g00[4], g10[4], g01[4], g11[4];
      for (int k = 0; k < 4; ++k) {
        const uint8_t* q = mPadding + (iy[k] + 1) * mPaddedWidth + (ix[k] + 1);
        g00[k] = q[0], g10[k] = q[1], g01[k] = q[mPaddedWidth], g11[k] = q[mPaddedWidth + 1];
      }
      t00 = _mm_load_ps(g00), t10 = _mm_load_ps(g10), t01 = _mm_load_ps(g01);
      t11 = _mm_load_ps(g11);
    }
    const __m128 gx = _mm_sub_ps(onef, fx), gy = _mm_sub_ps(onef, fyv);
    __m128 c = _mm_mul_ps(_mm_mul_ps(t11, fx), fyv);
    c = _mm_add_ps(c, _mm_mul_ps(_mm_mul_ps(t01, gx), fyv));
    c = _mm_add_ps(c, _mm_mul_ps(_mm_mul_ps(t10, fx), gy));
    c = _mm_add_ps(c, _mm_mul_ps(_mm_mul_ps(t00, gx), gy));
    c = _mm_add_ps(c, half);
    // At most 255.5, so the truncation is the clamp too.
    const __m128i in = _mm_castps_si128(_mm_movelh_ps(
        _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castpd_si128(inside[0]), _MM_SHUFFLE(3, 1, 2, 0))),
        _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castpd_si128(inside[1]), _MM_SHUFFLE(3, 1, 2, 0)))));
    __m128i b = _mm_xor_si128(_mm_and_si128(_mm_cvttps_epi32(c), in), invert);
    if constexpr (kSlot == 4) {
      b = _mm_or_si128(b, _mm_slli_epi32(b, 8));
      b = _mm_or_si128(b, _mm_slli_epi32(b, 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cover + 4 * i), b);
    } else {
      b = _mm_packus_epi16(_mm_packs_epi32(b, b), b);
      const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(b));
      std::memcpy(cover + i, &bytes, 4);
    }
  }
  if (i < n) RowAt<kSlot>(y, x + i, n - i, cover + kSlot * i);
}
#endif

DabLoopSetup::DabLoopSetup(DabRecord& record, DabEdge edge, bool baseAtOrigin) {
  destBounds = Checked(record.destPort, "destination").mBounds;
  baseBounds = Checked(record.basePort, "base").mBounds;
  if (baseAtOrigin)
    baseBounds = Rect{0, 0, int16_t(baseBounds.bottom - baseBounds.top),
                      int16_t(baseBounds.right - baseBounds.left)};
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
  const DabBounds tipRect{tipBounds.left, tipBounds.top, tipBounds.right, tipBounds.bottom};
  const auto grow = [](int32_t v, int32_t by) {
    const int64_t g = int64_t(v) + by;
    return int32_t(g < INT32_MIN ? INT32_MIN : g > INT32_MAX ? INT32_MAX : g);
  };
  const bool fields = record.fieldMode == 1 || record.fieldMode == 2;
  rowStep = fields ? 2 : 1;
  // The filter's neighbourhood stays inside the destination: one column, one row step.
  const int32_t inset = edge == DabEdge::kInside ? 1 : 0, insetRows = inset * rowStep;
  if (edge == DabEdge::kHard) {
    DabFrameBoundsTruncated(frame, tipRect, record.dabMatrix);
    if (frame.right <= frame.left) frame.right = int32_t(int64_t(frame.left) + 1);
    if (frame.bottom <= frame.top) frame.bottom = int32_t(int64_t(frame.top) + 1);
    frame = {int16_t(frame.left), int16_t(frame.top), int16_t(frame.right), int16_t(frame.bottom)};
  } else {
    DabFrameBounds(frame, tipRect, record.dabMatrix);
    frame = {grow(frame.left, -1), grow(frame.top, -1), grow(frame.right, 1),
             grow(frame.bottom, 1)};
  }
  left = frame.left > destBounds.left + inset ? frame.left : destBounds.left + inset;
  top = frame.top > destBounds.top + insetRows ? frame.top : destBounds.top + insetRows;
  right = frame.right < destBounds.right - inset ? frame.right : destBounds.right - inset;
  bottom =
      frame.bottom < destBounds.bottom - insetRows ? frame.bottom : destBounds.bottom - insetRows;
  // Odd and even are the rows' own coordinates (two's complement: -3 & 1 is 1). The filtering
  // loops move the first row before the changed rectangle is taken, the others after.
  firstRow = top;
  if (fields && (record.fieldMode == 1) != ((top & 1) != 0)) ++firstRow;
  if (edge == DabEdge::kInside) top = firstRow;

  // Clipped to the destination, every value is a 16-bit coordinate but for an empty side.
  const auto clamp16 = [](int32_t v) {
    return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  };
  record.changedRect = Rect{clamp16(top), clamp16(left), clamp16(bottom), clamp16(right)};
  if (!record.inComposition) record.changedRect = ToProxy(record.viewClip, record.changedRect);
  if (record.undoAction) record.undoAction->BackupDabRect(record.changedRect);
}

}  // namespace dab
