/*
 * Shows an image in a pane, either whole or as a part the user can zoom and drag. mScale counts
 * image pixels per pane pixel, so a larger scale shows more of the image, and mSourceRect is the
 * part on view, in image coordinates. ZoomBy and ClickSelf both move that part through
 * PlaceSourceRect, which keeps it on the image, and DrawSelf maps it back to the pane. RunPreview
 * applies an operation to the main image and draws the result at once.
 */
#include "viewers/GWorldView.h"

#include <algorithm>
#include <cmath>

#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

GWorldView::GWorldView(const SPaneInfo& info) : LView(info) {}

void GWorldView::SetSecondImageShown(bool shown) {
  const UInt8 flag = shown ? 1 : 0;
  if (flag == mShowSecond) return;
  mShowSecond = flag;
  Refresh();
}

void GWorldView::BeginImageDrag() {
  if (HasSecondImage()) SetSecondImageShown(true);
}

void GWorldView::EndImageDrag() { SetSecondImageShown(false); }

// With no image, the last source rectangle stands in, so the scale and placing sums still have
// bounds to work with.
Rect GWorldView::ImageBounds() const {
  const GrPortPtr& image = GetShownImage();
  return image.IsEmpty() ? mSourceRect : image->Bounds();
}

// The tighter side decides: 1000 by 500 pixels in a pane of 250 by 250 gives 4. The floor of 1
// keeps small images from being enlarged, and an empty pane counts as 1 pixel so nothing divides
// by zero.
float GWorldView::FittedScale() const {
  const Rect bounds = ImageBounds();
  const float fw = float(std::max<SInt32>(GetWidth(), 1));
  const float fh = float(std::max<SInt32>(GetHeight(), 1));
  return std::max(
      {float(bounds.right - bounds.left) / fw, float(bounds.bottom - bounds.top) / fh, 1.0f});
}

float GWorldView::GetScale() const { return IsFitted() ? FittedScale() : mScale; }

// Reads mScale, so set that first. At scale 0.5 a pane 100 wide shows 50 image pixels; centred on
// 10 they would start at -15, so they are moved to start at the image's left edge.
void GWorldView::PlaceSourceRect(SInt32 centreH, SInt32 centreV) {
  const Rect bounds = ImageBounds();
  const SInt32 w = std::max<SInt32>(1, SInt32(std::lround(double(GetWidth()) * mScale)));
  const SInt32 h = std::max<SInt32>(1, SInt32(std::lround(double(GetHeight()) * mScale)));
  // Right and bottom first, so a rectangle wider than the image meets its left and top.
  SInt32 left = centreH - w / 2, top = centreV - h / 2;
  left = std::max<SInt32>(std::min<SInt32>(left, bounds.right - w), bounds.left);
  top = std::max<SInt32>(std::min<SInt32>(top, bounds.bottom - h), bounds.top);
  mSourceRect = Rect{SInt16(top), SInt16(left), SInt16(top + h), SInt16(left + w)};
}

// A factor above 1 zooms out. Reaching the fitted scale stores 0 and shows the whole image; going
// past 16-fold enlargement is refused. For a 1000-pixel square in a 250-pixel pane, the fitted
// scale is 4, and a factor of 0.5 gives 2 and shows 250 to 750.
void GWorldView::ZoomBy(float factor) {
  if (factor > 1.0f && IsFitted()) return;  // the whole image shows already
  const float to = GetScale() * factor;
  if (to < 0.0625f) return;
  if (to >= FittedScale()) {
    mScale = 0.0f;
    Refresh();
    return;
  }
  const Rect centre = IsFitted() ? ImageBounds() : mSourceRect;
  mScale = to;
  PlaceSourceRect((centre.left + centre.right) / 2, (centre.top + centre.bottom) / 2);
  Refresh();
}

// The largest rectangle of the image's proportions, centred in the frame; small images are
// enlarged. A 4 by 3 image in a 10 by 10 frame compares 30 with 40, keeps the width and gets
// height 64 / 8 = 8, one pixel down.
Rect GWorldView::FitRect(const Rect& frame, SInt32 imageWidth, SInt32 imageHeight) {
  const SInt64 bw = frame.right - frame.left, bh = frame.bottom - frame.top;
  const SInt64 iw = std::max<SInt32>(imageWidth, 1), ih = std::max<SInt32>(imageHeight, 1);
  // Whole numbers, rounded half up, so that every build places the image alike.
  SInt64 w = bw, h = bh;
  if (bw * ih > iw * bh)
    w = (2 * bh * iw + ih) / (2 * ih);
  else
    h = (2 * bw * ih + iw) / (2 * iw);
  w = std::max<SInt64>(w, 1);
  h = std::max<SInt64>(h, 1);
  const SInt64 left = frame.left + std::max<SInt64>(0, (bw - w) / 2);
  const SInt64 top = frame.top + std::max<SInt64>(0, (bh - h) / 2);
  return Rect{SInt16(top), SInt16(left), SInt16(top + h), SInt16(left + w)};
}

