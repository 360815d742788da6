/*
 * Maps a clip's frames to pixels and uses that mapping to draw and edit the current curve's keys
 * in three stacked panes: a key strip, a show/hide strip and a timing graph. The panes look the
 * curve up afresh through PathListView for each draw or click, and take zoom and scroll from the
 * PathTime view that encloses them, so they stay aligned. Hit testing and key edits are free
 * functions over a curve and an axis, and the panes add mouse tracking, undo and redrawing around
 * them. An undo step has to be posted while the curve still holds its old state, with the change
 * count and the change notice following the edit. Key indices passed between functions are
 * 1-based, and 0 means no key.
 */
#include "app/rotosplines/PathTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/project/ProjectDoc.h"
#include "app/rotosplines/RotosplinePalette.h"
#include "app/shell/KeyState.h"
#include "app/tools/ToolRegistry.h"
#include "base/PStrings.h"
#include "comp/CompLayer.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "roto/CurveKeyEdits.h"
#include "roto/MultiCurves.h"
#include "ui/UIControls.h"
#include "viewers/clip/CanvasClipboard.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/FilmDoc.h"

// Leaves 5 pixels free at either end. With width 210 and 100 frames the scale is 2, so the first
// frame lands at 1 * 2 + 5 = 7 and the last at 100 * 2 + 5 = 205. Counting an empty clip as one
// frame avoids a division by zero.
KeyStripAxis KeyStripAxis::Of(SInt16 width, SInt32 firstFrame, SInt32 frameCount) {
  KeyStripAxis axis;
  axis.firstFrame = firstFrame;
  axis.scale = float(width - 10) / float(std::max<SInt32>(frameCount, 1));
  return axis;
}

// The first frame sits one whole step in from the margin, hence the + 1. Subtracting origin turns
// a position in the zoomed image into one in the visible pane.
float KeyStripAxis::FrameToView(SInt32 frame) const {
  return float(frame - firstFrame + 1) * scale + 5.0f - origin;
}

// Inverse of FrameToView, rounded to the nearest frame. At scale 2 and origin 0, pixels 6 and 7
// both give the first frame and 8 gives the second. The result is not limited to the clip: pixel 0
// gives three frames before the first, so callers must cope with numbers outside the range.
SInt32 KeyStripAxis::ViewToFrame(SInt16 h) const {
  // A pane of 10 pixels or less has no usable scale; returning early avoids dividing by zero or
  // running backwards.
  if (scale <= 0) return firstFrame;
  return SInt32(std::floor((float(h) + origin - 5.0f) / scale + 0.5f)) + firstFrame - 1;
}

// Half a frame's width, held to 2 or 3 pixels: scale 2 gives 1, raised to 2, and scale 10 gives 5,
// lowered to 3. Keys stay clickable when crowded, and the target does not outgrow the marker when
// zoomed in.
SInt16 KeyStripAxis::HitHalfWidth() const {
  return SInt16(std::clamp(SInt32(scale * 0.5f), SInt32(2), SInt32(3)));
}

// Unlike HitHalfWidth this has no upper limit, so when zoomed in nearly the whole width of a frame
// responds: scale 20 gives 10 pixels to either side.
SInt16 KeyStripAxis::ShowHideHalfWidth() const {
  return SInt16(std::max(SInt32(scale * 0.5f), SInt32(1)));
}

// Rounds to the nearest pixel. Hit tests, marquee selection and drag limits all compare these
// whole pixels.
SInt32 KeyStripAxis::Position(SInt32 frame) const {
  return SInt32(std::floor(FrameToView(frame) + 0.5f));
}

void FrameReadoutText(const KeyStripAxis& axis, SInt16 h, Str255 text) {
  StdStringToPStr(std::to_string(axis.ViewToFrame(h)), text);
}

// A factor that would take the zoom below 1 is divided out again, so the image is not made
// narrower than its pane.
void PathTimeZoom::ZoomBy(float factor) {
  zoom *= factor;
  if (zoom < 1.0f) zoom /= factor;
}

// The cap keeps the product within SInt16 before the cast; larger values would not fit.
SInt16 PathTimeZoom::ImageWidth(SInt16 frameWidth) const {
  return SInt16(std::min(float(frameWidth) * zoom, 32000.0f));
}

// Pixels of the image that do not fit in the pane: a 300 pixel pane at zoom 2 has a 600 pixel
// image and scrolls by up to 300. At zoom 1 the answer is 0.
SInt16 PathTimeZoom::MaxScroll(SInt16 frameWidth) const {
  return SInt16(std::max(ImageWidth(frameWidth) - frameWidth, 0));
}

// Needed after a change of zoom or of pane width, since either can lower the maximum below the
// current scroll.
void PathTimeZoom::ClampScroll(SInt16 frameWidth) {
  scroll = std::clamp(scroll, SInt16(0), MaxScroll(frameWidth));
}

// Keeps the same part of the image in the middle. With scroll 100, a 300 pixel pane and zoom 2,
// the centre is (100 + 150) / 2 = 125 unzoomed pixels; at zoom 4 the scroll becomes 125 * 4 - 150
// = 350. Near the ends ClampScroll wins and the centre shifts.
void PathTimeZoom::ZoomKeepingCentre(float factor, SInt16 frameWidth) {
  // Has to be taken before ZoomBy, because it divides by the old zoom.
  const SInt16 centre = SInt16(float(scroll + frameWidth / 2) / zoom);
  const float before = zoom;
  ZoomBy(factor);
  // Refused at 1: the view stays where it is.
  if (zoom == before) return;
  scroll = SInt16(SInt32(float(centre) * zoom) - frameWidth / 2);
  ClampScroll(frameWidth);
}

// Frames run along both axes: across is the time on the strip, up is the eased time. The height
// loses 15 pixels, 5 below and 10 above, where the frame labels go. With height 115 and 100
// frames, scaleUp is 1 and the last frame lies at 115 - 100 - 5 = 10.
TimingGraphAxis TimingGraphAxis::Of(SInt16 width, SInt16 height, SInt32 firstFrame,
                                    SInt32 frameCount) {
  TimingGraphAxis axis;
  axis.across = KeyStripAxis::Of(width, firstFrame, frameCount);
  axis.scaleUp = float(height - 15) / float(std::max<SInt32>(frameCount, 1));
  axis.bottom = height;
  return axis;
}

// Converts in place, from frames to pixels. View y grows downwards, so a later eased time is
// subtracted from the bottom. A point with x equal to y lies on the diagonal where the keys sit.
void TimingGraphAxis::FrameToView(float& x, float& y) const {
  const float first = float(across.firstFrame - 1);
  x = (x - first) * across.scale + 5.0f - across.origin;
  y = float(bottom) - (y - first) * scaleUp - 5.0f;
}

// Exact inverse of FrameToView apart from float rounding. Fractions of a frame are kept, because
// dragged handles need finer steps than whole frames. A scale of zero or less gives the frame
// before the first instead of dividing.
void TimingGraphAxis::ViewToFrame(float& x, float& y) const {
  const float first = float(across.firstFrame - 1);
  x = across.scale > 0 ? (x + across.origin - 5.0f) / across.scale + first : first;
  y = scaleUp > 0 ? (float(bottom) - 5.0f - y) / scaleUp + first : first;
}

// The parameters are copies, so the in-place conversion does not reach the caller. Clamping before
// the cast matters because a steep handle or a high zoom can put a point far outside SInt16.
Point TimingGraphAxis::FrameToPoint(float x, float y) const {
  FrameToView(x, y);
  auto round16 = [](float v) {
    return SInt16(std::clamp(std::floor(v + 0.5f), -32000.0f, 32000.0f));
  };
  // Point holds v before h, so y comes first.
  return Point{round16(y), round16(x)};
}

