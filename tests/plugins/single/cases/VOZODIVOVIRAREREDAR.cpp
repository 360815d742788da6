#include "tests/plugins/single/SingleCases.h"

namespace {
// The clean plate: a smooth ramp, so the differences cover the ramp's whole rise.
pftest::TestWorld& Plate() {
  static pftest::TestWorld plate = [] {
    pftest::TestWorld w(pftest::kCaseWidth, pftest::kCaseHeight);
    w.Generate([](int x, int y) {
      return PF_Pixel{255, uint8_t(x * 19), uint8_t(y * 28), uint8_t(128 + x * 9 - y * 7)};
    });
    return w;
  }();
  return plate;
}
}  // namespace

SINGLE_CASE(
    VOZODIVOVIRAREREDAR, 8,
    "DifferenceMatte, v1.1\rCreate a matte using DifferenceMatte. Vistrel effect plug-in.") {
  host.SetLayerFrame(4, host.InData().current_time, &Plate());
  host.SetPopup(1, 2);  // HSV, through the three colour callbacks
  host.SetSlider(2, 20);
  host.SetSlider(3, 90);
}
