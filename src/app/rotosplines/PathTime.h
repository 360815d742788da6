// The rotospline palette's path time ('PTim'): the timing of the current curve of the layer the
// palette shows, over the frames of the layer's clip.
// - The timing graph: frame across, the time whose shape is shown up; every key on the diagonal,
//   the easing between keys as a line, a step, a Hermite curve with its tangent handles or a
//   Bezier curve through its control point, both dragged here.
// - The key strip: one marker per key, shaped by its easing and filled while selected. A click
//   selects a key (Shift flips it in or out of the selection; a click beside every key clears
//   it), a drag across the strip selects the keys under the marquee, a drag of a selected key
//   moves every selected key, Ctrl+click beside every key makes a key of the shape at that frame.
//   Cut, Copy, Paste, Clear and Select All work on its keys once it was clicked (Backspace
//   clears); pasted keys start at the clip window's current frame.
// - The show/hide strip: a box per key, crossed while the key's shape is shown; a click flips it.
// The buttons 'Lnr_', 'Hrmt', 'Hold' and 'Bzr_' give the selected keys their easing. Each change
// of the keys in the strips is one undo step of the curve. 'shnk' and 'magn' zoom the three strips
// in and out together (the scroll bar 'HScr' under them shows the rest), 'disc' widens the palette
// for a longer timing area, and while the mouse is over the key strip 'Frm#' shows its frame.
//
//   PathTime 'PTim' (LView: the container; LListener: the easing buttons inside it)
//   |-- PathTimeView 'KFvw' (the graph)
//   |-- KeyFrameTimeView 'KFMk' (the key strip)
//   '-- KeyFrameTimeShowHideView 'ShHd' (the show/hide strip)
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LView.h"

class CurveClass;

// The strip's frame axis: frame f of a clip of n frames starting at first lies at
// (f - first + 1) x scale + 5 - origin, with scale = (width - 10) / n: width is the zoomed width,
// origin how far the strip is scrolled into it.
struct KeyStripAxis {
  SInt32 firstFrame = 1;
  float scale = 1.0f;
  float origin = 0.0f;
  static KeyStripAxis Of(SInt16 width, SInt32 firstFrame, SInt32 frameCount);
  float FrameToView(SInt32 frame) const;
  // The nearest frame to a horizontal position.
  SInt32 ViewToFrame(SInt16 h) const;
  // A key is hit within this many pixels of the click either side: 2 to 3 with the scale.
  SInt16 HitHalfWidth() const;
  // The show/hide strip's: half a frame, at least 1.
  SInt16 ShowHideHalfWidth() const;
  // The pixel a key's marker is centred on.
  SInt32 Position(SInt32 frame) const;
};

// The zoom of the three strips: they are drawn over `zoom` times their width, of which they show
// the part from `scroll`.
struct PathTimeZoom {
  float zoom = 1.0f;
  SInt16 scroll = 0;
  // zoom x factor; a step that would take it below 1 is undone.
  void ZoomBy(float factor);
  // The zoomed width of strips this wide, truncated.
  SInt16 ImageWidth(SInt16 frameWidth) const;
  SInt16 MaxScroll(SInt16 frameWidth) const;
  // The scroll held to 0 .. MaxScroll.
  void ClampScroll(SInt16 frameWidth);
  // ZoomBy, keeping the frame at the centre of the shown part at the centre.
  void ZoomKeepingCentre(float factor, SInt16 frameWidth);
};

// Zoom factors of the buttons: 'shnk' zooms in, 'magn' out.
constexpr float kZoomInFactor = 2.0f, kZoomOutFactor = 0.5f;

// The palette's widths: as built, and widened by the 'disc' toggle for a longer timing area.
constexpr SInt16 kPaletteCollapsedWidth = 220, kPaletteExpandedWidth = 578;
// How much wider the timing area gets in the expanded palette (every strip and the scroll bar).
constexpr SInt16 PathTimeWidening(bool expanded) {
  return expanded ? SInt16(kPaletteExpandedWidth - kPaletteCollapsedWidth) : SInt16(0);
}

// The text of 'Frm#' for the mouse at h on the key strip: the frame nearest to it.
void FrameReadoutText(const KeyStripAxis& axis, SInt16 h, Str255 text);

// The timing graph's axes over a view of width x height: frames across as on the key strip,
// times up from 5 pixels above the bottom, (height - 15) / frames pixels a frame.
struct TimingGraphAxis {
  KeyStripAxis across;
  float scaleUp = 1.0f;
  SInt16 bottom = 0;
  static TimingGraphAxis Of(SInt16 width, SInt16 height, SInt32 firstFrame, SInt32 frameCount);
  void FrameToView(float& x, float& y) const;
  void ViewToFrame(float& x, float& y) const;
  Point FrameToPoint(float x, float y) const;  // local, rounded
};

// A rubber-band rectangle from an anchor to the mouse, in local coordinates, right and bottom
// exclusive so that it always holds the anchor's and the mouse's pixels. A pin bottom other than
// 0 holds every tracked point at that height, so that the rectangle spans from the anchor's
// height to it.
class CMarquee {
 public:
  void Begin(Point start, SInt16 pinBottom);
  // The mouse now: true when it moved since the last step (the rectangle changed).
  bool Track(Point mouse);
  const Rect& GetRect() const { return mRect; }

 private:
  void Normalise();
  Point mAnchor{0, 0};
  Point mCurrent{0, 0};
  SInt16 mPinBottom = 0;
  Rect mRect{0, 0, 0, 0};
};