// A nonzero pinBottom fixes the vertical extent: Track then replaces every mouse v with it, and
// the horizontal movement alone shapes the rectangle. Zero leaves the marquee free in both
// directions.
void CMarquee::Begin(Point start, SInt16 pinBottom) {
  mPinBottom = pinBottom;
  mAnchor = mCurrent = start;
  Normalise();
}

// Returns whether the rectangle changed, so callers can skip redrawing. With a pinned bottom the
// first call usually reports a change even for a still mouse, since it moves v from the start
// point to the pin.
bool CMarquee::Track(Point mouse) {
  if (mPinBottom != 0) mouse.v = mPinBottom;
  if (mouse.h == mCurrent.h && mouse.v == mCurrent.v) return false;
  mCurrent = mouse;
  Normalise();
  return true;
}

// Orders the corners whichever way the mouse was dragged. Right and bottom are exclusive, so the +
// 1 takes in the pixel under the mouse: a marquee begun and held at h 40 covers 40 up to 41 rather
// than nothing.
void CMarquee::Normalise() {
  mRect.left = std::min(mAnchor.h, mCurrent.h);
  mRect.right = SInt16(std::max(mAnchor.h, mCurrent.h) + 1);
  mRect.top = std::min(mAnchor.v, mCurrent.v);
  mRect.bottom = SInt16(std::max(mAnchor.v, mCurrent.v) + 1);
}

// Returns the 1-based index of the first key in range, or 0. The range is half open: with half
// width 2 a click at 50 hits keys at 48 to 51. Where keys overlap, the earlier one wins, as it
// does in ClickKeyStrip, and KeyFrameTimeView::ClickSelf depends on both choosing the same key.
SInt32 FindHitKey(const CurveClass& curve, const KeyStripAxis& axis, SInt16 h) {
  const SInt16 half = axis.HitHalfWidth();
  for (SInt32 i = 1; i <= curve.CountKeys(); ++i) {
    const SInt32 x = axis.Position(curve.GetKeys()[size_t(i - 1)].frame);
    if (x >= h - half && x < h + half) return i;
  }
  return 0;
}

// Replaces the selection: keys in [left, right) are selected and the others are deselected. Both
// bounds are view pixels on the same scrolled axis as Position. The result says whether any key's
// state differed. Locking is left to the caller.
bool SelectKeysInSpan(CurveClass& curve, const KeyStripAxis& axis, SInt32 left, SInt32 right) {
  bool changed = false;
  for (SInt32 i = 1; i <= curve.CountKeys(); ++i) {
    CurveKeyFrame& key = *curve.GetKey(i);
    const SInt32 x = axis.Position(key.frame);
    const UInt8 in = x >= left && x < right ? 1 : 0;
    changed = changed || key.selected != in;
    key.selected = in;
  }
  return changed;
}

// Toggles the first key within reach and reports whether one was toggled. It neither posts undo
// nor bumps the change count; the strip's ClickSelf does both.
bool ClickShowHideStrip(CurveClass& curve, const KeyStripAxis& axis, SInt16 h) {
  if (curve.IsLocked()) return false;
  const SInt16 half = axis.ShowHideHalfWidth();
  for (SInt32 i = 1; i <= curve.CountKeys(); ++i) {
    CurveKeyFrame& key = *curve.GetKey(i);
    const SInt32 x = axis.Position(key.frame);
    if (x < h - half || x >= h + half) continue;
    key.shown = key.shown ? 0 : 1;
    return true;
  }
  return false;
}

namespace {

// The slope of the timing curve where a tangent meets its key: the tangent in frames over the
// segment's length (the easing works on the segment's fraction).
float TangentSlope(float tangent, SInt32 from, SInt32 to) {
  // Subtracting as doubles avoids SInt32 overflow for keys far apart. A tangent of 5 over keys 10
  // and 20 gives slope 0.5, and two keys on one frame give 0 instead of a division by zero.
  const float span = float(double(to) - double(from));
  return span != 0 ? tangent / span : 0.0f;
}

// Where the handle of a tangent of slope s at (x, y) ends, forward or back.
void HandleEnd(float x, float y, float s, bool forward, float& ex, float& ey) {
  // Makes every handle the same length in frames whatever its slope. For s = 0.75 the root is
  // 1.25, so the handle runs 0.8 of the length across and 0.6 up.
  const float d = kTimingHandleLength / std::sqrt(s * s + 1.0f);
  ex = forward ? x + d : x - d;
  ey = forward ? y + s * d : y - s * d;
}

// A 7 by 7 pixel square around the handle's end.
bool Near(Point p, Point at) { return std::abs(p.h - at.h) <= 3 && std::abs(p.v - at.v) <= 3; }

}  // namespace

// The order of the loops sets which handle wins where several overlap: outgoing tangent, incoming
// tangent, end of the control's slope, control point. Positions are computed with the same helpers
// as the drawing, so what is drawn is what can be grabbed. The returned key index is 1-based; for
// the control handles it names the key that starts the segment.
TimingHandle FindTimingHandle(const CurveClass& curve, const TimingGraphAxis& axis, Point at) {
  const std::vector<CurveKeyFrame>& keys = curve.GetKeys();
  const SInt32 n = SInt32(keys.size());
  TimingHandle none;
  auto keyAt = [&](SInt32 i) -> const CurveKeyFrame& { return keys[size_t(i - 1)]; };
  // Each kind of handle is tested in turn; a hit on a handle its segment does not show ends
  // that kind's test and lets the next kind try.
  for (SInt32 i = 1; i < n; ++i) {
    const CurveKeyFrame& k = keyAt(i);
    float ex, ey;
    const float f = float(k.frame);
    HandleEnd(f, f, TangentSlope(k.easeOut, k.frame, keyAt(i + 1).frame), true, ex, ey);
    if (!Near(axis.FrameToPoint(ex, ey), at)) continue;
    if (k.interpolation == kInterpolateHermite) return {TimingHandle::OutTangent, i};
    break;
  }
  // An incoming tangent belongs to the segment before its key, so the loop starts at 2 and the
  // previous key's interpolation decides whether the handle shows.
  for (SInt32 i = 2; i <= n; ++i) {
    const CurveKeyFrame& k = keyAt(i);
    float ex, ey;
    const float f = float(k.frame);
    HandleEnd(f, f, TangentSlope(k.easeIn, keyAt(i - 1).frame, k.frame), false, ex, ey);
    if (!Near(axis.FrameToPoint(ex, ey), at)) continue;
    if (keyAt(i - 1).interpolation == kInterpolateHermite) return {TimingHandle::InTangent, i};
    break;
  }
  // The control is stored as fractions of the segment and applied to both axes. Between keys at 10
  // and 20, bezierX 0.25 and bezierY 0.5 put it at (12.5, 15).
  auto control = [&](SInt32 i, float& cx, float& cy) {
    const float f0 = float(keyAt(i).frame), f1 = float(keyAt(i + 1).frame);
    cx = f0 + (f1 - f0) * keyAt(i).bezierX;
    cy = f0 + (f1 - f0) * keyAt(i).bezierY;
  };
  for (SInt32 i = 1; i < n; ++i) {
    float cx, cy, ex, ey;
    control(i, cx, cy);
    HandleEnd(cx, cy, keyAt(i).bezierSlope, true, ex, ey);
    if (!Near(axis.FrameToPoint(ex, ey), at)) continue;
    if (keyAt(i).interpolation == kInterpolateBezier) return {TimingHandle::ControlSlope, i};
    break;
  }
  for (SInt32 i = 1; i < n; ++i) {
    float cx, cy;
    control(i, cx, cy);
    if (!Near(axis.FrameToPoint(cx, cy), at)) continue;
    if (keyAt(i).interpolation == kInterpolateBezier) return {TimingHandle::ControlPoint, i};
    break;
  }
  return none;
}

