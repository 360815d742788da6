#include "tests/plugins/single/SingleCases.h"

SINGLE_CASE(Castshade, 6,
            "Drop Shadow, v1.0\rAdds a drop shadow to the image.\rVistrel effect plug-in.") {
  host.Param(1).u.cd.value = PF_Pixel{255, 30, 60, 200};
  host.SetFixed(2, 0.75);
  host.SetAngle(3, 225);  // up and to the left: the output grows on both sides of the origin
  host.SetFixed(4, 2.5);
  host.SetFixed(5, 1.5);
}
