/*
 * Follows a held mouse with two ovals and hands back their sizes. TrackSizeOvals draws both in
 * exclusive-or, asks SizeOvalsForMouse for new sizes at each move and draws again. Drawing the
 * same sizes twice removes them, so the loop keeps in s just what is on the screen. The caller's
 * sizes are written once, after the loop.
 */
#include "ui/buttons/TrackSizeOvals.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

namespace {

SInt16 Clamp16(double v) { return SInt16(std::clamp(v, -32768.0, 32767.0)); }

// Both ovals in exclusive-or; one frame when they coincide, which two would cancel.
void FrameOvals(Point centre, const SOvalSizes& s) {
  const Rect outer = CentredRect(centre, s.outerHeight, s.outerWidth);
  const Rect inner = CentredRect(centre, s.innerHeight, s.innerWidth);
  FrameOval(&outer);
  if (!MacEqualRect(&inner, &outer)) FrameOval(&inner);
}

}  // namespace

Rect CentredRect(Point centre, SInt16 height, SInt16 width) {
  const SInt32 left = centre.h - width / 2, top = centre.v - height / 2;
  return Rect{Clamp16(top), Clamp16(left), Clamp16(double(top) + height),
              Clamp16(double(left) + width)};
}

SOvalSizes SizeOvalsForMouse(const SOvalSizes& start, const SOvalSizes& now, Point centre,
                             Point mouse, bool alt, bool control) {
  const SInt32 dh = std::abs(SInt32(mouse.h) - centre.h), dv = std::abs(SInt32(mouse.v) - centre.v);
  SOvalSizes s = now;
  // Start widths of 40 and 20 give a ratio of 2, so a pointer 30 across and 10 down makes the
  // outer oval 60 by 60 and the inner one 30 by 30.
  if (!alt || control) {
    const double d = 2.0 * std::max(dh, dv);
    // An inner oval of no width stays so; with neither oval sized, they move together.
    const double ratio = start.innerWidth != 0   ? double(start.outerWidth) / start.innerWidth
                         : start.outerWidth == 0 ? 1.0
                                                 : 0.0;
    s.outerWidth = s.outerHeight = Clamp16(d);
    s.innerWidth = s.innerHeight = ratio != 0.0 ? Clamp16(SInt32(d / ratio)) : 0;
    return s;
  }
  // With an outer oval of 60 by 60, a pointer 10 across makes the inner one 20 by 20; only the
  // horizontal distance counts here.
  const double proportion = now.outerWidth != 0 ? double(now.outerHeight) / now.outerWidth : 1.0;
  const SInt32 width = 2 * dh;
  s.innerWidth = SInt16(std::min<SInt32>(width, now.outerWidth));
  s.innerHeight = SInt16(std::min<SInt32>(SInt32(width * proportion), now.outerHeight));
  return s;
}

void TrackSizeOvals(const LWindow* window, Point centre, SOvalSizes& ioSizes, UInt16 atPress) {
  MouseSource& mouse = GetMouseSource();
  StColorPenState saved;
  PenNormal();
  PenMode(patXor);
  const SOvalSizes start = ioSizes;
  SOvalSizes s = ioSizes;
  FrameOvals(centre, s);
  Point last = mouse.GetMouse(window);
  while (mouse.StillDown()) {
    const Point at = mouse.GetMouse(window);
    if (at.h != last.h || at.v != last.v) {
      // Erases with the old sizes, so it must come before s changes.
      FrameOvals(centre, s);
      const UInt16 modifiers = mouse.GetModifiersSincePress(atPress);
      s = SizeOvalsForMouse(start, s, centre, at, (modifiers & optionKey) != 0,
                            (modifiers & (cmdKey | controlKey)) != 0);
      FrameOvals(centre, s);
      last = at;
    }
    mouse.Pause();
  }
  FrameOvals(centre, s);
  ioSizes = s;
}
