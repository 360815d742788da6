/*
 * Sets up a tint case between two opaque colours: green falls from 200 to 10 while red and blue
 * rise.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(
    tint, 4,
    "Tint, v1.0\rTint changes the color information of your clip. Vistrel effect plug-in.") {
  host.Param(1).u.cd.value = PF_Pixel{255, 30, 200, 90};
  host.Param(2).u.cd.value = PF_Pixel{255, 250, 10, 160};
  host.SetFixed(3, 70.0);
}
