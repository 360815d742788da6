// The blur/sharpen loops and BlurSharpenDabDispatch. The colour dab's pipeline with the filtered
// base pixel as the colour: a 3 x 3 box (blur) or the five-point sharpen of the base, merged into
// the stroke buffer by the tip's coverage, blended and stored, the alpha then corrected toward the
// filtered pixel's where the channel asks.
//
// The base may be the destination itself; then a pixel's neighbourhood holds the pixels this dab
// has already rewritten, the one to its left included, and every pixel depends on the one before
// it: these loops run pixel by pixel, each pixel's filter after the previous pixel's store. (The
// tool gives a copy of the frame as the stroke found it as the base, so that overlapping dabs
// filter the original once.)
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pixel/common/Lanes.h"
#include "pixel/dab/DabLoop.h"
#include "pixel/dab/DabRecord.h"
#include "pixel/dab/DabRows.h"
#include "platform/classlib/LException.h"

namespace dab {

namespace {

int32_t Width(const Rect& r) { return int32_t(r.right) - r.left; }
int32_t Height(const Rect& r) { return int32_t(r.bottom) - r.top; }

// The tip's coverage at (u, v), bilinear in single precision, its terms in this loop's order.
class FilterTipSampler {
 public:
  FilterTipSampler(const DabSurface& tip, const Rect& bounds)
      : mPixels(tip.mPixels),
        mRowBytes(tip.mRowBytes),
        mPixelBytes(tip.mPixelSize / 8 > 1 ? tip.mPixelSize / 8 : 1),
        mWidth(Width(bounds)),
        mHeight(Height(bounds)) {}

  uint32_t At(double u, double v) const {
    if (!(u > -1.0 && u < double(mWidth) && v > -1.0 && v < double(mHeight))) return 0;
    const auto floorOf = [](double a) {  // std::floor without its library call, |a| < 2^31
      const double t = double(int64_t(a));
      return t > a ? t - 1.0 : t;
    };
    const double fu0 = floorOf(u), fv0 = floorOf(v);
    const int32_t iu = int32_t(fu0), iv = int32_t(fv0);
    const float fu = float(u - fu0), fv = float(v - fv0);
    const uint32_t t00 = Texel(iu, iv);
    if (fu == 0.0f && fv == 0.0f) return t00;
    const float c =
        float(t00) * (1.0f - fu) * (1.0f - fv) + float(Texel(iu, iv + 1)) * fv * (1.0f - fu) +
        float(Texel(iu + 1, iv)) * fu * (1.0f - fv) + float(Texel(iu + 1, iv + 1)) * fu * fv + 0.5f;
    return c >= 255.0f ? 255 : c <= 0.0f ? 0 : uint32_t(c);
  }

  // Whether the frame-to-tip mapping m is a whole shift (u = x + sx, v = y + sy exactly, so that
  // At reads the texel itself), and the shift.
  static bool WholeShift(const Matrix3x3d& m, int32_t& sx, int32_t& sy) {
    auto whole = [](double a) { return a > -1e9 && a < 1e9 && a == double(int64_t(a)); };
    if (!(m[0].x == 1.0 && m[0].y == 0.0 && m[1].x == 0.0 && m[1].y == 1.0 && whole(m[0].z) &&
          whole(m[1].z)))
      return false;
    sx = int32_t(m[0].z), sy = int32_t(m[1].z);
    return true;
  }
  // At's coverages of the n pixels from column x of row y under a whole shift, one slot each.
  void RowShifted(int32_t y, int32_t x, int32_t n, int32_t sx, int32_t sy, uint32_t invert,
                  uint8_t* cover) const {
    const int64_t v = int64_t(y) + sy, u0 = int64_t(x) + sx;
    // The slots [from, to) lie over the tip; the rest read 0.
    int32_t from = 0, to = 0;
    if (v >= 0 && v < mHeight) {
      from = int32_t(std::clamp<int64_t>(-u0, 0, n));
      to = int32_t(std::clamp<int64_t>(mWidth - u0, from, n));
    }
    auto put = [&](int32_t i, uint32_t c) {
      const uint32_t slot = (c ^ invert) * 0x01010101u;
      std::memcpy(cover + 4 * i, &slot, 4);
    };
    for (int32_t i = 0; i < from; ++i) put(i, 0);
    int32_t i = from;
#if PIXEL_LANES_SSE2
    if (mPixelBytes == 1 && i < to) {
      // The texels lie side by side: sixteen at a time, each byte spread over its slot.
      const uint8_t* texels = mPixels + v * mRowBytes + u0;
      const __m128i flip = _mm_set1_epi8(char(invert));
      for (; i + 16 <= to; i += 16) {
        const __m128i t =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i)), flip);
        const __m128i lo = _mm_unpacklo_epi8(t, t), hi = _mm_unpackhi_epi8(t, t);
        __m128i* slots = reinterpret_cast<__m128i*>(cover + 4 * i);
        _mm_storeu_si128(slots, _mm_unpacklo_epi16(lo, lo));
        _mm_storeu_si128(slots + 1, _mm_unpackhi_epi16(lo, lo));
        _mm_storeu_si128(slots + 2, _mm_unpacklo_epi16(hi, hi));
        _mm_storeu_si128(slots + 3, _mm_unpackhi_epi16(hi, hi));
      }
    }
#endif
    for (; i < to; ++i) put(i, Texel(int32_t(u0 + i), int32_t(v)));
    for (int32_t i = to; i < n; ++i) put(i, 0);
  }

 private:
  uint32_t Texel(int32_t i, int32_t j) const {
    if (i < 0 || i >= mWidth || j < 0 || j >= mHeight) return 0;
    return mPixels[int64_t(j) * mRowBytes + int64_t(i) * mPixelBytes];
  }

  const uint8_t* mPixels;
  int32_t mRowBytes, mPixelBytes, mWidth, mHeight;
};

