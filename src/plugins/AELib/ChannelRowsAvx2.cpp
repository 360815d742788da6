// The AVX2 twins of the channel routines' SSE2 rows: the same arithmetic in sixteen 16-bit lanes.
#include "plugins/AELib/ChannelRows.h"

#include <immintrin.h>

namespace aelib {

namespace {

template <bool kFraction, bool kInteger>
int32_t NarrowTentRows(const NarrowTent& k, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                       uint8_t* out, int16_t* U, int16_t* D, int16_t* t, int32_t lanes) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weight = _mm256_set1_epi16(k.weight);
  const __m128i byI = _mm_cvtsi32_si128(k.i);
  const __m256i cap = _mm256_set1_epi16(k.cap);
  const __m256i mh = _mm256_set1_epi16(int16_t(k.mh)), ml = _mm256_set1_epi16(int16_t(k.ml));
  const __m256 inverse = _mm256_set1_ps(k.inverse), bias = _mm256_set1_ps(k.bias);
  auto bytes = [](const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  };
  auto load = [](const int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  };
  auto store = [](int16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); };
  auto quotient = [&](__m128i v16) {
    const __m256i v32 = _mm256_cvtepu16_epi32(v16);
    return _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v32), inverse), bias));
  };
  int32_t l = 0;
  for (; l + 16 <= lanes; l += 16) {
    const __m256i av = bytes(a + l), bv = bytes(b + l), cv = bytes(c + l);
    const __m256i u = _mm256_add_epi16(_mm256_sub_epi16(load(U + l), av), bv);
    const __m256i d = _mm256_add_epi16(load(D + l), av);
    __m256i v = _mm256_add_epi16(load(t + l), _mm256_sra_epi16(u, byI));
    v = _mm256_sub_epi16(v, _mm256_sra_epi16(d, byI));
    if (kFraction) {
      v = _mm256_sub_epi16(v, _mm256_srl_epi16(_mm256_mulhi_epu16(bv, weight), byI));
      v = _mm256_add_epi16(v, _mm256_srl_epi16(_mm256_mulhi_epu16(cv, weight), byI));
    }
    v = _mm256_max_epi16(v, zero);
    store(U + l, u);
    store(D + l, _mm256_sub_epi16(d, cv));
    store(t + l, v);
    if (!out) continue;
    const __m256i capped = _mm256_min_epi16(v, cap);
    __m256i q;
    if (kInteger) {
      q = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_mullo_epi16(capped, mh), _mm256_mulhi_epu16(capped, ml)), 7);
    } else {
      // Eight 32-bit quotients per half, packed back in order.
      const __m256i lo = quotient(_mm256_castsi256_si128(capped));
      const __m256i hi = quotient(_mm256_extracti128_si256(capped, 1));
      q = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + l),
                     _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1)));
  }
  return l;
}

}  // namespace

int32_t NarrowTentAvx2(const NarrowTent& k, const uint8_t* a, const uint8_t* b, const uint8_t* c,
                       uint8_t* out, int16_t* U, int16_t* D, int16_t* t, int32_t lanes) {
  if (k.fraction)
    return k.integer ? NarrowTentRows<true, true>(k, a, b, c, out, U, D, t, lanes)
                     : NarrowTentRows<true, false>(k, a, b, c, out, U, D, t, lanes);
  return k.integer ? NarrowTentRows<false, true>(k, a, b, c, out, U, D, t, lanes)
                   : NarrowTentRows<false, false>(k, a, b, c, out, U, D, t, lanes);
}

}  // namespace aelib
