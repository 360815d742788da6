/*
 * Defines the shared in-data pointer and maps popup values to channel byte masks.
 */
#include "plugins/frame/FilterPass.h"

namespace classic {

PF_InData* gInData = nullptr;

unsigned ChannelSetFromPopup(int32_t value) {
  switch (value) {
    case 1:
      return kSetRGB;
    case 3:
      return kSetRed;
    case 4:
      return kSetGreen;
    case 5:
      return kSetBlue;
    case 6:
      return kSetAlpha;
    // Value 2 has no case of its own and lands here, giving 0xF.
    default:
      return kSetRGBA;
  }
}

}  // namespace classic