// The filter of the base around p, whose rows above and below lie `rowBytes` away.
PixelBGRA8 Filtered(const uint8_t* p, int64_t rowBytes, bool sharpen) {
  PixelBGRA8 f;
  uint8_t* out = &f.b;
  for (int k = 0; k < 4; ++k) {
    const auto at = [&](int64_t dy, int dx) { return int32_t(p[dy * rowBytes + 4 * dx + k]); };
    if (sharpen) {
      const int32_t v = 5 * at(0, 0) - at(-1, 0) - at(0, -1) - at(0, 1) - at(1, 0);
      out[k] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    } else {
      int32_t sum = 0;
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += at(dy, dx);
      out[k] = uint8_t(sum / 9);
    }
  }
  return f;
}

#if PIXEL_LANES_SSE2
// Filtered for the n pixels from p, four at a time in 16-bit lanes: a pixel's nine (or five)
// neighbours' bytes summed, the blur's sum (at most 9 x 255) divided by 9 as floor(sum 7282 /
// 2^16), which equals sum / 9 for every such sum (checked below, at compile time), the sharpen's
// value clamped by the pack. Reads the bytes the scalar reads, no more.
constexpr bool NinthByMultiplyIsExact() {
  for (uint32_t sum = 0; sum <= 9 * 255; ++sum)
    if ((sum * 7282) >> 16 != sum / 9) return false;
  return true;
}
static_assert(NinthByMultiplyIsExact(), "the blur's division by 9");

// The blur of FilteredRow by its separable sums: each column's three bytes (pixels -1 to n, at
// most 3 x 255) once, then three columns a pixel. Writes whole registers of pixels, up to 3 past
// n.
void BoxRow(const uint8_t* p, int64_t rowBytes, int32_t n, PixelBGRA8* out) {
  using V = pixel::lanes::Sse2;
  using R = V::R;
  // Column j + 1 holds pixel j's; the columns a last register reads past n + 1 are 0.
  alignas(16) uint16_t columns[4 * (kDabChunk + 8)];
  const int32_t m = n + 2, padded = (n + 3) / 4 * 4 + 2;
  const uint8_t* q = p - 4;
  int32_t j = 0;
  for (; j + 4 <= m; j += 4) {
    const R u = V::Load(q + 4 * j - rowBytes), c = V::Load(q + 4 * j),
            d = V::Load(q + 4 * j + rowBytes);
    V::Store(reinterpret_cast<uint8_t*>(columns + 4 * j),
             V::Add16(V::Add16(V::Lo8(u), V::Lo8(c)), V::Lo8(d)));
    V::Store(reinterpret_cast<uint8_t*>(columns + 4 * j + 8),
             V::Add16(V::Add16(V::Hi8(u), V::Hi8(c)), V::Hi8(d)));
  }
  for (; j < m; ++j)
    for (int k = 0; k < 4; ++k)
      columns[4 * j + k] =
          uint16_t(q[4 * j + k - rowBytes] + q[4 * j + k] + q[4 * j + k + rowBytes]);
  for (; j < padded; ++j) std::memset(columns + 4 * j, 0, 8);
  const R ninth = V::Set16(7282);
  auto at = [&](int32_t i) { return V::Load(reinterpret_cast<const uint8_t*>(columns + 4 * i)); };
  for (int32_t x = 0; x < n; x += 4) {
    const R lo = V::Add16(V::Add16(at(x), at(x + 1)), at(x + 2));
    const R hi = V::Add16(V::Add16(at(x + 2), at(x + 3)), at(x + 4));
    V::Store(reinterpret_cast<uint8_t*>(out + x),
             V::PackBytes(V::MulHiU16(lo, ninth), V::MulHiU16(hi, ninth)));
  }
}