// The marker of a key's easing: a rounded rectangle (linear), an oval (Hermite, codes 4 and 5)
// or a rectangle (hold, code 1 and codes the program does not know).
enum class KeyMarker { RoundRect, Oval, Rect };
KeyMarker MarkerOfInterpolation(SInt32 code);

enum : MessageT {
  msg_KeyLinear = 'Lnr_',
  msg_KeyHermite = 'Hrmt',
  msg_KeyHold = 'Hold',
  msg_KeyBezier = 'Bzr_',
};

// The axis of a strip of this width over the shown layer's clip; false without a layer, clip or
// current curve.
bool GetShownCurveAxis(SInt16 width, KeyStripAxis& axis, CurveClass*& curve);

class KeyFrameTimeView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'KFMk';
  explicit KeyFrameTimeView(const SPaneInfo& info);
  ~KeyFrameTimeView() override;
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  // The frame under the mouse shown in the palette's 'Frm#'.
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  bool GetAxis(KeyStripAxis& axis, CurveClass*& curve) const;

  // The Edit commands once the strip was clicked: its commander, under the project document, is
  // the target until another commander becomes it.
  bool ObeyCommand(CommandT command);
  bool FindCommandStatus(CommandT command, Boolean& outEnabled) const;
  bool HandleKeyPress(const EventRecord& event);
  bool IsTarget() const;

  bool HasSelection() const;
  void SelectAll(bool select);
  // The selected keys onto the program's clipboard ('Mrks'); Cut and Clear also remove them, one
  // undo step; Paste puts them at the clip window's current frame, one undo step.
  void Copy();
  void Cut();
  void Paste();

 private:
  void DragSelectedKeys(const SMouseDownEvent& event, SInt32 index);
  void RunMarquee(SInt16 h);
  void DrawNow();
  void BecomeTarget();
  class Commander;
  Commander* mCommander = nullptr;  // owned by its super commander
  std::unique_ptr<StCommanderWatch> mCommanderWatch;
  // While a drag runs: the selected keys' outlines this far from them.
  SInt16 mDragOffset = 0;
  bool mDragging = false;
  bool mMarqueeShown = false;
  CMarquee mMarquee;
};

class KeyFrameTimeShowHideView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'ShHd';
  explicit KeyFrameTimeShowHideView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
};

class PathTimeView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'KFvw';
  explicit PathTimeView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
};

class LScrollBar;

class PathTime : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'PTim';
  explicit PathTime(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  // Every selected key of the current curve takes the easing code; one undo step.
  void SetKindOfSelected(SInt32 kind);

  const PathTimeZoom& GetZoom() const { return mZoom; }
  // Zoomed keeping the shown centre; the scroll bar follows.
  void ZoomKeepingCentre(float factor);
  // The palette widened (or back to its built width), the strips and the scroll bar with it.
  void SetExpanded(bool expanded);
  bool IsExpanded() const { return mExpanded; }
  // The zoom of the path time a strip is in; null outside one.
  static const PathTimeZoom* ZoomOf(const LPane& strip);
  // The frame its 'Frm#' is to show: false when it shows that one already.
  bool TakeShownFrame(SInt32 frame) {
    if (frame == mFrameShown) return false;
    mFrameShown = frame;
    return true;
  }

 private:
  SInt16 StripWidth() const;
  void Scrolled(SInt32 value);
  void SyncScrollBar();
  PathTimeZoom mZoom;
  LScrollBar* mScroller = nullptr;
  std::vector<LPane*> mStrips;
  std::vector<LPane*> mBesideScroller;
  bool mExpanded = false;
  SInt32 mFrameShown = std::numeric_limits<SInt32>::min();  // none at first
};

// The selected keys of a curve take the easing code; true when any did (nothing when locked).
bool SetInterpolationOfSelectedKeys(CurveClass& curve, SInt32 kind);

// A click on the strip at h: the key under it selected alone (kept with the others when already
// selected), with Shift flipped in or out of the selection; beside every key, without Shift, the
// selection cleared. True when a key was hit; nothing on a locked curve.
bool ClickKeyStrip(CurveClass& curve, const KeyStripAxis& axis, SInt16 h, bool shift);

// The first key hit by a click at h on the key strip, 1-based; 0 for none.
SInt32 FindHitKey(const CurveClass& curve, const KeyStripAxis& axis, SInt16 h);

// The keys whose markers lie in [left, right) selected, the others not; true when any changed.
bool SelectKeysInSpan(CurveClass& curve, const KeyStripAxis& axis, SInt32 left, SInt32 right);

// A click at h on the show/hide strip: the first key hit shows its shape or stops; true when one
// was hit. Nothing on a locked curve.
bool ClickShowHideStrip(CurveClass& curve, const KeyStripAxis& axis, SInt16 h);

// The timing graph's handles: what a click at a local point would drag.
struct TimingHandle {
  enum Kind { None, OutTangent, InTangent, ControlSlope, ControlPoint } kind = None;
  SInt32 key = 0;  // 1-based: the key whose value changes (the segment's first for the control)
};
// Length of a tangent handle, in frames.
constexpr float kTimingHandleLength = 1.2f;
TimingHandle FindTimingHandle(const CurveClass& curve, const TimingGraphAxis& axis, Point at);
// The handle dragged to (x, y) in frames; true when the key changed. Tangents only follow a point
// on their own side of the key; the control slope stays above 0; the control point stays
// between its keys.
bool DragTimingHandle(CurveClass& curve, const TimingHandle& handle, float x, float y);

void RegisterPathTimeClasses();
