#include "plugins/AELib/FrameBuffer.h"

#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/GlobalMgr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace aelib {

namespace {
constexpr const char* kUnit = "AELib/FrameBuffer";
constexpr int32_t kDissolveSeed = int32_t(0xDEADFEEB);

inline uint32_t M(uint32_t a, uint32_t b) { return pixel::Mul255(a, b); }

PF_CompositeMode Mode(PF_XferMode mode, uint8_t opacity) {
  PF_CompositeMode m{};
  m.xfer = mode;
  m.rand_seed = kDissolveSeed;
  m.opacity = opacity;
  m.rgb_only = 0;
  return m;
}
}  // namespace

FrameBuffer::~FrameBuffer() {
  if (mOwned && mWorld.data && InData()) Utils()->dispose_world(InData()->effect_ref, &mWorld);
  mWorld.data = nullptr;
}

void FrameBuffer::Allocate(int32_t width, int32_t height) {
  mOwned = true;
  const PF_Err err = Utils()->new_world(InData()->effect_ref, width, height, 0, &mWorld);
  if (err) {
    mWorld.data = nullptr;
    Throw(err);
  }
}

void FrameBuffer::Release() {
  if (!mOwned || !mWorld.data) return;
  const PF_Err err = Utils()->dispose_world(InData()->effect_ref, &mWorld);
  mWorld.data = nullptr;
  ThrowIf(err);
}

void FrameBuffer::Bind(const PF_EffectWorld& world) {
  FrameworkAssert(mWorld.data == nullptr, __LINE__, kUnit);
  mWorld = world;
}

void FrameBuffer::Clear() {
  std::memset(mWorld.data, 0, size_t(mWorld.rowbytes) * size_t(mWorld.height));
}

void FrameBuffer::CopyFrom(PF_EffectWorld* s, bool whole) {
  PF_EffectWorld* d = &mWorld;
  if (whole || (s->width == d->width && s->height == d->height)) {
    ThrowIf(Utils()->copy(InData()->effect_ref, s, d, nullptr, nullptr));
    return;
  }
  if (d->width > s->width || d->height > s->height) Clear();
  PF_Rect sr{0, 0, int16_t(s->height), int16_t(s->width)};
  PF_Rect dr{0, 0, int16_t(d->height), int16_t(d->width)};
  auto axis = [](int32_t dExtent, int32_t sExtent, int16_t& sLo, int16_t& sHi, int16_t& dLo,
                 int16_t& dHi) {
    const int32_t h = std::abs(dExtent - sExtent) / 2;
    if (dExtent >= sExtent)
      dLo = int16_t(h), dHi = int16_t(h + sExtent);
    else
      sLo = int16_t(h), sHi = int16_t(h + dExtent);
  };
  axis(d->width, s->width, sr.left, sr.right, dr.left, dr.right);
  axis(d->height, s->height, sr.top, sr.bottom, dr.top, dr.bottom);
  ThrowIf(Utils()->copy(InData()->effect_ref, s, d, &sr, &dr));
}

void FrameBuffer::BlendWith(const PF_EffectWorld* other, PF_Fixed ratio) {
  if (ratio == 0) return;
  ThrowIf(Utils()->blend(InData()->effect_ref, &mWorld, other, ratio, &mWorld));
}

void FrameBuffer::Composite(const PF_EffectWorld* source, PF_XferMode mode, uint8_t opacity) {
  const PF_Rect r{0, 0, int16_t(source->height), int16_t(source->width)};
  const PF_CompositeMode m = Mode(mode, opacity);
  ThrowIf(Utils()->transfer_rect(InData()->effect_ref, InData()->quality, 1, 0, &r, source, &m,
                                 nullptr, 0, 0, &mWorld));
}

void FrameBuffer::CompositeInside(const PF_EffectWorld* source, PF_XferMode mode, bool masked,
                                  uint8_t opacity) {
  if (!masked) return Composite(source, mode, opacity);
  PF_MaskWorld mask{};
  mask.mask = mWorld;  // this buffer's alpha as it is before the composite
  const PF_Rect r{0, 0, int16_t(source->height), int16_t(source->width)};
  const PF_CompositeMode m = Mode(mode, opacity);
  ThrowIf(Utils()->transfer_rect(InData()->effect_ref, InData()->quality, 1, 0, &r, source, &m,
                                 &mask, 0, 0, &mWorld));
}

