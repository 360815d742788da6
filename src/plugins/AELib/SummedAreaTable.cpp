#include "plugins/AELib/SummedAreaTable.h"

#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/FrameBuffer.h"
#include "plugins/AELib/SmartPtr.h"

#include <algorithm>

namespace aelib {

namespace {
// Both passes of the double integration over a table of four sums per cell.
template <class T, class Value>
void Integrate(T* cells, int32_t w, int32_t h, int32_t pad, const PF_EffectWorld* src,
               Value value) {
  auto at = [&](int32_t x, int32_t y) { return cells + (intptr_t(y) * w + x) * 4; };
  for (int pass = 0; pass < 2; ++pass)
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        T v[4];
        if (pass == 0) {
          const int32_t sx = std::clamp(x - pad, 0, src->width - 1);
          const int32_t sy = std::clamp(y - pad, 0, src->height - 1);
          value(*PixelIn(src, sx, sy), v);
        } else {
          for (int k = 0; k < 4; ++k) v[k] = at(x, y)[k];
        }
        T* out = at(x, y);
        for (int k = 0; k < 4; ++k) {
          const T left = x > 0 ? at(x - 1, y)[k] : T(0), up = y > 0 ? at(x, y - 1)[k] : T(0);
          const T diag = x > 0 && y > 0 ? at(x - 1, y - 1)[k] : T(0);
          out[k] = left + up - diag + v[k];
        }
      }
}

inline uint8_t Lerp8(uint8_t a, uint8_t b, int32_t fr) {
  return uint8_t(a + (((int32_t(b) - int32_t(a)) * fr) >> 16));
}

PF_Pixel Between(PF_Pixel a, PF_Pixel b, int32_t fr) {
  return PF_Pixel{Lerp8(a.alpha, b.alpha, fr), Lerp8(a.red, b.red, fr), Lerp8(a.green, b.green, fr),
                  Lerp8(a.blue, b.blue, fr)};
}
}  // namespace

SummedAreaTable::SummedAreaTable(const PF_EffectWorld* source, int32_t pad)
    : mPad(pad), mWidth(source->width + 2 * pad), mHeight(source->height + 2 * pad) {
  mHandle = AllocLockedHandle(PF_HandleSize(int64_t(mWidth) * mHeight * 16));
  mCells = static_cast<uint32_t*>(*mHandle);
  Integrate(mCells, mWidth, mHeight, pad, source, [](const PF_Pixel& p, uint32_t* v) {
    v[0] = pixel::Mul255(p.red, p.alpha);
    v[1] = pixel::Mul255(p.green, p.alpha);
    v[2] = pixel::Mul255(p.blue, p.alpha);
    v[3] = p.alpha;
  });
}

SummedAreaTable::~SummedAreaTable() {
  if (mHandle && InData()) Utils()->host_dispose_handle(mHandle);
}

PF_Pixel SummedAreaTable::TentAt(int32_t x, int32_t y, int32_t c) const {
  static const int32_t w[3] = {1, -2, 1};
  uint32_t r[4] = {0, 0, 0, 0};
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) {
      const uint32_t* cell = Cell(x + (dx - 1) * c, y + (dy - 1) * c);
      const uint32_t k = uint32_t(w[dx] * w[dy]);
      for (int s = 0; s < 4; ++s) r[s] += k * cell[s];
    }
  const int32_t c4 = c * c * c * c;
  auto byte = [&](int s) { return uint8_t(int32_t(r[s]) / c4); };
  return PF_Pixel{byte(3), byte(0), byte(1), byte(2)};
}

PF_Pixel SummedAreaTable::TentAtFraction(int32_t x, int32_t y, PF_Fixed radius) const {
  const int32_t c16 = std::min<int32_t>(radius + 65536, mPad << 16);
  const int32_t ci = c16 >> 16, fr = c16 & 65535;
  const PF_Pixel a = TentAt(x + mPad - 1, y + mPad - 1, ci);
  if (fr == 0) return a;
  return Between(a, TentAt(x + mPad - 1, y + mPad - 1, ci + 1), fr);
}

FloatSummedAreaTable::FloatSummedAreaTable(const PF_EffectWorld* source, int32_t pad)
    : mPad(pad),
      mWidth(source->width + 2 * pad),
      mHeight(source->height + 2 * pad),
      mCells(size_t(mWidth) * size_t(mHeight) * 4) {
  Integrate(mCells.data(), mWidth, mHeight, pad, source, [](const PF_Pixel& p, double* v) {
    v[0] = p.red * double(p.alpha) / 65025.0;
    v[1] = p.green * double(p.alpha) / 65025.0;
    v[2] = p.blue * double(p.alpha) / 65025.0;
    v[3] = p.alpha / 255.0;
  });
}

PF_Pixel FloatSummedAreaTable::TentAt(int32_t x, int32_t y, int32_t c) const {
  static const double w[3] = {1, -2, 1};
  double r[4] = {0, 0, 0, 0};
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) {
      const double* cell = Cell(x + (dx - 1) * c, y + (dy - 1) * c);
      for (int s = 0; s < 4; ++s) r[s] += w[dx] * w[dy] * cell[s];
    }
  const double c4 = double(c) * c * (double(c) * c);
  auto byte = [&](int s) { return uint8_t(int32_t(r[s] / c4 * 255.0)); };
  return PF_Pixel{byte(3), byte(0), byte(1), byte(2)};
}

PF_Pixel FloatSummedAreaTable::TentAtFraction(int32_t x, int32_t y, PF_Fixed radius) const {
  const int32_t c16 = std::min<int32_t>(radius + 65536, mPad << 16);
  const int32_t ci = c16 >> 16, fr = c16 & 65535;
  const PF_Pixel a = TentAt(x + mPad - 1, y + mPad - 1, ci);
  if (fr == 0) return a;
  return Between(a, TentAt(x + mPad - 1, y + mPad - 1, ci + 1), fr);
}

}  // namespace aelib
