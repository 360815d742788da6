// The vector bodies of the image-operation rows, one text over the lane types (Sse2 everywhere,
// Avx2 in the file compiled for it). Each body does whole registers from the row's start and
// answers how many pixels it did; its caller finishes the row through a narrower body and the
// reference rule. Internal linkage throughout (Lanes.h), so an AVX2 copy never stands in for the
// plain one.
#pragma once

#include <cstddef>
#include <cstring>

#include "pixel/common/Lanes.h"
#include "pixel/imageops/ImageOpRules.h"

#if PIXEL_LANES_SSE2
namespace imageops {
namespace wide {
namespace {

using pixel::lanes::Reg;

// floor((x + 128) / 255) per 16-bit lane for x <= 65025: with t = x + 128 = 255k + r (r < 255,
// k <= 255), (t + 1) 257 = 65536k + 257(r + 1) - k, and 0 < 257(r + 1) - k < 65536, so the high
// half of the product is k.
template <class V>
PIXEL_LANES_INLINE Reg<V> MaskTermV(Reg<V> x) {
  return V::MulHiU16(V::Add16(x, V::Set16(129)), V::Set16(257));
}

// blend(s, d, m) per 16-bit lane.
template <class V>
PIXEL_LANES_INLINE Reg<V> MaskBlendV(Reg<V> s, Reg<V> d, Reg<V> m) {
  return V::Add16(MaskTermV<V>(V::MulLo16(V::Sub16(V::Set16(255), m), s)),
                  MaskTermV<V>(V::MulLo16(m, d)));
}

// A register of pixels mixed byte by byte by their matte bytes (each in all four bytes of its
// pixel).
template <class V>
PIXEL_LANES_INLINE Reg<V> BlendBytes(Reg<V> s, Reg<V> d, Reg<V> m) {
  return V::PackBytes(MaskBlendV<V>(V::Lo8(s), V::Lo8(d), V::Lo8(m)),
                      MaskBlendV<V>(V::Hi8(s), V::Hi8(d), V::Hi8(m)));
}

// The colour bytes of the mix, byte 3 from the destination.
template <class V>
PIXEL_LANES_INLINE Reg<V> BlendPixels(Reg<V> s, Reg<V> d, Reg<V> m) {
  const Reg<V> alpha = V::Set32(0xFF000000u);
  return V::Or(V::And(d, alpha), V::And(BlendBytes<V>(s, d, m), V::Set32(0x00FFFFFFu)));
}

// A byte in the low byte of each 32-bit lane, copied to all four bytes of the lane.
template <class V>
PIXEL_LANES_INLINE Reg<V> SpreadLow(Reg<V> x) {
  x = V::Or(x, V::template Sll32<8>(x));
  return V::Or(x, V::template Sll32<16>(x));
}

// One matte byte a pixel for a register of pixels, each spread to its pixel's four bytes.
PIXEL_LANES_INLINE __m128i MatteBytes(pixel::lanes::Sse2, const uint8_t* m) {
  uint32_t w;
  std::memcpy(&w, m, 4);
  __m128i b = _mm_cvtsi32_si128(int32_t(w));
  b = _mm_unpacklo_epi8(b, b);
  return _mm_unpacklo_epi16(b, b);
}
#if defined(__AVX2__)
PIXEL_LANES_INLINE __m256i MatteBytes(pixel::lanes::Avx2, const uint8_t* m) {
  const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m)));
  return SpreadLow<pixel::lanes::Avx2>(b);
}
#endif

template <class V>
PIXEL_LANES_INLINE Reg<V> LoadMatte(const uint8_t* m, int32_t step) {
  if (step == 1) return MatteBytes(V(), m);
  return SpreadLow<V>(V::And(V::Load(m), V::Set32(0xFFu)));
}

