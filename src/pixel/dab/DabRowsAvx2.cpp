// The Avx2 build of every stage's rows, from the text of the SSE2 rows. This file alone is compiled
// for Avx2 (see CMakeLists.txt), and its rows are called only where the processor runs them.
#include "pixel/dab/DabRecord.h"
#include "pixel/dab/DabRowsWide.h"

#if defined(__AVX2__)
namespace dab {

using VAvx2 = pixel::lanes::Avx2;

int32_t ColourPaintRowsAvx2(uint8_t* buffer, const uint8_t* cover, const uint8_t* maskInv,
                            uint8_t* paint, uint8_t* weight, int32_t n, const ColourPaint& k) {
  return wide::ColourPaintRows<VAvx2>(buffer, cover, maskInv, paint, weight, n, k);
}

template <class Mode>
int32_t BlendRowsAvx2(uint8_t* paint, const uint8_t* base, int32_t n) {
  return wide::BlendRows<VAvx2, Mode>(paint, base, n);
}

template <PixelStore kKind>
int32_t StoreRowsAvx2(const uint8_t* paint, const uint8_t* base, uint8_t* dest,
                      const uint8_t* weight, int32_t n) {
  return wide::StoreRows<VAvx2, kKind>(paint, base, dest, weight, n);
}

#define DAB_MODE(value, name) \
  template int32_t BlendRowsAvx2<name>(uint8_t*, const uint8_t*, int32_t);
#include "pixel/dab/DabModes.inc"
#define DAB_STORE(name)                                                                         \
  template int32_t StoreRowsAvx2<PixelStore::k##name>(const uint8_t*, const uint8_t*, uint8_t*, \
                                                      const uint8_t*, int32_t);
#include "pixel/dab/PixelStores.inc"

template <PixelStore kKind>
void ColourPaintStoreDabAvx2(const PaintStoreDab& dab, const ColourPaint& k) {
  wide::ColourPaintStoreDabOf<VAvx2, kKind>(dab, k);
}
#define DAB_STORE(name)                                                            \
  template void ColourPaintStoreDabAvx2<PixelStore::k##name>(const PaintStoreDab&, \
                                                             const ColourPaint&);
#include "pixel/dab/PixelStores.inc"

template <bool kReverse>
int32_t SplitSampleRowsAvx2(uint8_t* samples, uint8_t* colours, int32_t n) {
  return wide::SplitSampleRows<VAvx2, kReverse>(samples, colours, n);
}
template int32_t SplitSampleRowsAvx2<false>(uint8_t*, uint8_t*, int32_t);
template int32_t SplitSampleRowsAvx2<true>(uint8_t*, uint8_t*, int32_t);

int32_t WeighBySampleRowsAvx2(uint8_t* weight, const uint8_t* samples, int32_t n) {
  return wide::WeighBySampleRows<VAvx2>(weight, samples, n);
}

int32_t SampleAlphaRowsAvx2(uint8_t* dest, const uint8_t* before, const uint8_t* base,
                            const uint8_t* samples, const uint8_t* weight, int32_t n,
                            bool baseInChunk) {
  return wide::SampleAlphaRows<VAvx2>(dest, before, base, samples, weight, n, baseInChunk);
}

}  // namespace dab
#endif
