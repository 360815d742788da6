// What the two Fringe Fix effects share: the screen colour's channel as the key, the other two
// beside it, and the iterate over the in-data extent hint.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/ParamDefBuilder.h"

namespace fringefix {

enum { kRed = 1, kGreen = 2, kBlue = 3 };
constexpr const char* kScreenColors = "Red|Green|Blue";

// Both effects' first row, green by default.
constexpr aelib::ParamRow ScreenColorRow(int32_t id) {
  return aelib::Popup(id, "Screen Color", 3, kScreenColors).Default(kGreen);
}

// The key channel K of a pixel and the other two, P and Q (red before green before blue).
struct Channels {
  uint8_t* k;
  uint8_t p, q;
};
Channels Split(PF_Pixel* pixel, int32_t screen);

// The host's iterate from input to output over the in-data extent hint; its error is thrown.
void IterateExtent(PF_EffectWorld* input, PF_EffectWorld* output, void* refcon,
                   PF_IteratePixelFunc fn);

}  // namespace fringefix
