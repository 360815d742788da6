// A running histogram of 8-bit samples that answers "the sample of rank k" without sorting: the
// rank filters add the samples entering a sliding window, remove those leaving it, and settle on
// the wanted rank after each step. The walk moves `current` one value at a time, so a step costs
// the distance between two consecutive answers, not the window's size.
#pragma once

#include <cstdint>
#include <cstring>

namespace single {

struct RankHistogram {
  int32_t counts[256];
  int32_t below;  // samples in the window smaller than current; kept right between settles
  int32_t count;
  uint8_t current;

  void Reset() {
    std::memset(counts, 0, sizeof counts);
    below = 0;
    count = 0;
    current = 0;
  }
  void Add(uint8_t v) {
    ++counts[v];
    ++count;
    if (v < current) ++below;
  }
  void Remove(uint8_t v) {
    --counts[v];
    --count;
    if (v < current) --below;
  }
  // Requires count >= 1 and 0 <= k < count.
  uint8_t Settle(int32_t k) {
    if (below > k) {
      do {
        --current;
        below -= counts[current];
      } while (below > k);
    } else {
      while (below + counts[current] <= k) {
        below += counts[current];
        ++current;
      }
    }
    return current;
  }
};

}  // namespace single
