// The dodge/burn loops and DodgeBurnDabDispatch. The colour dab's pipeline with the base pixel
// through the dodge/burn table as the colour: the buffer takes T[o] by the tip's weight, so that a
// pixel covered by several dabs of a stroke ends at the mix its final coverage gives and the table
// is never applied twice; the alpha then follows T[o.a] where the channel asks ("Dodge Alpha").
//
// Each pixel reads only its own base, destination and buffer pixels, so the loop is correct also
// when the stroke has no undo copy and the base is the destination itself; for the same reason
// the fast rows may run a chunk of pixels stage by stage (the colour dab's rows, with the table's
// colours), which the sweep holds to the pixel-by-pixel reference.
#include "pixel/dab/DabLoop.h"
#include "pixel/dab/DabRecord.h"
#include "pixel/dab/DabRows.h"
#include "platform/classlib/LException.h"

namespace dab {

namespace {

// The same pixels through the colour dab's stage rows: the coverage and the table's colours of a
// chunk first, then the paint, blend and store rows, then the alpha from the table.
template <class Mode>
void RunStaged(DabRecord& record, const DabLoopSetup& s, const SampledTipSampler& tip,
               const uint8_t* table, bool zeroAlpha, bool alphaFromTable, uint32_t op,
               DabRowSet set) {
  const PaintRowFn paintRow = ColourPaintRowFor(set);
  // The HLS modes round as the clone-style loops do, not as the colour dab's rows. The row is the
  // instance's own, whatever mode the record names.
  BlendRowFn blendRow = &BlendRow<Mode>;
  if constexpr (Mode::kHasVector) blendRow = ChooseBlendRow<Mode>(set);
  const StoreRowFn storeRow = StoreRowFor(record.storeKind, set);
  const DabSurface& mask = record.maskPort;
  constexpr size_t kSlots = 4 * size_t(kDabChunk + kDabChunkPadding);
  alignas(64) uint8_t cover[kSlots] = {}, maskInv[kSlots] = {}, paint[kSlots] = {},
                      weight[kSlots] = {}, colours[kSlots] = {}, destAlpha[kDabChunk] = {},
                      baseAlpha[kDabChunk] = {};
  ColourPaint k = {{0, 0, 0, 0}, op, zeroAlpha, 0};
  k.colours = colours;
  for (int32_t y = s.firstRow; y < s.bottom; y += s.rowStep) {
    for (int32_t x = s.left; x < s.right; x += kDabChunk) {
      const int32_t n = s.right - x < kDabChunk ? s.right - x : kDabChunk;
      uint8_t* buffer = s.Row(record.bufferPort, s.bufferBounds, x, y);
      const uint8_t* base = s.Row(record.basePort, s.baseBounds, x, y);
      uint8_t* dest = s.Row(record.destPort, s.destBounds, x, y);
      tip.RowFast(y, x, n, cover);
      for (int32_t i = 0; i < n; ++i) {
        const uint8_t* o = base + 4 * i;
        colours[4 * i] = table[o[0]], colours[4 * i + 1] = table[o[1]],
                    colours[4 * i + 2] = table[o[2]], colours[4 * i + 3] = 0;
        // Both alphas before the store, which may write the base too (a stroke without undo).
        destAlpha[i] = dest[4 * i + 3], baseAlpha[i] = o[3];
      }
      if (mask.Valid()) {
        const uint8_t* m = mask.mPixels + (int64_t(y) - mask.mBounds.top) * mask.mRowBytes +
                           (int64_t(x) - mask.mBounds.left);
        for (int32_t i = 0; i < n; ++i) PutSlot(maskInv + 4 * i, 255u - m[i]);
      }
      paintRow(buffer, cover, mask.Valid() ? maskInv : nullptr, paint, weight, n, k);
      if (blendRow) blendRow(paint, base, n);
      storeRow(paint, base, dest, weight, n);
      if (alphaFromTable)
        for (int32_t i = 0; i < n; ++i) {
          const uint32_t w = weight[4 * i], oa = baseAlpha[i], ta = table[oa];
          dest[4 * i + 3] = uint8_t(w == 0     ? destAlpha[i]
                                    : w == 255 ? ta
                                               : Div255(oa * (255 - w)) + Div255(w * ta));
        }
    }
  }
}

template <class Mode>
void DodgeBurnDabLoop(DabRecord& record) {
  const uint8_t* table = record.dodgeTable;
  if (table == nullptr) ThrowLException(kNilPointerError, "dodge/burn dab: no table");
  const int32_t ch = PaintChannelIndex(record.protectMask);
  const bool over = record.alphaCompositing;
  const bool zeroAlpha = !over && ch == 1;
  const bool alphaFromTable = ch == 6 || over || (ch == 1 && !record.paintsAlpha);

  const DabLoopSetup s(record, DabEdge::kSoft);
  const SampledTipSampler tip(record.tipPort, s.tipBounds, s.inverse, record.invertCoverage);
  const uint32_t op = OpacityByte(record.opacity);
  const PixelStoreFn store = record.storePixel;
  const DabSurface& mask = record.maskPort;

  const DabRowSet set = DabRowSetInUse();
  if (set != DabRowSet::kReference) {
    RunStaged<Mode>(record, s, tip, table, zeroAlpha, alphaFromTable, op, set);
    return;
  }
  for (int32_t y = s.firstRow; y < s.bottom; y += s.rowStep) {
    uint8_t* buffer = s.Row(record.bufferPort, s.bufferBounds, s.left, y);
    const uint8_t* base = s.Row(record.basePort, s.baseBounds, s.left, y);
    uint8_t* dest = s.Row(record.destPort, s.destBounds, s.left, y);
    const uint8_t* maskRow = mask.Valid()
                                 ? mask.mPixels + (int64_t(y) - mask.mBounds.top) * mask.mRowBytes +
                                       (int64_t(s.left) - mask.mBounds.left)
                                 : nullptr;
    for (int32_t x = s.left; x < s.right; ++x, buffer += 4, base += 4, dest += 4) {
      const uint32_t c = tip.At(x, y);
      const PixelBGRA8 o = LoadPixel(base), d = LoadPixel(dest);
      const ColourPaint k = {{table[o.b], table[o.g], table[o.r], 0}, op, zeroAlpha, 0};
      alignas(4) uint8_t paint[4], weight[4];
      ColourPaintPixel(buffer, c, maskRow ? 255u - maskRow[x - s.left] : 0, maskRow != nullptr,
                       paint, weight, k);
      const uint32_t w = weight[0];
      PixelBGRA8 r = store(Mode::Blend(LoadPixel(paint), o), o, d, uint8_t(w));
      if (alphaFromTable) {
        const uint32_t ta = table[o.a];
        r.a = uint8_t(w == 0 ? d.a : w == 255 ? ta : Div255(o.a * (255 - w)) + Div255(w * ta));
      }
      StorePixel(dest, r);
    }
  }
}

struct DodgeBurnEntry {
  BrushBlendMode value;
  void (*loop)(DabRecord&);
};

constexpr DodgeBurnEntry kDodgeBurnModes[] = {
#define DAB_MODE(value, name) {value, &DodgeBurnDabLoop<SourceRule<name>>},
#include "pixel/dab/DabModes.inc"
};

}  // namespace

DabLoopFn DodgeBurnDabLoopFor(BrushBlendMode mode) {
  for (const DodgeBurnEntry& e : kDodgeBurnModes)
    if (e.value == mode) return e.loop;
  return nullptr;
}

void DodgeBurnDabDispatch(DabRecord& record) {
  ChoosePixelStore(record, false);
  const DabLoopFn loop = DodgeBurnDabLoopFor(record.blendMode);
  if (loop == nullptr)
    ThrowLException(kBadBrushBlendModeError, "dab: blend mode {}, 1 to 20 but 8 and 13 allowed",
                    record.blendMode);
  loop(record);
}

}  // namespace dab
