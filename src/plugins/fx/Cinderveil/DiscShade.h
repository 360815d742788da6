// Cinder Veil's shading of a disc's pixels from their noise sums: the rim's weight, the shaped
// value, the colour and its alpha. A row's columns go two a step in SSE2, or four where the
// processor has AVX2 (the switch of aelib::NoiseRowsAvx2), by the operations of the one-column
// form in its order, so the same bytes.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/FixedMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cinderveil {

// The colour table's index of a shaped value.
inline int32_t ColourIndex(double x) { return aelib::ClampedTrunc(x * 255, 0, 255); }

struct DiscShade {
  double inner, r, black, kB, white, kW, biasTerm, contrast, et, M;
  int32_t appearance;     // 1 clouds, 2 filaments, 3 billows
  const PF_Pixel* table;  // the colour of each index; or, by age, one colour
  PF_Pixel aged;          // whose alpha the value scales
  bool byAge;

  // The rim's weight of a pixel at distance `dist`, or false where the disc leaves it out.
  bool Rim(double dist, double& e) const {
    e = 1;
    if (dist > inner) {
      if (r - inner < 0.01 || dist > r) return false;
      e = 1 - (dist - inner) / (r - inner);
      if (e <= 0.05) return false;
    }
    return true;
  }

  // The pixel of noise sum `total` and rim weight e.
  PF_Pixel One(double total, double e) const {
    const double val = appearance == 1   ? total + 0.5
                       : appearance == 2 ? 1 - 2 * std::fabs(total)
                                         : 2 * std::fabs(total);
    const double F = biasTerm + (val - 0.5) * contrast + 0.5;
    const double G = F > black ? (F - black) * kB : 0;
    const double Hh = G >= white ? 1 : G * kW;
    const double value = std::clamp(Hh + e - 1, 0.0, 1.0);
    PF_Pixel colour = aged;
    if (!byAge)
      colour = table[ColourIndex(value)];
    else
      colour.alpha = uint8_t(aelib::ClampedTrunc(colour.alpha * value, 0, 255));
    const double K = et <= 0.5 ? 1 - 2 * et * (1 - value) : 2 * (1 - et) * value;
    const int32_t a1 = int32_t(std::clamp(K * colour.alpha, 0.0, 255.0));
    colour.alpha = uint8_t(aelib::ClampedTrunc(a1 * M, 0, 255));
    return colour;
  }

  // Columns [first, last] of a row at distances dist[j] with sums sum[j]: each column drawn gets
  // its pixel in out[j] and keep[j] 1; one the rim leaves out keep[j] 0.
  void Row(const double* dist, const double* sum, int32_t first, int32_t last, PF_Pixel* out,
           uint8_t* keep) const;
};

}  // namespace cinderveil
