// The colour-dab loops, their row choice and ColorDabDispatch. Every row the loops run is
// instantiated here (and in the AVX2 and AVX-512 files), from DabModes.inc and PixelStores.inc, so
// compile time and code size stay in one place.
#include <array>
#include <cstring>
#include <type_traits>

#include "pixel/dab/DabLoop.h"
#include "pixel/dab/DabRecord.h"
#include "pixel/dab/DabRows.h"
#include "pixel/dab/DabRowsWide.h"
#include "platform/classlib/LException.h"

namespace dab {

namespace {

// Each stage's row at each width: a vector row does the whole row (its last pixels in one masked
// register), so only the rules without a vector form, whose wide rows are not chosen, need the
// reference.
#if PIXEL_LANES_SSE2
using pixel::lanes::Sse2;

void ColourPaintRowSse2(uint8_t* b, const uint8_t* c, const uint8_t* m, uint8_t* p, uint8_t* w,
                        int32_t n, const ColourPaint& k) {
  wide::ColourPaintRows<Sse2>(b, c, m, p, w, n, k);
}
template <class Mode>
void BlendRowSse2(uint8_t* p, const uint8_t* o, int32_t n) {
  wide::BlendRows<Sse2, Mode>(p, o, n);
}
template <PixelStore kKind, PixelStoreFn kFn>
void StoreRowSse2(const uint8_t* p, const uint8_t* o, uint8_t* d, const uint8_t* w, int32_t n) {
  if constexpr (wide::StoreVector<Sse2, kKind>::kHas)
    wide::StoreRows<Sse2, kKind>(p, o, d, w, n);
  else
    StoreRow<kFn>(p, o, d, w, n);
}
#endif

#if defined(VISTREL_DAB_AVX2)
void ColourPaintRowAvx2(uint8_t* b, const uint8_t* c, const uint8_t* m, uint8_t* p, uint8_t* w,
                        int32_t n, const ColourPaint& k) {
  const int32_t x = ColourPaintRowsAvx2(b, c, m, p, w, n, k);
  ColourPaintRowSse2(b + 4 * x, c + 4 * x, m ? m + 4 * x : nullptr, p + 4 * x, w + 4 * x, n - x, k);
}
template <class Mode>
void BlendRowAvx2(uint8_t* p, const uint8_t* o, int32_t n) {
  BlendRowsAvx2<Mode>(p, o, n);
}
template <PixelStore kKind, PixelStoreFn kFn>
void StoreRowAvx2(const uint8_t* p, const uint8_t* o, uint8_t* d, const uint8_t* w, int32_t n) {
  if constexpr (wide::StoreVector<Sse2, kKind>::kHas)
    StoreRowsAvx2<kKind>(p, o, d, w, n);
  else
    StoreRow<kFn>(p, o, d, w, n);
}
#endif

#if defined(VISTREL_DAB_AVX512)
void ColourPaintRowAvx512(uint8_t* b, const uint8_t* c, const uint8_t* m, uint8_t* p, uint8_t* w,
                          int32_t n, const ColourPaint& k) {
  const int32_t x = ColourPaintRowsAvx512(b, c, m, p, w, n, k);
  ColourPaintRowAvx2(b + 4 * x, c + 4 * x, m ? m + 4 * x : nullptr, p + 4 * x, w + 4 * x, n - x, k);
}
template <class Mode>
void BlendRowAvx512(uint8_t* p, const uint8_t* o, int32_t n) {
  BlendRowsAvx512<Mode>(p, o, n);
}
template <PixelStore kKind, PixelStoreFn kFn>
void StoreRowAvx512(const uint8_t* p, const uint8_t* o, uint8_t* d, const uint8_t* w, int32_t n) {
  if constexpr (wide::StoreVector<Sse2, kKind>::kHas)
    StoreRowsAvx512<kKind>(p, o, d, w, n);
  else
    StoreRow<kFn>(p, o, d, w, n);
}
#endif

// The paint and store stages in one call a chunk column (the modes without a blend), where the
// store has a vector form; null otherwise and for the reference.
template <PixelStore kKind>
PaintStoreDabFn ChoosePaintStoreDab(DabRowSet set) {
#if PIXEL_LANES_SSE2
  if constexpr (wide::StoreVector<Sse2, kKind>::kHas) {
#if defined(VISTREL_DAB_AVX512)
    if (set == DabRowSet::kAvx512) return &ColourPaintStoreDabAvx512<kKind>;
#endif
#if defined(VISTREL_DAB_AVX2)
    if (set >= DabRowSet::kAvx2) return &ColourPaintStoreDabAvx2<kKind>;
#endif
    if (set >= DabRowSet::kSse2) return &wide::ColourPaintStoreDabOf<Sse2, kKind>;
  }
#endif
  (void)set;
  return nullptr;
}

constexpr PaintStoreDabFn (*kPaintStoreDabs[kPixelStoreCount])(DabRowSet) = {
#define DAB_STORE(name) &ChoosePaintStoreDab<PixelStore::k##name>,
#include "pixel/dab/PixelStores.inc"
};

// The rows of one kind or mode at every width, reference first: a width the build lacks repeats
// the next narrower row.
template <class Fn>
using Widths = std::array<Fn, 4>;

template <PixelStore kKind, PixelStoreFn kFn>
constexpr Widths<StoreRowFn> kStoreWidths = {
    &StoreRow<kFn>,
#if PIXEL_LANES_SSE2
    &StoreRowSse2<kKind, kFn>,
#else
    &StoreRow<kFn>,
#endif
#if defined(VISTREL_DAB_AVX2)
    &StoreRowAvx2<kKind, kFn>,
#elif PIXEL_LANES_SSE2
    &StoreRowSse2<kKind, kFn>,
#else
    &StoreRow<kFn>,
#endif
#if defined(VISTREL_DAB_AVX512)
    &StoreRowAvx512<kKind, kFn>,
#elif defined(VISTREL_DAB_AVX2)
    &StoreRowAvx2<kKind, kFn>,
#elif PIXEL_LANES_SSE2
    &StoreRowSse2<kKind, kFn>,
#else
    &StoreRow<kFn>,
#endif
};

const Widths<StoreRowFn> kStoreRows[kPixelStoreCount] = {
#define DAB_STORE(name) kStoreWidths<PixelStore::k##name, &name>,
#include "pixel/dab/PixelStores.inc"
};

PaintRowFn ChooseColourPaintRow(DabRowSet set) {
#if defined(VISTREL_DAB_AVX512)
  if (set == DabRowSet::kAvx512) return &ColourPaintRowAvx512;
#endif
#if defined(VISTREL_DAB_AVX2)
  if (set >= DabRowSet::kAvx2) return &ColourPaintRowAvx2;
#endif
#if PIXEL_LANES_SSE2
  if (set >= DabRowSet::kSse2) return &ColourPaintRowSse2;
#endif
  return &ColourPaintRow;
}

// The luma byte of a 16-bit colour: red weighted 0.58, green 0.31, blue 0.11.
uint8_t LumaByte(const RGBColor& c) {
  const double v = 0.11 * double(c.blue) + 0.58 * double(c.red) + 0.31 * double(c.green);
  return uint8_t(uint32_t(v) >> 8);
}

}  // namespace

template <class Mode>
BlendRowFn ChooseBlendRow(DabRowSet set) {
  if (std::is_same_v<Mode, Normal>) return nullptr;  // x = p: no stage at all
  if (!Mode::kHasVector || set == DabRowSet::kReference) return &BlendRow<Mode>;
#if defined(VISTREL_DAB_AVX512)
  if (set == DabRowSet::kAvx512) return &BlendRowAvx512<Mode>;
#endif
#if defined(VISTREL_DAB_AVX2)
  if (set >= DabRowSet::kAvx2) return &BlendRowAvx2<Mode>;
#endif
#if PIXEL_LANES_SSE2
  return &BlendRowSse2<Mode>;
#else
  return &BlendRow<Mode>;
#endif
}

#define DAB_MODE(value, name) template BlendRowFn ChooseBlendRow<name>(DabRowSet);
#include "pixel/dab/DabModes.inc"

namespace {

// The rows of one chunk column for the fused stage: each row's coverages from the tip, and its
// 255 - mask slots where there is a mask.
template <class Sampler>
struct FusedColumn {
  const Sampler* tip;
  const DabSurface* mask;
  int32_t maskLeft, maskTop;
  int32_t firstRow, rowStep, x, n;

