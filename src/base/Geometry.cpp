#include "base/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

constexpr ExceptionCode kBadCornerIndex = 4;
constexpr SInt32 kRoundedFloatRectVersion = 1;

// A value beyond 16 bits wraps, as a plain conversion would; beyond 32 bits (and NaN) it
// saturates, where a conversion would be undefined.
SInt16 To16(double d) {
  if (!(d == d)) return 0;
  int64_t i = d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? -2147483647 - 1 : int64_t(d);
  UInt16 low = UInt16(uint64_t(i) & 0xFFFF);
  return low < 0x8000 ? SInt16(low) : SInt16(int(low) - 0x10000);
}

SInt16 Narrow(int v) { return To16(double(v)); }

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

// round(d x fraction) for a 16.16 fraction, half away from zero, exactly in integers.
int64_t RoundFixedProduct(int d, Fixed fraction) {
  int64_t p = int64_t(d) * fraction;
  return p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
}

}  // namespace

// In double precision, as the C rule reads: 0.49999997f stays below one half and rounds to 0.
SInt16 RoundToShort(float f) {
  double d = f;
  return To16(std::trunc(d > 0 ? d + 0.5 : d - 0.5));
}

void RectSetLTRB(Rect& rect, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
  rect.left = left;
  rect.top = top;
  rect.right = right;
  rect.bottom = bottom;
}

void RectOffset(Rect& rect, SInt16 dh, SInt16 dv) {
  rect.left = Narrow(rect.left + dh);
  rect.right = Narrow(rect.right + dh);
  rect.top = Narrow(rect.top + dv);
  rect.bottom = Narrow(rect.bottom + dv);
}

void RectInset(Rect& rect, SInt16 dh, SInt16 dv) {
  rect.left = Narrow(rect.left + dh);
  rect.right = Narrow(rect.right - dh);
  rect.top = Narrow(rect.top + dv);
  rect.bottom = Narrow(rect.bottom - dv);
}

bool RectIntersect(const Rect& a, const Rect& b, Rect& out) {
  Rect r;
  r.top = std::max(a.top, b.top);
  r.left = std::max(a.left, b.left);
  r.bottom = std::min(a.bottom, b.bottom);
  r.right = std::min(a.right, b.right);
  if (RectIsEmpty(r)) {
    out = Rect{0, 0, 0, 0};
    return false;
  }
  out = r;
  return true;
}

