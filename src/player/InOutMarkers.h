// The in and out markers over a strip of the clip's frames: the in marker ("[", green) and the out
// marker ("]", red) sit at their frames on the scale of InOutScale. Dragging a marker moves it,
// held one frame from the other and within the clip; its listeners hear the drag (kInOutDragIn,
// kInOutDragOut) and, when the button goes up, the points to store (kInOutRelease). A double click
// on a marker asks for its frame ("Set In Marker", "Set Out Marker"), held as a drag is. The
// points go out on every click, also one beside both markers.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "player/InOutScale.h"

enum : MessageT {
  kInOutDragIn = 'TMDS',
  kInOutDragOut = 'TMDE',
  kInOutRelease = 'TMUT',
};

// The parameter of the markers' messages (and of the player's other frame bars).
struct TimeLinerRange {
  PaneIDT pane;
  SInt32 first;
  SInt32 last;
};

// A double click on a marker asks its listeners for the frame with this (the parameter, a
// MarkerValueQuestion): the owner that runs the single-value dialog sets `answered` on OK and
// leaves the frame in `value`; with no owner answering, no dialog opens.
enum : MessageT { kInOutAskFrame = 'TMAF' };
struct MarkerValueQuestion {
  ConstStr255Param title;
  ConstStr255Param label;
  SInt32 value;
  bool answered;
};

class InOutMarkers : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'InOt';
  static constexpr SInt16 kMarkerWidth = 7;

  explicit InOutMarkers(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  // The clip's frames and its in/out points; drawn at once when visible.
  void SetFrames(SInt32 first, SInt32 last, SInt32 in, SInt32 out);
  SInt32 In() const { return mScale.In(); }
  SInt32 Out() const { return mScale.Out(); }
  // Without a target the markers ignore clicks (no clip to set).
  void SetActive(bool active) { mActive = active; }
  // The markers' left edges in local coordinates.
  SInt32 InLeft() const { return mScale.MarkerLeft(mScale.In()); }
  SInt32 OutLeft() const { return mScale.MarkerLeft(mScale.Out()); }

  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;

 private:
  void DrawNow();
  void Tell(MessageT message);

  InOutScale mScale;
  bool mActive = false;
  SInt32 mGivenIn = 1, mGivenOut = 100;  // as SetFrames had them, before the markers' clamp
  bool mMoved = false;                   // the click moved a marker
};
