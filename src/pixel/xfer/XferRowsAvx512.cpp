// The AVX-512 build of the wide rows of Normal and Add. This file alone is compiled with AVX-512
// (F and BW) enabled (64-bit Linux builds only), and its rows are called only where the processor
// runs them.
#include "pixel/xfer/XferRowsAvx512.h"
#include "pixel/xfer/XferWideRows.h"

#if defined(__AVX512F__) && defined(__AVX512BW__)
namespace xfer {

template <class Src, class Dst>
int32_t NormalRowsAvx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  return wide::NormalRows<wide::Avx512, Src, Dst>(s, d, width, p);
}

template <class Src, class Dst>
int32_t AddRowsAvx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p) {
  return wide::AddRows<wide::Avx512, Src, Dst>(s, d, width, p);
}

#define XFER_AVX512_PAIR(S, D)                                                                    \
  template int32_t NormalRowsAvx512<S, D>(const uint8_t*, uint8_t*, int32_t, const XferParams&); \
  template int32_t AddRowsAvx512<S, D>(const uint8_t*, uint8_t*, int32_t, const XferParams&);
XFER_AVX512_PAIR(Argb32, Argb32)
XFER_AVX512_PAIR(Argb32, Bgra32)
XFER_AVX512_PAIR(Bgra32, Argb32)
XFER_AVX512_PAIR(Bgra32, Bgra32)
#undef XFER_AVX512_PAIR

}  // namespace xfer
#endif
