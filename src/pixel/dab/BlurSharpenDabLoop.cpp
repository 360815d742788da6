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
#include <cmath>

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
