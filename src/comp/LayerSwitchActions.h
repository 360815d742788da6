// The undoable switches of a layer's timeline row: visibility, frame blending, motion blur,
// quality and the paint layer, each for one layer, and the first four for every layer at once
// (the row's Alt-click). Like the other composition actions they keep ids, find their layers
// each time they run, and undo puts back exactly the value each redo replaced.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "comp/CompActions.h"

// The four switches a layer keeps itself: visibility is whether the layer renders (hidden, it
// passes the layers below through), quality is its bilinear placement.
enum class LayerSwitch { kVisibility, kFrameBlend, kMotionBlur, kQuality };
bool GetLayerSwitch(const CompLayer& layer, LayerSwitch which);
void SetLayerSwitch(CompLayer& layer, LayerSwitch which, bool on);

class LayerSwitchAction : public CompGraphAction {
 public:
  // 'nilP' for a null composition.
  LayerSwitchAction(NodeGraph* graph, const ObjectID& layer, LayerSwitch which, bool on);
  // 'nilP' naming the id when the layer is gone.
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override;
  const ObjectID& GetLayerID() const { return mLayer; }
  LayerSwitch GetSwitch() const { return mSwitch; }
  bool GetValue() const { return mNew; }

 private:
  ObjectID mLayer;
  LayerSwitch mSwitch;
  bool mNew, mOld;
};

class LayerVisibilityAction : public LayerSwitchAction {
 public:
  LayerVisibilityAction(NodeGraph* graph, const ObjectID& layer, bool visible)
      : LayerSwitchAction(graph, layer, LayerSwitch::kVisibility, visible) {}
};

class LayerFrameBlendAction : public LayerSwitchAction {
 public:
  LayerFrameBlendAction(NodeGraph* graph, const ObjectID& layer, bool on)
      : LayerSwitchAction(graph, layer, LayerSwitch::kFrameBlend, on) {}
};

class LayerMotionBlurAction : public LayerSwitchAction {
 public:
  LayerMotionBlurAction(NodeGraph* graph, const ObjectID& layer, bool on)
      : LayerSwitchAction(graph, layer, LayerSwitch::kMotionBlur, on) {}
};

class LayerQualityAction : public LayerSwitchAction {
 public:
  LayerQualityAction(NodeGraph* graph, const ObjectID& layer, bool high)
      : LayerSwitchAction(graph, layer, LayerSwitch::kQuality, high) {}
};

// Every layer the composition holds when it runs gets the value; undo gives each of them the
// value it had, also to layers whose switch was already there.
class AllLayersSwitchAction : public CompGraphAction {
 public:
  AllLayersSwitchAction(NodeGraph* graph, LayerSwitch which, bool on);
  // Undo: 'nilP' naming the id when one of the layers is gone (none is changed then).
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override;
  LayerSwitch GetSwitch() const { return mSwitch; }
  bool GetValue() const { return mNew; }

 private:
  LayerSwitch mSwitch;
  bool mNew;
  std::vector<std::pair<ObjectID, bool>> mOld;
};

class AllLayersVisibilityAction : public AllLayersSwitchAction {
 public:
  AllLayersVisibilityAction(NodeGraph* graph, bool visible)
      : AllLayersSwitchAction(graph, LayerSwitch::kVisibility, visible) {}
};

class AllLayersFrameBlendAction : public AllLayersSwitchAction {
 public:
  AllLayersFrameBlendAction(NodeGraph* graph, bool on)
      : AllLayersSwitchAction(graph, LayerSwitch::kFrameBlend, on) {}
};

class AllLayersMotionBlurAction : public AllLayersSwitchAction {
 public:
  AllLayersMotionBlurAction(NodeGraph* graph, bool on)
      : AllLayersSwitchAction(graph, LayerSwitch::kMotionBlur, on) {}
};

class AllLayersQualityAction : public AllLayersSwitchAction {
 public:
  AllLayersQualityAction(NodeGraph* graph, bool high)
      : AllLayersSwitchAction(graph, LayerSwitch::kQuality, high) {}
};

// The layer made the paint layer (on), or no longer the paint layer (off: a layer that is not
// it changes nothing); undo gives the role back to the layer that had it.
class LayerSetPaintLayerAction : public CompGraphAction {
 public:
  LayerSetPaintLayerAction(NodeGraph* graph, const ObjectID& layer, bool on);
  void Redo() override { mStep->Redo(); }
  void Undo() override { mStep->Undo(); }
  void GetDescription(std::string& out) const override { mStep->GetDescription(out); }
  const ObjectID& GetLayerID() const { return mLayer; }
  bool GetValue() const { return mNew; }

 private:
  ObjectID mLayer;
  bool mNew;
  std::unique_ptr<UndoAction> mStep;
};
