// The AVX-512 rows of Normal and Add (XferRowsAvx512.cpp), built where VISTREL_XFER_AVX512 is
// defined. Each does whole registers of sixteen pixels and returns how many pixels it did; the
// caller's AVX2, SSE2 and scalar rows finish the row.
#pragma once

#include <cstdint>

#include "pixel/xfer/XferPixel.h"

namespace xfer {

template <class Src, class Dst>
int32_t NormalRowsAvx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p);
template <class Src, class Dst>
int32_t AddRowsAvx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p);

// Whether the rows above are built and the processor and system run AVX-512 (F and BW).
bool XferAvx512RowsRun();

}  // namespace xfer
