#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(
    numbers, 9,
    "Numbers - renders frame numbers in a specified format, v1.0\r\rVistrel effect plug-in.") {
  // "-3.0" in the built-in face, centred low in the frame.
  host.SetFixed(2, 6);
  host.SetFixed(4, -3);
  host.SetSlider(5, 1);
  host.Param(6).u.td.x_value = PF_Fixed(6.5 * 65536);
  host.Param(6).u.td.y_value = PF_Fixed(7 * 65536);
}
