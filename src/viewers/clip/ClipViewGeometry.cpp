#include "viewers/clip/ClipViewGeometry.h"

#include <algorithm>

namespace {

SInt32 Scaled(SInt32 value, float zoom) { return SInt32(double(value) * double(zoom)); }

}  // namespace

namespace {

// The rendered pixels along one axis that cover image pixels [from, to) of an image `size` long:
// at most two spans, the whole pixels and the repeated last one over the remainder.
struct AxisSpan {
  SInt32 portFirst, portEnd, imageFirst, imageEnd;
};
int ReducedSpans(SInt32 from, SInt32 to, SInt32 size, SInt32 scale, AxisSpan out[2]) {
  const SInt32 rendered = size / scale;
  if (rendered <= 0 || to <= from) return 0;
  int n = 0;
  const SInt32 first = std::max<SInt32>(from, 0) / scale;
  const SInt32 end = std::min<SInt32>((std::min(to, size) + scale - 1) / scale, rendered);
  if (first < end) out[n++] = {first, end, first * scale, end * scale};
  const SInt32 covered = rendered * scale;
  if (covered < size && to > covered) out[n++] = {rendered - 1, rendered, covered, size};
  return n;
}

}  // namespace

int ReducedFrameCopies(const LongRect& shown, SInt32 imageWidth, SInt32 imageHeight, SInt32 scale,
                       ScaledCopy out[4]) {
  if (scale < 1) scale = 1;
  AxisSpan columns[2], rows[2];
  const int nc = ReducedSpans(shown.left, shown.right, imageWidth, scale, columns);
  const int nr = ReducedSpans(shown.top, shown.bottom, imageHeight, scale, rows);
  int n = 0;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c)
      out[n++] = {
          {columns[c].portFirst, rows[r].portFirst, columns[c].portEnd, rows[r].portEnd},
          {columns[c].imageFirst, rows[r].imageFirst, columns[c].imageEnd, rows[r].imageEnd}};
  return n;
}

float LimitZoom(float z, bool snap) {
  if (snap) {
    float r = kMaxZoom;
    while (r > z && r > kMinSnappedZoom) r *= 0.5f;
    return r;
  }
  if (!(z >= kMinZoom)) return kMinZoom;  // NaN included
  return z > kMaxZoom ? kMaxZoom : z;
}

float VariableZoomFactor(SInt32 percent) { return float(std::max<SInt32>(percent, 2)) * 0.01f; }

SInt32 VariableZoomPreset(float zoom) { return SInt32(double(zoom) * 100.0); }

double HitTolerance(float zoom) { return 1.4 / std::max(double(zoom), 1.0); }

LongRect ZoomedWindowBounds(const LongRect& window, SInt32 zoomedWidth, SInt32 zoomedHeight,
                            const LongRect& usable) {
  LongRect r;
  r.left = window.left;
  r.top = window.top;
  r.right = r.left + std::max(zoomedWidth + kWindowImageSlack, kMinWindowWidth);
  r.bottom = r.top + std::max(zoomedHeight + kWindowImageSlack, kMinWindowHeight);
  const bool inside = r.left >= usable.left && r.top >= usable.top && r.right <= usable.right &&
                      r.bottom <= usable.bottom;
  if (!inside) {
    r.right += usable.left - r.left;
    r.bottom += usable.top - r.top;
    r.left = usable.left;
    r.top = usable.top;
    r.right = std::min(r.right, usable.right);
    r.bottom = std::min(r.bottom, usable.bottom);
  }
  return r;
}

LongRect ClipViewGeometry::GetPlacedImage() const {
  return LongRect{mOriginH, mOriginV, mOriginH + mZoomed.right, mOriginV + mZoomed.bottom};
}

void ClipViewGeometry::SetFrameSize(SInt32 width, SInt32 height) {
  mFrameWidth = std::max<SInt32>(width, 0);
  mFrameHeight = std::max<SInt32>(height, 0);
  ScrollTo(mScrollH, mScrollV);
}

