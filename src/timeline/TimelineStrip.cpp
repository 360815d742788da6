#include "timeline/TimelineStrip.h"

#include "comp/CompActions.h"
#include "comp/CompLayer.h"
#include "timeline/TimelineTable.h"

namespace {

constexpr SInt32 kHintFrameBlend = 974;  // "Frame Blend"
constexpr SInt32 kHintMotionBlur = 975;  // "Motion Blur"
constexpr SInt32 kHintQuality = 855;     // "High/low quality"

}  // namespace

std::vector<StripButtonPlace> StripButtonPlaces(SInt16 timeLeft, SInt16 height) {
  // The switches over the names column, each big button under its small override; the layer
  // button at the bottom, its right edge on the time column's.
  return {
      {StripButton::kViewOptions, 4, 4, 15, 15, 0},
      {StripButton::kFrameBlend, 205, 8, 15, 15, kHintFrameBlend},
      {StripButton::kFrameBlendOverride, 207, 2, 11, 5, kHintFrameBlend},
      {StripButton::kMotionBlur, 225, 8, 15, 15, kHintMotionBlur},
      {StripButton::kMotionBlurOverride, 227, 2, 11, 5, kHintMotionBlur},
      {StripButton::kQuality, 245, 8, 15, 15, kHintQuality},
      {StripButton::kQualityOverride, 247, 2, 11, 5, kHintQuality},
      {StripButton::kDeleteLayer, SInt16(timeLeft - 14), SInt16(height - 14), 14, 14, 0},
  };
}

bool StripButtonAt(SInt16 timeLeft, SInt16 height, SInt16 h, SInt16 v, StripButton* out) {
  for (const StripButtonPlace& p : StripButtonPlaces(timeLeft, height))
    if (h >= p.left && h < p.left + p.width && v >= p.top && v < p.top + p.height) {
      *out = p.button;
      return true;
    }
  return false;
}

bool StripSwitchOf(StripButton button, NodeGraph::RenderSwitch* out) {
  switch (button) {
    case StripButton::kQuality:
      *out = NodeGraph::kCompQuality;
      return true;
    case StripButton::kQualityOverride:
      *out = NodeGraph::kQualityOverride;
      return true;
    case StripButton::kMotionBlur:
      *out = NodeGraph::kCompMotionBlur;
      return true;
    case StripButton::kMotionBlurOverride:
      *out = NodeGraph::kMotionBlurOverride;
      return true;
    case StripButton::kFrameBlend:
      *out = NodeGraph::kCompFrameBlend;
      return true;
    case StripButton::kFrameBlendOverride:
      *out = NodeGraph::kFrameBlendOverride;
      return true;
    default:
      return false;
  }
}

bool IsStripButtonOn(const NodeGraph& graph, StripButton button) {
  NodeGraph::RenderSwitch which;
  return StripSwitchOf(button, &which) && graph.GetRenderSwitch(which);
}

bool IsStripButtonEnabled(const NodeGraph& graph, StripButton button) {
  switch (button) {
    case StripButton::kQuality:
      return graph.GetRenderSwitch(NodeGraph::kQualityOverride);
    case StripButton::kMotionBlur:
      return graph.GetRenderSwitch(NodeGraph::kMotionBlurOverride);
    case StripButton::kFrameBlend:
      return graph.GetRenderSwitch(NodeGraph::kFrameBlendOverride);
    default:
      return true;
  }
}

std::unique_ptr<UndoAction> StripToggleAction(NodeGraph& graph, StripButton button) {
  NodeGraph::RenderSwitch which;
  if (!StripSwitchOf(button, &which) || !IsStripButtonEnabled(graph, button)) return nullptr;
  return MakeRenderSwitchAction(&graph, which, !graph.GetRenderSwitch(which));
}

std::unique_ptr<UndoAction> DeleteSelectedLayersAction(const CLayerTimelineTable& table) {
  const std::vector<CompLayer*> layers = table.GetSelectedLayers();
  if (layers.empty() || table.GetCompGraph() == nullptr) return nullptr;
  NodeGraph* graph = table.GetCompGraph();
  if (layers.size() == 1)
    return std::make_unique<DeleteLayerAction>(graph, layers.front()->GetObjectID());
  auto group = std::make_unique<CompositeUndoAction>();
  group->SetDescription("Delete Layer");
  for (CompLayer* layer : layers)
    group->AddAction(new DeleteLayerAction(graph, layer->GetObjectID()));
  return group;
}

const std::vector<std::string>& ViewOptionItems() {
  static const std::vector<std::string> items{
      "Expand All", "Contract All", "", "Expand Mattes", "Expand Effects", "Expand Properties"};
  return items;
}

void DoViewOption(CLayerTimelineTable& table, SInt32 item, bool everyLayer) {
  const std::vector<CRowItem*> layers = table.GetTopLevelItems();
  if (item == 1 || item == 2) {
    for (CRowItem* row : layers) {
      auto* layer = static_cast<CLayerTimelineItem*>(row);
      if (item == 1 && !layer->IsExpanded()) layer->Expand();
      if (item == 2 && layer->IsExpanded()) layer->CollapseByUser();
    }
    return;
  }
  const OSType kinds[] = {CMattesGroupItem::kKind, CEffectGroupItem::kKind,
                          CPropertiesGroupItem::kKind};
  if (item < 4 || item > 6) return;
  const OSType kind = kinds[item - 4];
  for (CRowItem* row : layers) {
    auto* layer = static_cast<CLayerTimelineItem*>(row);
    if (!layer->IsExpanded()) {
      if (!everyLayer) continue;
      layer->Expand();
    }
    const std::vector<CRowItem*> groups = layer->GetChildren();
    for (CRowItem* child : groups) {
      auto* group = static_cast<CLayerTimelineItem*>(child);
      if (group->GetKind() == kind) {
        if (!group->IsExpanded()) group->Expand();
      } else if (group->IsExpanded()) {
        group->CollapseByUser();
      }
    }
  }
}
