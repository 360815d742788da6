/*
 * Sets up a keying case whose first two sliders are deliberately out of order, 200 before 30, with
 * popup choice 2.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(ORVFGREENKEY, 7,
            "GreenScreen Key, v1.2\rThe GreenScreen keyer compares the green channel to the red "
            "and blue channels, and "
            "creates a matte based on the differences of these channels. Vistrel effect plug-in.") {
  host.SetSlider(1, 200);  // Min above Max: swapped
  host.SetSlider(2, 30);
  host.SetPopup(5, 2);  // Darker
}
