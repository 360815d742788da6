/*
 * Sets up a mosaic case on the RGB path with its checkbox off.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(mosaic, 7,
            "Mosaic, v1.0\rThe Mosaic filter samples the pixel values of a clip and fills the clip "
            "with solid colors "
            "based on the number of samples. Vistrel effect plug-in.") {
  host.SetPopup(1, 1);  // RGB: single-precision sums
  host.SetCheckbox(2, false);
  // 4 here and 3 below differ, so exchanging the two parameters gives different settings.
  host.SetSlider(3, 4);
  host.SetSlider(4, 3);
}
