// The running rank histogram of the rank filters: samples enter and leave as a window slides along
// a line, and after each step the current value walks to the wanted rank, so a step costs nothing
// more for a wider window. It lives on the pass's stack; nothing is allocated.
#pragma once

#include <cstdint>
#include <cstring>

namespace frame {

struct RankHistogram {
  int32_t counts[256];
  int32_t below;  // samples smaller than current
  int32_t count;
  uint8_t current;

  void Reset() {
    std::memset(counts, 0, sizeof counts);
    below = count = 0;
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
  // The sample of rank k, counting from 0 upwards; requires 0 <= k < count.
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

}  // namespace frame
