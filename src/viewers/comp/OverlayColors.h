// The four colours the composition windows draw their overlays in, one set for the program: the
// views and the display preferences read them, and a change is told to every listener (17550) so
// each composition view draws again.
#pragma once

#include <array>

#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/QuickDraw.h"

enum : MessageT { msg_OverlayColorChanged = 17550 };

// The slots: effect point controls and their paths, position paths, layer outlines and handles,
// the action- and title-safe marker.
enum : int {
  kEffectsOverlay = 0,
  kMotionPathOverlay = 1,
  kLayerHandlesOverlay = 2,
  kSafeAreaOverlay = 3,
  kOverlayColorCount = 4
};

class CompViewOverlayColorMgr : public LBroadcaster {
 public:
  // Made on the first call with the defaults (green, red, white, white); kept while the program
  // runs.
  static CompViewOverlayColorMgr& GetInstance();

  const RGBColor& GetColor(int slot) const;
  // Stores and tells the listeners when the colour differs from the slot's; an equal one changes
  // and tells nothing. A slot outside 0 to 3 is an error.
  void SetColor(int slot, const RGBColor& color);

 private:
  CompViewOverlayColorMgr();
  std::array<RGBColor, kOverlayColorCount> mColors;
};
