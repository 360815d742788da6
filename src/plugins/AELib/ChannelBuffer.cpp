#include "plugins/AELib/ChannelBuffer.h"

#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/SmartPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace aelib {

namespace {
constexpr const char* kUnit = "AELib/ChannelBuffer";

inline const PF_Pixel* WorldRow(const PF_EffectWorld* w, int32_t y) { return PixelIn(w, 0, y); }
inline uint32_t Mul(uint32_t x, uint32_t a) { return pixel::Mul255(x, a); }

uint8_t HueByte(int32_t r, int32_t g, int32_t b) {
  const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
  if (mx == mn) return 0;
  const int32_t d = mx - mn;
  int32_t q;
  if (r == mx)
    q = (g - b) * 255 / d;
  else if (g == mx)
    q = (b - r) * 255 / d + 510;
  else
    q = (r - g) * 255 / d + 1020;
  return uint8_t(q / 6);
}
}  // namespace

// ---- The tent kernel ----------------------------------------------------------------------------

TentKernel TentKernel::For(PF_Fixed radius, double ceilRho) {
  TentKernel k;
  const double rho = radius / 65536.0;
  k.n = (radius + 65535) >> 16;
  const double frac = ceilRho - rho;
  k.S = radius >= 32768 ? 10 : 14;
  k.A = int32_t(frac * double(1 << k.S));
  k.i = 0;
  while (k.i < 20 && (int64_t(1) << (k.i + 1)) <= k.n) ++k.i;
  k.T = k.n <= 2 ? 10 : k.n <= 10 ? 8 : 4;
  const double n1 = k.n + 1.0;
  const double sum = n1 * n1 - (2.0 * k.n + 1.0) * frac;
  k.N = int32_t(sum / double(int64_t(1) << k.i) * double(1 << k.T));
  return k;
}

void TentKernel::Line(const int32_t* p, int32_t L, int32_t* out) const {
  auto at = [&](int32_t j) { return p[j < 0 ? 0 : j > L - 1 ? L - 1 : j]; };
  const int32_t f = p[0];
  int32_t U = f * (n + 1), D = f * n, t = int32_t((int64_t(f) * N) >> T);
  for (int32_t j = -n; j < L; ++j) {
    const int32_t a = at(j - 1);
    U -= a;
    D += a;
    const int32_t b = at(j + n);
    U += b;
    t += (U >> i) - ((b * A) >> (i + S)) - (D >> i);
    const int32_t c = at(j - n - 1);
    t += (c * A) >> (i + S);
    D -= c;
    if (t < 0) t = 0;
    if (j >= 0) out[j] = t;
  }
}

// ---- Construction and lifetime ------------------------------------------------------------------

ChannelBuffer::ChannelBuffer(const PF_EffectWorld* world, int32_t mode, bool premultiply) {
  Allocate(world->width, world->height);
  ExtractChannel(world, mode, premultiply);
}

ChannelBuffer::ChannelBuffer(const PF_EffectWorld* world) {
  Allocate(world->width, world->height);
  CopyFromAlpha(world);
}

ChannelBuffer::ChannelBuffer(const PF_EffectWorld* world, int32_t level) {
  Allocate(world->width, world->height);
  ThresholdFromAlpha(world, level);
}

ChannelBuffer::ChannelBuffer(const ChannelBuffer& other) {
  Allocate(other.mWidth, other.mHeight);
  std::memcpy(mData, other.mData, size_t(mWidth) * size_t(mHeight));
}

ChannelBuffer& ChannelBuffer::operator=(const ChannelBuffer& other) {
  if (this == &other) return *this;
  const int64_t bytes = int64_t(other.mWidth) * other.mHeight;
  if (bytes != int64_t(mWidth) * mHeight || !mHandle) {
    Dispose();
    mHandle = AllocLockedHandle(PF_HandleSize(bytes));
    mData = static_cast<uint8_t*>(*mHandle);
  }
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  std::memcpy(mData, other.mData, size_t(bytes));
  return *this;
}

void ChannelBuffer::Allocate(int32_t width, int32_t height) {
  FrameworkAssert(!mData && !mHandle, __LINE__, kUnit);
  FrameworkAssert(width >= 0 && height >= 0, __LINE__, kUnit);
  mWidth = width;
  mHeight = height;
  mHandle = AllocLockedHandle(PF_HandleSize(int64_t(width) * height));
  mData = static_cast<uint8_t*>(*mHandle);
}