void FilteredRow(const uint8_t* p, int64_t rowBytes, bool sharpen, int32_t n, PixelBGRA8* out) {
  using V = pixel::lanes::Sse2;
  using R = V::R;
  if (!sharpen) return BoxRow(p, rowBytes, n, out);
  int32_t x = 0;
  const R ninth = V::Set16(7282), five = V::Set16(5);
  for (; x + 4 <= n; x += 4, p += 16) {
    auto at = [&](int64_t dy, int dx) { return V::Load(p + dy * rowBytes + 4 * dx); };
    R lo, hi;
    if (sharpen) {
      const R c = at(0, 0), u = at(-1, 0), l = at(0, -1), r = at(0, 1), d = at(1, 0);
      lo = V::MulLo16(V::Lo8(c), five), hi = V::MulLo16(V::Hi8(c), five);
      for (R v : {u, l, r, d}) lo = V::Sub16(lo, V::Lo8(v)), hi = V::Sub16(hi, V::Hi8(v));
    } else {
      lo = V::Zero(), hi = V::Zero();
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const R v = at(dy, dx);
          lo = V::Add16(lo, V::Lo8(v)), hi = V::Add16(hi, V::Hi8(v));
        }
      lo = V::MulHiU16(lo, ninth), hi = V::MulHiU16(hi, ninth);
    }
    V::Store(reinterpret_cast<uint8_t*>(out + x), V::PackBytes(lo, hi));
  }
  for (; x < n; ++x, p += 4) out[x] = Filtered(p, rowBytes, sharpen);
}
#endif

// Whether the pixels the filter reads and those the loop writes (the buffer and the destination)
// may share bytes: then each pixel filters after the previous one's store.
bool FilterReadsWhatItWrites(const DabLoopSetup& s, const DabRecord& record, int64_t rows) {
  const int32_t first = s.firstRow, last = s.bottom - 1;
  auto span = [&](const DabSurface& surface, const Rect& bounds, int64_t margin, uintptr_t& lo,
                  uintptr_t& hi) {
    const uintptr_t a = uintptr_t(s.Row(surface, bounds, s.left, first));
    const uintptr_t b = uintptr_t(s.Row(surface, bounds, s.left, last));
    const uintptr_t m = uintptr_t(margin < 0 ? -margin : margin) + 4;
    lo = std::min(a, b) - (margin != 0 ? m : 0);
    hi = std::max(a, b) + uintptr_t(s.right - s.left) * 4 + (margin != 0 ? m : 0);
  };
  uintptr_t bLo, bHi, dLo, dHi, wLo, wHi;
  span(record.basePort, s.baseBounds, rows, bLo, bHi);
  span(record.destPort, s.destBounds, 0, dLo, dHi);
  span(record.bufferPort, s.bufferBounds, 0, wLo, wHi);
  return (bLo < dHi && dLo < bHi) || (bLo < wHi && wLo < bHi);
}

