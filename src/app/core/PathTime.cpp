/*
 * Draws the keys of the current curve as markers along a time strip, and turns clicks and button
 * messages into changes of selection and easing. The strip and the palette keep no key data of
 * their own: they go from the PathListView instance to the current curve whenever they need it,
 * and do nothing when a link is missing. Edits of keys post their undo first, then change the
 * curve, then notify the list; a mere change of selection only refreshes the strip. Drawing and
 * hit testing share one axis, so both agree on where a frame lies.
 */
#include "app/core/PathTime.h"

#include <algorithm>
#include <cmath>

#include "app/core/KeyState.h"
#include "app/core/RotosplinePalette.h"
#include "comp/CompLayer.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "roto/MultiCurves.h"
#include "ui/UIControls.h"

KeyStripAxis KeyStripAxis::Of(SInt16 width, SInt32 firstFrame, SInt32 frameCount) {
  KeyStripAxis axis;
  axis.firstFrame = firstFrame;
  // The 10 pixels are a margin of 5 at each end, and the lower bound of 1 keeps the division
  // defined for an empty clip. Width 210 with 100 frames from frame 1 gives scale 2: frame 1 lies
  // at 7 and frame 100 at 205.
  axis.scale = float(width - 10) / float(std::max<SInt32>(frameCount, 1));
  return axis;
}

float KeyStripAxis::FrameToView(SInt32 frame) const {
  return float(frame - firstFrame + 1) * scale + 5.0f;
}

SInt32 KeyStripAxis::ViewToFrame(SInt16 h) const {
  // A strip no wider than its margins has a zero or negative scale, which cannot be divided by or
  // would run backwards.
  if (scale <= 0) return firstFrame;
  // FrameToView solved for the frame, with the half added before floor to round to the nearest. At
  // scale 2 from frame 1, h 9 gives floor(2.5) = 2, so frame 2; h 8, midway between frames 1 and
  // 2, also goes to 2.
  return SInt32(std::floor((float(h) - 5.0f) / scale + 0.5f)) + firstFrame - 1;
}

SInt16 KeyStripAxis::HitHalfWidth() const {
  // The half scale is truncated before clamping, so scales below 6 give 2 and scales from 6 up
  // give 3.
  return SInt16(std::clamp(SInt32(scale * 0.5f), SInt32(2), SInt32(3)));
}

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

// Keys are numbered from 1. A selected key counts as changed even if it already had this easing,
// and the change count rises once for the whole set, not once per key.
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

