// The smudge loops and SmudgeDabDispatch, for a stroke that paints one field. The stroke buffer
// carries the brush's colour across the stroke: each dab picks colour up from the sample port (the
// frame as the stroke began) at the brush's movement since the last dab, mixes it into what the
// buffer holds there, and lays the carried colour down through the blend mode and the store. The
// working port receives every row of the dab, so the next dab mixes over this one; the destination
// only the painted field's rows.
//
// Per pixel, in this order: the tip's coverage m (the sampled loops' bilinear rule); the sample
// pixel S under the pixel (skipped, nothing written, when it lies outside the sample port); S's
// alpha becomes the opacity byte o; the pick-up into the buffer pixel C, whose alpha only grows;
// the weight from the carried alpha, the mask and (sampleFlag) the sample's alpha; the blend of
// the carried colour over the base; the store; the alpha fix.
//
// One template over the blend mode and the sample's layout gives all thirty-six loops. The code
// below is the reference, pixel by pixel but for the tip's coverage, taken a chunk of a row at a
// time; the fast rows run the same rules as stages (SampledStages.h), the pick-up being the colour
// dab's paint step with the sample as the colour.
#include "pixel/dab/BrushBlendModes.h"
#include "pixel/dab/DabLoop.h"
#include "pixel/dab/DabRecord.h"
#include "pixel/dab/SampledStages.h"
#include "platform/classlib/LException.h"

