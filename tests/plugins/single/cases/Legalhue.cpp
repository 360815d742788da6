/*
 * Sets up a case from two popups and one fixed-point value.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(
    Legalhue, 4,
    "Broadcast Safe Colors, v1.0\rThe Broadcast Safe Colors filter constrains pixel color values "
    "so that they "
    "can be accurately represented in an NTSC or PAL video signal. Vistrel effect plug-in.") {
  host.SetPopup(1, 1);  // NTSC
  // Popup choices count from 1, so 2 is the second entry.
  host.SetPopup(2, 2);  // Reduce Saturation: the gamma-corrected path
  host.SetFixed(3, 100.0);
}
