// The scalar reference rows of the rank filters.
#pragma once

#include <algorithm>
#include <cstdint>

namespace rank {
namespace reference {
namespace {

// The wide rows hand their tail here, so count may be 0, and then nothing is read or written.
template <bool kMax>
void ExtremeStep(const uint8_t* in, uint8_t* out, int32_t count, int32_t step, int32_t taps) {
  for (int32_t j = 0; j < count; ++j) {
    // Starts at the value no byte can lose to: 0 for the maximum, 255 for the minimum.
    uint8_t e = kMax ? 0 : 255;
    for (int32_t t = 0; t < taps; ++t) {
      const uint8_t v = in[j + t * step];
      if (kMax ? v > e : v < e) e = v;
    }
    out[j] = e;
  }
}

template <bool kMax>
void ExtremeColumn(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t taps) {
  for (int32_t j = 0; j < count; ++j) {
    uint8_t e = kMax ? 0 : 255;
    for (int32_t t = 0; t < taps; ++t) {
      const uint8_t v = rows[t][j];
      if (kMax ? v > e : v < e) e = v;
    }
    out[j] = e;
  }
}

inline void Median3(const uint8_t* const* rows, uint8_t* out, int32_t count, int32_t step) {
  for (int32_t j = 0; j < count; ++j) {
    // With step 4, output j gathers bytes j, j + 4 and j + 8 of each row, so four-byte pixels keep
    // their channels apart.
    uint8_t v[9];
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t i = 0; i < 3; ++i) v[r * 3 + i] = rows[r][j + i * step];
    // Only v[4] has to reach its sorted place, the fifth of nine; the others stay partly ordered.
    std::nth_element(v, v + 4, v + 9);
    out[j] = v[4];
  }
}

}  // namespace
}  // namespace reference
}  // namespace rank