// Moves one handle to (x, y), given in frames rather than pixels. False means the position was
// refused or the curve is locked. It works on the key directly, and the caller posts undo and
// bumps the change count.
bool DragTimingHandle(CurveClass& curve, const TimingHandle& handle, float x, float y) {
  if (curve.IsLocked()) return false;
  const SInt32 n = curve.CountKeys();
  CurveKeyFrame* key = curve.GetKey(handle.key);
  if (key == nullptr) return false;
  const float f = float(key->frame);
  switch (handle.kind) {
    case TimingHandle::OutTangent: {
      // Needs a following key and a pointer right of this one. Written as a negated comparison,
      // the test also refuses a NaN, and it keeps the divisor below from being zero.
      if (handle.key >= n || !(x > f)) return false;
      const float span = float(double(curve.GetKey(handle.key + 1)->frame) - double(key->frame));
      // The stored tangent is slope times segment length, the inverse of TangentSlope. For keys at
      // 10 and 20 with the pointer at (14, 12), the slope is 2 / 4 = 0.5 and easeOut becomes 5.
      key->easeOut = (y - f) / (x - f) * span;
      return true;
    }
    case TimingHandle::InTangent: {
      if (handle.key < 2 || !(x < f)) return false;
      const float span = float(double(key->frame) - double(curve.GetKey(handle.key - 1)->frame));
      // Both differences are negative for a pointer below and left of the key, so the slope is
      // positive: from a key at 20 with the previous at 10, the pointer at (16, 18) gives -2 / -4
      // * 10 = 5.
      key->easeIn = (y - f) / (x - f) * span;
      return true;
    }
    case TimingHandle::ControlSlope:
    case TimingHandle::ControlPoint: {
      if (handle.key >= n) return false;
      const float f1 = float(curve.GetKey(handle.key + 1)->frame), span = f1 - f;
      if (!(span > 0)) return false;
      const float cx = f + span * key->bezierX, cy = f + span * key->bezierY;
      if (handle.kind == TimingHandle::ControlSlope) {
        // The pointer is held just right of and above the control point. At ordinary frame numbers
        // this avoids a zero divisor, and a drag behind the control gives a very steep or very
        // flat slope instead of a negative one.
        x = std::max(x, cx + 0.01f);
        y = std::max(y, cy + 0.01f);
        return SetBezierControl(*key, key->bezierX, key->bezierY, (y - cy) / (x - cx));
      }
      // The control stays inside the segment's square, so both fractions lie between 0 and 1.
      // Outside it nothing changes and the handle waits at its last valid place.
      if (x < f || x > f1 || y < f || y > f1) return false;
      return SetBezierControl(*key, (x - f) / span, (y - f) / span, key->bezierSlope);
    }
    case TimingHandle::None:
      break;
  }
  return false;
}

// Shared by the key strip and the timing graph, so a key has the same shape in both. Any code not
// listed is drawn as a plain rectangle.
KeyMarker MarkerOfInterpolation(SInt32 code) {
  switch (code) {
    case kInterpolateLinear:
      return KeyMarker::RoundRect;
    case kInterpolateHermite:
    case 4:
    case kInterpolateBezier:
      return KeyMarker::Oval;
    default:
      return KeyMarker::Rect;
  }
}

// A key's interpolation describes the segment that starts at it. The change count goes up once for
// the whole edit, and not at all if no key is selected. Undo has to be posted beforehand by the
// caller.
bool SetInterpolationOfSelectedKeys(CurveClass& curve, SInt32 kind) {
  if (curve.IsLocked()) return false;
  bool any = false;
  for (SInt32 i = 1; i <= curve.CountKeys(); ++i) {
    CurveKeyFrame* key = curve.GetKey(i);
    if (key->selected == 0) continue;
    key->interpolation = kind;
    any = true;
  }
  if (any) curve.BumpChangeCount();
  return any;
}

// Selection rules: Shift toggles the key that was hit, a plain click selects it alone, and a plain
// miss clears the selection. A Shift miss changes nothing. The result tells whether a key was hit,
// not whether the selection changed.
bool ClickKeyStrip(CurveClass& curve, const KeyStripAxis& axis, SInt16 h, bool shift) {
  if (curve.IsLocked()) return false;
  const SInt16 half = axis.HitHalfWidth();
  // Must stay the same test as in FindHitKey, or the strip would select one key and drag another.
  auto hit = [&](const CurveKeyFrame& k) {
    const SInt32 x = SInt32(std::floor(axis.FrameToView(k.frame) + 0.5f));
    return x >= h - half && x < h + half;
  };
  for (SInt32 i = 1; i <= curve.CountKeys(); ++i) {
    CurveKeyFrame& key = *curve.GetKey(i);
    if (!hit(key)) continue;
    if (shift) {
      // A plain click on a key that is already selected leaves the whole selection alone, so that
      // a group can be dragged by any of its keys.
      key.selected = key.selected ? 0 : 1;
    } else if (!key.selected) {
      for (SInt32 j = 1; j <= curve.CountKeys(); ++j) curve.GetKey(j)->selected = j == i;
    }
    return true;
  }
  if (!shift)
    for (SInt32 j = 1; j <= curve.CountKeys(); ++j) curve.GetKey(j)->selected = 0;
  return false;
}

namespace {

// The clip the shown layer takes its frames from: its first frame and its number of frames.
bool LayerFrames(const CompLayer& layer, SInt32& first, SInt32& count) {
  const ClipFrameSource* clip = layer.GetInputNode().GetClip();
  if (clip == nullptr || clip->GetFrameCount() <= 0) return false;
  first = clip->GetFirstFrameNumber();
  count = clip->GetFrameCount();
  return true;
}

}  // namespace

// On failure the axis is not written, but curve may still be non-null, for example when the layer
// has no clip. Callers must go by the result and not by the pointer.
bool GetShownCurveAxis(SInt16 width, KeyStripAxis& axis, CurveClass*& curve) {
  PathListView* list = PathListView::GetInstance();
  CompLayer* layer = list != nullptr ? list->GetLayer() : nullptr;
  MultiCurves* set = layer != nullptr ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  curve = set != nullptr ? set->GetCurrentCurve() : nullptr;
  SInt32 first = 0, count = 0;
  // A non-null curve implies a non-null layer, so the order of the two tests makes the dereference
  // valid.
  if (curve == nullptr || !LayerFrames(*layer, first, count)) return false;
  axis = KeyStripAxis::Of(width, first, count);
  return true;
}

namespace {

// A strip's axis over its zoomed width, scrolled as its path time is.
bool GetStripAxis(const LPane& strip, KeyStripAxis& axis, CurveClass*& curve) {
  const PathTimeZoom* zoom = PathTime::ZoomOf(strip);
  const SInt16 width = zoom != nullptr ? zoom->ImageWidth(strip.GetWidth()) : strip.GetWidth();
  if (!GetShownCurveAxis(width, axis, curve)) return false;
  if (zoom != nullptr) axis.origin = float(zoom->scroll);
  return true;
}

// One undo step of the shown layer's current curve, before it changes.
void PostShownCurveUndo(CurveClass* curve) {
  PathListView* list = PathListView::GetInstance();
  MultiCurves* set = list != nullptr ? list->GetSet() : nullptr;
  if (set != nullptr) list->PostCurveUndo(set->GetCurveIndex(curve));
}

void ShownCurveChanged() {
  if (PathListView* list = PathListView::GetInstance()) list->NotifyChanged();
}

// The other strips and the graph show the same keys.
void RefreshPathTime(const LPane& strip) {
  for (LView* view = strip.GetSuperView(); view != nullptr; view = view->GetSuperView())
    if (view->GetClassID() == PathTime::class_ID) {
      view->Refresh();
      return;
    }
}

// Waits for the button's release or for the mouse to leave the click's pixel.
bool MovedBeforeRelease(const LPane& pane, Point whereLocal) {
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    Point at = mouse.GetMouse(pane.GetWindow());
    pane.PortToLocalPoint(at);
    if (at.h != whereLocal.h || at.v != whereLocal.v) return true;
    mouse.Pause();
  }
  return false;
}

