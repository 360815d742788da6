#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(noise, 7,
            "Noise, v1.0\rNoise randomly changes the pixel values throughout your clip. Vistrel "
            "effect plug-in.") {
  host.SetPopup(1, 8);  // HLS, long draws through both colour callbacks
  host.SetFixed(2, 60.0);
  host.SetSlider(3, 4321);
  host.SetCheckbox(4, true);
  host.SetCheckbox(5, false);
}