void FrameBuffer::TransformFrom(const PF_EffectWorld* source, PF_XferMode mode, const Matrix3x3& a,
                                const Matrix3x3& b, uint8_t opacity) {
  PF_FloatMatrix matrices[2];
  std::memcpy(matrices[0].mat, a.m, sizeof a.m);
  std::memcpy(matrices[1].mat, b.m, sizeof b.m);
  const PF_CompositeMode m = Mode(mode, opacity);
  const PF_Rect r{0, 0, int16_t(mWorld.height), int16_t(mWorld.width)};
  const int32_t count = InData()->shutter_angle != 0 ? 2 : 1;
  ThrowIf(Utils()->transform_world(InData()->effect_ref, InData()->quality, 1, 0, source, &m,
                                   nullptr, matrices, count, 1, &r, &mWorld));
}

void FrameBuffer::MapChannel(const ChannelBuffer& c, const PF_Pixel table[256], bool multiply) {
  for (int32_t y = 0; y < mWorld.height; ++y) {
    PF_Pixel* row = Row(y);
    const uint8_t* v = c.Data() + intptr_t(y) * c.Width();
    for (int32_t x = 0; x < mWorld.width; ++x) {
      PF_Pixel p = table[v[x]];
      if (multiply) p.alpha = uint8_t(M(row[x].alpha, p.alpha));
      row[x] = p;
    }
  }
}

void FrameBuffer::PlotPixel(int32_t x, int32_t y, PF_Pixel c, int32_t mode) {
  if (x < 0 || y < 0 || x >= mWorld.width || y >= mWorld.height) return;
  PF_Pixel& d = Row(y)[x];
  const uint32_t ca = c.alpha, da = d.alpha;
  auto mix = [&](uint32_t wd, uint32_t wc) {
    const uint32_t r = wd + wc;
    d.red = uint8_t((d.red * wd + c.red * wc) / r);
    d.green = uint8_t((d.green * wd + c.green * wc) / r);
    d.blue = uint8_t((d.blue * wd + c.blue * wc) / r);
    d.alpha = uint8_t((r * 255) >> 16);
  };
  switch (mode) {
    case kPlotReplace:
      d = c;
      break;
    case kPlotOver:
      if (ca == 0) break;
      if (ca == 255 || da == 0) {
        d = c;
        break;
      }
      mix((da + 1) * (255 - ca), (ca + 1) * 256);
      break;
    case kPlotUnder:
      if (ca == 0 || da == 255) break;
      if (da == 0) {
        d = c;
        break;
      }
      mix((da + 1) * 256, (ca + 1) * (255 - da));
      break;
    case kPlotStencil:
      if (da == 0) break;
      if (ca == 0) {
        d = PF_Pixel{0, 0, 0, 0};
        break;
      }
      d = c;
      d.alpha = uint8_t(M(da, ca));
      break;
    case kPlotMultiplyAlpha:
      d.alpha = uint8_t(M(da, ca));
      break;
    case kPlotErase:
      d.alpha = uint8_t(M(da, 255 - ca));
      break;
    default:
      break;
  }
}

// ---- Tent and box blurs of worlds ---------------------------------------------------------------

namespace {

// Four accumulators per pixel: colours times alpha and alpha, gathered along a line.
struct Lines {
  explicit Lines(int32_t length)
      : r(size_t(length)),
        g(size_t(length)),
        b(size_t(length)),
        a(size_t(length)),
        tr(size_t(length)),
        tg(size_t(length)),
        tb(size_t(length)),
        ta(size_t(length)) {}
  void Load(const PF_Pixel* p, intptr_t stride, int32_t length) {
    for (int32_t k = 0; k < length;
         ++k, p = reinterpret_cast<const PF_Pixel*>(reinterpret_cast<const uint8_t*>(p) + stride)) {
      const int32_t alpha = p->alpha;
      r[size_t(k)] = p->red * alpha;
      g[size_t(k)] = p->green * alpha;
      b[size_t(k)] = p->blue * alpha;
      a[size_t(k)] = alpha;
    }
  }
  std::vector<int32_t> r, g, b, a, tr, tg, tb, ta;
};

inline PF_Pixel* Step(PF_Pixel* p, intptr_t stride) {
  return reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(p) + stride);
}