void GWorldView::RunPreview(const PreviewOperation& operation) {
  if (mMainImage.IsEmpty()) return;
  Rect part = mMainImage->Bounds();
  // Only a zoomed view narrows the operation to what is on view; if the source rectangle misses
  // the image, the whole image is used.
  if (mFitMode == 0 && !IsFitted()) {
    Rect inside;
    if (SectRect(&mSourceRect, &part, &inside)) part = inside;
  }
  // Set directly, without SetSecondImageShown's Refresh, because the view is drawn right below.
  mShowSecond = 0;
  operation(mMainImage, part);
  StFocusPane focus(*this);
  Draw(nullptr);
}

void GWorldView::ClickSelf(const SMouseDownEvent& event) {
  if (IsFitted()) return;
  BeginImageDrag();
  MouseSource& mouse = GetMouseSource();
  Point last = event.whereLocal;
  // Each move is measured from the starting rectangle and the mouse-down point, so rounding does
  // not add up. At scale 2, a mouse 10 pixels left of the start moves the part 20 image pixels
  // right.
  const Rect start = mSourceRect;
  bool moved = false;
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    PortToLocalPoint(now);
    if (now.h != last.h || now.v != last.v) {
      // Dragging right moves the view left over the image.
      const SInt32 dh = SInt32(std::lround(double(event.whereLocal.h - now.h) * mScale));
      const SInt32 dv = SInt32(std::lround(double(event.whereLocal.v - now.v) * mScale));
      PlaceSourceRect((start.left + start.right) / 2 + dh, (start.top + start.bottom) / 2 + dv);
      moved = true;
      last = now;
      StFocusPane focus(*this);
      Draw(nullptr);
    }
    mouse.Pause();
  }
  EndImageDrag();
  if (moved) mSourceChanged = true;
}

void GWorldView::DrawSelf() {
  const GrPortPtr& image = GetShownImage();
  if (image.IsEmpty()) return;
  const Rect frame = GetFrameRect();
  const Rect& bounds = image->Bounds();
  const SInt32 w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  const SInt32 fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return;
  Rect from = bounds, to;
  if (mFitMode == 1) {
    to = FitRect(frame, w, h);
  } else if (mFitMode != 0) {
    return;
  } else if (IsFitted()) {
    // Whole numbers: the larger side fills the pane, never enlarged past 100 %.
    SInt32 dw = w, dh = h;
    // The height is worked out before the width is overwritten. 1000 by 500 in 250 by 100 becomes
    // 250 by 125, and then the second test makes it 200 by 100.
    if (dw > fw) dh = SInt32(SInt64(dh) * fw / dw), dw = fw;
    if (dh > fh) dw = SInt32(SInt64(dw) * fh / dh), dh = fh;
    to = Rect{frame.top, frame.left, SInt16(frame.top + dh), SInt16(frame.left + dw)};
  } else {
    // The part of the source rectangle inside the image, where it falls in the pane.
    if (!SectRect(&mSourceRect, &bounds, &from)) return;
    const auto at = [&](SInt32 origin, SInt32 offset) {
      return SInt16(origin + SInt32(std::lround(double(offset) / mScale)));
    };
    to = Rect{at(frame.top, from.top - mSourceRect.top),
              at(frame.left, from.left - mSourceRect.left),
              at(frame.top, from.bottom - mSourceRect.top),
              at(frame.left, from.right - mSourceRect.left)};
    // Rounding can overshoot the pane: at scale 0.5 a width of 101 takes 51 image pixels, which
    // map back to 102.
    to.bottom = std::min(to.bottom, frame.bottom);
    to.right = std::min(to.right, frame.right);
  }
  // Through a rectangular mask: the Windows layer's BitBlt path.
  RgnHandle mask = NewRgn();
  ThrowIfNil(mask);
  RectRgn(mask, &to);
  // The region is not freed by itself, so it is disposed of both when the copy throws and when it
  // succeeds.
  try {
    image->CopyTo(GrPortPtr(kCurrentPortPtr), from, to, kCopyModeCopy, mask, TransformBlitEngine);
  } catch (...) {
    DisposeRgn(mask);
    throw;
  }
  DisposeRgn(mask);
}

namespace {

LPane* MakeGWorldView(const SViewRecord& record, const SViewContext& context) {
  return new GWorldView(record.PaneInfo(context.superView));
}

}  // namespace

// Must run before a view hierarchy holding this class is read, since the registrar finds the maker
// by class ID.
void RegisterGWorldViewClass() {
  URegistrar::RegisterPaneClass(GWorldView::class_ID, MakeGWorldView);
}