  static void Fill(const void* loop, int32_t j, uint8_t* cover, uint8_t* maskInv) {
    const FusedColumn& f = *static_cast<const FusedColumn*>(loop);
    const int32_t y = f.firstRow + j * f.rowStep;
    f.tip->RowFastBytes(y, f.x, f.n, cover);
    if (maskInv) {
      const uint8_t* m = f.mask->mPixels + (int64_t(y) - f.maskTop) * f.mask->mRowBytes +
                         (int64_t(f.x) - f.maskLeft);
      for (int32_t i = 0; i < f.n; ++i) PutSlot(maskInv + 4 * i, 255u - m[i]);
    }
  }
};

}  // namespace

// One dab of the colour or pencil family under Mode; see DabRecord.h for the stages. The pencil
// differs in its set-up (it clears alphaCompositing under preserveTransparency, its rectangle is
// the tip's own) and its coverage (one tip pixel), and it addresses the mask by frame coordinates.
template <class Mode, DabEdge kEdge>
void PaintDabLoop(DabRecord& record) {
  constexpr bool kPencil = kEdge == DabEdge::kHard;
  const RGBColor* colour = record.paintColor;
  if (colour == nullptr)
    ThrowLException(kNilPointerError, "{} dab: no paint colour", kPencil ? "pencil" : "colour");
  ColourPaint k;
  k.colour = {uint8_t(colour->blue >> 8), uint8_t(colour->green >> 8), uint8_t(colour->red >> 8),
              0};
  if (kPencil && record.preserveTransparency) record.alphaCompositing = false;
  const int32_t channel = PaintChannelIndex(record.protectMask);
  k.replaceAlpha = channel == 6 || (!record.alphaCompositing && channel == 1);
  k.alphaValue = channel == 6 ? LumaByte(*colour) : 0;

  const DabLoopSetup s(record, kEdge);
  using Sampler = std::conditional_t<kPencil, HardTipSampler, TipSampler>;
  Sampler tip(record.tipPort, s.tipBounds, s.inverse, record);
  k.opacity = OpacityByte(record.opacity);

  const DabRowSet set = DabRowSetInUse();
  const PaintRowFn paintRow = ChooseColourPaintRow(set);
  const BlendRowFn blendRow = ChooseBlendRow<Mode>(set);
  const StoreRowFn storeRow = kStoreRows[int(record.storeKind)][size_t(set)];
  const PaintStoreDabFn paintStoreDab =
      blendRow ? nullptr : kPaintStoreDabs[int(record.storeKind)](set);

  const DabSurface& mask = record.maskPort;
  const int32_t maskLeft = kPencil ? 0 : mask.mBounds.left,
                maskTop = kPencil ? 0 : mask.mBounds.top;
  constexpr size_t kSlots = 4 * size_t(kDabChunk + kDabChunkPadding);
  alignas(64) uint8_t cover[kSlots], maskInv[kSlots], paint[kSlots], weight[kSlots];
  // Each array a dab reads is cleared once, padding included: the fused row reads a byte of
  // coverage per pixel and no paint or weight.
  std::memset(cover, 0, paintStoreDab ? size_t(kDabChunk + kDabChunkPadding) : kSlots);
  if (mask.Valid()) std::memset(maskInv, 0, kSlots);
  if (!paintStoreDab) std::memset(paint, 0, kSlots), std::memset(weight, 0, kSlots);
  if (paintStoreDab) {
    const int64_t rows =
        s.firstRow < s.bottom ? (int64_t(s.bottom) - s.firstRow - 1) / s.rowStep + 1 : 0;
    bool laidOut = false;
    if constexpr (!kPencil) laidOut = !mask.Valid() && rows > 0 && tip.LayOutBytes();
    for (int32_t x = s.left; rows > 0 && x < s.right; x += kDabChunk) {
      const int32_t n = s.right - x < kDabChunk ? s.right - x : kDabChunk;
      const FusedColumn<Sampler> column{&tip,       &mask,     maskLeft, maskTop,
                                        s.firstRow, s.rowStep, x,        n};
      PaintStoreDab dab{s.Row(record.bufferPort, s.bufferBounds, x, s.firstRow),
                        s.Row(record.basePort, s.baseBounds, x, s.firstRow),
                        s.Row(record.destPort, s.destBounds, x, s.firstRow),
                        int64_t(s.stride) * s.rowStep,
                        int32_t(rows),
                        n,
                        cover,
                        mask.Valid() ? maskInv : nullptr,
                        &FusedColumn<Sampler>::Fill,
                        &column};
      if constexpr (!kPencil) {
        if (laidOut) {
          dab.coverRows =
              tip.BytesInPlace(s.firstRow, s.firstRow + int32_t(rows - 1) * s.rowStep, x, n);
          dab.coverStep = int64_t(tip.LaidOutRowBytes()) * s.rowStep;
        }
      }
      paintStoreDab(dab, k);
    }
    return;
  }
  for (int32_t y = s.firstRow; y < s.bottom; y += s.rowStep) {
    for (int32_t x = s.left; x < s.right; x += kDabChunk) {
      const int32_t n = s.right - x < kDabChunk ? s.right - x : kDabChunk;
      if (set == DabRowSet::kReference)
        tip.Row(y, x, n, cover);
      else
        tip.RowFast(y, x, n, cover);
      if (mask.Valid()) {
        const uint8_t* m =
            mask.mPixels + (int64_t(y) - maskTop) * mask.mRowBytes + (int64_t(x) - maskLeft);
        for (int32_t i = 0; i < n; ++i) PutSlot(maskInv + 4 * i, 255u - m[i]);
      }
      uint8_t* buffer = s.Row(record.bufferPort, s.bufferBounds, x, y);
      const uint8_t* base = s.Row(record.basePort, s.baseBounds, x, y);
      uint8_t* dest = s.Row(record.destPort, s.destBounds, x, y);
      paintRow(buffer, cover, mask.Valid() ? maskInv : nullptr, paint, weight, n, k);
      if (blendRow) blendRow(paint, base, n);
      storeRow(paint, base, dest, weight, n);
    }
  }
}

namespace {

struct ModeEntry {
  BrushBlendMode value;
  const char* name;
  void (*colour)(DabRecord&);
  void (*pencil)(DabRecord&);
  BlendRowFn (*blend)(DabRowSet);
};

constexpr ModeEntry kModes[] = {
#define DAB_MODE(value, name)                                                              \
  {value, #name, &PaintDabLoop<name, DabEdge::kSoft>, &PaintDabLoop<name, DabEdge::kHard>, \
   &ChooseBlendRow<name>},
#include "pixel/dab/DabModes.inc"
};

const ModeEntry* FindMode(BrushBlendMode mode) {
  for (const ModeEntry& e : kModes)
    if (e.value == mode) return &e;
  return nullptr;
}

const ModeEntry& CheckedMode(BrushBlendMode mode) {
  const ModeEntry* e = FindMode(mode);
  if (e == nullptr)
    ThrowLException(kBadBrushBlendModeError, "dab: blend mode {}, 1 to 20 but 8 and 13 allowed",
                    mode);
  return *e;
}

}  // namespace

bool IsBrushBlendMode(BrushBlendMode mode) { return FindMode(mode) != nullptr; }
const char* BrushBlendModeName(BrushBlendMode mode) {
  const ModeEntry* e = FindMode(mode);
  return e ? e->name : nullptr;
}

DabLoopFn ColorDabLoopFor(BrushBlendMode mode) {
  const ModeEntry* e = FindMode(mode);
  return e ? e->colour : nullptr;
}

PaintRowFn ColourPaintRowFor(DabRowSet set) { return ChooseColourPaintRow(set); }
BlendRowFn BlendRowFor(BrushBlendMode mode, DabRowSet set) {
  const ModeEntry* e = FindMode(mode);
  return e ? e->blend(set) : nullptr;
}
StoreRowFn StoreRowFor(PixelStore kind, DabRowSet set) {
  return kStoreRows[int(kind)][size_t(set)];
}

DabLoopFn PencilDabLoopFor(BrushBlendMode mode) {
  const ModeEntry* e = FindMode(mode);
  return e ? e->pencil : nullptr;
}

void ColorDabDispatch(DabRecord& record) {
  ChoosePixelStore(record, true);
  CheckedMode(record.blendMode).colour(record);
}

void PencilDabDispatch(DabRecord& record) {
  ChoosePixelStore(record, false);
  CheckedMode(record.blendMode).pencil(record);
}

}  // namespace dab