bool RectEqual(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool RectIsEmpty(const Rect& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

bool RectContainsRect(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

void RectCenterClamped(const Rect& target, Rect& rect) {
  int w = Width(rect);
  int h = Height(rect);
  // Arithmetic shifts: a negative width halves towards minus infinity, as the shift always did.
  int left = target.left + (Width(target) >> 1) - (w >> 1);
  int top = target.top + (Height(target) >> 1) - (h >> 1);
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  rect.left = Narrow(left);
  rect.top = Narrow(top);
  rect.right = Narrow(left + w);
  rect.bottom = Narrow(top + h);
}

void RectPlaceAt(const Rect& target, Rect& rect, Fixed fractionH, Fixed fractionV) {
  int w = Width(rect);
  int h = Height(rect);
  int64_t left = target.left + RoundFixedProduct(Width(target) - w, fractionH);
  int64_t top = target.top + RoundFixedProduct(Height(target) - h, fractionV);
  rect.left = To16(double(left));
  rect.top = To16(double(top));
  rect.right = To16(double(left + w));
  rect.bottom = To16(double(top + h));
}

void RectCenterIn(const Rect& target, Rect& rect) { RectPlaceAt(target, rect, 0x8000, 0x8000); }

void RectFitAspect(const Rect& source, const Rect& target, Rect& out) {
  int sw = Width(source), sh = Height(source);
  int tw = Width(target), th = Height(target);
  out = target;
  if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return;
  double aspect = double(sw) / double(sh);
  if (double(tw) / double(th) > aspect) {
    out.left = 0;
    out.right = To16(std::trunc(double(th) * aspect));
  } else {
    out.top = 0;
    out.bottom = To16(std::trunc(double(tw) / aspect));
  }
  RectCenterClamped(target, out);
}

GDHandle GetBestScreenDeviceForBounds(const Rect& bounds) {
  GDHandle best = GetMainDevice();
  int64_t bestArea = 0;
  for (GDHandle device = GetDeviceList(); device != nullptr; device = GetNextDevice(device)) {
    if (!TestDeviceAttribute(device, screenDevice) || !TestDeviceAttribute(device, screenActive))
      continue;
    Rect common;
    if (!RectIntersect(bounds, (*device)->gdRect, common)) continue;
    int64_t area = int64_t(Width(common)) * Height(common);
    if (area > bestArea) {
      best = device;
      bestArea = area;
    }
  }
  return best;
}

Rect GetBestScreenRectForBounds(const Rect& bounds) {
  return (*GetBestScreenDeviceForBounds(bounds))->gdRect;
}

// --- RoundedFloatPoint

Point RoundedFloatPoint::ToPoint() {
  point.h = RoundToShort(x);
  point.v = RoundToShort(y);
  return point;
}

// --- RoundedFloatRect

void RoundedFloatRect::SetEmpty() { Set(0, 0, 0, 0); }

void RoundedFloatRect::Set(float inLeft, float inTop, float inRight, float inBottom) {
  left = inLeft;
  top = inTop;
  right = inRight;
  bottom = inBottom;
}

void RoundedFloatRect::Set(const Rect& r) { Set(r.left, r.top, r.right, r.bottom); }

void RoundedFloatRect::Assign(const RoundedFloatRect& other) {
  Set(other.left, other.top, other.right, other.bottom);
}

Rect RoundedFloatRect::ToRect() { return Round(); }

Rect& RoundedFloatRect::Round() {
  rect.left = RoundToShort(left);
  rect.top = RoundToShort(top);
  rect.right = RoundToShort(right);
  rect.bottom = RoundToShort(bottom);
  return rect;
}

void RoundedFloatRect::Inset(float dx, float dy) {
  left += dx;
  right -= dx;
  top += dy;
  bottom -= dy;
}

void RoundedFloatRect::Offset(float dx, float dy) {
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
}

SInt16 RoundedFloatRect::Width() const { return RoundToShort(right - left); }
SInt16 RoundedFloatRect::Height() const { return RoundToShort(bottom - top); }

RoundedFloatPoint RoundedFloatRect::GetCorner(int index) const {
  switch (index) {
    case 0:
      return RoundedFloatPoint(left, top);
    case 1:
      return RoundedFloatPoint(right, top);
    case 2:
      return RoundedFloatPoint(right, bottom);
    case 3:
      return RoundedFloatPoint(left, bottom);
  }
  ThrowLException(kBadCornerIndex, "float rectangle: corner {}, 0 to 3 allowed", index);
}

void RoundedFloatRect::SetCorner(int index, float x, float y) {
  switch (index) {
    case 0:
      left = x;
      top = y;
      return;
    case 1:
      right = x;
      top = y;
      return;
    case 2:
      right = x;
      bottom = y;
      return;
    case 3:
      left = x;
      bottom = y;
      return;
  }
  ThrowLException(kBadCornerIndex, "float rectangle: corner {}, 0 to 3 allowed", index);
}

bool RoundedFloatRect::ContainsWithSlop(const RoundedFloatPoint& p, float slop) const {
  return left - slop < p.x && p.x < right + slop && top - slop < p.y && p.y < bottom + slop;
}

void RoundedFloatRect::SetAroundPoint(const RoundedFloatPoint& centre, float size) {
  float half = size / 2;
  Set(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
}

bool RoundedFloatRect::ContainsRect(const RoundedFloatRect& other) const {
  return other.left > left && other.top > top && other.right < right && other.bottom < bottom;
}

bool RoundedFloatRect::Intersect(const RoundedFloatRect& other, RoundedFloatRect& out) const {
  RoundedFloatRect r(std::max(left, other.left), std::max(top, other.top),
                     std::min(right, other.right), std::min(bottom, other.bottom));
  if (r.Width() > 0 && r.Height() > 0) {
    out.Assign(r);
    return true;
  }
  out.SetEmpty();
  return false;
}

void RoundedFloatRect::Write(LStream& stream) const {
  stream.WriteInt32(kRoundedFloatRectVersion);
  stream.WriteFloat32(left);
  stream.WriteFloat32(top);
  stream.WriteFloat32(right);
  stream.WriteFloat32(bottom);
}

void RoundedFloatRect::Read(LStream& stream) {
  stream.ReadInt32();  // the version: there has only ever been one form
  // Read into locals so that a short stream leaves the rectangle as it was.
  float l = stream.ReadFloat32();
  float t = stream.ReadFloat32();
  float r = stream.ReadFloat32();
  float b = stream.ReadFloat32();
  Set(l, t, r, b);
}
