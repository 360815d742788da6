// The sampled (clone-style) loops and SourceDabDispatch: the colour dab's pipeline with the sample
// port's pixel under each frame pixel (nearest, through the inverse of sampleMatrix) as the colour.
// Frame pixels whose sample falls outside the sample port are left alone, buffer and frame alike.
// The alpha of the frame follows the sample's where the channel asks, and the weight may be scaled
// by it (sampleFlag).
//
// Two sets, by the sample port's layout, which differ in more than the byte order:
//            'BGRA' sample                         A, R, G, B sample (bytes reversed on reading)
// mapping    m0 x + m1 y + m2                      (m0 x + m2) + m1 y
// tip        floor, fractions in double            truncation less one below 0, float fractions
//                                                  (the row's from v rounded to float)
// sample     floor of both coordinates             the same truncation, the row's from float
// channel    RGB paints RGBA when compositing      as chosen
//            without preserveTransparency;
//            the Alpha channel paints the luma
// mask       by frame coordinates                  the same
// The code below is the reference, pixel by pixel; the fast rows run the same rules a chunk at a
// time as stages (SampledStages.h).
#include "pixel/dab/DabLoop.h"
#include "pixel/dab/DabRecord.h"
#include "pixel/dab/DabRows.h"
#include "pixel/dab/SampledStages.h"
#include "platform/classlib/LException.h"

