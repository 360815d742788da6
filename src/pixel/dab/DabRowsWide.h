// The AVX2 and AVX-512 rows of every stage (DabRowsAvx2.cpp, DabRowsAvx512.cpp), built where
// VISTREL_DAB_AVX2 and VISTREL_DAB_AVX512 are defined, from the same text as the SSE2 rows
// (DabRows.h). Each does the whole row and returns its length (0 for a rule without a vector
// form, which the loops never choose).
#pragma once

#include <cstdint>

#include "pixel/dab/DabRows.h"

namespace dab {

int32_t ColourPaintRowsAvx2(uint8_t* buffer, const uint8_t* cover, const uint8_t* maskInv,
                            uint8_t* paint, uint8_t* weight, int32_t n, const ColourPaint& k);
template <class Mode>
int32_t BlendRowsAvx2(uint8_t* paint, const uint8_t* base, int32_t n);
template <PixelStore kKind>
int32_t StoreRowsAvx2(const uint8_t* paint, const uint8_t* base, uint8_t* dest,
                      const uint8_t* weight, int32_t n);

int32_t ColourPaintRowsAvx512(uint8_t* buffer, const uint8_t* cover, const uint8_t* maskInv,
                              uint8_t* paint, uint8_t* weight, int32_t n, const ColourPaint& k);
template <class Mode>
int32_t BlendRowsAvx512(uint8_t* paint, const uint8_t* base, int32_t n);
template <PixelStore kKind>
int32_t StoreRowsAvx512(const uint8_t* paint, const uint8_t* base, uint8_t* dest,
                        const uint8_t* weight, int32_t n);

template <PixelStore kKind>
void ColourPaintStoreDabAvx2(const PaintStoreDab& dab, const ColourPaint& k);
template <PixelStore kKind>
void ColourPaintStoreDabAvx512(const PaintStoreDab& dab, const ColourPaint& k);

template <bool kReverse>
int32_t SplitSampleRowsAvx2(uint8_t* samples, uint8_t* colours, int32_t n);
int32_t WeighBySampleRowsAvx2(uint8_t* weight, const uint8_t* samples, int32_t n);
int32_t SampleAlphaRowsAvx2(uint8_t* dest, const uint8_t* before, const uint8_t* base,
                            const uint8_t* samples, const uint8_t* weight, int32_t n,
                            bool baseInChunk);

template <bool kReverse>
int32_t SplitSampleRowsAvx512(uint8_t* samples, uint8_t* colours, int32_t n);
int32_t WeighBySampleRowsAvx512(uint8_t* weight, const uint8_t* samples, int32_t n);
int32_t SampleAlphaRowsAvx512(uint8_t* dest, const uint8_t* before, const uint8_t* base,
                              const uint8_t* samples, const uint8_t* weight, int32_t n,
                              bool baseInChunk);

// Whether the rows above are built and the processor and system run AVX2, and AVX-512 (F and BW).
bool DabAvx2RowsRun();
bool DabAvx512RowsRun();

}  // namespace dab
