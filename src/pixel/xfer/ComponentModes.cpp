// The table of the component modes' levels by a colour's extremes, worked by the scalar rules.
#include "pixel/xfer/ComponentModes.h"

#include <cstring>

namespace xfer {

uint64_t gExtremesLevels[kExtremesLevelsCount];

void PrepareExtremesLevels() {
  static const bool filled = [] {
    for (uint32_t mx = 0; mx < 256; ++mx)
      for (uint32_t mn = 0; mn <= mx; ++mn) {
        const Hls c = RgbToHls<false, true>(Fraction(mx), Fraction(mn), Fraction(mn));
        const HlsLevels levels = LevelsOf(c.l, c.s);
        uint32_t m1, m2;
        std::memcpy(&m1, &levels.m1, 4);
        std::memcpy(&m2, &levels.m2, 4);
        gExtremesLevels[ExtremesIndex(mx, mn)] = uint64_t(m2) << 32 | m1;
      }
    return true;
  }();
  (void)filled;
}

}  // namespace xfer
