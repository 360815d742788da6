#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"

#include <algorithm>
#include <new>

namespace aelib {

ChannelPyramid::ChannelPyramid(const ChannelBuffer& source) {
  mLevels[0] = &source;
  const int32_t longest = std::max(source.Width(), source.Height()) - 1;
  int32_t doublings = 0;
  while (doublings < 9 && (int64_t(1) << doublings) < longest) ++doublings;
  mCount = longest <= 1 ? 1 : std::min(1 + doublings, 10);
  try {
    for (int32_t k = 1; k < mCount; ++k) {
      const ChannelBuffer& below = *mLevels[k - 1];
      ChannelBuffer* level;
      if (k == 1) {
        level = new ChannelBuffer(below);
      } else {
        const int32_t w = (below.Width() + 1) >> 1, h = (below.Height() + 1) >> 1;
        level = new ChannelBuffer(w, h);
        for (int32_t j = 0; j < h; ++j)
          for (int32_t i = 0; i < w; ++i) {
            const int32_t x0 = 2 * i, y0 = 2 * j;
            const int32_t x1 = std::min(x0 + 1, below.Width() - 1);
            const int32_t y1 = std::min(y0 + 1, below.Height() - 1);
            level->At(i, j) = uint8_t(
                (below.At(x0, y0) + below.At(x1, y0) + below.At(x0, y1) + below.At(x1, y1)) >> 2);
          }
      }
      mLevels[k] = level;
      mShift[k] = k >= 2 ? k - 1 : 0;
      if (level->Width() >= 3 && level->Height() >= 3) {
        ChannelBuffer* smooth = new ChannelBuffer(level->Width(), level->Height());
        smooth->Smooth3x3(*level);
        delete level;
        mLevels[k] = smooth;
      }
    }
  } catch (...) {
    Release();
    throw;
  }
}

ChannelPyramid::~ChannelPyramid() { Release(); }

void ChannelPyramid::Release() {
  for (int32_t k = 1; k < 10; ++k) {
    delete mLevels[k];
    mLevels[k] = nullptr;
  }
}

namespace {

// A level's byte at a full-size position: the byte itself at shift 0, else bilinear between the
// level's cells around it.
inline int32_t LevelAt(const ChannelBuffer& l, int32_t e, int32_t x, int32_t y) {
  const int32_t w = l.Width(), h = l.Height();
  const uint8_t* d = l.Data();
  if (e == 0) return d[intptr_t(std::min(y, h - 1)) * w + std::min(x, w - 1)];
  const int32_t half = 1 << (e - 1);
  const int32_t lx = std::max(0, x - half), ly = std::max(0, y - half);
  const int32_t cx = std::min(lx >> e, w - 1), cy = std::min(ly >> e, h - 1);
  const int32_t wx = ((lx - (cx << e)) << 16) >> e, wy = ((ly - (cy << e)) << 16) >> e;
  const int32_t nx = std::min(cx + 1, w - 1), ny = std::min(cy + 1, h - 1);
  const uint8_t* r0 = d + intptr_t(cy) * w;
  const uint8_t* r1 = d + intptr_t(ny) * w;
  auto lerp = [](int32_t a, int32_t b, int32_t f) { return (a + (((b - a) * f) >> 16)) & 255; };
  return lerp(lerp(r0[cx], r0[nx], wx), lerp(r1[cx], r1[nx], wx), wy);
}

}  // namespace

uint8_t ChannelPyramid::Level(int32_t k, int32_t x, int32_t y) const {
  return uint8_t(LevelAt(*mLevels[k], mShift[k], x, y));
}

uint8_t ChannelPyramid::Sample(int32_t x, int32_t y, PF_Fixed s) const {
  if (mCount == 1) return mLevels[0]->At(x, y);
  int32_t i = 0;
  while (s > 65536) s >>= 1, ++i;
  if (i >= mCount - 1) {
    s = 65536;
    i = mCount - 2;
  } else if (i > 0) {
    s = 2 * s - 65536;
  }
  const int32_t f = LevelAt(*mLevels[i], mShift[i], x, y);
  if (s <= 0 || i >= mCount - 1) return uint8_t(f);
  const int32_t g = LevelAt(*mLevels[i + 1], mShift[i + 1], x, y);
  return uint8_t((f + (((g - f) * s) >> 16)) & 255);
}

void ChannelPyramid::SampleRow(int32_t y, const PF_Fixed* scales, int32_t count,
                               uint8_t* out) const {
  if (mCount == 1) {
    for (int32_t x = 0; x < count; ++x) out[x] = mLevels[0]->At(x, y);
    return;
  }
  // What depends on the row alone, per level: its two rows and the weight between them.
  struct RowOf {
    const uint8_t *r0, *r1;
    int32_t wy, e, half, w;
  } rows[10];
  for (int32_t k = 0; k < mCount; ++k) {
    const ChannelBuffer& l = *mLevels[k];
    const int32_t e = mShift[k], w = l.Width(), h = l.Height();
    RowOf& r = rows[k];
    r.e = e, r.w = w, r.half = e ? 1 << (e - 1) : 0;
    if (e == 0) {
      r.r0 = r.r1 = l.Data() + intptr_t(std::min(y, h - 1)) * w;
      r.wy = 0;
      continue;
    }
    const int32_t ly = std::max(0, y - r.half), cy = std::min(ly >> e, h - 1);
    r.wy = ((ly - (cy << e)) << 16) >> e;
    r.r0 = l.Data() + intptr_t(cy) * w;
    r.r1 = l.Data() + intptr_t(std::min(cy + 1, h - 1)) * w;
  }
  auto lerp = [](int32_t a, int32_t b, int32_t f) { return (a + (((b - a) * f) >> 16)) & 255; };
  auto at = [&](const RowOf& r, int32_t x) {
    if (r.e == 0) return int32_t(r.r0[std::min(x, r.w - 1)]);
    const int32_t lx = std::max(0, x - r.half), cx = std::min(lx >> r.e, r.w - 1);
    const int32_t wx = ((lx - (cx << r.e)) << 16) >> r.e, nx = std::min(cx + 1, r.w - 1);
    return lerp(lerp(r.r0[cx], r.r0[nx], wx), lerp(r.r1[cx], r.r1[nx], wx), r.wy);
  };
  for (int32_t x = 0; x < count; ++x) {
    PF_Fixed s = scales[x];
    int32_t i = 0;
    while (s > 65536) s >>= 1, ++i;
    if (i >= mCount - 1) {
      s = 65536;
      i = mCount - 2;
    } else if (i > 0) {
      s = 2 * s - 65536;
    }
    const int32_t f = at(rows[i], x);
    if (s <= 0) {
      out[x] = uint8_t(f);
      continue;
    }
    const int32_t g = at(rows[i + 1], x);
    out[x] = uint8_t((f + (((g - f) * s) >> 16)) & 255);
  }
}

}  // namespace aelib