namespace dab {

namespace {

uint8_t GreyLevel(const RGBColor& c) {
  const double v = 0.58 * double(c.red) + 0.31 * double(c.green) + 0.11 * double(c.blue);
  return uint8_t(uint32_t(v) >> 8);
}

template <class Mode, bool kBgra>
void SourceDabLoop(DabRecord& record) {
  const DabSurface& sample = record.samplePort;
  if (!sample.Valid()) ThrowLException(kNilPointerError, "sampled dab: no sample port");
  int32_t ch = PaintChannelIndex(record.protectMask);
  const bool over = record.alphaCompositing;
  uint8_t grey = 0;
  if constexpr (kBgra) {
    if (ch == 0 && over && !record.preserveTransparency) ch = 1;
    if (ch == 6) {
      if (record.paintColor == nullptr)
        ThrowLException(kNilPointerError, "sampled dab: no paint colour for the alpha channel");
      grey = GreyLevel(*record.paintColor);
    }
  }
  const bool zeroAlpha = ch == 1 && !over;
  // Preserve Transparency over alpha leaves the alpha to the store, which keeps a see-through
  // pixel see-through; the alpha channel itself is still painted.
  const bool keepAlpha = over && record.preserveTransparency && ch != 6;
  const bool alphaFromSample = !keepAlpha && (ch == 6 || over || (ch == 1 && !record.paintsAlpha));

  // Both matrices are inverted before the rectangle is written (the sample's first, here).
  Matrix3x3d sampleInverse;
  record.sampleMatrix.Invert(sampleInverse);
  const DabLoopSetup s(record, DabEdge::kSoft, true);
  const BgraTipSampler bgraTip(record.tipPort, s.tipBounds, s.inverse, record.invertCoverage);
  const SampledTipSampler argbTip(record.tipPort, s.tipBounds, s.inverse, record.invertCoverage);
  const uint32_t op = OpacityByte(record.opacity);

  const DabRowSet set = DabRowSetInUse();
  if (set != DabRowSet::kReference) {
    SampledPass pass;
    pass.rule = kBgra ? SampleRule::kFloor : SampleRule::kTruncated;
    pass.reversed = !kBgra;
    if (kBgra)
      pass.bgraTip = &bgraTip;
    else
      pass.tip = &argbTip;
    pass.sampleInverse = sampleInverse;
    pass.paint = {{0, 0, 0, 0}, op, ch == 6 ? kBgra : zeroAlpha, grey};
    pass.weighBySample = record.sampleFlag;
    pass.alphaFromSample = alphaFromSample;
    if constexpr (Mode::kHasVector)
      pass.blend = ChooseBlendRow<Mode>(set);
    else
      pass.blend = &BlendRow<Mode>;
    if (RunSampledStages(record, s, pass, set)) return;
  }
  const PixelStoreFn store = record.storePixel;
  const DabSurface& mask = record.maskPort;
  const Matrix3x3d& b = sampleInverse;
  const Rect& sb = sample.mBounds;

  for (int32_t y = s.firstRow; y < s.bottom; y += s.rowStep) {
    uint8_t* buffer = s.Row(record.bufferPort, s.bufferBounds, s.left, y);
    const uint8_t* base = s.Row(record.basePort, s.baseBounds, s.left, y);
    uint8_t* dest = s.Row(record.destPort, s.destBounds, s.left, y);
    const uint8_t* maskRow =
        mask.Valid() ? mask.mPixels + int64_t(y) * mask.mRowBytes + s.left : nullptr;
    for (int32_t x = s.left; x < s.right; ++x, buffer += 4, base += 4, dest += 4) {
      int64_t si, ti;
      bool found;
      if constexpr (kBgra) {
        found = FloorWithin32(b[0].x * x + b[0].y * y + b[0].z, si) &&
                FloorWithin32(b[1].x * x + b[1].y * y + b[1].z, ti);
      } else {
        found = TruncLessWithin32((b[0].x * x + b[0].z) + b[0].y * y, si) &&
                TruncLessWithin32(double(float((b[1].x * x + b[1].z) + b[1].y * y)), ti);
      }
      if (!found || si < sb.left || si >= sb.right || ti < sb.top || ti >= sb.bottom) continue;
      const uint8_t* q = sample.mPixels + (ti - sb.top) * sample.mRowBytes + (si - sb.left) * 4;
      // The working layout is B, G, R, A; an A, R, G, B sample is read reversed.
      const PixelBGRA8 src =
          kBgra ? PixelBGRA8{q[0], q[1], q[2], q[3]} : PixelBGRA8{q[3], q[2], q[1], q[0]};
      const uint32_t sa = src.a;
      const uint32_t w = kBgra ? bgraTip.At(x, y) : argbTip.At(x, y);
      const PixelBGRA8 o = LoadPixel(base), d = LoadPixel(dest);
      const ColourPaint k = {src, op, ch == 6 ? kBgra : zeroAlpha, grey};
      alignas(4) uint8_t paint[4], weight[4];
      ColourPaintPixel(buffer, w, maskRow ? 255u - maskRow[x - s.left] : 0, maskRow != nullptr,
                       paint, weight, k);
      uint32_t wt = weight[0];
      if (record.sampleFlag) wt = Div255(wt * sa);
      PixelBGRA8 r = store(Mode::Blend(LoadPixel(paint), o), o, d, uint8_t(wt));
      if (alphaFromSample)
        r.a = uint8_t(wt == 0 ? d.a : wt == 255 ? sa : Div255(o.a * (255 - wt)) + Div255(wt * sa));
      StorePixel(dest, r);
    }
  }
}

struct SourceEntry {
  BrushBlendMode value;
  void (*bgra)(DabRecord&);
  void (*argb)(DabRecord&);
};

constexpr SourceEntry kSourceModes[] = {
#define DAB_MODE(value, name) \
  {value, &SourceDabLoop<SourceRule<name>, true>, &SourceDabLoop<SourceRule<name>, false>},
#include "pixel/dab/DabModes.inc"
};

}  // namespace

DabLoopFn SourceDabLoopFor(BrushBlendMode mode, bool bgraSample) {
  for (const SourceEntry& e : kSourceModes)
    if (e.value == mode) return bgraSample ? e.bgra : e.argb;
  return nullptr;
}

void SourceDabDispatch(DabRecord& record) {
  ChoosePixelStore(record, false);
  if (!record.samplePort.Valid()) ThrowLException(kNilPointerError, "sampled dab: no sample port");
  const bool bgra = record.samplePort.mPixelFormat == kDabPixelFormatBgra;
  const DabLoopFn loop = SourceDabLoopFor(record.blendMode, bgra);
  if (loop == nullptr)
    ThrowLException(kBadBrushBlendModeError, "dab: blend mode {}, 1 to 20 but 8 and 13 allowed",
                    record.blendMode);
  loop(record);
}

}  // namespace dab
