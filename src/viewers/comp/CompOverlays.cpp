#include "viewers/comp/CompOverlays.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>

namespace {

void SinCos(double degrees, double* s, double* c) {
  const double radians = degrees * (3.14159265358979323846 / 180.0);
  *s = std::sin(radians);
  *c = std::cos(radians);
}

}  // namespace

DPoint LayerPlacement::LayerToComp(DPoint q) const {
  double s, c;
  SinCos(rotation, &s, &c);
  const double x = (q.x - anchor.x) * scaleX, y = (q.y - anchor.y) * scaleY;
  return {position.x + c * x - s * y, position.y + s * x + c * y};
}

DPoint LayerPlacement::CompToLayer(DPoint p) const {
  double s, c;
  SinCos(rotation, &s, &c);
  const double x = p.x - position.x, y = p.y - position.y;
  const double rx = c * x + s * y, ry = -s * x + c * y;
  return {anchor.x + (scaleX != 0 ? rx / scaleX : 0), anchor.y + (scaleY != 0 ? ry / scaleY : 0)};
}

DPoint LayerHandlePoint(const LayerPlacement& layer, SInt32 code) {
  const SInt32 width = layer.right > layer.left ? layer.right - layer.left : 0;
  const SInt32 height = layer.bottom > layer.top ? layer.bottom - layer.top : 0;
  const double cx = layer.left + width / 2, cy = layer.top + height / 2;
  switch (code) {
    case kHandleTopLeft:
      return {double(layer.left), double(layer.top)};
    case kHandleLeft:
      return {double(layer.left), cy};
    case kHandleBottomLeft:
      return {double(layer.left), double(layer.bottom)};
    case kHandleTop:
      return {cx, double(layer.top)};
    case kHandleBottom:
      return {cx, double(layer.bottom)};
    case kHandleTopRight:
      return {double(layer.right), double(layer.top)};
    case kHandleRight:
      return {double(layer.right), cy};
    case kHandleBottomRight:
      return {double(layer.right), double(layer.bottom)};
    default:
      return layer.anchor;
  }
}

SInt32 HitTestLayerHandles(const LayerPlacement& layer, const CompViewMapping& view, DPoint mouse) {
  const DPoint anchor = view.CompToView(layer.LayerToComp(layer.anchor));
  const double ax = mouse.x - anchor.x, ay = mouse.y - anchor.y;
  const SInt32 distance = SInt32(std::sqrt(ax * ax + ay * ay));
  if (distance <= 6) return kHandleAnchor;
  if (distance <= 12) return kHandleRotate;
  for (SInt32 code = kHandleTopLeft; code <= kHandleBottomRight; ++code) {
    const DPoint h = view.CompToView(layer.LayerToComp(LayerHandlePoint(layer, code)));
    if (std::abs(SInt32(mouse.x - h.x)) < 8 && std::abs(SInt32(mouse.y - h.y)) < 8) return code;
  }
  return kHandleNone;
}

bool LayerContains(const LayerPlacement& layer, const CompViewMapping& view, DPoint mouse,
                   bool selected) {
  if (selected && HitTestLayerHandles(layer, view, mouse) != kHandleNone) return true;
  const DPoint q = layer.CompToLayer(view.ViewToComp(mouse));
  const SInt32 x = SInt32(q.x), y = SInt32(q.y);
  return layer.left < layer.right && layer.top < layer.bottom && layer.left < x &&
         x < layer.right && layer.top < y && y < layer.bottom;
}

void ScaleByHandle(const LayerPlacement& layer, SInt32 code, double dx, double dy, bool locked,
                   double* scaleX, double* scaleY) {
  double sx = layer.scaleX, sy = layer.scaleY;
  // The delta in the layer's own axes: turned back by the rotation.
  double s, c;
  SinCos(layer.rotation, &s, &c);
  const double ex = dx * c + dy * s, ey = -dx * s + dy * c;
  const double ax = layer.left + layer.anchor.x, ay = layer.top + layer.anchor.y;
  double wx = 0, wy = 0;
  if (code == kHandleTopLeft || code == kHandleLeft || code == kHandleBottomLeft)
    wx = layer.left - ax;
  if (code == kHandleTopRight || code == kHandleRight || code == kHandleBottomRight)
    wx = layer.right - ax;
  if (code == kHandleTopLeft || code == kHandleTop || code == kHandleTopRight) wy = layer.top - ay;
  if (code == kHandleBottomLeft || code == kHandleBottom || code == kHandleBottomRight)
    wy = layer.bottom - ay;
  const double ux = wx != 0 ? ex / wx : 0, uy = wy != 0 ? ey / wy : 0;
  const bool corner = code == kHandleTopLeft || code == kHandleBottomLeft ||
                      code == kHandleTopRight || code == kHandleBottomRight;
  if (locked) {
    const double r = sx != 0 ? sy / sx : 0;
    if (corner) {
      sx += (ux + uy) / 2;
      sy = sx * r;
    } else if (code == kHandleLeft || code == kHandleRight) {
      sx += ux;
      sy = sx * r;
    } else {
      sy += uy;
      sx = r != 0 ? sy / r : 0;
    }
  } else {
    sx += ux;
    sy += uy;
  }
  *scaleX = sx;
  *scaleY = sy;
}

void SafeAreaRects(const OverlayRect& frame, float originX, float originY, bool yUp,
                   OverlayRect* actionSafe, OverlayRect* titleSafe) {
  OverlayRect f{frame.left + originX, frame.top + originY, frame.right + originX,
                frame.bottom + originY};
  float width = f.right - f.left, height = yUp ? f.top - f.bottom : f.bottom - f.top;
  if (f.left > f.right) width = height = 0;
  const float sign = yUp ? -1.0f : 1.0f;
  auto inset = [&](float fraction) {
    const float h = width * fraction / 2, v = sign * height * fraction / 2;
    return OverlayRect{f.left + h, f.top + v, f.right - h, f.bottom - v};
  };
  *actionSafe = inset(0.1f);
  *titleSafe = inset(0.2f);
}

Rect DropFeedbackRect(Point viewPoint, SInt32 clipWidth, SInt32 clipHeight, double zoom) {
  const SInt32 halfWidth = SInt32(double(clipWidth) * zoom) / 2;
  const SInt32 halfHeight = SInt32(double(clipHeight) * zoom) / 2;
  auto cut = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
  return Rect{cut(viewPoint.v - halfHeight), cut(viewPoint.h - halfWidth),
              cut(viewPoint.v + halfHeight), cut(viewPoint.h + halfWidth)};
}

DPoint DropPointToImage(DPoint viewPoint, double originX, double originY, double zoom) {
  const double inverse = 1.0 / zoom;
  return {(viewPoint.x - originX) * inverse, (viewPoint.y - originY) * inverse};
}