void DrawMarker(const Rect& box, KeyMarker marker, bool filled) {
  switch (marker) {
    case KeyMarker::RoundRect:
      filled ? PaintRoundRect(&box, 4, 4) : FrameRoundRect(&box, 4, 4);
      break;
    case KeyMarker::Oval:
      filled ? PaintOval(&box) : FrameOval(&box);
      break;
    case KeyMarker::Rect:
      filled ? PaintRect(&box) : MacFrameRect(&box);
      break;
  }
}

Rect MarkerBox(float x, SInt16 top) {
  // A 7 by 7 box centred on the key, since Rect takes top, left, bottom, right with the last two
  // exclusive: x = 50 spans 47 up to 54.
  return Rect{SInt16(top + 3), SInt16(SInt32(x - 3)), SInt16(top + 10), SInt16(SInt32(x + 4))};
}

}  // namespace

// Lets a strip, which is a view and no commander, take part in the target chain. Commands, their
// status and key presses go to the strip first, and what it declines falls back to LCommander. The
// strip must outlive this object, as it is held by reference.
class KeyFrameTimeView::Commander : public LCommander {
 public:
  Commander(KeyFrameTimeView& strip, LCommander* super) : LCommander(super), mStrip(strip) {}
  bool ObeyCommand(CommandT command, void* ioParam) override {
    return mStrip.ObeyCommand(command) || LCommander::ObeyCommand(command, ioParam);
  }
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override {
    if (!mStrip.FindCommandStatus(command, outEnabled))
      LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
  bool HandleKeyPress(const EventRecord& event) override {
    return mStrip.HandleKeyPress(event) || LCommander::HandleKeyPress(event);
  }
  // The strip's grey shows who takes the Edit commands.
  void BeTarget() override { mStrip.Refresh(); }
  void DontBeTarget() override { mStrip.Refresh(); }

 private:
  KeyFrameTimeView& mStrip;
};

KeyFrameTimeView::KeyFrameTimeView(const SPaneInfo& info) : LView(info) {}

KeyFrameTimeView::~KeyFrameTimeView() {
  // The watch tells whether the commander still exists. If it has already been destroyed
  // elsewhere, mCommander dangles and deleting it would free it twice.
  if (mCommanderWatch && mCommanderWatch->Get() != nullptr) delete mCommander;
}

bool KeyFrameTimeView::IsTarget() const {
  // The watch has to be tested before mCommander is touched, for the same reason as in the
  // destructor.
  return mCommanderWatch && mCommanderWatch->Get() != nullptr && mCommander->IsTarget();
}

// Creates the commander on first use, or again if the last one is gone. The project document may
// have changed since, so an existing commander is hung under the current one before it takes the
// target. Without a document the strip cannot become the target.
void KeyFrameTimeView::BecomeTarget() {
  LCommander* super = ProjectDocument();
  if (super == nullptr) return;
  if (!mCommanderWatch || mCommanderWatch->Get() == nullptr) {
    mCommander = new Commander(*this, super);
    mCommanderWatch = std::make_unique<StCommanderWatch>(mCommander);
  } else if (mCommander->GetSuperCommander() != super) {
    mCommander->SetSuperCommander(super);
  }
  if (!mCommander->IsTarget()) LCommander::SwitchTarget(mCommander);
}

bool KeyFrameTimeView::GetAxis(KeyStripAxis& axis, CurveClass*& curve) const {
  return GetStripAxis(*this, axis, curve);
}

void KeyFrameTimeView::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  // Grey while the strip takes the Edit commands.
  const RGBColor back = IsTarget() ? RGBColor{50000, 50000, 50000} : RGBColor{65535, 65535, 65535};
  const RGBColor black{0, 0, 0};
  RGBBackColor(&back);
  RGBForeColor(&black);
  EraseRect(&frame);
  MoveTo(frame.left, frame.top);
  MacLineTo(SInt16(frame.right - 1), frame.top);
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (GetAxis(axis, curve)) {
    for (const CurveKeyFrame& key : curve->GetKeys()) {
      const Rect box = MarkerBox(axis.FrameToView(key.frame) + float(frame.left), frame.top);
      // Clears what lies beneath, so a hollow marker that overlaps an earlier key does not show
      // that key through it.
      EraseRect(&box);
      DrawMarker(box, MarkerOfInterpolation(key.interpolation), key.selected != 0);
    }
    // While dragging, the keys stay where they are and outlines one pixel larger show where the
    // selected ones would go. The keys themselves move after the release.
    if (mDragging)
      for (const CurveKeyFrame& key : curve->GetKeys()) {
        if (!key.selected) continue;
        Rect box =
            MarkerBox(axis.FrameToView(key.frame) + float(frame.left + mDragOffset), frame.top);
        MacInsetRect(&box, -1, -1);
        MacFrameRect(&box);
      }
  }
  if (mMarqueeShown) {
    Rect r = mMarquee.GetRect();
    // The marquee is kept in the strip's own coordinates and must be shifted to where the frame
    // lies.
    MacOffsetRect(&r, frame.left, frame.top);
    const RGBColor grey{20000, 20000, 20000};
    RGBForeColor(&grey);
    MacFrameRect(&r);
    RGBForeColor(&black);
  }
}

// Used inside the tracking loops, which do not return to the event loop before the button is
// released and so cannot wait for an ordinary update.
void KeyFrameTimeView::DrawNow() {
  StFocusPane focus(*this);
  Draw(nullptr);
}

// Any click first makes the strip the target for Edit commands. On a key it selects and may drag,
// and a Control-click on an empty place adds a key. Otherwise a drag runs the marquee and a plain
// click clears the selection. Selecting alone posts no undo step.
void KeyFrameTimeView::ClickSelf(const SMouseDownEvent& event) {
  if (!IsTarget()) BecomeTarget();
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve) || curve->IsLocked()) {
    Refresh();
    return;
  }
  const bool shift = (event.macEvent.modifiers & shiftKey) != 0;
  const SInt16 h = event.whereLocal.h;
  // Found before ClickKeyStrip runs. That call changes selection flags and not the keys' order, so
  // the index stays valid afterwards.
  const SInt32 index = FindHitKey(*curve, axis, h);
  if (index != 0) {
    ClickKeyStrip(*curve, axis, h, shift);
    DrawNow();
    // A Shift-click that took the key out of the selection never drags.
    if (curve->GetKey(index)->selected && MovedBeforeRelease(*this, event.whereLocal))
      DragSelectedKeys(event, index);
  } else if (IsControlKeyDown()) {
    const SInt32 frame = axis.ViewToFrame(h);
    PostShownCurveUndo(curve);
    if (curve->EnsureKeyAt(frame)) {
      curve->BumpChangeCount();
      ShownCurveChanged();
    }
  } else if (MovedBeforeRelease(*this, event.whereLocal)) {
    // The marquee replaces the selection, with or without Shift.
    RunMarquee(h);
  } else if (!shift) {
    ClickKeyStrip(*curve, axis, h, false);
  }
  Refresh();
  RefreshPathTime(*this);
}

