// The wide window loop of the correlation search that lives in its own file, compiled for AVX2.
#pragma once

namespace track_detail {

// Sums of windows dx .. dx + 3 whose top-left values start at f: nums[i] = sum (f - m) p and
// es[i] = sum (f - m)^2 over the w x h window i, m its mean rounded to float. Reads 4 floats
// from f + r * stride + c for every c < w: the row must hold w + 3 values from f.
void WindowSums4(const float* f, int stride, const float* ref, int refStride, int w, int h,
                 double n, double nums[4], double es[4]);

}  // namespace track_detail
