/*
 * Reads and writes four on/off switches of a layer through one enum value, and builds undo steps
 * on that pair of functions. A step's Redo records the value it is about to overwrite and then
 * writes the new one; Undo writes the record back, so a Redo has to come first. The composition
 * and its layers are looked up by id on every run, and the graph is marked dirty afterwards. The
 * paint layer role passes between layers, so its action leaves the work to a step from
 * MakePaintLayerAction.
 */
#include "comp/LayerSwitchActions.h"

#include "comp/CompLayer.h"

bool GetLayerSwitch(const CompLayer& layer, LayerSwitch which) {
  switch (which) {
    case LayerSwitch::kVisibility:
      return layer.IsEnabled();
    case LayerSwitch::kFrameBlend:
      return layer.IsFrameBlend();
    case LayerSwitch::kMotionBlur:
      return layer.GetGeometryNode().GetMotionBlur();
    case LayerSwitch::kQuality:
      return layer.IsHighQuality();
  }
  return false;
}

void SetLayerSwitch(CompLayer& layer, LayerSwitch which, bool on) {
  switch (which) {
    case LayerSwitch::kVisibility:
      layer.SetEnabled(on);
      break;
    case LayerSwitch::kFrameBlend:
      layer.SetFrameBlend(on);
      break;
    case LayerSwitch::kMotionBlur:
      layer.GetGeometryNode().SetMotionBlur(on);
      break;
    case LayerSwitch::kQuality:
      layer.SetHighQuality(on);
      break;
  }
}

namespace {

// The texts the Layer menu's forms of the switches use, so that one undo text names each.
const char* SwitchDescription(LayerSwitch which) {
  switch (which) {
    case LayerSwitch::kVisibility:
      return "Layer Visibility Change";
    case LayerSwitch::kFrameBlend:
      return "Frame Blend Change";
    case LayerSwitch::kMotionBlur:
      return "Motion Blur Change";
    case LayerSwitch::kQuality:
      return "Quality Change";
  }
  return "";
}

}  // namespace

// mOld starts as the new value only to be initialised; Redo replaces it with the layer's real
// value before Undo needs it.
LayerSwitchAction::LayerSwitchAction(NodeGraph* graph, const ObjectID& layer, LayerSwitch which,
                                     bool on)
    : CompGraphAction(graph), mLayer(layer), mSwitch(which), mNew(on), mOld(on) {}

void LayerSwitchAction::Redo() {
  CompLayer& layer = FindLayer(mLayer);
  mOld = GetLayerSwitch(layer, mSwitch);
  SetLayerSwitch(layer, mSwitch, mNew);
  FindGraph().MarkDirty();
}

void LayerSwitchAction::Undo() {
  SetLayerSwitch(FindLayer(mLayer), mSwitch, mOld);
  FindGraph().MarkDirty();
}

void LayerSwitchAction::GetDescription(std::string& out) const { out = SwitchDescription(mSwitch); }

AllLayersSwitchAction::AllLayersSwitchAction(NodeGraph* graph, LayerSwitch which, bool on)
    : CompGraphAction(graph), mSwitch(which), mNew(on) {}

void AllLayersSwitchAction::Redo() {
  NodeGraph& graph = FindGraph();
  // Redo can run again after an Undo; without the clear, mOld would hold the layers twice.
  mOld.clear();
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    CompLayer& layer = graph.GetLayer(i);
    mOld.emplace_back(layer.GetObjectID(), GetLayerSwitch(layer, mSwitch));
    SetLayerSwitch(layer, mSwitch, mNew);
  }
  graph.MarkDirty();
}

void AllLayersSwitchAction::Undo() {
  // Every layer is found before any changes, so a failed undo leaves the composition as it was.
  std::vector<CompLayer*> layers;
  layers.reserve(mOld.size());
  for (const auto& [id, on] : mOld) layers.push_back(&FindLayer(id));
  // layers was filled in mOld's order, so index i pairs a layer with its own old value.
  for (size_t i = 0; i < layers.size(); ++i) SetLayerSwitch(*layers[i], mSwitch, mOld[i].second);
  FindGraph().MarkDirty();
}

void AllLayersSwitchAction::GetDescription(std::string& out) const {
  out = SwitchDescription(mSwitch);
}

LayerSetPaintLayerAction::LayerSetPaintLayerAction(NodeGraph* graph, const ObjectID& layer, bool on)
    : CompGraphAction(graph),
      mLayer(layer),
      mNew(on),
      mStep(MakePaintLayerAction(graph, layer, on)) {}
