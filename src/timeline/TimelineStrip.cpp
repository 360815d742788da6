/*
 * Places and hit-tests the timeline strip's buttons, resizes the table's columns when the time
 * column is shown, hidden or divided anew, and runs the view options menu. One list of places
 * drives the hit test; the button found there maps to a render switch, which gives its state,
 * whether it can be pressed and its toggle. Toggles and deletions are only built here, as undo
 * actions that the caller posts, with null for nothing to do. Column widths and expanded rows
 * change in the table at once. Expanding relies on the time width that contracting left in column
 * 3.
 */
#include "timeline/TimelineStrip.h"

#include <algorithm>

#include "comp/CompActions.h"
#include "comp/CompLayer.h"
#include "timeline/TimelineTable.h"

namespace {

constexpr SInt32 kHintFrameBlend = 974;  // "Frame Blend"
constexpr SInt32 kHintMotionBlur = 975;  // "Motion Blur"
constexpr SInt32 kHintQuality = 855;     // "High/low quality"
constexpr SInt32 kHintExpand = 1024;     // "Expand/Contract View"

}  // namespace

// The lambda shifts left coordinates, despite its name. With topShift -40 the expand button moves
// from 329 to 289, while the view options button stops at 4 instead of going to -36.
std::vector<StripButtonPlace> StripButtonPlaces(SInt16 timeLeft, SInt16 height, SInt16 topShift) {
  // The switches over the names column, each big button under its small override; the layer
  // buttons at the bottom, Delete Layer's right edge on the time column's, New Layer two pixels
  // left of it.
  const auto top = [topShift](SInt16 left) { return SInt16(left + topShift); };
  // Each place holds left, top, width, height and hint. An override covers v 2 to 6 and its big
  // button 8 to 22, so v 7 between them hits neither.
  return {
      {StripButton::kExpandView, top(329), 4, 16, 16, kHintExpand},
      {StripButton::kQuality, top(245), 8, 15, 15, kHintQuality},
      {StripButton::kQualityOverride, top(247), 2, 11, 5, kHintQuality},
      {StripButton::kMotionBlur, top(225), 8, 15, 15, kHintMotionBlur},
      {StripButton::kMotionBlurOverride, top(227), 2, 11, 5, kHintMotionBlur},
      {StripButton::kFrameBlend, top(205), 8, 15, 15, kHintFrameBlend},
      {StripButton::kFrameBlendOverride, top(207), 2, 11, 5, kHintFrameBlend},
      // It keeps to the window's left edge when the divider narrows the names column.
      {StripButton::kViewOptions, std::max<SInt16>(4, top(4)), 4, 15, 15, 0},
      {StripButton::kDeleteLayer, SInt16(timeLeft - 14), SInt16(height - 14), 14, 14, 0},
      {StripButton::kNewLayer, SInt16(timeLeft - 30), SInt16(height - 14), 14, 14, 0},
  };
}

// Right and bottom edges are exclusive, and the first place listed wins where two overlap. On a
// miss *out is left untouched, so callers must test the result first.
bool StripButtonAt(SInt16 timeLeft, SInt16 height, SInt16 h, SInt16 v, StripButton* out,
                   SInt16 topShift) {
  for (const StripButtonPlace& p : StripButtonPlaces(timeLeft, height, topShift))
    if (h >= p.left && h < p.left + p.width && v >= p.top && v < p.top + p.height) {
      *out = p.button;
      return true;
    }
  return false;
}

// Zero while the names column has its standard width, negative once the divider makes it narrower.
SInt16 StripTopShift(const CLayerTimelineTable& table) {
  return SInt16(table.GetColWidth(1) - CLayerTimelineTable::kOutlineWidth);
}

// Returns the change in frame width, which is negative.
SInt16 ContractTimeColumn(CLayerTimelineTable& table) {
  const SInt16 names = table.GetColWidth(1), time = table.GetColWidth(3);
  // The names column absorbs the narrowing and is then set back: the time column keeps its width
  // beyond the frame's right edge.
  table.SetStretchColumn(1);
  table.ResizeFrameBy(SInt16(-time), 0);
  table.SetColWidth(1, names);
  return SInt16(-time);
}

