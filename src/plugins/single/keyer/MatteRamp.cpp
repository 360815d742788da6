#include "plugins/single/keyer/MatteRamp.h"

#include <cstring>

namespace keyer {

namespace {
int32_t Limit(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
}  // namespace

void BuildMatteRamp(MatteRamp& ramp, int32_t a, int32_t b) {
  const int32_t lo = Limit(a < b ? a : b), hi = Limit(a < b ? b : a);
  std::memset(ramp.entry, 0, sizeof ramp.entry);
  if (hi > lo) {
    // The step is rounded to single precision once; the running sum stays in double, so the error
    // of the step accumulates exactly as the keyers have always produced it (lo 50, hi 100 gives
    // entry 60 = 50, where 10 * 5.1 would give 51).
    const float step = float(255.0 / double(hi - lo));
    double sum = 0.0;
    for (int32_t i = lo; i < hi; ++i) {
      ramp.entry[i] = uint8_t(int32_t(sum));
      sum += step;
    }
  }
  for (int32_t i = hi; i < 256; ++i) ramp.entry[i] = 255;
}

void InvertMatteRamp(MatteRamp& ramp) {
  for (uint8_t& v : ramp.entry) v = uint8_t(255 - v);
}

}  // namespace keyer
