/*
 * Sets up a case with an angle and two fixed-point values, covering negative input in both kinds
 * of parameter.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(Tonetrim, 5,
            "Color Balance HLS, v1.0\rColor Balance HLS changes the color of your clip by "
            "independently adding or "
            "subtracting from the Hue, Lightness, or Saturation values. Vistrel effect plug-in.") {
  host.SetAngle(1, -75.0);
  host.SetFixed(2, 20.0);
  host.SetFixed(3, -35.0);
}