// Returns how far the frame grew, from 0 up to the time column's width. With a time column of 400
// and room for 250, the frame grows by 250 and the names column gives up as much of the missing
// 150 as it has above kOutlineWidth.
SInt16 ExpandTimeColumn(CLayerTimelineTable& table, SInt16 room) {
  SInt16 names = table.GetColWidth(1);
  const SInt16 time = table.GetColWidth(3);
  // Where the time column does not fit, the window grows to the edge and no further.
  int grow = time;
  if (grow > room) {
    names = SInt16(names -
                   std::min(grow - room, std::max(0, names - CLayerTimelineTable::kOutlineWidth)));
    grow = std::max<int>(0, room);
  }
  table.ResizeFrameBy(SInt16(grow), 0);
  table.SetStretchColumn(3);
  // Read after the resize, since the widths below must share out the new frame.
  const Rect frame = table.GetFrameRect();
  const int width = frame.right - frame.left, navigator = table.GetColWidth(2);
  // The least names width is applied last, so it wins when the frame is too narrow for both
  // minimums.
  names = SInt16(
      std::max<int>(kLeastNamesWidth, std::min<int>(names, width - navigator - kLeastTimeWidth)));
  table.SetColWidth(1, names);
  table.SetColWidth(3, SInt16(width - names - navigator));
  return SInt16(grow);
}

// Returns the width actually set, which lets a drag redraw only when the divider has moved.
SInt16 MoveTimeDivider(CLayerTimelineTable& table, SInt16 names) {
  const Rect frame = table.GetFrameRect();
  const int width = frame.right - frame.left, navigator = table.GetColWidth(2);
  // Never below the least names width, because std::clamp needs its upper bound to be no less than
  // its lower one.
  const int most = std::max<int>(kLeastNamesWidth, width - navigator - kLeastTimeWidth);
  names = SInt16(std::clamp<int>(names, kLeastNamesWidth, most));
  table.SetColWidth(1, names);
  table.SetColWidth(3, SInt16(std::max(0, width - names - navigator)));
  return names;
}

// Expanded, the minimum follows the divider: a names column of 300 gives 425. Contracted, it
// ignores the current column widths.
SInt16 MinimumViewWidth(const CLayerTimelineTable& table, bool expanded) {
  if (expanded) return SInt16(table.GetColWidth(1) + 125);
  return SInt16(CLayerTimelineTable::kOutlineWidth + CLayerTimelineTable::kNavigatorWidth);
}

// Returns false and leaves *out unset for buttons that stand for no render switch.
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
  // The && matters: which is read only once StripSwitchOf has filled it.
  return StripSwitchOf(button, &which) && graph.GetRenderSwitch(which);
}

// A big button can be pressed only while its override is on; the overrides and the remaining
// buttons always can.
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
  // The new value is the opposite of the state at this moment, so the action should be built when
  // the press happens.
  return MakeRenderSwitchAction(&graph, which, !graph.GetRenderSwitch(which));
}

std::unique_ptr<UndoAction> DeleteSelectedLayersAction(const CLayerTimelineTable& table) {
  const std::vector<CompLayer*> layers = table.GetSelectedLayers();
  if (layers.empty() || table.GetCompGraph() == nullptr) return nullptr;
  NodeGraph* graph = table.GetCompGraph();
  if (layers.size() == 1)
    return std::make_unique<DeleteLayerAction>(graph, layers.front()->GetObjectID());
  // Several layers go into one group, so that a single undo brings them all back. The actions
  // carry object ids, not layer pointers.
  auto group = std::make_unique<CompositeUndoAction>();
  group->SetDescription("Delete Layer");
  for (CompLayer* layer : layers)
    group->AddAction(new DeleteLayerAction(graph, layer->GetObjectID()));
  return group;
}

// The order is a contract with DoViewOption, which takes positions counted from 1. The empty text
// is the separator and still uses up position 3.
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
  // Rejects 0, the separator's 3 and anything past the end before the index is formed; item 5
  // gives kinds[1], the effects group.
  if (item < 4 || item > 6) return;
  const OSType kind = kinds[item - 4];
  for (CRowItem* row : layers) {
    auto* layer = static_cast<CLayerTimelineItem*>(row);
    if (!layer->IsExpanded()) {
      // Without everyLayer, contracted layers stay as they are.
      if (!everyLayer) continue;
      layer->Expand();
    }
    // Fetched once the layer is open, and held as a copy while its groups open and close.
    const std::vector<CRowItem*> groups = layer->GetChildren();
    for (CRowItem* child : groups) {
      auto* group = static_cast<CLayerTimelineItem*>(child);
      // The chosen kind is opened and every other open child is closed, so one kind shows at a
      // time.
      if (group->GetKind() == kind) {
        if (!group->IsExpanded()) group->Expand();
      } else if (group->IsExpanded()) {
        group->CollapseByUser();
      }
    }
  }
}
