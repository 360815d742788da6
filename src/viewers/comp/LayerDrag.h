// Dragging layers in the composition window by hand, apart from any window: a mouse-down picks the
// layer under the mouse and the handle it grabs, every step edits every selected layer by the same
// composition delta at the composition's current time, and the end hands back one undo action for
// the whole drag, however many layers moved and however many steps it took (none for a click
// without movement).
//
//   grabbed handle   edits
//   0 to 7           "Scale" (corners both axes, sides one; locked scales keep their ratio)
//   8                "Anchor Point" and "Position": the anchor follows the mouse over the layer
//                    while the layer's image stays where it is
//   9                "Rotation": one degree per composition pixel to the right
//   10 (the body)    "Position"
#pragma once

#include <memory>
#include <vector>

#include "comp/NodeGraph.h"
#include "viewers/comp/CompOverlays.h"

class UndoAction;
class MultiParameterStateChangeAction;

// The layer as the overlays see it at time t.
LayerPlacement PlaceLayer(CompLayer& layer, const Time& t);

// Puts the layer's anchor at a composition pixel at time t (nothing for a layer in no
// composition).
void SetLayerPosition(CompLayer& layer, double x, double y, const Time& t);
// Puts the layer's anchor point at a pixel of its own frame at time t (nothing for a layer
// without a clip, whose frame has no size).
void SetLayerAnchor(CompLayer& layer, double x, double y, const Time& t);

// Moves every selected layer's "Position" by (dx, dy) composition pixels at time t, as one undo
// action (already done; posting it only completes it) named "Multiple Parameter Change". An
// animated position gets a keyframe at t. Null, changing nothing, when no layer is selected.
std::unique_ptr<UndoAction> NudgeSelectedLayers(NodeGraph& graph, double dx, double dy,
                                                const Time& t);

// The layer under a view pixel, top first: a selected layer claims the point before any
// unselected one above it; locked layers are passed over. Null when none.
CompLayer* FindLayerAt(NodeGraph& graph, const CompViewMapping& view, DPoint mouse);

class LayerDrag {
 public:
  // Picks the layer under the mouse; an unselected one becomes the only selected layer (with
  // shift it joins the selection). The handle is taken before the selection changes. Nothing is
  // grabbed when no layer is under the mouse.
  LayerDrag(NodeGraph& graph, const CompViewMapping& view, DPoint mouse, bool shift);
  ~LayerDrag();

  CompLayer* GetLayer() const { return mLayer; }
  SInt32 GetHandle() const { return mHandle; }
  bool SelectionChanged() const { return mSelectionChanged; }

  // One mouse step to a view pixel; true when anything changed.
  bool MoveTo(DPoint mouse);
  // The action of the whole drag, already done (posting it runs its first Redo, which only
  // completes it); null when nothing changed.
  std::unique_ptr<UndoAction> Finish();

 private:
  void OpenUndo();
  void EditLayer(CompLayer& layer, double dx, double dy);

  NodeGraph& mGraph;
  CompViewMapping mView;
  CompLayer* mLayer = nullptr;
  SInt32 mHandle = kHandleNone;
  bool mSelectionChanged = false;
  DPoint mLast;
  Time mTime;
  std::unique_ptr<MultiParameterStateChangeAction> mUndo;
};
