/*
 * Sets up a levels case with a narrowed input range, a gamma and a reversed output range.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(levels, 9,
            "Levels, v3.0\rLevels allows you to change the distribution of colors in a clip by "
            "remapping the black "
            "point, mid-point (gamma) and white point of the image. Vistrel effect plug-in.") {
  host.SetPopup(1, 2);  // RGBA
  host.SetSlider(3, 20);
  host.SetSlider(4, 230);
  host.SetFixed(5, 1.7);
  // 250 lies above 15, so input 20 comes out as 250 and input 230 as 15.
  host.SetSlider(6, 250);  // output inverted
  host.SetSlider(7, 15);
}
