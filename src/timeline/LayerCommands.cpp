#include "timeline/LayerCommands.h"

#include <cmath>

#include "anim/ParameterUIAttributes.h"
#include "anim/actions/ParameterActions.h"
#include "comp/CompActions.h"
#include "timeline/TransferModeMenu.h"

namespace {

FixedValueEditor gFixedValueEditor;
LayerClipChooser gLayerClipChooser;

// The n-th (0-based) named item of the Transfer Mode menu: its position, which is its mode.
CompositeOp NthTransferMode(SInt32 n) {
  for (SInt32 position = 1; position <= kTransferModeMenuItems; ++position)
    if (TransferModeItemName(position) != nullptr && n-- == 0) return position;
  return 0;
}

// The Transfer Mode submenu over a first message number: one item per named position, a
// separator for every other, so that an item's position is its mode.
std::shared_ptr<SContextMenu> TransferModeSubmenu(CommandT first, CompositeOp current) {
  auto menu = std::make_shared<SContextMenu>();
  CommandT next = first;
  for (SInt32 position = 1; position <= kTransferModeMenuItems; ++position) {
    if (const char* name = TransferModeItemName(position))
      MenuContext::AddCommand(*menu, position - 1, next++, name);
    else
      MenuContext::AddSeparator(*menu, position - 1);
  }
  if (current >= 1 && current <= kTransferModeMenuItems) MenuContext::CheckItem(*menu, current);
  return menu;
}

// Appends a command, disabled unless it is carried out.
void AddLayerItem(SContextMenu& menu, CommandT command, const char* text) {
  MenuContext::AddCommand(menu, MenuContext::CountMenuItems(menu), command, text);
  if (!IsLayerMessageCarriedOut(command))
    MenuContext::DisableItem(menu, MenuContext::CountMenuItems(menu));
}

}  // namespace

CompositeOp TransferModeForCommand(CommandT command) {
  if (command < cmd_FirstTransferMode || command > cmd_LastTransferMode) return 0;
  return NthTransferMode(command - cmd_FirstTransferMode);
}

CompositeOp TransferModeForLayerMessage(CommandT message) {
  if (message < msg_FirstLayerTransferMode || message > msg_LastLayerTransferMode) return 0;
  return NthTransferMode(message - msg_FirstLayerTransferMode);
}

CompLayer* CurrentLayerOf(const std::vector<CompLayer*>& selected) {
  return selected.empty() ? nullptr : selected.back();
}

bool FindTransferModeCommandStatus(const std::vector<CompLayer*>& selected, CommandT command,
                                   bool& enabled, bool& checked) {
  const CompositeOp mode = TransferModeForCommand(command);
  if (mode == 0) return false;
  const CompLayer* current = CurrentLayerOf(selected);
  enabled = current != nullptr;
  checked = current != nullptr && current->GetCombineNode().GetTransferMode() == mode;
  return true;
}

std::unique_ptr<UndoAction> MakeLayersTransferModeAction(NodeGraph& graph,
                                                         const std::vector<CompLayer*>& layers,
                                                         CompositeOp mode) {
  if (mode == 0) return nullptr;
  auto group = std::make_unique<CompositeUndoAction>();
  for (CompLayer* layer : layers) {
    if (layer == nullptr || layer->GetCombineNode().GetTransferMode() == mode) continue;
    std::unique_ptr<UndoAction> one = MakeTransferModeAction(&graph, layer->GetObjectID(), mode);
    if (group->GetActionCount() == 0) {
      std::string description;
      one->GetDescription(description);
      group->SetDescription(description);
    }
    group->AddAction(one.release());
  }
  if (group->GetActionCount() == 0) return nullptr;
  return group;
}

void LayerContext::AddItems(SContextMenu& menu) {
  AddLayerItem(menu, msg_OpenLayerClipWindow, "Open Layer Clip Window");
  AddSeparator(menu, CountMenuItems(menu));
  AddLayerItem(menu, msg_ReplaceLayer, "Replace Layer...");
  AddSeparator(menu, CountMenuItems(menu));
  if (mTrackers) {
    AddLayerItem(menu, msg_StabilizeLayer, "Stabilize Layer...");
    AddLayerItem(menu, msg_MatchMoveLayer, "Match Move Layer...");
    AddSeparator(menu, CountMenuItems(menu));
  }
  // Each choice adds one more track matte, last in the order they cut the layer.
  AddLayerItem(menu, msg_AddTrackMatte, "Add Track Matte");
  AddSeparator(menu, CountMenuItems(menu));

  auto settings = std::make_shared<SContextMenu>();
  AddLayerItem(*settings, msg_LayerFrameBlend, "Frame Blend");
  AddLayerItem(*settings, msg_LayerMotionBlur, "Motion Blur");
  if (mLayer.GetGeometryNode().GetMotionBlur()) CheckItem(*settings, 2);
  AddLayerItem(*settings, msg_LayerHighQuality, "High Quality");
  AddSubmenu(menu, CountMenuItems(menu), settings, "Layer Settings");

  auto transform = std::make_shared<SContextMenu>();
  AddLayerItem(*transform, msg_EditAnchorPoint, "Anchor Point...");
  AddLayerItem(*transform, msg_EditPosition, "Position...");
  AddLayerItem(*transform, msg_EditScale, "Scale...");
  AddLayerItem(*transform, msg_EditRotation, "Rotation...");
  AddLayerItem(*transform, msg_EditOpacity, "Opacity...");
  AddSubmenu(menu, CountMenuItems(menu), transform, "Transform");

  AddSubmenu(
      menu, CountMenuItems(menu),
      TransferModeSubmenu(msg_FirstLayerTransferMode, mLayer.GetCombineNode().GetTransferMode()),
      "Transfer Mode");
}