#if PIXEL_LANES_SSE2
// The reference loop's steps a chunk at a time through the colour dab's rows: the coverage and the
// filtered colours (alpha byte 0, as the paint row takes them), the paint, blend and store rows,
// then the alpha toward the filtered pixel's, from the destination alpha the store found.
template <class Mode>
void RunStaged(DabRecord& record, const DabLoopSetup& s, const FilterTipSampler& tip, ColourPaint k,
               int64_t neighbourRows, bool sharpen, bool correctAlpha, DabRowSet set) {
  const PaintRowFn paintRow = ColourPaintRowFor(set);
  const BlendRowFn blendRow = ChooseBlendRow<Mode>(set);
  const StoreRowFn storeRow = StoreRowFor(record.storeKind, set);
  const DabSurface& mask = record.maskPort;
  const Matrix3x3d& m = s.inverse;
  constexpr size_t kSlots = 4 * size_t(kDabChunk + kDabChunkPadding);
  alignas(64) uint8_t cover[kSlots] = {}, maskInv[kSlots] = {}, paint[kSlots] = {},
                      weight[kSlots] = {}, colours[kSlots] = {}, destAlpha[kDabChunk] = {};
  // A whole register past the chunk, for the colours' last register.
  alignas(16) PixelBGRA8 filtered[kDabChunk + 4] = {};
  k.colours = colours;
  const uint32_t invert = record.invertCoverage ? 255 : 0;
  int32_t shiftX = 0, shiftY = 0;
  const bool shifted = FilterTipSampler::WholeShift(m, shiftX, shiftY);
  for (int32_t y = s.firstRow; y < s.bottom; y += s.rowStep) {
    const double uy = m[0].y * double(y), vy = m[1].y * double(y);
    for (int32_t x = s.left; x < s.right; x += kDabChunk) {
      const int32_t n = s.right - x < kDabChunk ? s.right - x : kDabChunk;
      uint8_t* buffer = s.Row(record.bufferPort, s.bufferBounds, x, y);
      const uint8_t* base = s.Row(record.basePort, s.baseBounds, x, y);
      uint8_t* dest = s.Row(record.destPort, s.destBounds, x, y);
      FilteredRow(base, neighbourRows, sharpen, n, filtered);
      if (shifted) tip.RowShifted(y, x, n, shiftX, shiftY, invert, cover);
      for (int32_t i = 0; !shifted && i < n; ++i) {
        const double xi = double(x + i);
        const uint32_t c = tip.At((m[0].x * xi + m[0].z) + uy, (m[1].x * xi + m[1].z) + vy);
        PutSlot(cover + 4 * i, c ^ invert);  // 255 - c, for c <= 255
      }
      // The filtered colours with their alpha bytes 0, whole registers (the slots reach past n).
      using V = pixel::lanes::Sse2;
      const V::R colourBytes = V::Set32(0x00FFFFFFu);
      for (int32_t i = 0; i < n; i += 4)
        V::Store(colours + 4 * i,
                 V::And(V::Load(reinterpret_cast<const uint8_t*>(filtered + i)), colourBytes));
      if (correctAlpha)
        for (int32_t i = 0; i < n; ++i) destAlpha[i] = dest[4 * i + 3];
      if (mask.Valid()) {
        const uint8_t* mr = mask.mPixels + int64_t(y) * mask.mRowBytes + x;
        for (int32_t i = 0; i < n; ++i) PutSlot(maskInv + 4 * i, 255u - mr[i]);
      }
      paintRow(buffer, cover, mask.Valid() ? maskInv : nullptr, paint, weight, n, k);
      if (blendRow) blendRow(paint, base, n);
      storeRow(paint, base, dest, weight, n);
      if (correctAlpha)
        for (int32_t i = 0; i < n; ++i) {
          const uint32_t w = weight[4 * i], oa = base[4 * i + 3], fa = filtered[i].a;
          dest[4 * i + 3] = uint8_t(w == 0     ? destAlpha[i]
                                    : w == 255 ? fa
                                               : Div255((255 - w) * oa) + Div255(w * fa));
        }
    }
  }
}
#endif

uint8_t LumaByteOf(const RGBColor& c) {
  const double v = 0.58 * double(c.red) + 0.31 * double(c.green) + 0.11 * double(c.blue);
  return uint8_t(uint32_t(v) >> 8);
}

