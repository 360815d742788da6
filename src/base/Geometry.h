// Rectangle helpers on the Toolbox's integer Rect, the choice of the screen that shows most of a
// window, and float points and rectangles that keep sub-pixel positions and round to whole pixels
// on demand. Rounding is half away from zero throughout: trunc(f + 0.5) for f > 0, trunc(f - 0.5)
// otherwise, then to 16 bits.
#pragma once

#include "platform/toolbox/Devices.h"
#include "platform/toolbox/MacTypes.h"

class LStream;

SInt16 RoundToShort(float f);

// Note the argument order: left, top, right, bottom.
void RectSetLTRB(Rect& rect, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void RectOffset(Rect& rect, SInt16 dh, SInt16 dv);
// Negative values grow the rectangle.
void RectInset(Rect& rect, SInt16 dh, SInt16 dv);
// False, with out all zeros, when the two do not overlap (sharing an edge is not overlapping).
bool RectIntersect(const Rect& a, const Rect& b, Rect& out);
bool RectEqual(const Rect& a, const Rect& b);
bool RectIsEmpty(const Rect& rect);
// Shared edges count as inside.
bool RectContainsRect(const Rect& inner, const Rect& outer);
// Centres rect on target keeping its size (halves taken separately, rounding down); a negative
// left or top becomes 0.
void RectCenterClamped(const Rect& target, Rect& rect);
// Moves rect, keeping its size, to target.left + round((target width - rect width) x fractionH)
// and likewise vertically; the fractions are 16.16 fixed point.
void RectPlaceAt(const Rect& target, Rect& rect, Fixed fractionH, Fixed fractionV);
void RectCenterIn(const Rect& target, Rect& rect);
// The largest rectangle of the source's aspect ratio inside target, centred with
// RectCenterClamped. A source or target without area has no ratio to keep: out is target.
void RectFitAspect(const Rect& source, const Rect& target, Rect& out);

// The active screen that shows the largest part of bounds; on a tie the earlier device in the
// list, and for bounds on no screen the main device.
GDHandle GetBestScreenDeviceForBounds(const Rect& bounds);
Rect GetBestScreenRectForBounds(const Rect& bounds);

struct RoundedFloatPoint {
  float x = 0;
  float y = 0;
  Point point = {0, 0};  // the last rounded result

  RoundedFloatPoint() = default;
  RoundedFloatPoint(float inX, float inY) : x(inX), y(inY) {}

  // Rounds into the cached point (h from x, v from y) and returns a copy.
  Point ToPoint();
};

struct RoundedFloatRect {
  Rect rect = {0, 0, 0, 0};  // output buffer of the rounding; the floats are the value
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  RoundedFloatRect() = default;
  RoundedFloatRect(float inLeft, float inTop, float inRight, float inBottom)
      : left(inLeft), top(inTop), right(inRight), bottom(inBottom) {}
  explicit RoundedFloatRect(const Rect& r) { Set(r); }

  void SetEmpty();
  void Set(float inLeft, float inTop, float inRight, float inBottom);
  void Set(const Rect& r);
  void Assign(const RoundedFloatRect& other);

  Rect ToRect();
  Rect& Round();  // the same rounding; returns the cached rectangle

  void Inset(float dx, float dy);
  void Offset(float dx, float dy);
  SInt16 Width() const;
  SInt16 Height() const;

  // Corners 0 to 3: (left, top), (right, top), (right, bottom), (left, bottom). Another index
  // throws LException 4.
  RoundedFloatPoint GetCorner(int index) const;
  void SetCorner(int index, float x, float y);

  // Strictly inside the rectangle grown by slop on every side.
  bool ContainsWithSlop(const RoundedFloatPoint& p, float slop) const;
  void SetAroundPoint(const RoundedFloatPoint& centre, float size);
  // Strictly inside: a rectangle does not contain itself.
  bool ContainsRect(const RoundedFloatRect& other) const;
  // False, with out all zeros, unless the overlap rounds to a positive width and height.
  bool Intersect(const RoundedFloatRect& other, RoundedFloatRect& out) const;

  // Stream form, in the stream's byte order: a 32-bit version (1, ignored on reading), then left,
  // top, right and bottom as 32-bit floats; 20 bytes.
  void Write(LStream& stream) const;
  void Read(LStream& stream);
};
