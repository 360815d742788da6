// The graph pane of the curve editor: the values of keyframed parameters against time, one curve
// per dimension, drawn through a DrawContext in its frame's pixels (origin bottom-left, y up).
// World x is time in seconds, world y the value in the parameter's display units.
//
// A parameter is known by its ObjectID; the view listens to it and drops its curves when it is
// destroyed (30024). A key drag is one undoable step: the press takes the keyframe snapshot, each
// move sets the values of every selected key of the pressed key's parameter by what the pointer
// moved (each held to the parameter's limits), or with Shift slides them in time by whole frames,
// and the release hands out one ParameterKeyframeAction (none when nothing moved).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "anim/KeyframedParameter.h"
#include "anim/curveeditor/AxisDrawObject.h"
#include "anim/curveeditor/CurveEditorKeys.h"
#include "base/undo/UndoAction.h"
#include "graphics/draw/DrawContext.h"
#include "platform/classlib/LBroadcaster.h"

class ParameterKeyframeAction;

enum CurveHitPart : SInt32 {
  kHitNothing = 0,
  kHitKeyPoint = 1,
  kHitInTangent = 2,
  kHitOutTangent = 3
};

struct CurveHitRecord {
  KeyframedParameter* parameter = nullptr;
  Keyframe* key = nullptr;
  SInt32 dimension = 0;
  SInt32 part = kHitNothing;
};

class CurveView : public LListener {
 public:
  // Half the side of a key's 6 x 6 square; a press strictly inside it grown by 2 takes it.
  // Tangent handles sit 30 pixels from their key along the tangent as the screen shows it.
  static constexpr float kKeyRadius = 3.0f;
  static constexpr float kHitRadius = 5.0f;
  static constexpr float kHandleDistance = 30.0f;
  // Tangent slopes a handle drag can set, in display units per second.
  static constexpr double kMaxSlope = 10000.0;

  CurveView();
  ~CurveView() override;
  CurveView(const CurveView&) = delete;
  CurveView& operator=(const CurveView&) = delete;

  void SetFrameSize(float width, float height);
  float GetFrameWidth() const { return mWidth; }
  float GetFrameHeight() const { return mHeight; }

  // One curve per dimension, in the next colour of the palette; a parameter already shown is
  // not added again.
  void AddParameterCurves(KeyframedParameter& parameter);
  // In the colour given; the new parameter's curves become the only selected ones.
  void AddParameterCurves(KeyframedParameter& parameter, const RGBColor& color);
  // Selected curves are what the fit and the removal of selected curves act on; hidden ones are
  // neither drawn nor hit.
  void SelectParameterCurves(const KeyframedParameter& parameter);
  void DeselectParameterCurves(const KeyframedParameter& parameter);
  bool IsParameterSelected(const KeyframedParameter& parameter) const;
  void HideParameterCurves(const KeyframedParameter& parameter);
  void ShowParameterCurves(const KeyframedParameter& parameter);
  bool IsParameterHidden(const KeyframedParameter& parameter) const;
  // All curves, or only the selected ones.
  void RemoveCurves(bool onlySelected);
  void SetParameterCurveColor(const KeyframedParameter& parameter, const RGBColor& color);
  // The rate of change in a band along the frame, and marks at each frame along the curves.
  void SetShowVelocity(bool show) { mShowVelocity = show; }
  bool IsShowingVelocity() const { return mShowVelocity; }
  void SetShowFrameMarks(bool show) { mShowFrameMarks = show; }
  void RemoveParameterCurves(const KeyframedParameter& parameter);
  bool IsParameterShown(const KeyframedParameter& parameter) const;
  SInt32 GetCurveCount() const { return SInt32(mCurves.size()); }

