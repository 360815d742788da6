// The AVX2 and AVX-512 rows of every mode (XferRowsAvx2.cpp, XferRowsAvx512.cpp), built where
// VISTREL_XFER_AVX2 and VISTREL_XFER_AVX512 are defined, from the same text as the SSE2 rows
// (XferBlendRows.h, XferWideRows.h). A row is named by its operation's code, which is unique where
// a rule may serve two codes. Each does whole registers and returns how many pixels it did (0 for
// a mode without a vector form); the caller's narrower rows finish the row.
#pragma once

#include <cstdint>

#include "pixel/xfer/XferPixel.h"

namespace xfer {

template <int kCode, class Src, class Dst>
int32_t XferRowsAvx2(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p);
template <int kCode, class Src, class Dst>
int32_t XferRowsAvx512(const uint8_t* s, uint8_t* d, int32_t width, const XferParams& p);

// Whether the rows above are built and the processor and system run AVX2, and AVX-512 (F and BW).
bool XferAvx2RowsRun();
bool XferAvx512RowsRun();

}  // namespace xfer
