/*
 * Sets up a case with two different positive values.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(Lumaspread, 4,
            "Brightness and Contrast, v1.0\rBrightness and Contrast allows you to independently "
            "adjust the brightness "
            "and contrast characteristics of your clip. Vistrel effect plug-in.") {
  // Exact in 16.16 fixed point: 12.5 * 65536 = 819200.
  host.SetFixed(1, 12.5);
  host.SetFixed(2, 37.0);
}
