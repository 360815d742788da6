/*
 * Sets up a keying case with its first two sliders in ascending order, 20 then 160, and popup
 * choice 3.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(ROVAZAREVUVEDU, 7,
            "BlueScreen Key, v1.2\rThe BlueScreen keyer compares the blue channel to the red and "
            "green channels, and "
            "creates a matte based on the differences of these channels. Vistrel effect plug-in.") {
  host.SetSlider(1, 20);
  host.SetSlider(2, 160);
  host.SetPopup(5, 3);  // Lighter
}
