// Four neighbouring windows of the integer correlation search in the four double lanes of AVX2,
// each lane doing the scalar reference's operations in its order (no fused multiply-add: the
// tree builds without contraction), so the sums agree with it bit for bit. Compiled with -mavx2
// and called only when the processor runs AVX2.
#include <immintrin.h>

#include "track/CorrelationWindows.h"

namespace track_detail {

void WindowSums4(const float* f, int stride, const float* ref, int refStride, int w, int h,
                 double n, double nums[4], double es[4]) {
  __m256d sum = _mm256_setzero_pd();
  for (int r = 0; r < h; ++r) {
    const float* row = f + r * stride;
    for (int c = 0; c < w; ++c) sum = _mm256_add_pd(sum, _mm256_cvtps_pd(_mm_loadu_ps(row + c)));
  }
  // The means rounded to float, as the reference rounds them.
  const __m256d m = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_div_pd(sum, _mm256_set1_pd(n))));
  __m256d num = _mm256_setzero_pd(), e = _mm256_setzero_pd();
  for (int r = 0; r < h; ++r) {
    const float* row = f + r * stride;
    const float* p = ref + r * refStride;
    for (int c = 0; c < w; ++c) {
      const __m256d d = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(row + c)), m);
      num = _mm256_add_pd(num, _mm256_mul_pd(d, _mm256_set1_pd(double(p[c]))));
      e = _mm256_add_pd(e, _mm256_mul_pd(d, d));
    }
  }
  _mm256_storeu_pd(nums, num);
  _mm256_storeu_pd(es, e);
  _mm256_zeroupper();
}

}  // namespace track_detail
