// The Viewer tool's click on the canvas: it edits the canvas's viewer region (ClipView), the
// area a change of frame redraws.
//
//   no region        a dragged rectangle becomes the region
//   Shift / Ctrl     the dragged rectangle is added to / taken out of the region
//   press inside     the region follows the pointer, its bounds always overlapping the image
//                    inset by 5 view pixels (a move that would leave it is ignored)
//   press outside    the region goes; a rectangle dragged from there becomes the new one
//
// The rectangles are the marquee's (cut to the image), in view coordinates.
#pragma once

#include <memory>

#include "roto/XRegion.h"

class FilmClass;
struct SMouseDownEvent;

enum class ViewerClickKind { kNew, kAdd, kSubtract, kMove, kReplace };

// What a press at the view point does, by the region there is and the keys held.
ViewerClickKind ClassifyViewerClick(const XRegion* region, Point view, bool shift, bool ctrl);

// The region after a dragged rectangle (view coordinates; an empty one was no drag): kNew and
// kReplace make a region of it or none; kAdd and kSubtract change the region they are given.
std::unique_ptr<XRegion> ApplyViewerRect(std::unique_ptr<XRegion> region, ViewerClickKind kind,
                                         const Rect& dragged);

// The drag of a region from a press inside it: the region follows the pointer's moves while its
// bounds keep overlapping the allowed area; a move past that is ignored, and the region waits
// for the pointer to come back to where it could follow.
class ViewerRegionDrag {
 public:
  // allowed: the image's view rectangle inset by 5.
  ViewerRegionDrag(const XRegion& region, const Rect& allowed, Point start);
  // The pointer now (view coordinates): true when the region moved.
  bool MoveTo(Point now);
  XRegion& GetRegion() { return mRegion; }
  // The region's offset from where it started.
  Point GetOffset() const { return mOffset; }

 private:
  XRegion mRegion;
  Rect mBounds;
  Rect mAllowed;
  Point mLast;
  Point mOffset{0, 0};
};

// The image's view rectangle inset by 5: where a dragged viewer region must keep a part of its
// bounds.
Rect ViewerDragArea(const FilmClass& canvas);

void ViewerClick(FilmClass& canvas, const SMouseDownEvent& event, bool shift, bool ctrl);
