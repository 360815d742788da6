#include "tests/plugins/single/SingleCases.h"

namespace {
void SetCorner(pftest::TestHost& host, int index, double x, double y) {
  host.Param(index).u.td.x_value = PF_Fixed(x * 65536);
  host.Param(index).u.td.y_value = PF_Fixed(y * 65536);
}
}  // namespace

SINGLE_CASE(Quadwarp, 8,
            "Corner Pin, v1.0\rWarps a rectangular image to a convex quadrilateral (or the "
            "inverse). \r\rVistrel "
            "effect plug-in.") {
  // A perspective quadrilateral reaching left of and above the layer: the output's origin moves.
  SetCorner(host, 2, -2.5, 1.25);
  SetCorner(host, 3, 14.5, -1.5);
  SetCorner(host, 4, 1.75, 10.5);
  SetCorner(host, 5, 9.25, 8.0);
  host.SetFixed(6, 0.6);
}
