/*
 * Gives a new brush its starting values: the header's defaults stand for end A, end B is partly
 * overwritten, and both get opaque patterns.
 */
#include "paint/fxbrush/FXBrush.h"

namespace {

void FillGrey(FXImage& image) {
  image.Resize(32, 32);
  uint8_t* p = image.Pixels();
  for (int32_t i = 0; i < 32 * 32; ++i, p += 4) {
    p[0] = p[1] = p[2] = 128;
    p[3] = 255;
  }
}

}  // namespace

FXBrush::FXBrush() {
  FXBrushEnd& b = ends[1];
  b.color = 0xFF20C820;  // RGB 32, 200, 32
  b.size = 20;
  b.spacing = 300;
  b.feather = 100;
  b.effectAmount[0] = b.effectAmount[1] = 100;
  FillGrey(ends[0].pattern);
  FillGrey(ends[1].pattern);
}
