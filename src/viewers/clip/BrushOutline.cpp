// The brush outline over the paint canvas: inverted on the screen, so that drawing it twice takes
// it off, and taken off and put back around every redraw of the view.
#include <cmath>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "viewers/clip/ClipView.h"

SInt32 FilmClass::WantedBrushOutlineSize() const {
  const LWindow* window = GetWindow();
  const BrushOutlineServices* lent =
      window != nullptr ? window->FindService<BrushOutlineServices>() : nullptr;
  if (IsCompositionCanvas() || lent == nullptr || lent->wanted == nullptr ||
      lent->diameter == nullptr || !lent->wanted(*this))
    return 0;
  const double size = double(lent->diameter(*this)) * GetZoom();
  return size < 1 ? 1 : SInt32(std::min(std::lround(size), 4000L));
}

bool FilmClass::MakeBrushOutlineShape(SInt32 size) {
  if (mBrushShape != nullptr && mBrushShapeSize == size) return true;
  DisposeBrushOutlineShape();
  if (size <= 0) return false;
  RgnHandle shape = NewRgn();
  if (shape == nullptr) return false;
  const Rect tip{0, 0, SInt16(size), SInt16(size)};
  // A framed oval, as a region records it: the whole disc.
  OpenRgn();
  FrameOval(&tip);
  CloseRgn(shape);
  if (EmptyRgn(shape)) {
    DisposeRgn(shape);
    return false;
  }
  mBrushShape = shape;
  mBrushShapeSize = size;
  return true;
}

void FilmClass::DisposeBrushOutlineShape() {
  if (mBrushShape != nullptr) DisposeRgn(mBrushShape);
  mBrushShape = nullptr;
  mBrushShapeSize = 0;
}

void FilmClass::InvertBrushOutline(Point at) {
  if (mBrushShape == nullptr || GetWindow() == nullptr) return;
  RgnHandle placed = NewRgn();
  if (placed == nullptr) return;
  CopyRgn(mBrushShape, placed);
  // Centred on the point: the integer halves of the shape's width and height.
  Rect box;
  GetRegionBounds(placed, &box);
  MacOffsetRgn(placed, SInt16(at.h - (box.right - box.left) / 2),
               SInt16(at.v - (box.bottom - box.top) / 2));
  {
    StFocusPane focus(*this);
    const GrPortPtr window(kCurrentPortPtr);
    window->PenMode(1);
    window->InvertRegionOnScreen(placed);
    window->PenMode(0);
  }
  DisposeRgn(placed);
}

void FilmClass::DrawSelectionOutline(bool rebuild, bool force) {
  if (mBrushOutlineShown && IsVisible() && (IsActive() || force))
    InvertBrushOutline(mBrushOutlinePos);
  if (mBrushOutlineShown && (IsActive() || force)) mBrushOutlineShown = false;
  if (rebuild && !mBrushOutlineShown) DisposeBrushOutlineShape();
}

void FilmClass::TrackBrushOutline(Point portPoint, bool force) {
  const SInt32 size = WantedBrushOutlineSize();
  const Rect frame = GetFrameRect();
  if (size <= 0 || !IsVisible() || !IsActive() || !MacPtInRect(portPoint, &frame)) {
    DrawSelectionOutline(false, true);
    return;
  }
  if (mBrushOutlineShown && size != mBrushShapeSize) DrawSelectionOutline(false, true);
  if (!MakeBrushOutlineShape(size)) return;
  if (mBrushOutlineShown && !force) {
    if (mBrushOutlinePos.h == portPoint.h && mBrushOutlinePos.v == portPoint.v) return;
    InvertBrushOutline(mBrushOutlinePos);
  }
  InvertBrushOutline(portPoint);
  mBrushOutlinePos = portPoint;
  mBrushOutlineShown = true;
}

void FilmClass::FollowPointerWithBrushOutline() {
  if (!mBrushOutlineShown && WantedBrushOutlineSize() <= 0) return;
  const LWindow* window = GetWindow();
  if (window == nullptr || window->GetNativeWindow() == nullptr) return;
  TrackBrushOutline(GetMouseSource().GetMouse(window), false);
}

void FilmClass::DrawSelf() {
  // Off before the view's pixels go to the screen and on again after: the copy may cover only a
  // part of the outline.
  const bool shown = mBrushOutlineShown;
  if (shown) InvertBrushOutline(mBrushOutlinePos);
  ClipView::DrawSelf();
  if (shown) InvertBrushOutline(mBrushOutlinePos);
}