// Tracks the outlines, then moves all selected keys by one whole number of frames on release. The
// curve is not changed inside the loop, so a cancelled drag needs no undoing.
void KeyFrameTimeView::DragSelectedKeys(const SMouseDownEvent& event, SInt32 index) {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve)) return;
  // The outlines stay inside the zoomed strip: the offset is held to what the outermost keys
  // allow.
  const PathTimeZoom* zoom = PathTime::ZoomOf(*this);
  const SInt32 origin = SInt32(axis.origin);
  const SInt32 width = zoom != nullptr ? zoom->ImageWidth(GetWidth()) : GetWidth();
  // Limits are worked out in image pixels, hence the added origin, so keys scrolled out of sight
  // count too. In a 300 pixel image with selected keys at 40 and 200, the offset may run from -40
  // to 99.
  SInt32 lowest = width, highest = 0;
  for (const CurveKeyFrame& key : curve->GetKeys())
    if (key.selected) {
      lowest = std::min(lowest, axis.Position(key.frame) + origin);
      highest = std::max(highest, axis.Position(key.frame) + origin);
    }
  const SInt32 minOffset = -lowest, maxOffset = width - 1 - highest;
  // Also needed because std::clamp requires its lower bound not to exceed its upper one.
  if (minOffset > maxOffset) return;  // keys beyond the clip's frames
  MouseSource& mouse = GetMouseSource();
  Point at = event.whereLocal;
  mDragging = true;
  mDragOffset = 0;
  while (mouse.StillDown()) {
    at = mouse.GetMouse(GetWindow());
    PortToLocalPoint(at);
    const SInt16 offset =
        SInt16(std::clamp<SInt32>(at.h - event.whereLocal.h, minOffset, maxOffset));
    if (offset != mDragOffset) {
      mDragOffset = offset;
      DrawNow();
    }
    mouse.Pause();
  }
  mDragging = false;
  const SInt16 offset = mDragOffset;
  mDragOffset = 0;
  // Let go away from the strip: the drag is cancelled.
  if (offset == 0 || at.v < 0 || at.v >= GetHeight()) return;
  // The distance is measured from the key that was grabbed to the frame under the shifted click.
  // Grabbing the key at 20 and letting go over frame 25 moves every selected key by 5.
  const SInt32 frame = axis.ViewToFrame(SInt16(event.whereLocal.h + offset));
  const SInt32 delta = frame - curve->GetKey(index)->frame;
  // Checked before the undo is posted, so a drag that ends on the same frame leaves no empty step.
  if (delta == 0) return;
  PostShownCurveUndo(curve);
  MoveSelectedKeys(*curve, delta, axis.firstFrame);
  ShownCurveChanged();
}

// Selects live while the mouse moves. The marquee and the key positions share the pane's scrolled
// coordinates, so they can be compared directly.
void KeyFrameTimeView::RunMarquee(SInt16 h) {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve)) return;
  // Only the marquee's width counts: it always spans the strip's height.
  mMarquee.Begin(Point{1, h}, SInt16(GetHeight() - 2));
  mMarqueeShown = true;
  MouseSource& mouse = GetMouseSource();
  auto select = [&] {
    const Rect& r = mMarquee.GetRect();
    SelectKeysInSpan(*curve, axis, r.left, r.right);
    DrawNow();
  };
  // Runs once before any tracking, so keys outside the starting column are deselected at once.
  select();
  while (mouse.StillDown()) {
    Point at = mouse.GetMouse(GetWindow());
    PortToLocalPoint(at);
    if (mMarquee.Track(at)) select();
    mouse.Pause();
  }
  mMarqueeShown = false;
}

bool KeyFrameTimeView::HasSelection() const {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve)) return false;
  for (const CurveKeyFrame& key : curve->GetKeys())
    if (key.selected) return true;
  return false;
}

// Changes selection flags only, so it posts no undo and does not bump the change count.
void KeyFrameTimeView::SelectAll(bool select) {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve) || curve->IsLocked()) return;
  for (SInt32 i = 1; i <= curve->CountKeys(); ++i) curve->GetKey(i)->selected = select ? 1 : 0;
  Refresh();
  RefreshPathTime(*this);
}

// Allowed on a locked curve, since the keys are only read. A curve without keys leaves the
// clipboard as it was.
void KeyFrameTimeView::Copy() {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve) || curve->CountKeys() == 0) return;
  CanvasClipboard::Clear();
  CanvasClipboard::Put(kKeyClipboardKind, FlattenSelectedKeys(*curve));
}

// Requires a selection, so no empty undo step is made. The order matters: undo first, then the
// copy while the keys still exist, then the removal.
void KeyFrameTimeView::Cut() {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve) || curve->IsLocked() || !HasSelection()) return;
  PostShownCurveUndo(curve);
  Copy();
  // Runs backwards because removing a key shifts the later ones down. With keys 2 and 3 selected,
  // going forwards would remove 2, turn the old 3 into 2 and skip it.
  for (SInt32 i = curve->CountKeys(); i >= 1; --i)
    if (curve->GetKey(i)->selected) curve->RemoveKey(i);
  curve->BumpChangeCount();
  ShownCurveChanged();
  Refresh();
  RefreshPathTime(*this);
}

// The keys go in at the current frame of the layer's canvas, or at the clip's first frame when
// there is no canvas. The change count and the notice follow only if at least one key was pasted.
void KeyFrameTimeView::Paste() {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  const std::vector<UInt8>* block = CanvasClipboard::Get(kKeyClipboardKind);
  if (block == nullptr || !GetAxis(axis, curve) || curve->IsLocked()) return;
  PathListView* list = PathListView::GetInstance();
  FilmClass* canvas = list != nullptr ? list->GetLayerCanvas() : nullptr;
  const SInt32 at = canvas != nullptr ? canvas->GetCurrentFrame() : axis.firstFrame;
  PostShownCurveUndo(curve);
  const std::vector<UInt8> bytes = *block;  // the clipboard may change while the keys go in
  if (PasteKeyBlock(*curve, bytes.data(), bytes.size(), at) > 0) {
    curve->BumpChangeCount();
    ShownCurveChanged();
  }
  Refresh();
  RefreshPathTime(*this);
}

// True means the command was taken, even if it had nothing to do; false lets the commander pass it
// on. Clear acts as Cut, so it also fills the clipboard.
bool KeyFrameTimeView::ObeyCommand(CommandT command) {
  switch (command) {
    case cmd_Cut:
    case cmd_FilmClear:
      Cut();
      return true;
    case cmd_Copy:
      Copy();
      return true;
    case cmd_Paste:
      Paste();
      return true;
    case cmd_SelectAll:
      SelectAll(true);
      return true;
    default:
      return false;
  }
}

// The result says whether the command belongs to the strip, while outEnabled says whether it can
// be used now. Locking is not considered here; the edits test it themselves.
bool KeyFrameTimeView::FindCommandStatus(CommandT command, Boolean& outEnabled) const {
  switch (command) {
    case cmd_Cut:
    case cmd_Copy:
    case cmd_FilmClear:
      outEnabled = HasSelection();
      return true;
    case cmd_Paste:
      outEnabled = CanvasClipboard::Has(kKeyClipboardKind);
      return true;
    case cmd_SelectAll:
      outEnabled = true;
      return true;
    default:
      return false;
  }
}

bool KeyFrameTimeView::HandleKeyPress(const EventRecord& event) {
  // The low byte of a key event's message is the character code, and 8 is backspace. Other keys
  // are passed on.
  if (UInt8(event.message & 0xFF) != 8) return false;
  Cut();
  return true;
}

