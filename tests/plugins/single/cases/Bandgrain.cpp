/*
 * Sets up a plug-in case with four different values in parameters 1 to 4, so exchanging any two
 * changes the input.
 */
#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(Bandgrain, 9,
            "Channel Noise, v1.0\rThe Channel Noise filter adds noise to multiple channels with "
            "independent values. "
            "Vistrel effect plug-in.") {
  host.SetFixed(1, 200.0);
  host.SetFixed(2, 35.0);
  host.SetFixed(3, 80.0);
  host.SetFixed(4, 10.0);
  host.SetSlider(5, 77);
  host.SetCheckbox(6, true);
  host.SetCheckbox(7, false);
}
