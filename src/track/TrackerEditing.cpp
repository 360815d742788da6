/*
 * Holds the geometry rules for editing a tracker's rectangles and chooses the frames of a tracking
 * run. A pick names the part under a point; the drag then applies pointer positions to that part,
 * changing the caller's rectangles in place. Corner drags use the current position,
 * whole-rectangle drags the step since the last one. Nothing is kept here between calls.
 */
#include "track/TrackerEditing.h"

#include <algorithm>

#include "platform/classlib/LException.h"

namespace {

constexpr float kPickSlop = 4.0f;

bool StrictlyInside(const RoundedFloatRect& r, const RoundedFloatPoint& p, float slop) {
  return r.left - slop < p.x && p.x < r.right + slop && r.top - slop < p.y && p.y < r.bottom + slop;
}

SInt32 CornerHandleAt(const RoundedFloatRect& r, const RoundedFloatPoint& p, float zoom) {
  // Dividing by the zoom keeps the handle the same size on screen: at zoom 2 it reaches 1.5 clip
  // units each way.
  const float half = 3.0f / zoom;
  for (SInt32 i = 0; i < 4; ++i) {
    const RoundedFloatPoint c = r.GetCorner(i);
    if (c.x - half < p.x && p.x < c.x + half && c.y - half < p.y && p.y < c.y + half) return i;
  }
  return -1;
}

RoundedFloatRect Grown(RoundedFloatRect r, float d) {
  r.Inset(-d, -d);
  return r;
}

// A pattern a drag or key may leave: inside the search rectangle less the margin, its rounded
// width and height at least the margin.
bool PatternFits(const RoundedFloatRect& pattern, const RoundedFloatRect& search, float margin) {
  RoundedFloatRect allowed = search;
  allowed.Inset(margin, margin);
  // Left and top may touch the allowed edge, right and bottom may not: with search 0 to 100 and
  // margin 4, left 4 passes but right 96 fails.
  return pattern.left < pattern.right && pattern.top < pattern.bottom &&
         pattern.left >= allowed.left && pattern.top >= allowed.top &&
         pattern.right < allowed.right && pattern.bottom < allowed.bottom &&
         float(pattern.Width()) >= margin && float(pattern.Height()) >= margin;
}

}  // namespace

TrackerPick PickTrackerRects(const TrackerRect& rects, const RoundedFloatPoint& where, float zoom) {
  TrackerPick pick;
  // A zoomed pattern stands for the tracker: the search area is neither drawn nor taken.
  const bool zoomed = rects.MagnifiedRect().Width() > rects.PatternRect().Width();
  if (!StrictlyInside(zoomed ? rects.MagnifiedRect() : rects.SearchRect(), where, kPickSlop))
    return pick;
  // Corners are tried before areas because they overlap them. A miss leaves the corner at -1 for
  // the later branches.
  if (!zoomed && (pick.corner = CornerHandleAt(rects.SearchRect(), where, zoom)) >= 0) {
    pick.grab = TrackerGrab::kSearchCorner;
  } else if (StrictlyInside(rects.MagnifiedRect(), where, kPickSlop) &&
             (pick.corner = CornerHandleAt(rects.MagnifiedRect(), where, zoom)) >= 0) {
    pick.grab = TrackerGrab::kPatternCorner;
  } else if (StrictlyInside(rects.MagnifiedRect(), where, kPickSlop)) {
    pick.grab = TrackerGrab::kMove;
  } else {
    pick.grab = TrackerGrab::kSearchArea;
  }
  return pick;
}

void DragTrackerRects(TrackerRect& rects, const TrackerPick& pick, const RoundedFloatPoint& last,
                      const RoundedFloatPoint& now, float zoom) {
  const float margin = 4.0f / zoom;
  switch (pick.grab) {
    case TrackerGrab::kSearchCorner: {
      // The search corner stops at the pattern grown by the margin: with pattern left 40 and zoom
      // 2, a drag to 45 is held at 38.
      const RoundedFloatPoint limit = Grown(rects.PatternRect(), margin).GetCorner(pick.corner);
      const bool left = pick.corner == 0 || pick.corner == 3;
      const bool top = pick.corner == 0 || pick.corner == 1;
      const RoundedFloatPoint c{left ? std::min(now.x, limit.x) : std::max(now.x, limit.x),
                                top ? std::min(now.y, limit.y) : std::max(now.y, limit.y)};
      RoundedFloatRect search = rects.SearchRect();
      search.SetCorner(pick.corner, c.x, c.y);
      rects.SetSearchRect(search);
      break;
    }
    case TrackerGrab::kPatternCorner: {
      // Corners run clockwise from top left, so two steps on is the opposite one. It moves by the
      // reverse amount, keeping the centre: corners (40, 40) and (60, 60) dragged to (37, 38) give
      // (63, 62).
      const SInt32 opposite = (pick.corner + 2) % 4;
      RoundedFloatRect pattern = rects.PatternRect();
      const RoundedFloatPoint ci = pattern.GetCorner(pick.corner);
      const RoundedFloatPoint cj = pattern.GetCorner(opposite);
      pattern.SetCorner(pick.corner, now.x, now.y);
      pattern.SetCorner(opposite, cj.x - (now.x - ci.x), cj.y - (now.y - ci.y));
      if (PatternFits(pattern, rects.SearchRect(), margin)) rects.SetPatternRect(pattern, 1.0f);
      break;
    }
    case TrackerGrab::kSearchArea: {
      const RoundedFloatRect keep = Grown(rects.PatternRect(), margin);
      RoundedFloatRect t = rects.SearchRect();
      t.Offset(now.x - last.x, now.y - last.y);
      // A step that would bring an edge to the pattern's margin is refused whole, not clamped.
      if (t.left < keep.left && t.top < keep.top && t.right > keep.right && t.bottom > keep.bottom)
        rects.SetSearchRect(t);
      break;
    }
    case TrackerGrab::kMove:
      rects.Move(now.x - last.x, now.y - last.y);
      break;
    case TrackerGrab::kNone:
      break;
  }
}

bool GrowTrackerPattern(TrackerRect& rects, float d, float zoom) {
  if (!PatternFits(Grown(rects.PatternRect(), d), rects.SearchRect(), 4.0f / zoom)) return false;
  rects.GrowPattern(d);
  return true;
}

TrackRunRange ChooseTrackRunRange(const ClipFrameRange& inOut, const ClipFrameRange& loaded,
                                  SInt32 currentFrame, bool reverse) {
  if (inOut.empty || inOut.first > inOut.last)
    ThrowLException(kGenericError, "Track: the clip's in/out range is empty");
  TrackRunRange r;
  r.from = inOut.first;
  r.to = inOut.last;
  r.adjusted = inOut;
  // A reverse run starts at the out point; standing on the start frame leaves nothing to ask.
  const SInt32 start = reverse ? inOut.last : inOut.first;
  if (currentFrame == start) return r;
  r.mustAsk = true;
  if (!reverse) {
    // Loaded frames wholly past the out point extend the end: in/out 10 to 50, loaded 60 to 90 and
    // current frame 70 give 70 to 90.
    if (!loaded.empty && loaded.first > r.adjusted.last) r.adjusted.last = loaded.last;
    r.adjusted.first = currentFrame;
  } else {
    // Mirrors the forward case: in/out 60 to 90, loaded 10 to 50 and current frame 30 give 10 to
    // 30.
    if (!loaded.empty && loaded.last < r.adjusted.first) r.adjusted.first = loaded.first;
    r.adjusted.last = currentFrame;
  }
  return r;
}