void TentLine(const TentKernel& k, Lines& l, PF_Pixel* out, intptr_t stride, int32_t length) {
  k.Line(l.r.data(), length, l.tr.data());
  k.Line(l.g.data(), length, l.tg.data());
  k.Line(l.b.data(), length, l.tb.data());
  k.Line(l.a.data(), length, l.ta.data());
  for (int32_t j = 0; j < length; ++j, out = Step(out, stride)) {
    const int32_t alpha = std::min<int32_t>(255, int32_t((int64_t(l.ta[size_t(j)]) << k.T) / k.N));
    if (alpha == 0) {
      *out = PF_Pixel{0, 0, 0, 0};
      continue;
    }
    const int32_t y = int32_t((int64_t(k.N) * alpha) >> k.T);
    out->alpha = uint8_t(alpha);
    out->red = uint8_t(std::min<int32_t>(255, l.tr[size_t(j)] / y));
    out->green = uint8_t(std::min<int32_t>(255, l.tg[size_t(j)] / y));
    out->blue = uint8_t(std::min<int32_t>(255, l.tb[size_t(j)] / y));
  }
}

void BoxLine(int32_t r, Lines& l, PF_Pixel* out, intptr_t stride, int32_t length) {
  const int32_t e = 2 * r + 1;
  auto at = [&](const std::vector<int32_t>& v, int32_t j) {
    return v[size_t(j < 0 ? 0 : j > length - 1 ? length - 1 : j)];
  };
  int32_t sr = e * l.r[0], sg = e * l.g[0], sb = e * l.b[0], sa = e * l.a[0];
  for (int32_t j = -r; j < length; ++j) {
    sr += at(l.r, j + r) - at(l.r, j - r - 1);
    sg += at(l.g, j + r) - at(l.g, j - r - 1);
    sb += at(l.b, j + r) - at(l.b, j - r - 1);
    sa += at(l.a, j + r) - at(l.a, j - r - 1);
    if (j < 0) continue;
    if (sa == 0) {
      *out = PF_Pixel{0, 0, 0, 0};
    } else {
      out->red = uint8_t(sr / sa);
      out->green = uint8_t(sg / sa);
      out->blue = uint8_t(sb / sa);
      out->alpha = uint8_t(sa / e);
    }
    out = Step(out, stride);
  }
}

// The horizontal pass from source into a scratch world, the vertical one from it into dst.
template <class LineFn>
void TwoPasses(FrameBuffer& dst, const PF_EffectWorld* source, LineFn line) {
  const int32_t w = dst.Width(), h = dst.Height();
  if (w <= 0 || h <= 0) return;
  FrameBuffer across;
  across.Allocate(w, h);
  ProportionalValue& progress = CurrentProgress();
  Lines lines(std::max(w, h));
  for (int32_t y = 0; y < h; ++y) {
    lines.Load(PixelIn(source, 0, y), 4, w);
    line(lines, across.Row(y), 4, w);
    progress.Advance(1);
  }
  const intptr_t acrossStride = across.World()->rowbytes, dstStride = dst.World()->rowbytes;
  for (int32_t x = 0; x < w; ++x) {
    lines.Load(across.Row(0) + x, acrossStride, h);
    line(lines, dst.Row(0) + x, dstStride, h);
    progress.Advance(1);
  }
  across.Release();
}

}  // namespace

void FrameBuffer::TentBlur(PF_Fixed radius, const PF_EffectWorld* source) {
  if (radius == 0) return CopyFrom(const_cast<PF_EffectWorld*>(source), true);
  TentKernel k;
  if (radius >= 6553) k = TentKernel::For(radius, Utils()->ansi.ceil(radius / 65536.0));
  TwoPasses(*this, source, [&](Lines& l, PF_Pixel* out, intptr_t stride, int32_t length) {
    TentLine(k, l, out, stride, length);
  });
}

void FrameBuffer::BoxBlur(PF_Fixed radius, const PF_EffectWorld* source) {
  if (radius == 0) return;
  const int32_t r = int32_t((int64_t(radius) + 65535) >> 16);
  TwoPasses(*this, source, [&](Lines& l, PF_Pixel* out, intptr_t stride, int32_t length) {
    BoxLine(r, l, out, stride, length);
  });
}

}  // namespace aelib
