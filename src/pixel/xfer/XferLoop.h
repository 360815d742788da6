// The row templates and the loop frame of the compositor.
//
// XferRow<Rule, Src, Dst> is the permanent reference: one pixel at a time through the rule. Every
// mode with a vector form has rows at SSE2 and, where built and the processor runs them, AVX2 and
// AVX-512 width, all from one text over the lane types (XferBlendRows.h; Normal and Add, the modes
// most composites run, have rows of their own in XferWideRows.h): whole registers there, the
// pixels before the destination is aligned and after the last whole register through the next
// narrower row and finally the same scalar rule. All rows are bit-identical (the sweep and
// exhaustive tests hold them to it).
#pragma once

#include <type_traits>
#include <utility>

#include "pixel/xfer/BasicModes.h"
#include "pixel/xfer/StencilModes.h"
#include "pixel/xfer/TransferModeComposite.h"
#include "pixel/xfer/XferFrames.h"
#include "pixel/xfer/XferRowsWide.h"
#if PIXEL_LANES_SSE2
#include "pixel/xfer/XferBlendRows.h"
#endif

namespace xfer {

using XferRowFn = void (*)(const uint8_t* source, uint8_t* destination, int32_t width,
                           const XferParams& params);

template <class Rule, class Src, class Dst>
void XferRow(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
    const Px sp = LoadPx<Src>(s);
    Px dp = LoadPx<Dst>(d);
    Rule::Pixel(sp, dp, p);
    StorePx<Dst>(d, dp);
  }
}

#if PIXEL_LANES_SSE2

// The pixels before the destination reaches a multiple of kAlign bytes, so that the wide steps
// store (and, where the two rows are aligned alike, load) whole cache lines and never a register
// split across two; none where a row of fewer than kMin pixels would be left for them, or where
// the destination is not on a pixel boundary of that alignment.
template <int kAlign, int kMin>
inline int32_t AlignmentHead(const uint8_t* d, int32_t width) {
  const uint32_t off = uint32_t(uintptr_t(d) & uintptr_t(kAlign - 1));
  if (off == 0 || (off & 3) != 0) return 0;
  const int32_t head = int32_t((uint32_t(kAlign) - off) / 4);
  return width - head < kMin ? 0 : head;
}

// Whether the mode has vector rows: Normal, Add, Dissolve and Alpha Add their own, the blend modes
// with a vector form.
template <class Rule, class Dst>
constexpr bool kHasWideRows =
    std::is_same_v<Rule, Normal> || std::is_same_v<Rule, Add> || std::is_same_v<Rule, Dissolve> ||
    std::is_same_v<Rule, CompositeAlphaAdd> || wide::kHasVector<Rule, Dst>;

// Each width's row: the wide body between a head that aligns the destination and a tail, both
// through the next narrower row and finally the scalar rule.
template <int kCode, class Rule, class Src, class Dst>
void XferWideRowSse2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  const int32_t head = AlignmentHead<16, 4>(d, width);
  XferRow<Rule, Src, Dst>(s, d, head, p);
  const int32_t x = head + wide::Rows<pixel::lanes::Sse2, Rule, Src, Dst>(
                               s + 4 * head, d + 4 * head, width - head, p);
  XferRow<Rule, Src, Dst>(s + 4 * x, d + 4 * x, width - x, p);
}

#if defined(VISTREL_XFER_AVX2)
template <int kCode, class Rule, class Src, class Dst>
void XferWideRowAvx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  const int32_t head = AlignmentHead<32, 8>(d, width);
  XferWideRowSse2<kCode, Rule, Src, Dst>(s, d, head, p);
  const int32_t x =
      head + XferRowsAvx2<kCode, Src, Dst>(s + 4 * head, d + 4 * head, width - head, p);
  XferWideRowSse2<kCode, Rule, Src, Dst>(s + 4 * x, d + 4 * x, width - x, p);
}
#endif

#if defined(VISTREL_XFER_AVX512)
template <int kCode, class Rule, class Src, class Dst>
void XferWideRowAvx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  const int32_t head = AlignmentHead<64, 16>(d, width);
  XferWideRowAvx2<kCode, Rule, Src, Dst>(s, d, head, p);
  const int32_t x =
      head + XferRowsAvx512<kCode, Src, Dst>(s + 4 * head, d + 4 * head, width - head, p);
  XferWideRowAvx2<kCode, Rule, Src, Dst>(s + 4 * x, d + 4 * x, width - x, p);
}
#endif
#endif

// The row a call runs: the reference under the test switch, else the widest the mode has, the
// processor runs and the switch allows.
template <int kCode, class Rule, class Src, class Dst>
XferRowFn ChooseRow() {
  const XferRowSet set = XferRowSetInUse();
  if (set == XferRowSet::kReference) return &XferRow<Rule, Src, Dst>;
#if PIXEL_LANES_SSE2
  if constexpr (kHasWideRows<Rule, Dst>) {
#if defined(VISTREL_XFER_AVX512)
    if (set == XferRowSet::kAvx512) return &XferWideRowAvx512<kCode, Rule, Src, Dst>;
#endif
#if defined(VISTREL_XFER_AVX2)
    if (set == XferRowSet::kAvx2 || set == XferRowSet::kAvx512)
      return &XferWideRowAvx2<kCode, Rule, Src, Dst>;
#endif
    return &XferWideRowSse2<kCode, Rule, Src, Dst>;
  }
#endif
  return &XferRow<Rule, Src, Dst>;
}

// The frame every operation shares: surface checks, clipping, opacity byte, the row walk and the
// interrupt check. srcIsBgra pairs the weights with the source's channels. Rows go to the row
// workers (pixel/common/RowBands.h) unless the rule draws from the generator per pixel, whose
// sequence runs through the rows in order.
void RunTransferLoop(const XferSurface* source, XferSurface* destination, float opacity,
                     const Rect& area, const uint8_t* weights, bool invertSourceAlpha,
                     EvalInterruptContext* interrupt, bool srcIsBgra, XferRowFn row,
                     bool rowsInOrder);

template <class Rule, class = void>
struct DrawsPerPixel : std::false_type {};
template <class Rule>
struct DrawsPerPixel<Rule, std::void_t<decltype(Rule::kDrawsPerPixel)>>
    : std::bool_constant<Rule::kDrawsPerPixel> {};

// One instance per operation and format pair, as the dispatch table holds them.
using XferLoopFn = void (*)(const XferSurface* source, XferSurface* destination, float opacity,
                            const Rect& area, const uint8_t* weights, bool invertSourceAlpha,
                            EvalInterruptContext* interrupt);

template <int kCode, class Rule, class Src, class Dst>
void TransferModeLoop(const XferSurface* source, XferSurface* destination, float opacity,
                      const Rect& area, const uint8_t* weights, bool invertSourceAlpha,
                      EvalInterruptContext* interrupt) {
  const XferRowFn row = ChooseRow<kCode, Rule, Src, Dst>();
  RunTransferLoop(source, destination, opacity, area, weights, invertSourceAlpha, interrupt,
                  Src::kIsBgra, row, DrawsPerPixel<Rule>::value);
}

}  // namespace xfer
