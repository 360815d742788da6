#include "viewers/comp/EffectOverlay.h"

CompEffectOverlay::~CompEffectOverlay() = default;

DPoint EffectOverlayPlace::LayerToView(DPoint q) const {
  return {m[0][0] * q.x + m[0][1] * q.y + m[0][2], m[1][0] * q.x + m[1][1] * q.y + m[1][2]};
}

DPoint EffectOverlayPlace::ViewToLayer(DPoint v) const {
  const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  if (det == 0) return {0, 0};
  const double x = v.x - m[0][2], y = v.y - m[1][2];
  return {(m[1][1] * x - m[0][1] * y) / det, (m[0][0] * y - m[1][0] * x) / det};
}

EffectOverlayPlace PlaceOfLayer(const LayerPlacement& layer, const CompViewMapping& view,
                                SInt16 scrollH, SInt16 scrollV) {
  // The placement and the view are affine: three points give the whole map.
  const DPoint o = view.CompToView(layer.LayerToComp({0, 0}));
  const DPoint x = view.CompToView(layer.LayerToComp({1, 0}));
  const DPoint y = view.CompToView(layer.LayerToComp({0, 1}));
  EffectOverlayPlace place;
  place.m[0][0] = x.x - o.x;
  place.m[0][1] = y.x - o.x;
  place.m[0][2] = o.x;
  place.m[1][0] = x.y - o.y;
  place.m[1][1] = y.y - o.y;
  place.m[1][2] = o.y;
  place.scrollH = scrollH;
  place.scrollV = scrollV;
  return place;
}
