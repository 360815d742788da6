#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(
    invert, 3,
    "Invert, v1.0\rThis effect inverts the color information of a layer. Vistrel effect plug-in.") {
  host.SetPopup(1, 8);  // HLS: through both colour callbacks
}
