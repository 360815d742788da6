// The rotospline palette's key strip ('PTim'): the keys of the current curve of the layer the
// palette shows, one marker per key on the frames of the layer's clip, shaped by the key's
// easing and filled while the key is selected. A click selects a key (Shift flips it in or out
// of the selection; a click beside every key clears it), Ctrl+click beside every key makes a key
// of the shape at that frame; the buttons 'Lnr_', 'Hrmt', 'Hold' and 'Bzr_' give the selected
// keys their easing. Each change of the keys is one undo step of the curve.
//
//   PathTime 'PTim' (LView: the container; LListener: the easing buttons inside it)
//   '-- KeyFrameTimeView 'KFMk' (the strip)
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

class CurveClass;

// The strip's frame axis: frame f of a clip of n frames starting at first lies at
// (f - first + 1) x scale + 5, with scale = (width - 10) / n.
struct KeyStripAxis {
  SInt32 firstFrame = 1;
  float scale = 1.0f;
  static KeyStripAxis Of(SInt16 width, SInt32 firstFrame, SInt32 frameCount);
  float FrameToView(SInt32 frame) const;
  // The nearest frame to a horizontal position.
  SInt32 ViewToFrame(SInt16 h) const;
  // A key is hit within this many pixels of the click either side: 2 to 3 with the scale.
  SInt16 HitHalfWidth() const;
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

class KeyFrameTimeView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'KFMk';
  explicit KeyFrameTimeView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  // The axis over the shown layer's clip; false without a layer, clip or current curve.
  bool GetAxis(KeyStripAxis& axis, CurveClass*& curve) const;
};

class PathTime : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = 'PTim';
  explicit PathTime(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  // Every selected key of the current curve takes the easing code; one undo step.
  void SetKindOfSelected(SInt32 kind);
};

// The selected keys of a curve take the easing code; true when any did (nothing when locked).
bool SetInterpolationOfSelectedKeys(CurveClass& curve, SInt32 kind);

// A click on the strip at h: the key under it selected alone (kept with the others when already
// selected), with Shift flipped in or out of the selection; beside every key, without Shift, the
// selection cleared. True when a key was hit; nothing on a locked curve.
bool ClickKeyStrip(CurveClass& curve, const KeyStripAxis& axis, SInt16 h, bool shift);

void RegisterPathTimeClasses();
