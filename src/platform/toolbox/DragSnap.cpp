/*
 * Offers edge distances as candidates to a SnapOffset, which keeps the nearest one per axis, and
 * finally subtracts the result from the rectangle. Passing the same SnapOffset through several
 * calls makes all their targets compete.
 */
#include "platform/toolbox/DragSnap.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool TryX(SnapOffset& s, SInt32 offset, SInt32 reach) {
  SInt32 d = std::abs(offset);
  // Both comparisons are strict, so on a tie the earlier candidate stays.
  if (d >= reach || d >= s.bestX) return false;
  s.x = offset;
  s.bestX = d;
  return true;
}

bool TryY(SnapOffset& s, SInt32 offset, SInt32 reach) {
  SInt32 d = std::abs(offset);
  if (d >= reach || d >= s.bestY) return false;
  s.y = offset;
  s.bestY = d;
  return true;
}

}  // namespace

void SnapToWindow(const SnapRect& w, const SnapRect& o, SnapOffset& s) {
  constexpr SInt32 r = kWindowSnapReach;
  if (w.top - r <= o.bottom && o.top <= w.bottom + r) {
    // With o.right 100 and w.left 104 the offset is 3; subtracting it puts w.left at 101 and
    // leaves pixel column 100 free.
    if (TryX(s, w.left - o.right - 1, r)) {
      TryY(s, w.top - o.top, r);
      TryY(s, w.bottom - o.bottom, r);
    }
    if (TryX(s, w.right - o.left + 1, r)) {
      TryY(s, w.top - o.top, r);
      TryY(s, w.bottom - o.bottom, r);
    }
  }
  if (w.left - r <= o.right && o.left <= w.right + r) {
    if (TryY(s, w.top - o.bottom - 1, r)) {
      TryX(s, w.left - o.left, r);
      TryX(s, w.right - o.right, r);
    }
    if (TryY(s, w.bottom - o.top + 1, r)) {
      TryX(s, w.left - o.left, r);
      TryX(s, w.right - o.right, r);
    }
  }
}

void SnapToWorkArea(const SnapRect& w, const SnapRect& a, SnapOffset& s) {
  constexpr SInt32 r = kWorkAreaSnapReach;
  // Half the spare width, held to 0 through 2: 3 spare pixels give 1, and a window wider than the
  // area gives 0.
  SInt32 m = std::clamp(((a.right - a.left) - (w.right - w.left)) / 2, 0, 2);
  if (w.top < a.bottom && a.top < w.bottom) {
    TryX(s, w.left - a.left - m, r);
    TryX(s, w.right - a.right + m, r);
  }
  if (w.left < a.right && a.left < w.right) {
    TryY(s, w.top - a.top - m, r);
    TryY(s, w.bottom - a.bottom + m, r);
  }
}

SnapRect ApplySnap(const SnapRect& w, const SnapOffset& s) {
  return SnapRect{w.left - s.x, w.top - s.y, w.right - s.x, w.bottom - s.y};
}
