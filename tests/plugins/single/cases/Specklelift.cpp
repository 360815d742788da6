#include "tests/plugins/single/SingleCases.h"

namespace {
// Dirt of one colour scattered over the case frame, in specks and one 3 x 3 block.
void DirtyFrame(pftest::TestWorld& frame) {
  pftest::FillCaseFrame(frame);
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if ((x * 7 + y * 3) % 11 == 0 || (x >= 5 && x < 8 && y >= 3 && y < 6))
        frame.At(x, y) = PF_Pixel{200, 12, 10, 14};
}
}  // namespace

SINGLE_CASE_WITH_FRAME(
    Specklelift, 5,
    "Remove Dirt, v1.0\rRemoves dirt from a frame specified by a color and tolerance.\rVistrel "
    "effect plug-in.",
    DirtyFrame) {
  host.Param(1).u.cd.value = PF_Pixel{0, 10, 10, 10};
  host.SetFixed(2, 0.05);  // 12 levels either way
  host.SetFixed(3, 1.6);   // radius 2
}
