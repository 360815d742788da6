/*
 * Sets up a keying case with ascending slider values, 60 then 180, and the checkbox on.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(VEDUROZOZAD, 6,
            "LumiKey, v1.2\rLumiKey creates a matte based on the luminance values of an image. "
            "Vistrel effect "
            "plug-in.") {
  host.SetSlider(1, 60);
  host.SetSlider(2, 180);
  host.SetCheckbox(3, true);
}