  // The world seen: seconds left to right, values bottom to top (empty spans are refused, -1).
  void SetWorld(double startSeconds, double endSeconds, double bottom, double top);
  // The keys of every curve with a margin of a tenth around them.
  void FitToCurves();
  enum FitAxes : SInt32 { kFitTime = 0, kFitValue = 1, kFitBoth = 2 };
  // The selected curves' keys (every shown curve's when none is selected) on the axes asked for.
  void ZoomToFit(SInt32 axes, bool animate = false);
  // Pixels scaled by `factor` about the pixel `centre`: above 1 zooms in.
  void ZoomBy(double factor, FloatPoint centre, bool animate = false);
  // The magnifier's click: the world point under the pixel moves to the frame's centre and
  // everything is scaled by `factor` about it (2 in, 0.5 out with Alt).
  void ZoomAboutClick(double factor, FloatPoint pixel, bool animate = false);
  // The magnifier's drag: the rectangle of pixels (corners in any order) fills the frame, time
  // and value stretched independently. An axis the rectangle has no extent on keeps its span.
  void ZoomToRect(FloatRect pixels, bool animate = false);
  // The rectangle a drag shows while it runs (pixels, corners in any order), drawn over the
  // curves until cleared.
  void SetRubberBand(FloatRect pixels) {
    mBand = pixels;
    mBandShown = true;
  }
  void ClearRubberBand() { mBandShown = false; }
  bool IsRubberBandShown() const { return mBandShown; }
  // The world moved to in 15 even steps of the pixel mapping's scale and offset, `step` run
  // after each (the owner draws there); at once while no step is given. The last step lands
  // exactly on the world asked for.
  static constexpr int kAnimationSteps = 15;
  void AnimateWorld(double startSeconds, double endSeconds, double bottom, double top);
  void SetAnimationStep(std::function<void()> step) { mAnimationStep = std::move(step); }
  // A composition's span on the time axis, at once; spans under half a second (or reversed)
  // are shown as half a second from their start. The value axis stays.
  static constexpr double kShortestSpan = 0.5;
  void ShowTimeSpan(double startSeconds, double endSeconds);
  FloatPoint WorldToPixel(double seconds, double value) const;
  void PixelToWorld(FloatPoint pixel, double* seconds, double* value) const;

  void Draw(DrawContext& context);
  // The topmost key or, on a selected S-curve key, tangent handle within reach of the pixel.
  bool HitTest(FloatPoint pixel, CurveHitRecord* hit) const;
  // Where a key's handle is drawn: part kHitInTangent or kHitOutTangent.
  FloatPoint HandlePixel(const KeyframedParameter& parameter, SInt32 dimension, const Keyframe& key,
                         SInt32 part) const;

  // The select tool's press on a key, before any drag (false when no key or handle is under the
  // pixel; a handle changes no selection). With Option every key of the key's parameter becomes
  // selected, or deselected when the key was; with Shift the key alone toggles; plain, an
  // unselected key becomes the only selected one and a selected key keeps the selection, so that
  // several selected keys drag together. `keySelected` tells whether the key is selected after.
  bool ClickKey(FloatPoint pixel, const CurveModifiers& held, bool* keySelected = nullptr);
  // False when no key or handle is under the pixel. An unselected key pressed becomes the only
  // selected one. The selected keys of its parameter follow the pointer's vertical movement in
  // value; with `slide` (Shift held at that move) they move in time instead, by the whole frames
  // the pointer's nearest frame start lies from the pressed key, unless the key at the front of
  // the move would leave the span that SetKeySpan gave. A handle sets its tangent to the slope
  // from the key to the pointer.
  bool BeginKeyDrag(FloatPoint pixel);
  void DragTo(FloatPoint pixel, bool slide = false);
  // Where slid keys may go, in seconds (the composition's span); unbounded until given.
  void SetKeySpan(double first, double last);
  bool IsDragging() const { return mDrag != nullptr; }
  std::unique_ptr<UndoAction> EndKeyDrag();

