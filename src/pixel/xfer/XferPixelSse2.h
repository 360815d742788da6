// SSE2 twins of XferPixel.h. Channels are held in 16-bit lanes, two pixels per register, so every
// product of two bytes and every Div255 intermediate fits a lane without widening.
#pragma once

#if defined(__SSE2__)
#define XFER_HAVE_SSE2 1
#include <emmintrin.h>

#include <cstdint>

// The wide rows' helpers must fold into the row: a call would spill every register of the step.
#if defined(__GNUC__)
#define XFER_INLINE inline __attribute__((always_inline))
#else
#define XFER_INLINE inline
#endif

namespace xfer {

using V16 = __m128i;

inline V16 Set16(uint32_t v) { return _mm_set1_epi16(int16_t(v)); }

// Div255 exactly as the scalar. With t = x + 128 = 256q + r, (t + (t >> 8)) >> 8 is
// q + floor((q + r) / 256) and (t x 257) >> 16 is q + floor((q + r + r / 256) / 256); the two
// differ only if q + r + r / 256 reached a multiple of 256 that q + r does not, which r < 256
// rules out. So one high multiply replaces the shift-and-add.
inline V16 Div255V(V16 x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

inline V16 Mul255V(V16 x, V16 y) { return Div255V(_mm_mullo_epi16(x, y)); }

inline V16 Inv255V(V16 x) { return _mm_sub_epi16(_mm_set1_epi16(255), x); }

inline V16 SelectV(V16 mask, V16 yes, V16 no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Reverses the four 16-bit channels of each pixel: ARGB order to BGRA order and back.
inline V16 ReversePixelsV(V16 x) {
  x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
}

// Copies channel lane `lane` of each pixel into all four lanes of that pixel.
template <int lane>
inline V16 BroadcastLaneV(V16 x) {
  x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(lane, lane, lane, lane));
  return _mm_shufflehi_epi16(x, _MM_SHUFFLE(lane, lane, lane, lane));
}

// Mask of lane `lane` of every pixel (all ones there, zero elsewhere).
template <int lane>
inline V16 LaneMaskV() {
  alignas(16) int16_t m[8] = {};
  m[lane] = -1;
  m[lane + 4] = -1;
  return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

// min(255, floor(p * 256 / r)) per lane for p <= 255 and 1 <= r <= 255, through single precision:
// the quotients that matter are below 257, where a true quotient just below an integer lies at
// least 1/255 below it, far more than the rounding of one correctly rounded division can move it.
XFER_INLINE V16 DivideBy256V(V16 p, V16 r) {
  const __m128i zero = _mm_setzero_si128();
  const __m128 pl = _mm_cvtepi32_ps(_mm_slli_epi32(_mm_unpacklo_epi16(p, zero), 8));
  const __m128 ph = _mm_cvtepi32_ps(_mm_slli_epi32(_mm_unpackhi_epi16(p, zero), 8));
  const __m128 rl = _mm_cvtepi32_ps(_mm_unpacklo_epi16(r, zero));
  const __m128 rh = _mm_cvtepi32_ps(_mm_unpackhi_epi16(r, zero));
  const __m128i ql = _mm_cvttps_epi32(_mm_div_ps(pl, rl));
  const __m128i qh = _mm_cvttps_epi32(_mm_div_ps(ph, rh));
  return _mm_min_epi16(_mm_packs_epi32(ql, qh), _mm_set1_epi16(255));
}

// Unpremultiply per lane; r = 0 is served by dividing by 1 (p * 256 clamps to 255 unless p = 0).
XFER_INLINE V16 UnpremultiplyV(V16 p, V16 r) {
  const V16 v255 = _mm_set1_epi16(255);
  const V16 isOpaque = _mm_cmpeq_epi16(r, v255);
  if (_mm_movemask_epi8(isOpaque) == 0xFFFF) return p;
  const V16 q = DivideBy256V(p, _mm_max_epi16(r, _mm_set1_epi16(1)));
  return SelectV(isOpaque, p, q);
}

// Where the divisor is one per pixel (a result alpha), one division gives 256 / r for four pixels
// and every channel multiplies by it. R = fl(256 / r) raised by four units in the last place is
// 256 / r times (1 + e1)(1 + b), |e1| <= 2^-24 and 2^-22 < b <= 2^-21; the product rounds by
// another (1 + e2). The estimate p R therefore lies above 256 p / r (a whole quotient is not
// truncated to one below) and by less than 2^-20 of it; a quotient that is not whole lies at least
// 1 / r below the next integer, which 256 p 2^-20 / r stays under for every p < 4096. So
// trunc(p R) is floor(256 p / r) (the test checks every p < 1024 against every r).
XFER_INLINE __m128 ReciprocalsOf256V(V16 r01, V16 r23) {
  // r01 holds pixels 0 and 1 with the divisor in every lane, r23 pixels 2 and 3; r = 0 is served
  // by dividing by 1, which gives the scalar's 255 for every p > 0 and 0 for p = 0.
  const __m128i lane0 = _mm_set_epi32(0, 0xFFFF, 0, 0xFFFF);
  const __m128i one = _mm_set1_epi16(1);
  const __m128i r = _mm_packs_epi32(_mm_and_si128(_mm_max_epi16(r01, one), lane0),
                                    _mm_and_si128(_mm_max_epi16(r23, one), lane0));
  const __m128 q = _mm_div_ps(_mm_set1_ps(256.0f), _mm_cvtepi32_ps(r));
  return _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(q), _mm_set1_epi32(4)));
}

// min(255, floor(p * 256 / r)) for the two pixels of p with their reciprocals in lanes i and i + 1.
template <int i>
XFER_INLINE V16 DivideByReciprocalV(V16 p, __m128 recip) {
  const __m128i zero = _mm_setzero_si128();
  const __m128 r0 = _mm_shuffle_ps(recip, recip, _MM_SHUFFLE(i, i, i, i));
  const __m128 r1 = _mm_shuffle_ps(recip, recip, _MM_SHUFFLE(i + 1, i + 1, i + 1, i + 1));
  const __m128i q0 = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(p, zero)), r0));
  const __m128i q1 = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(p, zero)), r1));
  return _mm_min_epi16(_mm_packs_epi32(q0, q1), _mm_set1_epi16(255));
}

// Unpremultiply of four pixels (p01, p23, p <= 1023) by their result alphas (r01, r23: the alpha
// in every lane); r = 255 keeps p as the scalar does.
XFER_INLINE void UnpremultiplyPixelsV(V16& p01, V16& p23, V16 r01, V16 r23) {
  const V16 v255 = _mm_set1_epi16(255);
  const V16 opaque01 = _mm_cmpeq_epi16(r01, v255), opaque23 = _mm_cmpeq_epi16(r23, v255);
  if (_mm_movemask_epi8(_mm_and_si128(opaque01, opaque23)) == 0xFFFF) return;
  const __m128 recip = ReciprocalsOf256V(r01, r23);
  p01 = SelectV(opaque01, p01, DivideByReciprocalV<0>(p01, recip));
  p23 = SelectV(opaque23, p23, DivideByReciprocalV<2>(p23, recip));
}

}  // namespace xfer

#endif