bool LayerContext::HandleCommand(LCommander& commander, CommandT command) {
  if (command < msg_OpenLayerClipWindow || command > msg_LastLayerTransferMode) return false;
  commander.ObeyCommand(command, &mLayer);
  return true;
}

void SetFixedValueEditor(FixedValueEditor editor) { gFixedValueEditor = std::move(editor); }
void SetLayerClipChooser(LayerClipChooser chooser) { gLayerClipChooser = std::move(chooser); }

bool IsLayerMessageCarriedOut(CommandT message) {
  return message == msg_LayerMotionBlur || message == msg_AddTrackMatte ||
         TransferModeForLayerMessage(message) != 0 ||
         (message == msg_EditOpacity && gFixedValueEditor) ||
         (message == msg_ReplaceLayer && gLayerClipChooser);
}

namespace {

// The opacity dialog at the composition's current time: the action of a changed value, else null.
std::unique_ptr<UndoAction> EditOpacity(NodeGraph& graph, CompLayer& layer) {
  KeyframedParameter& opacity = layer.GetCombineNode().GetOpacityParameter();
  const auto* ui = dynamic_cast<const FixedSliderUIAttributes*>(opacity.GetUIAttributes());
  if (ui == nullptr || !gFixedValueEditor) return nullptr;
  Time t = graph.GetCurrentTime();
  opacity.SnapToFrame(t);
  const auto* now = dynamic_cast<const LongParameterValue*>(&opacity.GetValueAt(t));
  const Fixed before = now != nullptr ? Fixed(now->GetValue()) : 0;
  Fixed value = before;
  const auto minimum = Fixed(std::trunc(ui->GetMinimum(0) * 65536.0));
  const auto maximum = Fixed(std::trunc(ui->GetMaximum(0) * 65536.0));
  const bool percent = (ui->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) != 0;
  if (!gFixedValueEditor(ui->GetName(), minimum, maximum, value, percent) || value == before)
    return nullptr;
  // Made before the change: it keeps the state to undo to.
  auto action = std::make_unique<ParameterStateChangeAction>(opacity);
  opacity.SetValue(FixedParameterValue(value), t);
  opacity.BroadcastChanged();
  return action;
}

}  // namespace

bool LayerMessageCommander::ObeyCommand(CommandT command, void* ioParam) {
  if (!IsLayerMessageCarriedOut(command) || ioParam == nullptr)
    return LCommander::ObeyCommand(command, ioParam);
  CompLayer& layer = *static_cast<CompLayer*>(ioParam);
  if (command == msg_ReplaceLayer) {
    ClipFrameSource* clip = gLayerClipChooser(mGraph);
    if (clip == nullptr) return true;
    std::vector<ObjectID> layers;
    const std::vector<CompLayer*> chosen =
        layer.IsSelected() ? mGraph.GetSelectedLayers() : std::vector<CompLayer*>{&layer};
    for (CompLayer* one : chosen)
      if (one->GetInputNode().GetClip() != clip) layers.push_back(one->GetObjectID());
    if (!layers.empty()) mPost(std::make_unique<LayerInputClipChangeAction>(&mGraph, layers, clip));
    return true;
  }
  if (command == msg_EditOpacity) {
    if (std::unique_ptr<UndoAction> action = EditOpacity(mGraph, layer)) mPost(std::move(action));
    return true;
  }
  if (command == msg_AddTrackMatte) {
    mPost(MakeAddTrackMatteAction(&mGraph, layer.GetObjectID()));
    return true;
  }
  if (command == msg_LayerMotionBlur) {
    mPost(MakeMotionBlurAction(&mGraph, layer.GetObjectID(),
                               !layer.GetGeometryNode().GetMotionBlur()));
    return true;
  }
  if (std::unique_ptr<UndoAction> action =
          MakeLayersTransferModeAction(mGraph, {&layer}, TransferModeForLayerMessage(command)))
    mPost(std::move(action));
  return true;
}