void ClipViewGeometry::Restore(float zoom, SInt32 originH, SInt32 originV, bool canvasShown) {
  mZoom = LimitZoom(zoom, false);
  mOriginH = originH;
  mOriginV = originV;
  mCanvasShown = canvasShown;
}

void ClipViewGeometry::Layout(const Rect& image, SInt32* movedH, SInt32* movedV) {
  if (movedH) *movedH = 0;
  if (movedV) *movedV = 0;
  SInt32 width = SInt32(image.right) - image.left, height = SInt32(image.bottom) - image.top;
  if (width <= 0 || height <= 0) return;
  if (mZoom != 1.0f) {
    width = Scaled(width, mZoom);
    height = Scaled(height, mZoom);
  }
  mZoomed = LongRect{0, 0, width, height};
  SInt32 left = std::max<SInt32>(mFrameWidth / 2 - width / 2, 0);
  SInt32 top = std::max<SInt32>(mFrameHeight / 2 - height / 2, 0);
  if (mCanvasShown && mCanvasMargin != 0) {
    left = std::max(left, mCanvasMargin);
    top = std::max(top, mCanvasMargin);
  }
  if (movedH) *movedH = left - mOriginH;
  if (movedV) *movedV = top - mOriginV;
  mOriginH = left;
  mOriginV = top;
  mImageWidth = 2 * left + width;
  mImageHeight = 2 * top + height;
  ScrollTo(mScrollH, mScrollV);
}

float ClipViewGeometry::ApplyZoom(float zoom, bool absolute, bool snap, const Rect& image) {
  const float z = LimitZoom(absolute ? zoom : zoom * mZoom, snap);
  const float ratio = z / mZoom;
  mZoom = z;
  Layout(image);
  return ratio;
}

float ClipViewGeometry::SetZoom(float zoom, bool absolute, bool snap, const Rect& image) {
  // The zoomed-image point under the frame's centre, measured from the image's corner (not from
  // the surface's, which would carry the old margin into the new zoom).
  const SInt32 centreH = mScrollH + mFrameWidth / 2 - mOriginH;
  const SInt32 centreV = mScrollV + mFrameHeight / 2 - mOriginV;
  const float ratio = ApplyZoom(zoom, absolute, snap, image);
  ScrollToImagePoint(SInt32(double(centreH) * ratio), SInt32(double(centreV) * ratio));
  return ratio;
}

void ClipViewGeometry::ScrollToImagePoint(SInt32 h, SInt32 v) {
  ScrollTo(mOriginH - mFrameWidth / 2 + h, mOriginV - mFrameHeight / 2 + v);
}

SInt32 ClipViewGeometry::MaxScrollH() const {
  return std::max<SInt32>(mImageWidth - mFrameWidth, 0);
}
SInt32 ClipViewGeometry::MaxScrollV() const {
  return std::max<SInt32>(mImageHeight - mFrameHeight, 0);
}

void ClipViewGeometry::ScrollTo(SInt32 h, SInt32 v) {
  mScrollH = std::clamp<SInt32>(h, 0, MaxScrollH());
  mScrollV = std::clamp<SInt32>(v, 0, MaxScrollV());
}

void ClipViewGeometry::ImageToView(SInt32& h, SInt32& v) const {
  h = SInt32(double(h) * mZoom + mOriginH);
  v = SInt32(double(v) * mZoom + mOriginV);
}

void ClipViewGeometry::ViewToImage(SInt32& h, SInt32& v) const {
  h = SInt32(double(h - mOriginH) / mZoom);
  v = SInt32(double(v - mOriginV) / mZoom);
}

void ClipViewGeometry::ViewToImageFloat(float& x, float& y) const {
  x = (x - float(mOriginH)) / mZoom;
  y = (y - float(mOriginV)) / mZoom;
}

LongRect ClipViewGeometry::ImageToViewRect(const LongRect& r) const {
  LongRect out = r;
  ImageToView(out.left, out.top);
  ImageToView(out.right, out.bottom);
  return out;
}

LongRect ClipViewGeometry::ViewToImageRect(const LongRect& r) const {
  LongRect out = r;
  ViewToImage(out.left, out.top);
  ViewToImage(out.right, out.bottom);
  return out;
}
