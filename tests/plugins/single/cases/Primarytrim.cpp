/*
 * Sets up a case mixing a positive, a negative and a near-zero adjustment.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(Primarytrim, 5,
            "Color Balance RGB, v1.1\rColor Balance RGB changes the color of your clip by "
            "independently adding or "
            "subtracting from the Red, Green, or Blue values. Vistrel effect plug-in.") {
  host.SetFixed(1, 40.0);
  host.SetFixed(2, -25.3);
  // Inexact in 16.16: 0.4 * 65536 = 26214.4.
  host.SetFixed(3, 0.4);
}
