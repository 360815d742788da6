// The composition window's overlays of animated points, apart from any window: the motion path of
// a layer's position and of an effect's point parameter (a dot per composition frame from the
// first key to the last, a square mark on each key) and the cross-hair of an effect's point
// parameter at the current time; which of them a mouse position reaches, and the drags that edit
// them with one undo action per drag (none for a click without movement).
//
//   path of   values in                          drawn through
//   position  percent of the composition frame   the view mapping
//   effect    percent of the layer's frame       the layer's placement now, then the view
#pragma once

#include <memory>
#include <vector>

#include "comp/NodeGraph.h"
#include "viewers/comp/CompOverlays.h"

class Keyframe;
class KeyframedParameter;
class UndoAction;
class ParameterKeyframeAction;
class ParameterStateChangeAction;

// Where a point parameter's values lie on screen: percent to pixels by the reference frame's
// size, then pixels to view pixels, through the layer's placement for points in layer pixels.
struct PointSpace {
  double width = 0, height = 0;  // the reference frame, pixels
  bool inLayer = false;
  LayerPlacement layer;  // for points in layer pixels
  CompViewMapping view;

  DPoint ToView(DPoint percent) const;
  // A mouse step in view pixels as a step of the stored value (percent).
  DPoint ViewDeltaToPercent(DPoint from, DPoint to) const;
};

// The space of a layer's "Position" and of a point parameter of one of its effects at time t.
PointSpace PositionSpace(CompLayer& layer, const CompViewMapping& view);
PointSpace EffectPointSpace(CompLayer& layer, const Time& t, const CompViewMapping& view);

// One point of a path in view pixels: a key's mark (its index in the key list) or a frame's dot
// (key -1).
struct PathMark {
  DPoint at;
  SInt32 key = -1;
};

// The path of an animated parameter with two or more keys over a span of some length, one mark
// per composition frame of the span (a key not on a frame's start shows as that frame's dot);
// empty otherwise.
std::vector<PathMark> MotionPathMarks(KeyframedParameter& parameter, const NodeGraph& graph,
                                      const PointSpace& space);
// The key whose 6 x 6 mark holds the mouse strictly inside (-1 when none), and whether the mouse
// lies on the path at all (a mark, or strictly inside a 2 x 2 dot from its top left).
struct PathHit {
  bool hit = false;
  SInt32 key = -1;
};
PathHit HitTestMotionPath(const std::vector<PathMark>& marks, DPoint mouse);

// Whether the mouse lies strictly inside the 12 x 12 square centred on a point control.
bool HitTestPointControl(DPoint control, DPoint mouse);

// The point parameters whose controls and paths the composition window shows for a layer: those of
// its selected effects while the layer is visible, in the layer's order. The layer's own selection
// plays no part: an effect selected in the timeline or the effect controls is enough.
std::vector<KeyframedParameter*> EffectPointParameters(CompLayer& layer);

// Dragging the marks of a path. The mouse-down takes the key under it into the selection (alone
// unless it was selected; with shift it toggles it), or on a dot deselects every key; the steps
// then move the selected keys, or all of them from a dot, by the mouse's movement.
class PathDrag {
 public:
  // Nothing is grabbed when the mouse misses the path of the parameter.
  PathDrag(KeyframedParameter& parameter, const NodeGraph& graph, const PointSpace& space,
           DPoint mouse, bool shift);
  ~PathDrag();

  bool Grabbed() const { return mGrabbed; }
  // The key the mouse went down on; null for a dot.
  Keyframe* GetClickedKey() const { return mClicked; }
  bool MoveTo(DPoint mouse);
  std::unique_ptr<UndoAction> Finish();

 private:
  KeyframedParameter& mParameter;
  PointSpace mSpace;
  bool mGrabbed = false;
  Keyframe* mClicked = nullptr;
  DPoint mLast;
  std::unique_ptr<ParameterKeyframeAction> mUndo;
};

// Dragging an effect's point control: each step moves the parameter's value at the current time
// (a key there while keyframing is on).
class PointDrag {
 public:
  PointDrag(KeyframedParameter& parameter, const Time& t, const PointSpace& space, DPoint mouse);
  ~PointDrag();

  bool MoveTo(DPoint mouse);
  std::unique_ptr<UndoAction> Finish();

 private:
  KeyframedParameter& mParameter;
  Time mTime;
  PointSpace mSpace;
  DPoint mLast;
  std::unique_ptr<ParameterStateChangeAction> mUndo;
};

// A point parameter's value at t, in percent.
DPoint PointValueAt(KeyframedParameter& parameter, const Time& t);
