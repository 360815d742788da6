// The AVX2 build of the image-operation bodies, from the text of the SSE2 ones. This file alone is
// compiled with AVX2 enabled (MinGW's with unaligned vector moves, see CMakeLists.txt).
#include "pixel/imageops/ImageOpRowsAvx2.h"

#include "pixel/imageops/ImageOpWideRows.h"

#if defined(__AVX2__)
namespace imageops {

using pixel::lanes::Avx2;

// Eight pixels a step: width 21 answers 16 and leaves 5 to the caller. A matteStep other than 1 or
// 4 answers 0, nothing written.
int32_t MatteWrite32Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                         const ImageOpParams& p) {
  return wide::MatteWrite32Body<Avx2>(s, d, m, width, p);
}
int32_t MatteWriteWhole32Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                              const ImageOpParams& p) {
  // Byte 3 is mixed too, so matte 0 takes the source's alpha and 255 keeps the destination's.
  return wide::MatteWriteWhole32Body<Avx2>(s, d, m, width, p);
}
// m is never read, so it may be null; source alpha 0 takes the source colour, 255 keeps the
// destination.
int32_t AlphaWrite32Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                         const ImageOpParams& p) {
  return wide::AlphaWrite32Body<Avx2>(s, d, m, width, p);
}
// Steps 32 bytes, so width 70 answers 64; only matteStep 1 is handled.
int32_t MatteWrite8Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                        const ImageOpParams& p) {
  return wide::MatteWrite8Body<Avx2>(s, d, m, width, p);
}
// s is never read; a matteStep of 4 answers 0, leaving the whole row to the caller.
int32_t FillMatte32Avx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                        const ImageOpParams& p) {
  return wide::FillMatte32Body<Avx2>(s, d, m, width, p);
}
int32_t NegateColourAvx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                         const ImageOpParams& p) {
  return wide::FlipBytesBody<Avx2, true>(s, d, m, width, p);
}
int32_t InvertByteAvx2(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                       const ImageOpParams& p) {
  // With byteOffset 3 the flip mask is 0xFF000000: alpha is complemented, bytes 0 to 2 copied from
  // the source.
  return wide::FlipBytesBody<Avx2, false>(s, d, m, width, p);
}

}  // namespace imageops
#endif