void KeyFrameTimeShowHideView::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  const RGBColor white{65535, 65535, 65535}, black{0, 0, 0};
  RGBBackColor(&white);
  RGBForeColor(&black);
  EraseRect(&frame);
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetStripAxis(*this, axis, curve)) return;
  for (const CurveKeyFrame& key : curve->GetKeys()) {
    const Rect box = MarkerBox(axis.FrameToView(key.frame) + float(frame.left), frame.top);
    MacFrameRect(&box);
    // Shown keys get a box with a cross and hidden ones an empty box. The ends stop a pixel short
    // of right and bottom because the QuickDraw pen paints below and to the right of its position.
    if (!key.shown) continue;
    MoveTo(box.left, box.top);
    MacLineTo(SInt16(box.right - 1), SInt16(box.bottom - 1));
    MoveTo(SInt16(box.right - 1), box.top);
    MacLineTo(box.left, SInt16(box.bottom - 1));
  }
}

// The click is applied first to learn whether it hits a key, then taken back so the undo step
// records the old flags, then applied again. A miss returns early and leaves no undo step.
void KeyFrameTimeShowHideView::ClickSelf(const SMouseDownEvent& event) {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetStripAxis(*this, axis, curve) || curve->IsLocked()) return;
  // A hidden key's shape is still the curve's: one undo step, as every other key edit.
  std::vector<UInt8> before;
  for (const CurveKeyFrame& key : curve->GetKeys()) before.push_back(key.shown);
  if (!ClickShowHideStrip(*curve, axis, event.whereLocal.h)) return;
  std::vector<UInt8> after;
  for (SInt32 i = 1; i <= curve->CountKeys(); ++i) {
    after.push_back(curve->GetKey(i)->shown);
    curve->GetKey(i)->shown = before[size_t(i - 1)];
  }
  PostShownCurveUndo(curve);
  for (SInt32 i = 1; i <= curve->CountKeys(); ++i) curve->GetKey(i)->shown = after[size_t(i - 1)];
  curve->BumpChangeCount();
  ShownCurveChanged();
  Refresh();
}

namespace {

// The timing graph's axes over the shown curve; false without one or with fewer than 2 frames.
bool GraphAxis(const LPane& view, TimingGraphAxis& axis, CurveClass*& curve) {
  KeyStripAxis across;
  if (!GetStripAxis(view, across, curve)) return false;
  // Not tested for null, because GetStripAxis succeeds only with a list and a layer.
  PathListView* list = PathListView::GetInstance();
  SInt32 first = 0, count = 0;
  if (!LayerFrames(*list->GetLayer(), first, count)) return false;
  axis = TimingGraphAxis::Of(view.GetWidth(), view.GetHeight(), first, count);
  axis.across = across;  // zoomed and scrolled with the strips
  return true;
}

// Answers 0 when there is no list, layer or clip, so callers can use it without checks of their
// own.
SInt32 GraphFrameCount(const LPane&) {
  PathListView* list = PathListView::GetInstance();
  SInt32 first = 0, count = 0;
  if (list == nullptr || list->GetLayer() == nullptr ||
      !LayerFrames(*list->GetLayer(), first, count))
    return 0;
  return count;
}

// Paints a square at the handle's base, a line and a dot at its end. The base and slope are in
// frames; origin is the pane's top left corner, added after the conversion to pixels.
void DrawHandle(const TimingGraphAxis& axis, const Point& origin, float x, float y, float s,
                bool forward) {
  Point p = axis.FrameToPoint(x, y);
  float ex, ey;
  HandleEnd(x, y, s, forward, ex, ey);
  Point e = axis.FrameToPoint(ex, ey);
  p.h += origin.h;
  p.v += origin.v;
  e.h += origin.h;
  e.v += origin.v;
  const Rect square{SInt16(p.v - 2), SInt16(p.h - 2), SInt16(p.v + 2), SInt16(p.h + 2)};
  PaintRoundRect(&square, 1, 1);
  MoveTo(p.h, p.v);
  MacLineTo(e.h, e.v);
  const Rect dot{SInt16(e.v - 2), SInt16(e.h - 2), SInt16(e.v + 2), SInt16(e.h + 2)};
  PaintOval(&dot);
}

}  // namespace

// Paints in layers: ticks, key columns and labels, the eased curve with its handles, the key
// markers, and last the current frame's line. The horizontal direction is time and the vertical
// one is the eased time.
void PathTimeView::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  const RGBColor white{65535, 65535, 65535}, black{0, 0, 0}, tick{55000, 55000, 55000};
  RGBBackColor(&white);
  RGBForeColor(&black);
  EraseRect(&frame);
  TimingGraphAxis axis;
  CurveClass* curve = nullptr;
  // With no curve or clip the graph shows just the diagonal, the picture of unchanged timing.
  if (!GraphAxis(*this, axis, curve)) {
    MoveTo(frame.left, SInt16(frame.bottom - 1));
    MacLineTo(SInt16(frame.right - 1), frame.top);
    return;
  }
  const Point origin{frame.top, frame.left};
  const SInt32 frames = GraphFrameCount(*this);
  // Every frame's tick along the bottom, every fifth one up to the label band.
  RGBForeColor(&tick);
  // f counts from the clip's start and is not the frame number: in a clip that begins at 100 the
  // tall ticks stand at 104, 109 and so on.
  for (SInt32 f = 1; f <= frames; ++f) {
    const SInt16 x =
        SInt16(frame.left + SInt32(axis.across.FrameToView(axis.across.firstFrame + f - 1)));
    MoveTo(x, f % 5 == 0 ? SInt16(frame.top + 10) : SInt16(frame.bottom - 3));
    MacLineTo(x, SInt16(frame.bottom - 1));
  }
  // The keys' columns with their frame numbers.
  TextFont(3);
  TextSize(9);
  const std::vector<CurveKeyFrame>& keys = curve->GetKeys();
  for (const CurveKeyFrame& key : keys) {
    const SInt16 x = SInt16(frame.left + SInt32(axis.across.FrameToView(key.frame)));
    Str255 label;
    StdStringToPStr(std::to_string(key.frame), label);
    RGBForeColor(&black);
    MoveTo(SInt16(x - StringWidth(label) / 2), SInt16(frame.top + 8));
    DrawString(label);
    RGBForeColor(&tick);
    MoveTo(x, SInt16(frame.top + 10));
    MacLineTo(x, SInt16(frame.bottom - 1));
  }
  TextSize(0);
  // The timing curve, in the curve's colour: the easing's fraction sampled across each segment.
  RGBColor colour;
  curve->GetColor(colour);
  const RGBColor selected{0, 0, 32000}, unselected{32000, 32000, 32000};
  auto at = [&](float x, float y) {
    Point p = axis.FrameToPoint(x, y);
    return Point{SInt16(p.v + origin.v), SInt16(p.h + origin.h)};
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    const CurveKeyFrame& a = keys[i];
    if (i + 1 < keys.size()) {
      const CurveKeyFrame& b = keys[i + 1];
      RGBForeColor(&colour);
      const float f0 = float(a.frame), f1 = float(b.frame);
      const Point start = at(f0, f0);
      MoveTo(start.h, start.v);
      // A linear segment is one straight line, so a single sample at its end is enough; the others
      // are drawn as 32 short lines.
      const int samples = a.interpolation == kInterpolateLinear ? 1 : 32;
      for (int k = 1; k <= samples; ++k) {
        const double t = double(a.frame) + (double(b.frame) - double(a.frame)) * k / samples;
        // A hold keeps the first key's time up to the next key, then steps.
        const float e =
            k == samples && a.interpolation == kInterpolateHold ? 0.0f : EasedFraction(a, b, t);
        // A fraction e equal to the elapsed part of the segment lands on the diagonal. For a hold
        // the last sample stays at f0 and the next segment starts with its own MoveTo, so no
        // vertical line joins them.
        const Point p = at(float(t), f0 + e * (f1 - f0));
        MacLineTo(p.h, p.v);
      }
      if (a.interpolation == kInterpolateHermite) {
        // Both tangents are scaled by this segment's length, and the second belongs to the next
        // key. FindTimingHandle has to use the same pairing, or handles would be grabbed away from
        // where they are drawn.
        DrawHandle(axis, origin, f0, f0, TangentSlope(a.easeOut, a.frame, b.frame), true);
        DrawHandle(axis, origin, f1, f1, TangentSlope(b.easeIn, a.frame, b.frame), false);
      } else if (a.interpolation == kInterpolateBezier) {
        const float cx = f0 + (f1 - f0) * a.bezierX, cy = f0 + (f1 - f0) * a.bezierY;
        DrawHandle(axis, origin, cx, cy, a.bezierSlope, true);
      }
    }
    // A curve with a single key has no segment, so no marker is drawn for it in the graph.
    if (keys.size() < 2) break;
    const Point p = at(float(a.frame), float(a.frame));
    const Rect box{SInt16(p.v - 3), SInt16(p.h - 3), SInt16(p.v + 4), SInt16(p.h + 4)};
    RGBForeColor(a.selected ? &selected : &unselected);
    DrawMarker(box, MarkerOfInterpolation(a.interpolation), a.selected != 0);
  }
  // The clip window's current frame, in green.
  PathListView* list = PathListView::GetInstance();
  if (FilmClass* canvas = list->GetLayerCanvas()) {
    const RGBColor green{0, 65535, 0};
    RGBForeColor(&green);
    const SInt16 x =
        SInt16(frame.left + SInt32(axis.across.FrameToView(canvas->GetCurrentFrame())));
    MoveTo(x, frame.top);
    MacLineTo(x, SInt16(frame.bottom - 1));
  }
  RGBForeColor(&black);
}

