#include "app/tools/ViewerTool.h"

#include <algorithm>

#include "platform/classlib/UMouseTracking.h"
#include "viewers/clip/ClipView.h"

namespace {

constexpr SInt16 kDragInset = 5;

bool IsEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Overlap(const Rect& a, const Rect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

Rect Moved(const Rect& r, SInt32 dh, SInt32 dv) {
  auto c = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
  return Rect{c(r.top + dv), c(r.left + dh), c(r.bottom + dv), c(r.right + dh)};
}

// A point of the window's port in the canvas's view coordinates.
Point PortToViewPoint(const FilmClass& canvas, Point port) {
  Point local = port;
  canvas.PortToLocalPoint(local);
  SInt32 h = local.h, v = local.v;
  canvas.GetGeometry().LocalToView(h, v);
  return Point{SInt16(std::clamp<SInt32>(v, -32768, 32767)),
               SInt16(std::clamp<SInt32>(h, -32768, 32767))};
}

// The marquee from the press, as a view rectangle (empty when it covered no pixel).
Rect TrackViewerRect(FilmClass& canvas, Point startPort) {
  const Rect image = canvas.TrackSelectionRect(startPort, false);
  if (IsEmptyRect(image)) return Rect{0, 0, 0, 0};
  const LongRect view = canvas.GetGeometry().ImageToViewRect(
      LongRect{image.left, image.top, image.right, image.bottom});
  auto c = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
  return Rect{c(view.top), c(view.left), c(view.bottom), c(view.right)};
}

void DragRegion(FilmClass& canvas, Point startPort) {
  ViewerRegionDrag drag(*canvas.GetViewerRegion(), ViewerDragArea(canvas),
                        PortToViewPoint(canvas, startPort));
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    if (drag.MoveTo(PortToViewPoint(canvas, mouse.GetMouse(canvas.GetWindow())))) {
      auto moved = std::make_unique<XRegion>();
      moved->Assign(drag.GetRegion());
      canvas.SetViewerRegion(std::move(moved));
      canvas.DrawNowInWindow();
    }
    mouse.Pause();
  }
}

}  // namespace

ViewerClickKind ClassifyViewerClick(const XRegion* region, Point view, bool shift, bool ctrl) {
  if (region == nullptr) return ViewerClickKind::kNew;
  if (shift) return ViewerClickKind::kAdd;
  if (ctrl) return ViewerClickKind::kSubtract;
  return region->Contains(view) ? ViewerClickKind::kMove : ViewerClickKind::kReplace;
}

std::unique_ptr<XRegion> ApplyViewerRect(std::unique_ptr<XRegion> region, ViewerClickKind kind,
                                         const Rect& dragged) {
  switch (kind) {
    case ViewerClickKind::kNew:
    case ViewerClickKind::kReplace:
      region.reset();
      if (IsEmptyRect(dragged)) return region;
      region = std::make_unique<XRegion>();
      region->AddRect(dragged);
      return region;
    case ViewerClickKind::kAdd:
      if (region && !IsEmptyRect(dragged)) region->AddRect(dragged);
      return region;
    case ViewerClickKind::kSubtract:
      if (region && !IsEmptyRect(dragged)) region->SubtractRect(dragged);
      return region;
    case ViewerClickKind::kMove:
      return region;
  }
  return region;
}

ViewerRegionDrag::ViewerRegionDrag(const XRegion& region, const Rect& allowed, Point start)
    : mAllowed(allowed), mLast(start) {
  mRegion.Assign(region);
  mRegion.GetBounds(&mBounds);
}

bool ViewerRegionDrag::MoveTo(Point now) {
  // Measured from the last accepted place: the region stays under the point it was grabbed by,
  // and picks up again when the pointer comes back from where it could not follow.
  const SInt32 dh = SInt32(now.h) - mLast.h, dv = SInt32(now.v) - mLast.v;
  if (dh == 0 && dv == 0) return false;
  const Rect moved = Moved(mBounds, dh, dv);
  if (!Overlap(moved, mAllowed)) return false;
  mLast = now;
  mBounds = moved;
  mRegion.Offset(SInt16(dh), SInt16(dv));
  mOffset.h = SInt16(mOffset.h + dh);
  mOffset.v = SInt16(mOffset.v + dv);
  return true;
}

Rect ViewerDragArea(const FilmClass& canvas) {
  const LongRect placed = canvas.GetGeometry().GetPlacedImage();
  return Rect{SInt16(placed.top + kDragInset), SInt16(placed.left + kDragInset),
              SInt16(placed.bottom - kDragInset), SInt16(placed.right - kDragInset)};
}

void ViewerClick(FilmClass& canvas, const SMouseDownEvent& event, bool shift, bool ctrl) {
  if (!canvas.HasClip()) return;
  canvas.SetViewerOutlineChanged(false);
  const Point at = PortToViewPoint(canvas, event.whereWindow);
  const ViewerClickKind kind = ClassifyViewerClick(canvas.GetViewerRegion(), at, shift, ctrl);
  if (kind == ViewerClickKind::kMove) {
    DragRegion(canvas, event.whereWindow);
    canvas.SetViewerOutlineChanged(true);
  } else {
    // A press outside takes the region away before the new one is dragged.
    if (kind == ViewerClickKind::kReplace) canvas.DeleteViewerRegion();
    std::unique_ptr<XRegion> region;
    if (kind == ViewerClickKind::kAdd || kind == ViewerClickKind::kSubtract) {
      region = std::make_unique<XRegion>();
      region->Assign(*canvas.GetViewerRegion());
    }
    const Rect dragged = TrackViewerRect(canvas, event.whereWindow);
    region = ApplyViewerRect(std::move(region), kind, dragged);
    canvas.SetViewerOutlineChanged(region != nullptr && !IsEmptyRect(dragged));
    if (region)
      canvas.SetViewerRegion(std::move(region));
    else
      canvas.DeleteViewerRegion();
  }
  canvas.Refresh();
}
