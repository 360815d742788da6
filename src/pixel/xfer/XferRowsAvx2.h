// The AVX2 rows of Normal and Add (XferRowsAvx2.cpp), built where VISTREL_XFER_AVX2 is defined.
// Each does whole registers of eight pixels and returns how many pixels it did; the caller's
// SSE2 and scalar rows finish the row.
#pragma once

#include <cstdint>

#include "pixel/xfer/XferPixel.h"

namespace xfer {

template <class Src, class Dst>
int32_t NormalRowsAvx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p);
template <class Src, class Dst>
int32_t AddRowsAvx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p);

// Whether the rows above are built and the processor and system run AVX2.
bool XferAvx2RowsRun();

}  // namespace xfer