// Finds a handle once at the click and keeps to it for the whole drag. The graph redraws itself on
// every accepted move, and the rest of the program is told once, after the release.
void PathTimeView::ClickSelf(const SMouseDownEvent& event) {
  TimingGraphAxis axis;
  CurveClass* curve = nullptr;
  // The minimum of two frames is tested here and not in GraphAxis.
  if (!GraphAxis(*this, axis, curve) || curve->IsLocked() || GraphFrameCount(*this) < 2) return;
  const TimingHandle handle = FindTimingHandle(*curve, axis, event.whereLocal);
  if (handle.kind == TimingHandle::None) return;
  // The easing is the curve's: one undo step for the drag, made when it first changes a key.
  bool posted = false;
  Point last = event.whereLocal;
  MouseSource& mouse = GetMouseSource();
  while (mouse.StillDown()) {
    Point at = mouse.GetMouse(GetWindow());
    PortToLocalPoint(at);
    if ((at.h != last.h || at.v != last.v) && at.h >= 0 && at.v >= 0 && at.h < GetWidth() &&
        at.v < GetHeight()) {
      // Updated only for positions inside the pane. When the mouse leaves, the handle keeps its
      // last place and follows again once the mouse returns.
      last = at;
      float x = at.h, y = at.v;
      // DragTimingHandle expects frames, so the pixel position is converted first.
      axis.ViewToFrame(x, y);
      // The handle's key alone changes: its record is put back for the undo's snapshot.
      const CurveKeyFrame before = *curve->GetKey(handle.key);
      if (DragTimingHandle(*curve, handle, x, y)) {
        // Posting at the first accepted change means a click without movement, or a drag that is
        // always refused, leaves no undo step.
        if (!posted) {
          const CurveKeyFrame changed = *curve->GetKey(handle.key);
          *curve->GetKey(handle.key) = before;
          PostShownCurveUndo(curve);
          *curve->GetKey(handle.key) = changed;
          posted = true;
        }
        curve->BumpChangeCount();
        StFocusPane focus(*this);
        Draw(nullptr);
      }
    }
    mouse.Pause();
  }
  if (posted) ShownCurveChanged();
}

namespace {

// These codes serve twice: FindPaneByID uses them as pane IDs, and ListenToMessage matches them as
// the messages of the same controls.
constexpr PaneIDT kZoomInButton = 'shnk', kZoomOutButton = 'magn', kExpandToggle = 'disc',
                  kScrollerID = 'HScr', kFrameReadout = 'Frm#';
constexpr SInt32 kScrollLine = 8;

// Climbs to the outermost view, from which FindPaneByID can reach panes beside the strip. The
// result is null if the pane has no superview.
LView* TopViewOf(LPane& pane) {
  LView* top = pane.GetSuperView();
  while (top != nullptr && top->GetSuperView() != nullptr) top = top->GetSuperView();
  return top;
}

}  // namespace

// Shows the frame under the mouse in the readout caption. TakeShownFrame on the enclosing path
// time can decline the frame, and then the caption is left alone.
void KeyFrameTimeView::AdjustMouse(Point portPoint, const EventRecord& event) {
  LView::AdjustMouse(portPoint, event);
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve)) return;
  LView* top = TopViewOf(*this);
  if (top == nullptr) return;
  auto* readout = dynamic_cast<LCaption*>(top->FindPaneByID(kFrameReadout));
  if (readout == nullptr)
    ThrowLException(kGenericError, "rotospline palette: no frame readout 'Frm#'");
  PortToLocalPoint(portPoint);
  const SInt32 frame = axis.ViewToFrame(portPoint.h);
  PathTime* time = nullptr;
  for (LView* v = GetSuperView(); v != nullptr && time == nullptr; v = v->GetSuperView())
    time = dynamic_cast<PathTime*>(v);
  if (time != nullptr && !time->TakeShownFrame(frame)) return;
  Str255 text;
  FrameReadoutText(axis, portPoint.h, text);
  readout->SetDescriptor(text);
}

// Connects the controls once the panes exist. A missing pane throws here, so a layout that does
// not fit shows up at creation and the later code can rely on these members.
void PathTime::FinishCreateSelf() {
  for (PaneIDT id : {PaneIDT(msg_KeyLinear), PaneIDT(msg_KeyHermite), PaneIDT(msg_KeyHold),
                     PaneIDT(msg_KeyBezier)}) {
    auto* button = dynamic_cast<LControl*>(FindPaneByID(id));
    if (button == nullptr)
      ThrowLException(kGenericError, "rotospline palette: no key button {}", id);
    button->AddListener(this);
  }
  // Beside the scroll bar: they move right as the palette widens.
  mBesideScroller.clear();
  for (PaneIDT id : {kZoomInButton, kZoomOutButton, kExpandToggle}) {
    auto* button = dynamic_cast<LControl*>(FindPaneByID(id));
    if (button == nullptr) ThrowLException(kGenericError, "rotospline palette: no button {}", id);
    button->AddListener(this);
    mBesideScroller.push_back(button);
  }
  LPane* readout = FindPaneByID(kFrameReadout);
  if (dynamic_cast<LCaption*>(readout) == nullptr)
    ThrowLException(kGenericError, "rotospline palette: no frame readout 'Frm#'");
  mBesideScroller.push_back(readout);
  mScroller = dynamic_cast<LScrollBar*>(FindPaneByID(kScrollerID));
  if (mScroller == nullptr) ThrowLException(kGenericError, "rotospline palette: no scroll bar");
  mScroller->AddListener(this);
  if (dynamic_cast<KeyFrameTimeView*>(FindPaneByID(KeyFrameTimeView::class_ID)) == nullptr)
    ThrowLException(kGenericError, "rotospline palette: no key strip");
  if (dynamic_cast<KeyFrameTimeShowHideView*>(FindPaneByID(KeyFrameTimeShowHideView::class_ID)) ==
      nullptr)
    ThrowLException(kGenericError, "rotospline palette: no show/hide strip");
  if (dynamic_cast<PathTimeView*>(FindPaneByID(PathTimeView::class_ID)) == nullptr)
    ThrowLException(kGenericError, "rotospline palette: no timing graph");
  // The graph must come first, because StripWidth measures the front entry. The list is filled
  // before SyncScrollBar, which needs both it and the scroll bar.
  mStrips = {FindPaneByID(PathTimeView::class_ID), FindPaneByID(KeyFrameTimeView::class_ID),
             FindPaneByID(KeyFrameTimeShowHideView::class_ID)};
  SyncScrollBar();
}

