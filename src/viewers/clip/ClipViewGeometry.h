// Where a clip's image sits in its view: the zoom, the origin of the zoomed image inside the
// view's scrollable surface, the canvas margin, the scroll position, and the conversions between
// view and image coordinates. ClipView holds one and adds the window and the clip around it.
//
// Three spaces: view coordinates (the scrollable surface: the zoomed image plus the space around
// it, origin at its top-left), local coordinates (the view's frame: view minus the scroll
// position) and image coordinates (pixels of the frame port). Integer conversions truncate toward
// zero.
//
// Everything is kept in 32 bits: a 2,048-pixel frame at 16x is 32,768 view pixels wide, one more
// than a Toolbox coordinate holds, so neither the zoomed image nor the scroll position may pass
// through a 16-bit Rect or Point.
#pragma once

#include "platform/toolbox/MacTypes.h"

constexpr float kMaxZoom = 16.0f;
constexpr float kMinSnappedZoom = 0.125f;
// The least zoom even without snapping, Variable Zoom's 2 %: a zoom of 0 would divide by zero in
// every view-to-image conversion.
constexpr float kMinZoom = 0.02f;
// The window never gets smaller than this, and is 16 pixels larger than the zoomed image (the
// scroll bars).
constexpr SInt32 kMinWindowWidth = 230;
constexpr SInt32 kMinWindowHeight = 120;
constexpr SInt32 kWindowImageSlack = 16;
constexpr SInt32 kDefaultCanvasMargin = 100;

// A rectangle of 32-bit edges.
struct LongRect {
  SInt32 left = 0, top = 0, right = 0, bottom = 0;
  SInt32 Width() const { return right - left; }
  SInt32 Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const LongRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The zoom a request ends at: with snap, the largest of 16, 8, ... 0.125 that does not exceed z
// (0.125 below it); without, z limited to kMinZoom ... 16.
float LimitZoom(float z, bool snap);
// Variable Zoom's entry in percent: at least 2, as a zoom factor (limited later by LimitZoom).
float VariableZoomFactor(SInt32 percent);
// Variable Zoom's preset: the zoom in percent, truncated.
SInt32 VariableZoomPreset(float zoom);
// Tools and overlays test clicks within this many image pixels.
double HitTolerance(float zoom);

// The window's new bounds after a zoom: its top-left kept, max(zoomed + 16, minimum) in size;
// when that leaves the usable area it moves to the area's top-left and is cut to the area.
LongRect ZoomedWindowBounds(const LongRect& window, SInt32 zoomedWidth, SInt32 zoomedHeight,
                            const LongRect& usable);

// A frame rendered at 1 / scale of the image's size (a composition at half, quarter or eighth
// resolution) fills the top-left (width / scale) x (height / scale) pixels of its port, whole
// pixels only, and is shown at the image's size: each rendered pixel over scale x scale image
// pixels, so a layer lands where it does at full resolution. The image's last columns and rows
// that no whole rendered pixel covers (width or height not a multiple of scale) repeat the last
// rendered ones rather than show what the port held before.
struct ScaledCopy {
  LongRect from;  // port pixels
  LongRect to;    // image pixels
};
// The copies (at most four) that show the part `shown` of the image (inside 0, 0, width, height)
// so; 0 when the rendered frame has no pixel.
int ReducedFrameCopies(const LongRect& shown, SInt32 imageWidth, SInt32 imageHeight, SInt32 scale,
                       ScaledCopy out[4]);

class ClipViewGeometry {
 public:
  float GetZoom() const { return mZoom; }
  SInt32 GetOriginH() const { return mOriginH; }
  SInt32 GetOriginV() const { return mOriginV; }
  // The zoomed image rectangle, at (0, 0).
  const LongRect& GetZoomedImage() const { return mZoomed; }
  // The zoomed image where it lies in view coordinates.
  LongRect GetPlacedImage() const;
  SInt32 GetImageWidth() const { return mImageWidth; }
  SInt32 GetImageHeight() const { return mImageHeight; }
  SInt32 GetScrollH() const { return mScrollH; }
  SInt32 GetScrollV() const { return mScrollV; }
  SInt32 GetFrameWidth() const { return mFrameWidth; }
  SInt32 GetFrameHeight() const { return mFrameHeight; }
  bool IsCanvasShown() const { return mCanvasShown; }
  SInt32 GetCanvasMargin() const { return mCanvasMargin; }

  void SetFrameSize(SInt32 width, SInt32 height);
  void SetCanvasShown(bool shown) { mCanvasShown = shown; }
  void SetCanvasMargin(SInt32 margin) { mCanvasMargin = margin < 0 ? 0 : margin; }
  // Restoring a saved layout: the fields as they were written (the zoom still limited).
  void Restore(float zoom, SInt32 originH, SInt32 originV, bool canvasShown);

  // Lays the image (the unzoomed image rectangle) out in the frame: zoomed size, centred (never
  // left of or above 0; with the canvas shown, never closer to the edge than the margin), and the
  // scrollable surface the same space wider on both sides. The scroll position stays inside the
  // surface. Answers the origin's move (for a viewer region to follow). An empty image changes
  // nothing.
  void Layout(const Rect& image, SInt32* movedH = nullptr, SInt32* movedV = nullptr);
  // The zoom change with the image's centre kept where it is in the frame: answers new / old zoom.
  float ApplyZoom(float zoom, bool absolute, bool snap, const Rect& image);
  // The whole of SetZoom's geometry: ApplyZoom, then the image point that was at the frame's
  // centre is brought back to it (as far as the scroll range allows).
  float SetZoom(float zoom, bool absolute, bool snap, const Rect& image);
  // Scrolls so that the point (h, v) of the zoomed image, from its top-left corner, lies at the
  // frame's centre, within the scroll range.
  void ScrollToImagePoint(SInt32 h, SInt32 v);
  // Scroll position, kept within 0 ... surface - frame on each axis.
  void ScrollTo(SInt32 h, SInt32 v);
  void ScrollBy(SInt32 dh, SInt32 dv) { ScrollTo(mScrollH + dh, mScrollV + dv); }
  SInt32 MaxScrollH() const;
  SInt32 MaxScrollV() const;

  // Conversions (view coordinates; truncated toward zero).
  void ImageToView(SInt32& h, SInt32& v) const;
  void ViewToImage(SInt32& h, SInt32& v) const;
  void ViewToImageFloat(float& x, float& y) const;
  LongRect ImageToViewRect(const LongRect& r) const;
  LongRect ViewToImageRect(const LongRect& r) const;
  // Local (frame) and view coordinates differ by the scroll position.
  void LocalToView(SInt32& h, SInt32& v) const {
    h += mScrollH;
    v += mScrollV;
  }
  void ViewToLocal(SInt32& h, SInt32& v) const {
    h -= mScrollH;
    v -= mScrollV;
  }

 private:
  float mZoom = 1.0f;
  SInt32 mOriginH = 0, mOriginV = 0;
  LongRect mZoomed;
  SInt32 mImageWidth = 0, mImageHeight = 0;
  SInt32 mScrollH = 0, mScrollV = 0;
  SInt32 mFrameWidth = 0, mFrameHeight = 0;
  bool mCanvasShown = false;
  SInt32 mCanvasMargin = kDefaultCanvasMargin;
};