bool ClickKeyStrip(CurveClass& curve, const KeyStripAxis& axis, SInt16 h, bool shift) {
  if (curve.IsLocked()) return false;
  const SInt16 half = axis.HitHalfWidth();
  auto hit = [&](const CurveKeyFrame& k) {
    const SInt32 x = SInt32(std::floor(axis.FrameToView(k.frame) + 0.5f));
    // The range is half open: with half 2 and a click at 100, markers centred on 98 to 101 are hit
    // and 102 is not.
    return x >= h - half && x < h + half;
  };
  // The first key in curve order wins where markers overlap, since the loop returns at its first
  // hit.
  for (SInt32 i = 1; i <= curve.CountKeys(); ++i) {
    CurveKeyFrame& key = *curve.GetKey(i);
    if (!hit(key)) continue;
    if (shift) {
      // Only this key flips; the plain click below rewrites the flags of the whole curve, and a
      // plain click on a selected key changes nothing, so a group stays selected.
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

// The curve can come back set even when the result is false, as when the layer has no clip, so
// callers must test the result and not the pointer. A non-null curve implies a non-null layer,
// which is why the layer can be dereferenced below.
bool KeyFrameTimeView::GetAxis(KeyStripAxis& axis, CurveClass*& curve) const {
  PathListView* list = PathListView::GetInstance();
  CompLayer* layer = list != nullptr ? list->GetLayer() : nullptr;
  MultiCurves* set = layer != nullptr ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  curve = set != nullptr ? set->GetCurrentCurve() : nullptr;
  SInt32 first = 0, count = 0;
  if (curve == nullptr || !LayerFrames(*layer, first, count)) return false;
  axis = KeyStripAxis::Of(GetFrameRect().right - GetFrameRect().left, first, count);
  return true;
}

void KeyFrameTimeView::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  PenNormal();
  const RGBColor white{65535, 65535, 65535}, black{0, 0, 0};
  RGBBackColor(&white);
  RGBForeColor(&black);
  EraseRect(&frame);
  MoveTo(frame.left, frame.top);
  MacLineTo(SInt16(frame.right - 1), frame.top);
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve)) return;
  for (const CurveKeyFrame& key : curve->GetKeys()) {
    const float x = axis.FrameToView(key.frame) + float(frame.left);
    // A 7 by 7 box around the key: x 20.5 gives left 17 and right 24, the right edge being
    // exclusive.
    const Rect box{SInt16(frame.top + 3), SInt16(SInt32(x - 3)), SInt16(frame.top + 10),
                   SInt16(SInt32(x + 4))};
    // Clears what an earlier, overlapping marker left here, so that an outlined marker does not
    // show it through.
    EraseRect(&box);
    const bool filled = key.selected != 0;
    switch (MarkerOfInterpolation(key.interpolation)) {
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
}

void KeyFrameTimeView::ClickSelf(const SMouseDownEvent& event) {
  KeyStripAxis axis;
  CurveClass* curve = nullptr;
  if (!GetAxis(axis, curve) || curve->IsLocked()) return;
  const bool shift = (event.macEvent.modifiers & shiftKey) != 0;
  // The click runs first in any case, so without Shift the selection is already cleared when
  // Control goes on to make a key.
  if (!ClickKeyStrip(*curve, axis, event.whereLocal.h, shift) && IsControlKeyDown()) {
    const SInt32 frame = axis.ViewToFrame(event.whereLocal.h);
    // Not checked for null, because GetAxis has just reached the curve through this same instance.
    PathListView* list = PathListView::GetInstance();
    MultiCurves* set = list->GetSet();
    // Posted while the curve still has its old keys; after EnsureKeyAt it would come too late to
    // stand for the state before the edit.
    list->PostCurveUndo(set->GetCurveIndex(curve));
    if (curve->EnsureKeyAt(frame)) {
      curve->BumpChangeCount();
      list->NotifyChanged();
    }
  }
  Refresh();
}

// The buttons' pane ids are the same codes as the messages handled in ListenToMessage, so one
// constant serves both. A missing button or strip throws here, at creation, instead of leaving a
// palette that silently ignores clicks.
void PathTime::FinishCreateSelf() {
  for (PaneIDT id : {PaneIDT(msg_KeyLinear), PaneIDT(msg_KeyHermite), PaneIDT(msg_KeyHold),
                     PaneIDT(msg_KeyBezier)}) {
    auto* button = dynamic_cast<LControl*>(FindPaneByID(id));
    if (button == nullptr)
      ThrowLException(kGenericError, "rotospline palette: no key button {}", id);
    button->AddListener(this);
  }
  if (dynamic_cast<KeyFrameTimeView*>(FindPaneByID(KeyFrameTimeView::class_ID)) == nullptr)
    ThrowLException(kGenericError, "rotospline palette: no key strip");
}

void PathTime::ListenToMessage(MessageT message, void*) {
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
    default:
      break;
  }
}

void PathTime::SetKindOfSelected(SInt32 kind) {
  PathListView* list = PathListView::GetInstance();
  MultiCurves* set = list != nullptr ? list->GetSet() : nullptr;
  CurveClass* curve = set != nullptr ? set->GetCurrentCurve() : nullptr;
  if (curve == nullptr || curve->IsLocked()) return;
  bool any = false;
  // Looks for a selected key before posting anything, so that a button pressed with no selection
  // leaves no empty undo step.
  for (const CurveKeyFrame& key : curve->GetKeys()) any = any || key.selected != 0;
  if (!any) return;
  list->PostCurveUndo(set->GetCurveIndex(curve));
  SetInterpolationOfSelectedKeys(*curve, kind);
  list->NotifyChanged();
  if (LPane* strip = FindPaneByID(KeyFrameTimeView::class_ID)) strip->Refresh();
}

// Has to run before the palette is created from its resource, which finds both classes by these
// ids.
void RegisterPathTimeClasses() {
  URegistrar::RegisterPaneClass(PathTime::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new PathTime(r.PaneInfo(c.superView));
                                });
  URegistrar::RegisterPaneClass(KeyFrameTimeView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new KeyFrameTimeView(r.PaneInfo(c.superView));
                                });
}