void ChannelBuffer::Dispose() {
  if (mHandle && InData()) Utils()->host_dispose_handle(mHandle);
  mHandle = nullptr;
  mData = nullptr;
}

// ---- Transfers ----------------------------------------------------------------------------------

void ChannelBuffer::ExtractChannel(const PF_EffectWorld* world, int32_t mode, bool pm) {
  for (int32_t y = 0; y < mHeight; ++y) {
    const PF_Pixel* row = WorldRow(world, y);
    uint8_t* out = mData + intptr_t(y) * mWidth;
    for (int32_t x = 0; x < mWidth; ++x) {
      const PF_Pixel& p = row[x];
      const uint32_t a = p.alpha;
      const int32_t r = p.red, g = p.green, b = p.blue;
      switch (mode) {
        case kChannelRed:
          out[x] = uint8_t(pm ? Mul(r, a) : r);
          break;
        case kChannelGreen:
          out[x] = uint8_t(pm ? Mul(g, a) : g);
          break;
        case kChannelBlue:
          out[x] = uint8_t(pm ? Mul(b, a) : b);
          break;
        case kChannelAlpha:
          out[x] = uint8_t(a);
          break;
        case kChannelLuminance:
          out[x] = uint8_t(pm ? int32_t(a) * (r + g + b) / 765 : (r + g + b) / 3);
          break;
        case kChannelHue:
          out[x] = pm ? HueByte(Mul(r, a), Mul(g, a), Mul(b, a)) : HueByte(r, g, b);
          break;
        case kChannelSaturation: {
          int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
          if (pm) mx = Mul(mx, a), mn = Mul(mn, a);
          out[x] = uint8_t(mx == mn ? 0 : (mx - mn) * 255 / mx);
          break;
        }
        case kChannelBrightness: {
          const int32_t mx = std::max({r, g, b});
          out[x] = uint8_t(pm ? Mul(mx, a) : mx);
          break;
        }
        default:
          break;
      }
    }
  }
}

void ChannelBuffer::CopyFromAlpha(const PF_EffectWorld* world) {
  FrameworkAssert(world->data && mData, __LINE__, kUnit);
  const int32_t h = std::min(mHeight, world->height), w = std::min(mWidth, world->width);
  for (int32_t y = 0; y < h; ++y) {
    const PF_Pixel* row = WorldRow(world, y);
    for (int32_t x = 0; x < w; ++x) mData[intptr_t(y) * mWidth + x] = row[x].alpha;
  }
}

void ChannelBuffer::ThresholdFromAlpha(const PF_EffectWorld* world, int32_t level) {
  FrameworkAssert(world->data && mData, __LINE__, kUnit);
  const int32_t h = std::min(mHeight, world->height), w = std::min(mWidth, world->width);
  for (int32_t y = 0; y < h; ++y) {
    const PF_Pixel* row = WorldRow(world, y);
    for (int32_t x = 0; x < w; ++x)
      mData[intptr_t(y) * mWidth + x] = int32_t(row[x].alpha) > level ? 255 : 0;
  }
}

void ChannelBuffer::CopyToAlpha(PF_EffectWorld* world) const {
  FrameworkAssert(world->data && mData, __LINE__, kUnit);
  const int32_t h = std::min(mHeight, world->height), w = std::min(mWidth, world->width);
  for (int32_t y = 0; y < h; ++y) {
    PF_Pixel* row = const_cast<PF_Pixel*>(WorldRow(world, y));
    for (int32_t x = 0; x < w; ++x) row[x].alpha = mData[intptr_t(y) * mWidth + x];
  }
}

// ---- Per-value operations -----------------------------------------------------------------------

void ChannelBuffer::Clear() { Fill(0); }

void ChannelBuffer::Fill(int32_t value) {
  FrameworkAssert(mData != nullptr, __LINE__, kUnit);
  std::memset(mData, uint8_t(value), size_t(mWidth) * size_t(mHeight));
}

void ChannelBuffer::Invert() {
  FrameworkAssert(mData != nullptr, __LINE__, kUnit);
  for (size_t k = 0, e = size_t(mWidth) * size_t(mHeight); k < e; ++k)
    mData[k] = uint8_t(255 - mData[k]);
}

