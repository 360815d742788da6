/*
 * Sets up a keying case from one colour and one slider value.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(DARODAVEVEVA, 7,
            "Color Key, v1.2\rThe Color Key filter allows you to create a matte by keying out all "
            "the pixels in your "
            "clip that are similar to a specified color. Vistrel effect plug-in.") {
  // PF_Pixel lists alpha first: opaque, red 200, green 60, blue 90.
  host.Param(1).u.cd.value = PF_Pixel{255, 200, 60, 90};
  host.SetSlider(3, 90);
}