// The pointer refers to the live member, so a pane sees the current zoom and scroll. Null means
// the pane is not inside a path time, and callers then work unzoomed.
const PathTimeZoom* PathTime::ZoomOf(const LPane& strip) {
  for (const LView* v = strip.GetSuperView(); v != nullptr; v = v->GetSuperView())
    if (auto* time = dynamic_cast<const PathTime*>(v)) return &time->mZoom;
  return nullptr;
}

SInt16 PathTime::StripWidth() const {
  return mStrips.empty() || mStrips.front() == nullptr ? GetWidth() : mStrips.front()->GetWidth();
}

// Call after any change of zoom or width. The scroll is clamped first, so the bar is given a value
// within its new range.
void PathTime::SyncScrollBar() {
  if (mScroller == nullptr) return;
  const SInt16 width = StripWidth();
  mZoom.ClampScroll(width);
  {
    // Setting the bar would otherwise broadcast and come back through ListenToMessage into
    // Scrolled.
    StStopBroadcasting quiet(mScroller);
    mScroller->SetMaxValue(mZoom.MaxScroll(width));
    mScroller->SetValue(mZoom.scroll);
  }
  mScroller->Refresh();
}

// Takes the value from the bar, limits it to the image and redraws only on a real change, so
// repeated messages for one movement cost nothing.
void PathTime::Scrolled(SInt32 value) {
  const SInt16 scroll = SInt16(std::clamp<SInt32>(value, 0, mZoom.MaxScroll(StripWidth())));
  if (scroll == mZoom.scroll) return;
  mZoom.scroll = scroll;
  Refresh();
}

void PathTime::ZoomKeepingCentre(float factor) {
  ToolRegistry::Get().SelectTool(kToolCurve, GetWindow());
  mZoom.ZoomKeepingCentre(factor, StripWidth());
  SyncScrollBar();
  Refresh();
}

// Widens or narrows the pane, the strips, the scroll bar and the window by one common delta, and
// shifts the buttons and readout beside the bar. The curve tool is selected even when the state
// stays the same.
void PathTime::SetExpanded(bool expanded) {
  ToolRegistry::Get().SelectTool(kToolCurve, GetWindow());
  if (expanded == mExpanded) return;
  // Must be worked out before mExpanded is overwritten, as it is the difference between the new
  // and the old widening.
  const SInt16 delta = SInt16(PathTimeWidening(expanded) - PathTimeWidening(mExpanded));
  mExpanded = expanded;
  ResizeFrameBy(delta, 0);
  for (LPane* strip : mStrips)
    if (strip != nullptr) strip->ResizeFrameBy(delta, 0);
  if (mScroller != nullptr) mScroller->ResizeFrameBy(delta, 0);
  for (LPane* pane : mBesideScroller) pane->MoveBy(delta, 0);
  if (LWindow* window = GetWindow()) {
    const SInt16 width = SInt16(window->GetWidth() + delta), height = window->GetHeight();
    // Fixed at either width: the palette is not resized by hand.
    window->SetMinMaxSize(Rect{height, width, height, width});
    window->ResizeWindowTo(width, height);
    window->Refresh();
  }
  // The new strip width changes the scroll range. After widening, the old scroll may lie beyond
  // the new maximum.
  SyncScrollBar();
  Refresh();
}

void PathTime::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_KeyLinear:
      SetKindOfSelected(kInterpolateLinear);
      break;
    case msg_KeyHermite:
      SetKindOfSelected(kInterpolateHermite);
      break;
    case msg_KeyHold:
      SetKindOfSelected(kInterpolateHold);
      break;
    case msg_KeyBezier:
      SetKindOfSelected(kInterpolateBezier);
      break;
    case kZoomInButton:
      ZoomKeepingCentre(kZoomInFactor);
      break;
    case kZoomOutButton:
      ZoomKeepingCentre(kZoomOutFactor);
      break;
    case kExpandToggle:
      // The parameter points to the control's new value, where anything but zero means expanded.
      if (ioParam != nullptr) SetExpanded(*static_cast<const SInt32*>(ioParam) != 0);
      break;
    case kScrollerID:
      if (ioParam != nullptr) Scrolled(*static_cast<const SInt32*>(ioParam));
      break;
    case msg_ScrollThumbDone:
      if (mScroller != nullptr) Scrolled(mScroller->GetValue());
      break;
    // While a part of the bar is held, parts 20 and 21 step by 8 pixels, 22 and 23 by one strip
    // width, and 129 takes the position sent with the message. The pane is not scrolled here but
    // through the bar's own broadcast.
    case msg_ScrollTrack: {
      const auto* track = static_cast<const SScrollTrack*>(ioParam);
      if (track == nullptr || mScroller == nullptr) break;
      const SInt32 page = StripWidth();
      SInt32 value = mScroller->GetValue();
      switch (track->partCode) {
        case 20:
          value -= kScrollLine;
          break;
        case 21:
          value += kScrollLine;
          break;
        case 22:
          value -= page;
          break;
        case 23:
          value += page;
          break;
        case 129:
          value = track->value;
          break;
        default:
          break;
      }
      mScroller->SetValue(value);  // broadcasts 'HScr' when it changed
      break;
    }
    default:
      break;
  }
}

// Looks for a selected key before posting undo, so pressing a button with nothing selected leaves
// no empty step. The undo precedes the edit and the notice follows it.
void PathTime::SetKindOfSelected(SInt32 kind) {
  PathListView* list = PathListView::GetInstance();
  MultiCurves* set = list != nullptr ? list->GetSet() : nullptr;
  CurveClass* curve = set != nullptr ? set->GetCurrentCurve() : nullptr;
  if (curve == nullptr || curve->IsLocked()) return;
  bool any = false;
  for (const CurveKeyFrame& key : curve->GetKeys()) any = any || key.selected != 0;
  if (!any) return;
  list->PostCurveUndo(set->GetCurveIndex(curve));
  SetInterpolationOfSelectedKeys(*curve, kind);
  list->NotifyChanged();
  Refresh();
}

// Ties each class ID to a function that builds the pane from its record. It has to run before a
// layout containing these panes is created.
void RegisterPathTimeClasses() {
  URegistrar::RegisterPaneClass(PathTime::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new PathTime(r.PaneInfo(c.superView));
                                });
  URegistrar::RegisterPaneClass(KeyFrameTimeView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new KeyFrameTimeView(r.PaneInfo(c.superView));
                                });
  URegistrar::RegisterPaneClass(KeyFrameTimeShowHideView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new KeyFrameTimeShowHideView(r.PaneInfo(c.superView));
                                });
  URegistrar::RegisterPaneClass(PathTimeView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new PathTimeView(r.PaneInfo(c.superView));
                                });
}