void ChannelBuffer::Threshold(int32_t level) {
  FrameworkAssert(mData != nullptr, __LINE__, kUnit);
  const int32_t l = std::min(level, 255);
  for (size_t k = 0, e = size_t(mWidth) * size_t(mHeight); k < e; ++k)
    mData[k] = mData[k] >= l ? 255 : 0;
}

void ChannelBuffer::DistanceFromLevel(int32_t level, PF_Fixed scale) {
  FrameworkAssert(mData != nullptr, __LINE__, kUnit);
  for (size_t k = 0, e = size_t(mWidth) * size_t(mHeight); k < e; ++k) {
    const int32_t d = std::abs(level - int32_t(mData[k]));
    const int32_t v = int32_t(uint32_t(d) * uint32_t(scale)) >> 16;
    mData[k] = uint8_t(std::clamp(v, 0, 255));
  }
}

// ---- Blur and edge ramp -------------------------------------------------------------------------

void ChannelBuffer::Blur(PF_Fixed radius) {
  if (radius == 0) return;
  if (radius < 6553) radius = 6553;
  const TentKernel k = TentKernel::For(radius, std::ceil(radius / 65536.0));
  ChannelBuffer across(mWidth, mHeight);
  ProportionalValue& progress = CurrentProgress();
  const int32_t longest = std::max(mWidth, mHeight);
  std::vector<int32_t> line(size_t(longest) + 1), t(size_t(longest) + 1);
  auto finish = [&](int32_t v) { return uint8_t(std::min<int32_t>(255, (v << k.T) / k.N)); };
  for (int32_t y = 0; y < mHeight; ++y) {
    const uint8_t* row = mData + intptr_t(y) * mWidth;
    for (int32_t x = 0; x < mWidth; ++x) line[size_t(x)] = row[x];
    k.Line(line.data(), mWidth, t.data());
    uint8_t* out = across.mData + intptr_t(y) * mWidth;
    for (int32_t x = 0; x < mWidth; ++x) out[x] = finish(t[size_t(x)]);
    progress.Advance(1);
  }
  for (int32_t x = 0; x < mWidth; ++x) {
    for (int32_t y = 0; y < mHeight; ++y) line[size_t(y)] = across.mData[intptr_t(y) * mWidth + x];
    k.Line(line.data(), mHeight, t.data());
    for (int32_t y = 0; y < mHeight; ++y) mData[intptr_t(y) * mWidth + x] = finish(t[size_t(y)]);
    progress.Advance(1);
  }
}

void ChannelBuffer::EdgeRamp(PF_Fixed radius) {
  const int32_t r = radius <= 0 ? 0 : int32_t((int64_t(radius) + 65535) >> 16);
  const int32_t step = 65280 / (r + 1);
  std::vector<int32_t> previous(static_cast<size_t>(mWidth)), current(static_cast<size_t>(mWidth));
  ProportionalValue& progress = CurrentProgress();
  // Row order, column order per pass.
  const bool downwards[4] = {true, false, true, false};
  const bool rightwards[4] = {true, false, false, true};
  for (int pass = 0; pass < 4; ++pass) {
    for (int32_t yi = 0; yi < mHeight; ++yi) {
      const int32_t y = downwards[pass] ? yi : mHeight - 1 - yi;
      uint8_t* row = mData + intptr_t(y) * mWidth;
      for (int32_t xi = 0; xi < mWidth; ++xi) {
        const int32_t x = rightwards[pass] ? xi : mWidth - 1 - xi;
        const int32_t v = row[x];
        int32_t cur = v << 8;
        if (v > 0) {
          const int32_t beside =
              xi == 0 ? 65280 : current[size_t(rightwards[pass] ? x - 1 : x + 1)];
          const int32_t before = yi == 0 ? 65280 : previous[size_t(x)];
          const int32_t candidate = step + (beside + before) / 2;
          if (candidate < cur) {
            cur = candidate;
            row[x] = uint8_t(candidate / 256);
          }
        }
        current[size_t(x)] = v > 0 ? cur : 0;
      }
      std::swap(previous, current);
      progress.Advance(1);
    }
  }
}

}  // namespace aelib
