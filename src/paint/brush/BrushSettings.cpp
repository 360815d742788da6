/*
 * Turns the opacity, tip bounds and line width of a stroke into ready numbers by plain arithmetic,
 * with no state kept between calls.
 */
#include "paint/brush/BrushSettings.h"

#include <algorithm>

SInt32 TransparencyFromOpacity(SInt32 opacity) {
  opacity = std::clamp<SInt32>(opacity, 0, 100);
  // Truncated, so opacity 1 gives 64879, not the rounded 64880.
  return SInt32(65535.0 - double(opacity) * 655.35);
}

BrushTipGeometry TipGeometryFor(const Rect& tipBounds, bool tabletPresent) {
  BrushTipGeometry g;
  g.width = tipBounds.right;
  // Halved first, then negated: a 15-pixel side gives -7 and a 1-pixel side gives 0.
  g.hotSpot.v = SInt16(-(tipBounds.bottom / 2));
  g.hotSpot.h = SInt16(-(tipBounds.right / 2));
  g.pressureScale = tabletPresent ? float(g.width) / float(kMaxTabletPressure) : 1.0f;
  return g;
}

LineTipSetup AnchoredLineTip(SInt32 width) {
  LineTipSetup s;
  s.width = width < 2 ? 1 : std::min<SInt32>(width, 100);
  const SInt16 w = SInt16(s.width);
  s.tipBounds = Rect{0, 0, w, w};
  s.hotSpot = Point{SInt16(-(w / 2)), SInt16(-(w / 2))};
  return s;
}
