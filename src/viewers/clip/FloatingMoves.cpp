#include "viewers/clip/FloatingMoves.h"

#include <algorithm>

namespace {

LongRect Union(const LongRect& a, const LongRect& b) {
  return LongRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

LongRect Offset(const LongRect& r, SInt32 dh, SInt32 dv) {
  return LongRect{r.left + dh, r.top + dv, r.right + dh, r.bottom + dv};
}

}  // namespace

LongRect MarqueeImageRect(const ClipViewGeometry& geometry, const Rect& image, SInt32 anchorH,
                          SInt32 anchorV, SInt32 nowH, SInt32 nowV) {
  float ah = float(anchorH), av = float(anchorV), nh = float(nowH), nv = float(nowV);
  geometry.ViewToImageFloat(ah, av);
  geometry.ViewToImageFloat(nh, nv);
  // Whole pixels: the one under each point, the far edge after the farther pixel's start.
  auto floorOf = [](float f) {
    return SInt32(f < 0 && SInt32(f) != f ? SInt32(f) - 1 : SInt32(f));
  };
  const SInt32 h0 = floorOf(ah), v0 = floorOf(av), h1 = floorOf(nh), v1 = floorOf(nv);
  LongRect r{std::min(h0, h1), std::min(v0, v1), std::max(h0, h1), std::max(v0, v1)};
  r.left = std::max<SInt32>(r.left, image.left);
  r.top = std::max<SInt32>(r.top, image.top);
  r.right = std::min<SInt32>(r.right, image.right);
  r.bottom = std::min<SInt32>(r.bottom, image.bottom);
  if (r.IsEmpty()) return LongRect{0, 0, 0, 0};
  return r;
}

FloatingDrag StartFloatingDrag(const ClipViewGeometry& geometry, const LongRect& imageRect) {
  return FloatingDrag{geometry.ImageToViewRect(imageRect)};
}

LongRect FloatingDrag::Step(const ClipViewGeometry& geometry, SInt32 dh, SInt32 dv) {
  viewRect = Offset(viewRect, dh, dv);
  return geometry.ViewToImageRect(viewRect);
}

LongRect NudgeRedrawArea(const ClipViewGeometry& geometry, const LongRect& imageRect, SInt32 dh,
                         SInt32 dv) {
  const float zoom = geometry.GetZoom();
  const SInt32 vh = zoom > 1.0f ? SInt32(float(dh) * zoom) : dh;
  const SInt32 vv = zoom > 1.0f ? SInt32(float(dv) * zoom) : dv;
  const LongRect view = geometry.ImageToViewRect(imageRect);
  return geometry.ViewToImageRect(Union(view, Offset(view, vh, vv)));
}