template <class Mode>
void BlurSharpenDabLoop(DabRecord& record) {
  const RGBColor* colour = record.paintColor;
  if (colour == nullptr) ThrowLException(kNilPointerError, "blur/sharpen dab: no paint colour");
  const uint8_t luma = LumaByteOf(*colour);
  int32_t ch = PaintChannelIndex(record.protectMask);
  const bool over = record.alphaCompositing;
  if (ch == 0 && over && !record.preserveTransparency) ch = 1;
  const bool lumaAlpha = record.paintsAlpha && ((ch == 2 && !over) || ch == 6);
  const bool zeroAlpha = record.paintsAlpha && !over && ch == 1;
  // Preserve Transparency over alpha leaves the alpha to the store, which keeps a see-through
  // pixel see-through; the alpha channel itself is still painted.
  const bool keepAlpha = over && record.preserveTransparency && ch != 6;
  const bool correctAlpha =
      !keepAlpha && ((!record.paintsAlpha && !over && ch == 1) || ch == 6 || over);
  const bool sharpen = (record.toolMode & 0xFF) != 0;

  const DabLoopSetup s(record, DabEdge::kInside);
  const FilterTipSampler tip(record.tipPort, s.tipBounds);
  const uint32_t op = OpacityByte(record.opacity);
  const Matrix3x3d& m = s.inverse;
  const PixelStoreFn store = record.storePixel;
  const DabSurface& mask = record.maskPort;
  const int64_t neighbourRows = int64_t(s.stride) * s.rowStep;
#if PIXEL_LANES_SSE2
  // Where the base is a frame of its own (the tool's copy), no pixel's filter reads what the dab
  // writes: the colour dab's stage rows over chunks of pixels, the filter worked ahead.
  const DabRowSet set = DabRowSetInUse();
  if (set != DabRowSet::kReference && s.firstRow < s.bottom && s.left < s.right &&
      !FilterReadsWhatItWrites(s, record, neighbourRows)) {
    const ColourPaint k = {{0, 0, 0, 0}, op, lumaAlpha || zeroAlpha, zeroAlpha ? uint8_t(0) : luma};
    RunStaged<Mode>(record, s, tip, k, neighbourRows, sharpen, correctAlpha, set);
    return;
  }
#endif

  for (int32_t y = s.firstRow; y < s.bottom; y += s.rowStep) {
    const double uy = m[0].y * double(y), vy = m[1].y * double(y);
    uint8_t* buffer = s.Row(record.bufferPort, s.bufferBounds, s.left, y);
    const uint8_t* base = s.Row(record.basePort, s.baseBounds, s.left, y);
    uint8_t* dest = s.Row(record.destPort, s.destBounds, s.left, y);
    const uint8_t* maskRow =
        mask.Valid() ? mask.mPixels + int64_t(y) * mask.mRowBytes + s.left : nullptr;
    for (int32_t x = s.left; x < s.right; ++x, buffer += 4, base += 4, dest += 4) {
      uint32_t c = tip.At((m[0].x * double(x) + m[0].z) + uy, (m[1].x * double(x) + m[1].z) + vy);
      const PixelBGRA8 f = Filtered(base, neighbourRows, sharpen);
      const PixelBGRA8 o = LoadPixel(base), d = LoadPixel(dest);
      if (record.invertCoverage) c = 255 - c;
      const ColourPaint k = {f, op, false, 0};
      alignas(4) uint8_t paint[4], weight[4];
      ColourPaintPixel(buffer, c, maskRow ? 255u - maskRow[x - s.left] : 0, maskRow != nullptr,
                       paint, weight, k);
      PixelBGRA8 p = LoadPixel(paint);
      if (lumaAlpha) p.a = luma;
      if (zeroAlpha) p.a = 0;
      const uint32_t w = weight[0];
      PixelBGRA8 r = store(Mode::Blend(p, o), o, d, uint8_t(w));
      if (correctAlpha)
        r.a = uint8_t(w == 0 ? d.a : w == 255 ? f.a : Div255((255 - w) * o.a) + Div255(w * f.a));
      StorePixel(dest, r);
    }
  }
}

struct BlurEntry {
  BrushBlendMode value;
  void (*loop)(DabRecord&);
};

constexpr BlurEntry kBlurModes[] = {
#define DAB_MODE(value, name) {value, &BlurSharpenDabLoop<name>},
#include "pixel/dab/DabModes.inc"
};

}  // namespace

DabLoopFn BlurSharpenDabLoopFor(BrushBlendMode mode) {
  for (const BlurEntry& e : kBlurModes)
    if (e.value == mode) return e.loop;
  return nullptr;
}

void BlurSharpenDabDispatch(DabRecord& record) {
  ChoosePixelStore(record, false);
  const DabLoopFn loop = BlurSharpenDabLoopFor(record.blendMode);
  if (loop == nullptr)
    ThrowLException(kBadBrushBlendModeError, "dab: blend mode {}, 1 to 20 but 8 and 13 allowed",
                    record.blendMode);
  loop(record);
}

}  // namespace dab
