/*
 * Sets up a median case over RGBA with its checkbox off and two unequal slider values, 2 and 1.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(median, 6,
            "Median, v1.0\rMedian softens the look of your clip by discarding extreme pixel "
            "values. Vistrel effect "
            "plug-in.") {
  host.SetPopup(1, 2);  // RGBA
  host.SetCheckbox(2, false);
  host.SetSlider(3, 2);
  host.SetSlider(4, 1);
}
