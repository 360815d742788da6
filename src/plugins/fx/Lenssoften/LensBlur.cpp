#include "plugins/fx/Lenssoften/LensBlur.h"

#include "plugins/AELib/RowWorkers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fx {

using aelib::PixelIn;

namespace {

// Each kernel row's first nonzero column and the end of its first run; the weights' sum.
struct Runs {
  std::vector<int32_t> first, last;
  uint32_t sum = 0;
  explicit Runs(const aelib::ChannelBuffer& kernel) {
    const int32_t kw = kernel.Width(), kh = kernel.Height();
    first.assign(size_t(kh), kw), last.assign(size_t(kh), kw - 1);
    uint64_t total = 0;
    for (int32_t k = 0; k < kh; ++k) {
      int32_t c = 0;
      while (c < kw && kernel.At(c, k) == 0) ++c;
      if (c < kw) {
        first[size_t(k)] = c;
        while (c + 1 < kw && kernel.At(c + 1, k) != 0) ++c;
        last[size_t(k)] = c;
      }
      for (int32_t x = 0; x < kw; ++x) total += kernel.At(x, k);
    }
    sum = uint32_t(total);
  }
};

constexpr uint32_t kMostIntegerSum = 65280;
// The output columns the span sums take at once (4 sums of 8 bytes each).
constexpr int32_t kColumnsAtOnce = 96;

void Direct(const LensBlurJob& job, const Runs& runs, aelib::ProportionalValue& progress) {
  const aelib::ChannelBuffer& kernel = job.kernel;
  const LensGammaTables& t = job.tables;
  const PF_EffectWorld* input = job.input;
  const int32_t kh = kernel.Height(), cx = (kernel.Width() - 1) / 2, cy = (kh - 1) / 2;
  const uint32_t d = runs.sum;
  const bool integer = d <= kMostIntegerSum;
  const double toLinear = integer ? 65535.0 / (255.0 * d) : 1.0 / (255.0 * d);
  const int32_t iw = input->width, ih = input->height;
  for (int32_t y = job.area.top; y < job.area.bottom; ++y) {
    PF_Pixel* out = job.output.Row(y);
    for (int32_t x = job.area.left; x < job.area.right; ++x) {
      progress.Advance(1);
      if (!job.blurAlpha && PixelIn(input, x, y)->alpha == 0) continue;
      uint32_t ir = 0, ig = 0, ib = 0;
      double fr = 0, fg = 0, fb = 0;
      uint64_t alpha = 0;
      for (int32_t k = 0; k < kh; ++k) {
        const int32_t sy = std::clamp(y - cy + k, 0, ih - 1);
        const PF_Pixel* row = PixelIn(input, 0, sy);
        for (int32_t c = runs.first[size_t(k)]; c <= runs.last[size_t(k)]; ++c) {
          const PF_Pixel& p = row[std::clamp(x - cx + c, 0, iw - 1)];
          const uint32_t v = uint32_t(p.alpha) * kernel.At(c, k);
          alpha += v;
          if (integer) {
            ir += (v * t.linear[p.red]) >> 16;
            ig += (v * t.linear[p.green]) >> 16;
            ib += (v * t.linear[p.blue]) >> 16;
          } else {
            fr += double(v) * t.linear[p.red];
            fg += double(v) * t.linear[p.green];
            fb += double(v) * t.linear[p.blue];
          }
        }
      }
      if (integer) fr = ir, fg = ig, fb = ib;
      auto colour = [&](double s) { return t.display[size_t(std::min(s * toLinear, 65535.0))]; };
      out[x] = PF_Pixel{job.blurAlpha ? uint8_t(alpha / d) : PixelIn(input, x, y)->alpha,
                        colour(fr), colour(fg), colour(fb)};
    }
  }
}

// sum[q] += w x (to[q] - from[q]) for q below n: a span's four sums at each output column.
void AddSpan(double* __restrict sum, const double* __restrict from, const double* __restrict to,
             double w, int32_t n) {
  int32_t q = 0;
#if defined(__SSE2__)
  const __m128d weight = _mm_set1_pd(w);
  for (; q + 2 <= n; q += 2) {
    const __m128d d = _mm_sub_pd(_mm_loadu_pd(to + q), _mm_loadu_pd(from + q));
    _mm_storeu_pd(sum + q, _mm_add_pd(_mm_loadu_pd(sum + q), _mm_mul_pd(weight, d)));
  }
#endif
  for (; q < n; ++q) sum[q] += w * (to[q] - from[q]);
}

// The double sums to the bit: every term alpha x weight x linear is an integer and every sum of
// them stays far below 2^53, so the order of the additions does not matter. Each kernel row's
// first run is cut into spans of one weight, and a span is summed for a whole output row at once
// from the prefix sums of its source row: a few spans a kernel row instead of a term a pixel.
void BySpans(const LensBlurJob& job, const Runs& runs, aelib::ProportionalValue& progress) {
  const aelib::ChannelBuffer& kernel = job.kernel;
  const LensGammaTables& t = job.tables;
  const PF_EffectWorld* input = job.input;
  const int32_t kh = kernel.Height(), cx = (kernel.Width() - 1) / 2, cy = (kh - 1) / 2;
  const int32_t left = job.area.left, n = job.area.right - left;
  const int32_t iw = input->width, ih = input->height;
  if (n <= 0) return;
  struct Span {
    int32_t row, begin, end;
    double weight;
  };
  std::vector<Span> spans;
  for (int32_t k = 0; k < kh; ++k)
    for (int32_t c = runs.first[size_t(k)]; c <= runs.last[size_t(k)];) {
      const uint8_t w = kernel.At(c, k);
      int32_t e = c + 1;
      while (e <= runs.last[size_t(k)] && kernel.At(e, k) == w) ++e;
      spans.push_back(Span{k, c, e, double(w)});
      c = e;
    }

  const size_t L = 4 * (size_t(n) + 2 * size_t(cx) + 1);
  const uint32_t d = runs.sum;
  const double toLinear = 1.0 / (255.0 * d);
  auto colour = [&](double s) { return t.display[size_t(std::min(s * toLinear, 65535.0))]; };
  const int32_t top = job.area.top;
  // Each band its own rows of sums: the rows are independent, so any count of threads gives the
  // same bytes.
  aelib::RunRowBands(
      job.area.bottom - top, 8, n, progress,
      [&](int32_t first, int32_t last, aelib::RowTally& tally) {
        // A source row's prefix sums over columns left - cx .. right - 1 + cx (edge pixels
        // repeated), four to a column (alpha, then alpha x linear red, green, blue); a kernel's
        // height of rows kept.
        std::vector<double> prefix(size_t(kh) * L);
        std::vector<int32_t> held(size_t(kh), -1);
        auto rowSums = [&](int32_t sy) -> const double* {
          const size_t slot = size_t(sy % kh);
          double* P = prefix.data() + slot * L;
          if (held[slot] == sy) return P;
          held[slot] = sy;
          const PF_Pixel* row = PixelIn(input, 0, sy);
          double a = 0, r = 0, g = 0, b = 0;
          P[0] = P[1] = P[2] = P[3] = 0;
          for (size_t j = 4; j < L; j += 4) {
            const PF_Pixel& p = row[std::clamp(left - cx + int32_t(j / 4) - 1, 0, iw - 1)];
            const double alpha = p.alpha;
            a += alpha;
            r += alpha * t.linear[p.red];
            g += alpha * t.linear[p.green];
            b += alpha * t.linear[p.blue];
            P[j] = a, P[j + 1] = r, P[j + 2] = g, P[j + 3] = b;
          }
          return P;
        };
        std::vector<double> sums(4 * size_t(n));
        double* const S = sums.data();
        std::vector<const double*> rows(static_cast<size_t>(kh));
        for (int32_t y = top + first; y < top + last; ++y) {
          // The source rows of this output row's spans (a kernel row with none is not read).
          for (const Span& s : spans)
            rows[size_t(s.row)] = rowSums(std::clamp(y - cy + s.row, 0, ih - 1));
          PF_Pixel* out = job.output.Row(y);
          // A stretch of columns at a time, every span over it before the next: its sums stay in
          // the cache. Each sum still takes the spans in the same order.
          for (int32_t from = 0; from < n; from += kColumnsAtOnce) {
            const int32_t m = std::min(kColumnsAtOnce, n - from);
            double* const C = S + 4 * size_t(from);
            std::fill(C, C + 4 * size_t(m), 0.0);
            for (const Span& s : spans) {
              const double* P = rows[size_t(s.row)] + 4 * size_t(from);
              AddSpan(C, P + 4 * s.begin, P + 4 * s.end, s.weight, 4 * m);
            }
            for (int32_t i = from; i < from + m; ++i) {
              const double* q = S + 4 * i;
              uint8_t alpha;
              if (job.blurAlpha) {
                alpha = uint8_t(uint64_t(q[0]) / d);
              } else if ((alpha = PixelIn(input, left + i, y)->alpha) == 0) {
                continue;
              }
              out[left + i] = PF_Pixel{alpha, colour(q[1]), colour(q[2]), colour(q[3])};
            }
          }
          tally.RowDone();
        }
      });
}

}  // namespace

void LensBlur(const LensBlurJob& job, aelib::ProportionalValue& progress) {
  const Runs runs(job.kernel);
  if (runs.sum == 0) return;
  if (runs.sum <= kMostIntegerSum) return Direct(job, runs, progress);
  BySpans(job, runs, progress);
}

void AddIrisRows(aelib::ParamDefBuilder& b, int32_t first) {
  using namespace aelib;
  b.Add({
      FixedSlider(first, "Blur Aspect").Range(-4, 4).Precision(2),
      Popup(first + 1, "Iris Blades", 11, "3|4|5|6|7|8|9|10|11|12|Round").Default(3),
      Angle(first + 2, "Iris Angle").Collapsed(),
      FixedSlider(first + 3, "Iris Softness").Range(0, 10).Valid(0, 100).Precision(2),
      Percent(first + 4, "Iris Edge Enhancement").Precision(1),
      FixedSlider(first + 5, "Gamma").Range(0, 1).Valid(0, 2).Default(1).Precision(2),
  });
}

void LensBlurDirect(const LensBlurJob& job, aelib::ProportionalValue& progress) {
  const Runs runs(job.kernel);
  if (runs.sum > 0) Direct(job, runs, progress);
}

}  // namespace fx
