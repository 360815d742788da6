// The AVX2 build of the wide rows of Normal and Add. This file alone is compiled with AVX2 enabled
// (64-bit Linux builds only), and its rows are called only where the processor runs AVX2.
#include "pixel/xfer/XferRowsAvx2.h"
#include "pixel/xfer/XferWideRows.h"

#if defined(__AVX2__)
namespace xfer {

template <class Src, class Dst>
int32_t NormalRowsAvx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  return wide::NormalRows<wide::Avx2, Src, Dst>(s, d, width, p);
}

template <class Src, class Dst>
int32_t AddRowsAvx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  return wide::AddRows<wide::Avx2, Src, Dst>(s, d, width, p);
}

#define XFER_AVX2_PAIR(S, D)                                                                    \
  template int32_t NormalRowsAvx2<S, D>(const uint8_t*, uint8_t*, int32_t, const XferParams&); \
  template int32_t AddRowsAvx2<S, D>(const uint8_t*, uint8_t*, int32_t, const XferParams&);
XFER_AVX2_PAIR(Argb32, Argb32)
XFER_AVX2_PAIR(Argb32, Bgra32)
XFER_AVX2_PAIR(Bgra32, Argb32)
XFER_AVX2_PAIR(Bgra32, Bgra32)
#undef XFER_AVX2_PAIR

}  // namespace xfer
#endif
