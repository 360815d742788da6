/*
 * Sets up a colour replacement case with one source colour, positive and negative adjustments, and
 * parameter 8 left unset here.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(Huesubstitute, 13,
            "Replace Color, v1.0\rThe Replace Color filter replaces one color with another, or "
            "keys out the selected "
            "color to make those areas transparent. Vistrel effect plug-in.") {
  // Alpha comes first, so red is 180.
  host.Param(3).u.cd.value = PF_Pixel{255, 180, 90, 40};
  host.SetFixed(4, 45);
  host.SetFixed(5, 60);
  host.SetFixed(6, 70);
  host.SetFixed(7, 30);
  host.SetAngle(9, -100);
  host.SetFixed(10, 20);
  host.SetFixed(11, -35);
}
