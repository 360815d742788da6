// The AVX2 bodies of the image-operation rows (ImageOpRowsAvx2.cpp, compiled for AVX2 on every
// x86 build); called only where the processor runs them. Each does whole registers from the row's
// start and answers the pixels (MatteWrite8: bytes) it did.
#pragma once

#include <cstdint>

#include "pixel/imageops/ImageOpRules.h"

namespace imageops {

bool ImageOpAvx2Runs();
int32_t MatteWrite32Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                         const ImageOpParams& p);
int32_t MatteWriteWhole32Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                              const ImageOpParams& p);
int32_t AlphaWrite32Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                         const ImageOpParams& p);
int32_t MatteWrite8Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                        const ImageOpParams& p);
int32_t FillMatte32Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                        const ImageOpParams& p);
int32_t NegateColourAvx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                         const ImageOpParams& p);
int32_t InvertByteAvx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                       const ImageOpParams& p);

}  // namespace imageops
