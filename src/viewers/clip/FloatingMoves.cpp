/*
 * Converts between view and image pixels for selection rectangles. A marquee drag fixes its anchor
 * pixel once, then computes each sample afresh from that anchor, carrying over only whether Shift
 * has been up. A floating drag instead accumulates movement in its view rectangle, so its steps
 * must be fed in order, each with the movement since the one before.
 */
#include "viewers/clip/FloatingMoves.h"

#include <algorithm>

namespace {

LongRect Union(const LongRect& a, const LongRect& b) {
  return LongRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
}

LongRect Offset(const LongRect& r, SInt32 dh, SInt32 dv) {
  return LongRect{r.left + dh, r.top + dv, r.right + dh, r.bottom + dv};
}

// The pixel under a point of the view.
void ImagePixelOf(const ClipViewGeometry& geometry, SInt32 viewH, SInt32 viewV, SInt32& h,
                  SInt32& v) {
  float x = float(viewH), y = float(viewV);
  geometry.ViewToImageFloat(x, y);
  // The cast alone truncates toward zero, which would merge the pixels either side of the origin:
  // -0.5 must give -1, not 0, while a whole -2.0 stays -2.
  auto floorOf = [](float f) {
    return SInt32(f < 0 && SInt32(f) != f ? SInt32(f) - 1 : SInt32(f));
  };
  h = floorOf(x);
  v = floorOf(y);
}

LongRect CutToImage(LongRect r, const Rect& image) {
  r.left = std::max<SInt32>(r.left, image.left);
  r.top = std::max<SInt32>(r.top, image.top);
  r.right = std::min<SInt32>(r.right, image.right);
  r.bottom = std::min<SInt32>(r.bottom, image.bottom);
  // Rectangles that miss the image can come out inverted here, so they all collapse to one zero
  // rectangle.
  if (r.IsEmpty()) return LongRect{0, 0, 0, 0};
  return r;
}

SInt32 Magnitude(SInt32 d) { return d < 0 ? -d : d; }
SInt32 WithSignOf(SInt32 magnitude, SInt32 d) { return d < 0 ? -magnitude : magnitude; }

// A fixed size or ratio term as the drag uses it: 1 to 32000, as the pane's fields allow.
SInt32 Term(SInt32 t) { return std::clamp<SInt32>(t, 1, 32000); }

}  // namespace

MarqueeDrag::MarqueeDrag(const ClipViewGeometry& geometry, const Rect& image, SInt32 anchorH,
                         SInt32 anchorV, const MarqueeStyle& style)
    : mGeometry(geometry), mImage(image), mStyle(style) {
  // The geometry is held by reference and read again in Step, so it must outlive the drag.
  ImagePixelOf(geometry, anchorH, anchorV, mAnchorH, mAnchorV);
  // A minimum of 1 also keeps the ratio divisions in Step from dividing by zero.
  mStyle.width = Term(style.width);
  mStyle.height = Term(style.height);
}

LongRect MarqueeDrag::Step(SInt32 nowH, SInt32 nowV, UInt16 modifiers) {
  const bool shift = (modifiers & shiftKey) != 0, alt = (modifiers & optionKey) != 0;
  if (!shift) mShiftSeenUp = true;
  SInt32 h = 0, v = 0;
  ImagePixelOf(mGeometry, nowH, nowV, h, v);
  if (mStyle.kind == MarqueeStyle::kFixedSize) {
    // The size follows the pointer: its top-left pixel, or with Alt its centre.
    const SInt32 left = alt ? h - mStyle.width / 2 : h, top = alt ? v - mStyle.height / 2 : v;
    // Width 5 with Alt at h 10 spans 8 to 13, right edge excluded. At the image's border the cut
    // shrinks the rectangle instead of shifting it.
    return CutToImage(LongRect{left, top, left + mStyle.width, top + mStyle.height}, mImage);
  }
  SInt32 dh = h - mAnchorH, dv = v - mAnchorV;
  if (mStyle.kind == MarqueeStyle::kConstrainedAspectRatio) {
    // The largest rectangle of the ratio inside the dragged one: its sides are cut where
    // |dh| : |dv| is wider or taller than width : height (compared crosswise, in 64 bits).
    const SInt64 w = mStyle.width, t = mStyle.height;
    const SInt64 ah = Magnitude(dh), av = Magnitude(dv);
    // With ratio 3:2, dh 10 and dv -4, 20 exceeds 12, so dh becomes 12 / 2 = 6 and dv stays -4.
    if (ah * t <= av * w)
      dv = WithSignOf(SInt32(ah * t / w), dv);
    else
      dh = WithSignOf(SInt32(av * w / t), dh);
  } else if (shift && mShiftSeenUp) {
    const SInt32 side = std::min(Magnitude(dh), Magnitude(dv));
    dh = WithSignOf(side, dh);
    dv = WithSignOf(side, dv);
  }
  LongRect r{std::min(mAnchorH, mAnchorH + dh), std::min(mAnchorV, mAnchorV + dv),
             std::max(mAnchorH, mAnchorH + dh), std::max(mAnchorV, mAnchorV + dv)};
  if (alt) {
    // Mirrored about the anchor, which becomes the centre.
    const SInt32 width = r.right - r.left, height = r.bottom - r.top;
    (dh > 0 ? r.left : r.right) += dh > 0 ? -width : width;
    (dv > 0 ? r.top : r.bottom) += dv > 0 ? -height : height;
  }
  // Cutting comes after the mirroring, so a side past the border is trimmed without shortening the
  // opposite one.
  return CutToImage(r, mImage);
}

LongRect MarqueeImageRect(const ClipViewGeometry& geometry, const Rect& image, SInt32 anchorH,
                          SInt32 anchorV, SInt32 nowH, SInt32 nowV) {
  return MarqueeDrag(geometry, image, anchorH, anchorV, MarqueeStyle{}).Step(nowH, nowV, 0);
}

FloatingDrag StartFloatingDrag(const ClipViewGeometry& geometry, const LongRect& imageRect) {
  return FloatingDrag{geometry.ImageToViewRect(imageRect)};
}

LongRect FloatingDrag::Step(const ClipViewGeometry& geometry, SInt32 dh, SInt32 dv) {
  // Adding to the untruncated view rectangle keeps small moves from being lost to rounding.
  viewRect = Offset(viewRect, dh, dv);
  return geometry.ViewToImageRect(viewRect);
}

LongRect NudgeRedrawArea(const ClipViewGeometry& geometry, const LongRect& imageRect, SInt32 dh,
                         SInt32 dv) {
  const float zoom = geometry.GetZoom();
  // At zoom 2.5 a nudge of 3 gives 7 and -3 gives -7.
  const SInt32 vh = zoom > 1.0f ? SInt32(float(dh) * zoom) : dh;
  const SInt32 vv = zoom > 1.0f ? SInt32(float(dv) * zoom) : dv;
  const LongRect view = geometry.ImageToViewRect(imageRect);
  // The union covers both the place left behind and the new one.
  return geometry.ViewToImageRect(Union(view, Offset(view, vh, vv)));
}