// kWhole: byte 3 mixed as the colour is, else kept from the destination.
template <class V, bool kWhole = false>
int32_t MatteWrite32Body(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                         const ImageOpParams& p) {
  if (p.matteStep != 1 && p.matteStep != 4) return 0;
  constexpr int32_t n = V::kPixels;
  int32_t x = 0;
  for (; x + n <= width; x += n) {
    const Reg<V> mm = LoadMatte<V>(m + ptrdiff_t(x) * p.matteStep, p.matteStep);
    const Reg<V> sv = V::Load(s + 4 * x), dv = V::Load(d + 4 * x);
    V::Store(d + 4 * x, kWhole ? BlendBytes<V>(sv, dv, mm) : BlendPixels<V>(sv, dv, mm));
  }
  return x;
}

template <class V>
int32_t MatteWriteWhole32Body(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                              const ImageOpParams& p) {
  return MatteWrite32Body<V, true>(s, d, m, width, p);
}

template <class V>
int32_t AlphaWrite32Body(const uint8_t* s, uint8_t* d, const uint8_t*, int32_t width,
                         const ImageOpParams&) {
  constexpr int32_t n = V::kPixels;
  int32_t x = 0;
  for (; x + n <= width; x += n) {
    const Reg<V> sv = V::Load(s + 4 * x);
    V::Store(d + 4 * x,
             BlendPixels<V>(sv, V::Load(d + 4 * x), SpreadLow<V>(V::template Srl32<24>(sv))));
  }
  return x;
}

// Bytes, not pixels: a register of bytes a step.
template <class V>
int32_t MatteWrite8Body(const uint8_t* s, uint8_t* d, const uint8_t* m, int32_t width,
                        const ImageOpParams& p) {
  if (p.matteStep != 1) return 0;
  constexpr int32_t n = 4 * V::kPixels;
  int32_t x = 0;
  for (; x + n <= width; x += n)
    V::Store(d + x, BlendBytes<V>(V::Load(s + x), V::Load(d + x), V::Load(m + x)));
  return x;
}

// The colour through the matte, the destination's bits under the protect mask kept (the word in
// memory order is the register's too).
template <class V>
int32_t FillMatte32Body(const uint8_t*, uint8_t* d, const uint8_t* m, int32_t width,
                        const ImageOpParams& p) {
  if (p.matteStep != 1) return 0;
  uint32_t c;
  std::memcpy(&c, p.colour, 4);
  const Reg<V> colour = V::Set32(c), keep = V::Set32(p.protect);
  const Reg<V> take = V::Xor(keep, V::Set32(0xFFFFFFFFu));
  constexpr int32_t n = V::kPixels;
  int32_t x = 0;
  for (; x + n <= width; x += n) {
    const Reg<V> dv = V::Load(d + 4 * x);
    const Reg<V> mixed = BlendBytes<V>(colour, dv, MatteBytes(V(), m + x));
    V::Store(d + 4 * x, V::Or(V::And(dv, keep), V::And(mixed, take)));
  }
  return x;
}

// The complements: the source with some bytes of each pixel flipped, byte 3 of the destination
// kept unless it is flipped (kNegate: bytes 0 to 2; otherwise the byte of the offset).
template <class V, bool kNegate>
int32_t FlipBytesBody(const uint8_t* s, uint8_t* d, const uint8_t*, int32_t width,
                      const ImageOpParams& p) {
  const Reg<V> flip = kNegate ? V::Set32(0x00FFFFFFu) : V::Set32(0xFFu << (8 * (p.byteOffset & 3)));
  const Reg<V> keep = kNegate ? V::Set32(0xFF000000u) : V::Zero();
  const Reg<V> take = V::Xor(keep, V::Set32(0xFFFFFFFFu));
  constexpr int32_t n = V::kPixels;
  int32_t x = 0;
  for (; x + n <= width; x += n) {
    const Reg<V> v = V::And(V::Xor(V::Load(s + 4 * x), flip), take);
    V::Store(d + 4 * x, V::Or(v, V::And(V::Load(d + 4 * x), keep)));
  }
  return x;
}

}  // namespace
}  // namespace wide
}  // namespace imageops
#endif
