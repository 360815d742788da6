#include "app/tools/ViewTools.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "viewers/clip/ClipView.h"

namespace {

// A drag shorter than this, or a box no larger, is taken for a click.
constexpr UInt32 kLeastBoxTicks = 15;
constexpr SInt32 kLeastBoxSize = 9;

// The image pixel under a point of the canvas's frame (local coordinates).
Point PixelAt(FilmClass& canvas, Point local) {
  float x, y;
  canvas.LocalToImageFloat(local, x, y);
  return Point{SInt16(std::clamp(std::floor(y), -32768.0f, 32767.0f)),
               SInt16(std::clamp(std::floor(x), -32768.0f, 32767.0f))};
}

// The pointer is read as it waits: a source that plays back a drag moves on by its reads.
void WaitMouseUp(MouseSource& mouse, const LWindow* window) {
  while (mouse.StillDown()) {
    mouse.GetMouse(window);
    mouse.Pause();
  }
}

// True once the pointer has left the press point while the button is down; false at release.
bool MovedWhileDown(MouseSource& mouse, const LWindow* window, Point press) {
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(window);
    if (now.h != press.h || now.v != press.v) return true;
    mouse.Pause();
  }
  return false;
}

}  // namespace

bool ZoomAboutPixel(ClipView& view, float factor, Point pixel, bool snap) {
  const float old = view.GetZoom();
  view.SetZoom(factor, false, false, snap, true);
  const float zoom = view.GetZoom();
  if (zoom == old) return false;
  view.ScrollToImagePoint(SInt32(std::floor(double(pixel.h) * zoom)),
                          SInt32(std::floor(double(pixel.v) * zoom)));
  return true;
}

float BoxFitFactor(const ClipView& view, const Rect& box) {
  const ClipViewGeometry& g = view.GetGeometry();
  const float zoom = g.GetZoom();
  const float w = float(box.right - box.left) * zoom, h = float(box.bottom - box.top) * zoom;
  if (w <= 0 || h <= 0) return 1.0f;
  return std::min(float(g.GetFrameWidth()) / w, float(g.GetFrameHeight()) / h);
}

void MagnifyClick(FilmClass& canvas, const SMouseDownEvent& event, bool alt) {
  if (!canvas.HasClip()) return;
  MouseSource& mouse = GetMouseSource();
  const Point pixel = PixelAt(canvas, event.whereLocal);
  bool changed = false;
  if (alt) {
    changed = ZoomAboutPixel(canvas, 0.5f, pixel);
  } else if (!MovedWhileDown(mouse, canvas.GetWindow(), event.whereWindow)) {
    changed = ZoomAboutPixel(canvas, 2.0f, pixel);
  } else if (canvas.GetZoom() < kMaxZoom) {
    const UInt32 start = TickCount();
    const Rect box = canvas.TrackSelectionRect(event.whereWindow, false);
    const UInt32 ticks = TickCount() - start;
    const float zoom = canvas.GetZoom();
    const float w = float(box.right - box.left) * zoom, h = float(box.bottom - box.top) * zoom;
    if (ticks > kLeastBoxTicks && w > float(kLeastBoxSize) && h > float(kLeastBoxSize)) {
      const Point centre{SInt16(box.top + (box.bottom - box.top) / 2),
                         SInt16(box.left + (box.right - box.left) / 2)};
      changed = ZoomAboutPixel(canvas, BoxFitFactor(canvas, box), centre, false);
    } else {
      changed = ZoomAboutPixel(canvas, 2.0f, pixel);
    }
  }
  if (changed) canvas.DrawNowInWindow();
  WaitMouseUp(mouse, canvas.GetWindow());
}

namespace {

// The viewer region's outline is hidden while the hand moves the image, and its change flag kept.
class StHideViewerOutline {
 public:
  explicit StHideViewerOutline(FilmClass& canvas)
      : mCanvas(canvas),
        mRegion(canvas.GetViewerRegion() != nullptr),
        mChanged(canvas.IsViewerOutlineChanged()) {
    if (!mRegion) return;
    canvas.SetViewerOutlineChanged(false);
    canvas.SetViewerOutlineShown(false);
  }
  ~StHideViewerOutline() {
    if (!mRegion) return;
    mCanvas.SetViewerOutlineChanged(mChanged);
    mCanvas.SetViewerOutlineShown(true);
    mCanvas.Refresh();
  }
  StHideViewerOutline(const StHideViewerOutline&) = delete;
  StHideViewerOutline& operator=(const StHideViewerOutline&) = delete;

 private:
  FilmClass& mCanvas;
  bool mRegion, mChanged;
};

}  // namespace

void GrabClick(FilmClass& canvas, const SMouseDownEvent& event) {
  if (!canvas.HasClip()) return;
  StHideViewerOutline hidden(canvas);
  MouseSource& mouse = GetMouseSource();
  // The scroll follows the pointer's moves in the window's port, which scrolling does not move.
  Point last = event.whereWindow;
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(canvas.GetWindow());
    if (now.h != last.h || now.v != last.v) {
      canvas.ScrollBy(last.h - now.h, last.v - now.v);
      canvas.DrawNowInWindow();
      last = now;
    }
    mouse.Pause();
  }
}
