#include "viewers/comp/OverlayColors.h"

#include "platform/classlib/LException.h"

CompViewOverlayColorMgr::CompViewOverlayColorMgr()
    : mColors{{{0, 65535, 0}, {65535, 0, 0}, {65535, 65535, 65535}, {65535, 65535, 65535}}} {}

CompViewOverlayColorMgr& CompViewOverlayColorMgr::GetInstance() {
  // Never destroyed: views still listening at exit would otherwise outlive it.
  static CompViewOverlayColorMgr* instance = new CompViewOverlayColorMgr;
  return *instance;
}

namespace {

void CheckSlot(int slot) {
  if (slot < 0 || slot >= kOverlayColorCount)
    ThrowLException(kGenericError, "overlay colours: slot {}, 0 to {} allowed", slot,
                    kOverlayColorCount - 1);
}

}  // namespace

const RGBColor& CompViewOverlayColorMgr::GetColor(int slot) const {
  CheckSlot(slot);
  return mColors[size_t(slot)];
}

void CompViewOverlayColorMgr::SetColor(int slot, const RGBColor& color) {
  CheckSlot(slot);
  RGBColor& stored = mColors[size_t(slot)];
  if (stored.red == color.red && stored.green == color.green && stored.blue == color.blue) return;
  stored = color;
  BroadcastMessage(msg_OverlayColorChanged);
}
