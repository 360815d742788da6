/*
 * Pairs a writable pointer to the key channel with copies of the other two, and runs pixel
 * callbacks over the hinted area.
 */
#include "plugins/fx/Fringefix/FringeFix.h"

#include "plugins/AELib/AEPlugin.h"

namespace fringefix {

Channels Split(PF_Pixel* px, int32_t screen) {
  switch (screen) {
    case kRed:
      return Channels{&px->red, px->green, px->blue};
    case kBlue:
      return Channels{&px->blue, px->red, px->green};
    // Green, and also any value other than kRed or kBlue.
    default:
      return Channels{&px->green, px->red, px->blue};
  }
}

void IterateExtent(PF_EffectWorld* input, PF_EffectWorld* output, void* refcon,
                   PF_IteratePixelFunc fn) {
  PF_InData* in = aelib::InData();
  const PF_Rect area = in->extent_hint;
  // Progress counts from 0 to the area's height.
  aelib::ThrowIf(
      in->utils->iterate(in, 0, area.bottom - area.top, input, &area, refcon, fn, output));
}

}  // namespace fringefix