  // The curve at the pointer: its time (snapped to its frame start) within reach of the curve's
  // value there.
  bool HitTestCurvePoint(FloatPoint pixel, Time* time, KeyframedParameter** parameter,
                         SInt32* dimension) const;
  // The add-keyframe tool's press: a key under the pointer is deleted, else a key is added on
  // the curve under it with the curve's value there (keyframing goes on). The one undo action,
  // or null when the press hit nothing.
  std::unique_ptr<UndoAction> AddOrDeleteKeyframeAt(FloatPoint pixel);
  // The splitter tool's press on a key: a linear key becomes smooth and a smooth one linear, one
  // undo action; null for a hold key, a kind the parameter does not take, or no key there.
  std::unique_ptr<UndoAction> ToggleKeyframeSmoothnessAt(FloatPoint pixel);
  // The splitter on a smooth key's tangent handle (`hit` from HitTest): released in place, the
  // other handle of its dimension takes this one's tangent and the two are linked, with no undo
  // step; moved, the two are unlinked first so that the handle is dragged alone.
  void LinkHandleTangents(const CurveHitRecord& hit);
  void UnlinkHandleTangents(const CurveHitRecord& hit);
  // Deletes the selected keys of every shown parameter as one MultiParameterKeyframeAction,
  // made before anything is deleted; null when no key is selected.
  std::unique_ptr<UndoAction> DeleteSelectedKeyframes();
  // Selects exactly the keys whose x range [x - 3, x + 3] overlaps the rectangle's (y is not
  // considered), on every shown parameter; with `toggle` (Shift held at the press) the keys
  // inside change their selection and the others keep theirs.
  void SelectKeysInRect(const FloatRect& pixels, bool toggle = false);

  // The hand tool: the content follows the pointer by (dx, dy) pixels.
  void PanBy(float dx, float dy);
  // Axis drags: a step of d pixels scales the axis by w / (w + 2d) about the frame's centre.
  void StretchTimeAxis(float dx);
  void StretchValueAxis(float dy);

  // The current-time marker: a line across the graph at the time, none until a time is given.
  void SetCurrentTime(double seconds);
  double GetCurrentTime() const { return mCurrentTime; }
  bool HasCurrentTime() const { return mHasCurrentTime; }
  // Within 3 pixels of the marker's line.
  bool IsOnTimeMarker(FloatPoint pixel) const;
  void SetTimeMarkerSelected(bool selected) { mMarkerSelected = selected; }
  bool IsTimeMarkerSelected() const { return mMarkerSelected; }

  // The rulers behind the curves; with no time base given, plain lines at whole seconds and
  // value 0 instead.
  AxisDrawObject& GetAxis() { return mAxis; }

  // Called when a shown parameter changed, so the owner can redraw.
  void SetChangeHandler(std::function<void()> handler) { mChanged = std::move(handler); }

  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  struct Curve {
    KeyframedParameter* parameter;
    ObjectID id;
    SInt32 dimension;
    RGBColor color;
    bool selected = false;
    bool hidden = false;
  };
  struct Drag;

  double DisplayValue(const Curve& curve, double stored) const;
  FloatPoint KeyPixel(const Curve& curve, const Keyframe& key) const;
  const Curve* CurveOf(const KeyframedParameter& parameter, SInt32 dimension) const;
  double StoredValue(const Curve& curve, double shown) const;
  void SlideKeys(FloatPoint pixel);
  void DrawCurve(DrawContext& context, const Curve& curve);
  void DrawVelocity(DrawContext& context, const Curve& curve);
  void DrawFrameMarks(DrawContext& context, const Curve& curve);
  void DrawTimeMarker(DrawContext& context);
  void DrawDragLabel(DrawContext& context, const Curve& curve, FloatPoint keyPixel);
  // The world the keys of the curves `take` accepts span, with a tenth's margin; false when none.
  template <typename Take>
  bool KeyWorld(Take take, double* t0, double* t1, double* v0, double* v1) const;

  std::vector<Curve> mCurves;
  AxisDrawObject mAxis;
  float mWidth = 0, mHeight = 0;
  double mStart = 0, mEnd = 1, mBottom = 0, mTop = 1;
  std::unique_ptr<Drag> mDrag;
  FloatRect mBand{0, 0, -1, -1};
  bool mBandShown = false;
  SInt32 mNextColor = 0;
  bool mShowVelocity = false;
  bool mShowFrameMarks = false;
  double mKeySpanFirst = -1e300, mKeySpanLast = 1e300;
  double mCurrentTime = 0;
  bool mHasCurrentTime = false, mMarkerSelected = false;
  std::function<void()> mChanged;
  std::function<void()> mAnimationStep;
};
