#include "plugins/fx/Swirlwarp/SwirlNoise.h"

#include "plugins/AELib/RateHistory.h"

#include <cmath>

namespace fx {

SwirlOctaves MakeSwirlOctaves(double scale, double detail, bool turbulent) {
  SwirlOctaves o;
  const double S = (std::exp(6.93147181 * scale) - 1.0) / 1024.0;
  o.frequency = 100.0 * S;
  double weight = 1.0, sum = 0.0, e = S;
  for (;;) {
    o.weights[o.count++] = weight;
    sum += weight * weight;
    weight *= detail;
    if (weight < 0.01 || o.count == 64) break;
    e *= 2.0;
    if (e > 1.0) break;
  }
  o.norm = (turbulent ? 1.3 : 0.7) / std::sqrt(sum);
  o.offset = turbulent ? -0.3 : 0.0;
  return o;
}

void SwirlEvolutions(const PF_ParamIndex* rateIndex, const PF_Fixed* currentRate,
                     const PF_Fixed* offset, int32_t groups, double* out) {
  const PF_InData* in = aelib::InData();
  const double scale = double(in->time_scale);
  auto grow = [](PF_Fixed rate) { return std::exp(5.0 * (rate / 65536.0)) - 1.0; };
  for (int32_t k = 0; k < groups; ++k) out[k] = 0.0;
  const int32_t last = aelib::WalkRateHistory([&](int32_t t, int32_t s) {
    for (int32_t k = 0; k < groups; ++k)
      out[k] += grow(aelib::FixedParamAt(rateIndex[k], t, s)) * s / scale;
  });
  for (int32_t k = 0; k < groups; ++k) {
    out[k] += grow(currentRate[k]) * (double(in->current_time) - last) / scale;
    out[k] += offset[k] / 65536.0;
  }
}

PF_Fixed SourcePosition(double v, int32_t size) {
  const double hi = double(size - 1) * 65536.0;
  const double p = v * 65536.0;
  if (!(p > 0.0)) return 0;
  return p >= hi ? PF_Fixed(hi) : PF_Fixed(p);
}

}  // namespace fx
