#include "plugins/AELib/FrameBuffer.h"

#include "pixel/common/PixelMath.h"
#include "pixel/common/RowBands.h"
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

// The fewest rows a band of Clear is given.
constexpr int32_t kMinClearRows = 64;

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
  // In bands on the plug-in's workers where its passes have started them (a clear alone starts
  // none): a large world's clearing is much of a quick render.
  auto* base = reinterpret_cast<uint8_t*>(mWorld.data);
  const size_t rowBytes = size_t(mWorld.rowbytes);
  pixel::RowBands::Get().Run(mWorld.height, kMinClearRows, [&](int32_t first, int32_t last) {
    std::memset(base + size_t(first) * rowBytes, 0, size_t(last - first) * rowBytes);
  });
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

// Colours times alpha and alpha, four values a pixel.
void Premultiplied(const PF_Pixel* p, int32_t count, int32_t* out) {
  for (int32_t k = 0; k < count; ++k, out += 4) {
    const int32_t alpha = p[k].alpha;
    out[0] = p[k].red * alpha;
    out[1] = p[k].green * alpha;
    out[2] = p[k].blue * alpha;
    out[3] = alpha;
  }
}

// floor(x / y) for 0 <= x, y < 2^31 through one double division: the quotient is at least 1 / y
// below the next integer, far more than a double's rounding, so truncation gives it exactly.
inline int32_t Quotient(int32_t x, int32_t y) { return int32_t(double(x) / double(y)); }

// A pixel from a tent's four sums: alpha the plain mean, colours the alpha-weighted mean.
inline PF_Pixel TentPixel(const TentKernel& k, const int32_t* t) {
  const int64_t scaled = int64_t(t[3]) << k.T;
  const int32_t alpha = scaled >= int64_t(255) * k.N ? 255 : Quotient(int32_t(scaled), k.N);
  if (alpha == 0) return PF_Pixel{0, 0, 0, 0};
  const int32_t y = int32_t((int64_t(k.N) * alpha) >> k.T);
  return PF_Pixel{uint8_t(alpha), uint8_t(std::min<int32_t>(255, Quotient(t[0], y))),
                  uint8_t(std::min<int32_t>(255, Quotient(t[1], y))),
                  uint8_t(std::min<int32_t>(255, Quotient(t[2], y)))};
}

inline PF_Pixel BoxPixel(int32_t e, const int32_t* s) {
  if (s[3] == 0) return PF_Pixel{0, 0, 0, 0};
  return PF_Pixel{uint8_t(Quotient(s[3], e)), uint8_t(Quotient(s[0], s[3])),
                  uint8_t(Quotient(s[1], s[3])), uint8_t(Quotient(s[2], s[3]))};
}

// A running box of e = 2r + 1 samples over K lines side by side, edges clamped: the sums start at
// e times the first sample; sample j - r - 1 leaves as j + r enters.
template <class Fetch, class Emit>
void BoxLines(int32_t r, int32_t L, int32_t K, int32_t* sum, Fetch fetch, Emit emit) {
  auto clamp = [L](int32_t j) { return j < 0 ? 0 : j > L - 1 ? L - 1 : j; };
  const int32_t e = 2 * r + 1;
  const int32_t* f = fetch(0);
  for (int32_t l = 0; l < K; ++l) sum[l] = e * f[l];
  for (int32_t j = -r; j < L; ++j) {
    const int32_t* in = fetch(clamp(j + r));
    const int32_t* out = fetch(clamp(j - r - 1));
    for (int32_t l = 0; l < K; ++l) sum[l] += in[l] - out[l];
    if (j >= 0) emit(j, sum);
  }
}

// Both passes: along each row of the source into a scratch world (ordinary pixels), then down the
// scratch world's columns into dst, every column at once so that rows are read in order.
// pass(L, K, state, fetch, emit) runs K lanes whose steps read rows at most `window` apart of
// length L with 3K ints of state; emit(j, x, p) writes pixel x of the lines' sample j.
template <class Pass>
void BlurBothWays(FrameBuffer& dst, const PF_EffectWorld* source, int32_t window, Pass pass) {
  const int32_t w = dst.Width(), h = dst.Height();
  if (w <= 0 || h <= 0) return;
  FrameBuffer across;
  across.Allocate(w, h);
  ProportionalValue& progress = CurrentProgress();
  std::vector<int32_t> row(size_t(w) * 4), state(size_t(w) * 12);
  for (int32_t y = 0; y < h; ++y) {
    Premultiplied(PixelIn(source, 0, y), w, row.data());
    PF_Pixel* out = across.Row(y);
    pass(
        w, 4, state.data(),
        [&](int32_t j) { return static_cast<const int32_t*>(row.data() + 4 * j); },
        [&](int32_t j, int32_t, const PF_Pixel& p) { out[j] = p; });
    progress.Advance(1);
  }
  // The rows a step reads (leaving, entering, the tent's last) lie within `window` rows. Up to 64
  // of them are kept converted in a ring keyed by row, so each row is converted once; a wider
  // window takes three slots in turn and converts each row it reads.
  const bool ringed = window <= 64;
  const int32_t slotsKept = ringed ? std::min(h, window) : 3;
  std::vector<int32_t> slots(size_t(slotsKept) * size_t(w) * 4), tags(size_t(slotsKept), -1);
  int32_t next = 0;
  pass(
      h, 4 * w, state.data(),
      [&](int32_t j) {
        const size_t k = size_t(ringed ? j % slotsKept : next);
        next = (next + 1) % 3;
        int32_t* slot = slots.data() + k * size_t(w) * 4;
        if (!ringed || tags[k] != j) {
          Premultiplied(across.Row(j), w, slot);
          tags[k] = j;
        }
        return static_cast<const int32_t*>(slot);
      },
      [&](int32_t j, int32_t x, const PF_Pixel& p) { dst.Row(j)[x] = p; });
  // The columns were run together; each still counts.
  for (int32_t x = 0; x < w; ++x) progress.Advance(1);
  across.Release();
}

}  // namespace

void FrameBuffer::TentBlur(PF_Fixed radius, const PF_EffectWorld* source) {
  if (radius == 0) return CopyFrom(const_cast<PF_EffectWorld*>(source), true);
  TentKernel k;
  if (radius >= 6553) k = TentKernel::For(radius, Utils()->ansi.ceil(radius / 65536.0));
  BlurBothWays(
      *this, source, 2 * k.n + 2, [&](int32_t L, int32_t K, int32_t* state, auto fetch, auto emit) {
        k.Lines(L, K, state, state + K, state + 2 * K, fetch, [&](int32_t j, const int32_t* t) {
          for (int32_t l = 0; l < K; l += 4) emit(j, l / 4, TentPixel(k, t + l));
        });
      });
}

void FrameBuffer::BoxBlur(PF_Fixed radius, const PF_EffectWorld* source) {
  if (radius == 0) return;
  const int32_t r = int32_t((int64_t(radius) + 65535) >> 16), e = 2 * r + 1;
  BlurBothWays(*this, source, 2 * r + 2,
               [&](int32_t L, int32_t K, int32_t* state, auto fetch, auto emit) {
                 BoxLines(r, L, K, state, fetch, [&](int32_t j, const int32_t* s) {
                   for (int32_t l = 0; l < K; l += 4) emit(j, l / 4, BoxPixel(e, s + l));
                 });
               });
}

}  // namespace aelib