namespace dab {

namespace {

// b over a by the mask m, colour bytes only: a whole at 255, b whole at 0.
PixelBGRA8 LerpColour(PixelBGRA8 a, PixelBGRA8 b, uint32_t m) {
  return {uint8_t(Mul255(a.b, m) + Mul255(b.b, 255 - m)),
          uint8_t(Mul255(a.g, m) + Mul255(b.g, 255 - m)),
          uint8_t(Mul255(a.r, m) + Mul255(b.r, 255 - m)), 0};
}

// The brush pixel after the pick-up of sample s (alpha already the opacity byte o) into the carried
// pixel c by the coverage m. A partly carried pixel moves toward the sample twice.
PixelBGRA8 PickUp(PixelBGRA8 s, PixelBGRA8 c, uint32_t m, uint32_t o) {
  if (m == 0) return c;
  PixelBGRA8 n;
  if (c.a == 0) {
    n = s;
  } else if (c.a == 255 && m == 255) {
    n = s;
  } else if (c.a == 255) {
    n = LerpColour(s, c, m);
  } else {
    n = LerpColour(s, LerpColour(s, c, m), m);
  }
  const uint32_t a = m == 255 ? o : Mul255(c.a, 255 - m) + Mul255(o, m);
  n.a = uint8_t(a > c.a ? a : c.a);
  return n;
}

Rect Mapped(const DabRecord& record, const Rect& r) {
  if (record.viewClip == nullptr)
    ThrowLException(kNilPointerError, "smudge dab: proxy mapping without a clip");
  return record.viewClip->RectToProxy(r);
}

template <class Mode, bool kBgra>
void SmudgeDabLoop(DabRecord& record) {
  const DabSurface& sample = record.samplePort;
  const DabSurface& work = record.workPort;
  if (!sample.Valid()) ThrowLException(kNilPointerError, "smudge dab: no sample port");
  if (!work.Valid()) ThrowLException(kNilPointerError, "smudge dab: no working port");
  const int32_t ch = PaintChannelIndex(record.protectMask);
  const bool over = record.alphaCompositing;
  const bool clearBrushAlpha = ch == 1 && !over;
  // Preserve Transparency over alpha leaves the alpha to the store, which keeps a see-through
  // pixel see-through; the alpha channel itself is still painted.
  const bool keepAlpha = over && record.preserveTransparency && ch != 6;
  const bool alphaFix = !keepAlpha && (over || ch == 6 || (ch == 1 && !record.paintsAlpha));

  Matrix3x3d sampleInverse;
  Matrix3x3d tipInverse;
  // The tip's matrix first, as the set-up inverts it; both fail before any backup or pixel.
  record.dabMatrix.Invert(tipInverse);
  record.sampleMatrix.Invert(sampleInverse);
  Rect workBounds = work.mBounds;
  if (record.inComposition && record.proxyBounds) workBounds = Mapped(record, workBounds);
  const DabLoopSetup s(record, DabEdge::kSoft, true);
  const SampledTipSampler tip(record.tipPort, s.tipBounds, s.inverse, record.invertCoverage);
  const uint32_t op = OpacityByte(record.opacity);

  const DabRowSet set = DabRowSetInUse();
  if (set != DabRowSet::kReference) {
    SampledPass pass;
    pass.rule = SampleRule::kSmudge;
    pass.reversed = !kBgra;
    pass.tip = &tip;
    pass.sampleInverse = sampleInverse;
    pass.paint = {{0, 0, 0, 0}, op, clearBrushAlpha, 0};
    pass.weighBySample = record.sampleFlag;
    pass.alphaFromSample = alphaFix;
    if constexpr (Mode::kHasVector)
      pass.blend = ChooseBlendRow<Mode>(set);
    else
      pass.blend = &BlendRow<Mode>;
    pass.work = &work;
    pass.workBounds = workBounds;
    if (RunSampledStages(record, s, pass, set)) return;
  }
  const PixelStoreFn store = record.storePixel;
  const DabSurface& mask = record.maskPort;
  const Matrix3x3d& b = sampleInverse;
  const Rect& sb = sample.mBounds;

  // The painted rows alternate from the first row of the dab; DabLoopSetup's first row is the
  // first painted one.
  for (int32_t y = s.top; y < s.bottom; ++y) {
    const bool painted = s.rowStep == 1 || ((y - s.firstRow) & 1) == 0;
    uint8_t* buffer = s.Row(record.bufferPort, s.bufferBounds, s.left, y);
    const uint8_t* base = s.Row(record.basePort, s.baseBounds, s.left, y);
    uint8_t* dest = s.Row(record.destPort, s.destBounds, s.left, y);
    uint8_t* wp = s.Row(work, workBounds, s.left, y);
    const uint8_t* maskRow =
        mask.Valid() ? mask.mPixels + int64_t(y) * mask.mRowBytes + s.left : nullptr;
    const double bx = b[0].z + b[0].y * y, by = b[1].z + b[1].y * y;
    alignas(16) uint8_t cover[4 * kDabChunk];
    int32_t chunkStart = s.left, chunkEnd = s.left;
    for (int32_t x = s.left; x < s.right; ++x, buffer += 4, base += 4, dest += 4, wp += 4) {
      if (x == chunkEnd) {
        const int32_t n = s.right - x < kDabChunk ? s.right - x : kDabChunk;
        tip.RowFast(y, x, n, cover);
        chunkStart = x, chunkEnd = x + n;
      }
      int64_t si, ti;
      if (!TruncLessWithin32(b[0].x * x + bx, si) ||
          !TruncLessWithin32(double(float(b[1].x * x + by)), ti) || si < sb.left ||
          si >= sb.right || ti < sb.top || ti >= sb.bottom)
        continue;
      const uint8_t* q = sample.mPixels + (ti - sb.top) * sample.mRowBytes + (si - sb.left) * 4;
      PixelBGRA8 src =
          kBgra ? PixelBGRA8{q[0], q[1], q[2], q[3]} : PixelBGRA8{q[3], q[2], q[1], q[0]};
      const uint32_t sa = src.a;
      src.a = uint8_t(op);
      const uint32_t m = cover[4 * (x - chunkStart)];
      const PixelBGRA8 w0 = LoadPixel(wp), o = LoadPixel(base);
      const PixelBGRA8 n = PickUp(src, LoadPixel(buffer), m, op);
      StorePixel(buffer, n);
      uint32_t wt = n.a;
      if (maskRow) wt = Mul255(255 - maskRow[x - s.left], wt);
      PixelBGRA8 brush = n;
      if (clearBrushAlpha) brush.a = 0;
      if (record.sampleFlag) wt = Mul255(wt, sa);
      PixelBGRA8 r = store(Mode::Blend(brush, o), o, w0, uint8_t(wt));
      if (alphaFix)
        r.a = uint8_t(wt == 0 ? w0.a : wt == 255 ? sa : Mul255(o.a, 255 - wt) + Mul255(sa, wt));
      StorePixel(wp, r);
      if (painted) StorePixel(dest, r);
    }
  }
}

struct SmudgeEntry {
  BrushBlendMode value;
  void (*bgra)(DabRecord&);
  void (*argb)(DabRecord&);
};

constexpr SmudgeEntry kSmudgeModes[] = {
#define DAB_MODE(value, name) \
  {value, &SmudgeDabLoop<SmudgeRule<name>, true>, &SmudgeDabLoop<SmudgeRule<name>, false>},
#include "pixel/dab/DabModes.inc"
};

}  // namespace

DabLoopFn SmudgeDabLoopFor(BrushBlendMode mode, bool bgraSample) {
  for (const SmudgeEntry& e : kSmudgeModes)
    if (e.value == mode) return bgraSample ? e.bgra : e.argb;
  return nullptr;
}

void SmudgeDabDispatch(DabRecord& record) {
  ChoosePixelStore(record, false);
  if (!record.samplePort.Valid()) ThrowLException(kNilPointerError, "smudge dab: no sample port");
  const bool bgra = record.samplePort.mPixelFormat == kDabPixelFormatBgra;
  const DabLoopFn loop = SmudgeDabLoopFor(record.blendMode, bgra);
  if (loop == nullptr)
    ThrowLException(kBadBrushBlendModeError, "dab: blend mode {}, 1 to 20 but 8 and 13 allowed",
                    record.blendMode);
  loop(record);
}

}  // namespace dab
