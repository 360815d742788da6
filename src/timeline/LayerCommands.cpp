/*
 * Turns layer menu numbers into undo actions, and builds the context menu that sends them. A
 * chosen item goes with its layer through HandleCommand to a commander;
 * LayerMessageCommander::ObeyCommand checks that the message can be carried out, runs a dialog
 * where one is needed and hands the resulting action to mPost. The menu and the commander ask the
 * same IsLayerMessageCarriedOut about a LayerDialogs set, so an item's enabled state and its
 * handling agree when both hold the same set. The value edits change the parameter themselves,
 * after capturing its state in the action, so the order of those two steps matters.
 */
#include "timeline/LayerCommands.h"

#include <cmath>

#include "anim/ParameterUIAttributes.h"
#include "anim/PointConversions.h"
#include "anim/actions/ParameterActions.h"
#include "comp/CompActions.h"
#include "comp/EffectActions.h"
#include "comp/LayerEffect.h"
#include "platform/classlib/LWindow.h"
#include "timeline/LayerTracking.h"
#include "timeline/TransferModeMenu.h"

namespace {

// The n-th (0-based) named item of the Transfer Mode menu: its position, which is its mode.
CompositeOp NthTransferMode(SInt32 n) {
  // n drops only at named positions, because && skips n-- at a separator. If positions 1 and 2
  // were named and 3 a separator, n = 2 would reach 0 past the separator and give mode 4. When the
  // names run out first, the loop ends and 0 means no mode.
  for (SInt32 position = 1; position <= kTransferModeMenuItems; ++position)
    if (TransferModeItemName(position) != nullptr && n-- == 0) return position;
  return 0;
}

// The Transfer Mode submenu over a first message number: one item per named position, a
// separator for every other, so that an item's position is its mode.
std::shared_ptr<SContextMenu> TransferModeSubmenu(CommandT first, CompositeOp current) {
  // The numbering here and the counting in NthTransferMode are two halves of one mapping: a
  // message number advances per named item, a position per item of either sort. Changing one
  // without the other would make an item set a different mode from the one it names.
  auto menu = std::make_shared<SContextMenu>();
  CommandT next = first;
  for (SInt32 position = 1; position <= kTransferModeMenuItems; ++position) {
    // position - 1 is the number of items already in the menu, so each entry is appended. next
    // stays put at a separator, which keeps the message numbers consecutive.
    if (const char* name = TransferModeItemName(position))
      MenuContext::AddCommand(*menu, position - 1, next++, name);
    else
      MenuContext::AddSeparator(*menu, position - 1);
  }
  // Mode 0 or one past the end of the menu leaves every item unchecked rather than addressing an
  // item that does not exist.
  if (current >= 1 && current <= kTransferModeMenuItems) MenuContext::CheckItem(*menu, current);
  return menu;
}

// Appends a command, disabled unless it is carried out.
void AddLayerItem(const LayerDialogs& dialogs, SContextMenu& menu, CommandT command,
                  const char* text) {
  MenuContext::AddCommand(menu, MenuContext::CountMenuItems(menu), command, text);
  // Items count from 1, so after the append the item count is the new item's own position.
  if (!IsLayerMessageCarriedOut(dialogs, command))
    MenuContext::DisableItem(menu, MenuContext::CountMenuItems(menu));
}

}  // namespace

CompositeOp TransferModeForCommand(CommandT command) {
  // Numbers outside the range stop here, so the count passed on starts at 0: cmd_FirstTransferMode
  // itself asks for the first named item, the number after it for the second.
  if (command < cmd_FirstTransferMode || command > cmd_LastTransferMode) return 0;
  return NthTransferMode(command - cmd_FirstTransferMode);
}

CompositeOp TransferModeForLayerMessage(CommandT message) {
  if (message < msg_FirstLayerTransferMode || message > msg_LastLayerTransferMode) return 0;
  return NthTransferMode(message - msg_FirstLayerTransferMode);
}

CompLayer* CurrentLayerOf(const std::vector<CompLayer*>& selected) {
  // back() is undefined on an empty vector, hence the test first.
  return selected.empty() ? nullptr : selected.back();
}

bool FindTransferModeCommandStatus(const std::vector<CompLayer*>& selected, CommandT command,
                                   bool& enabled, bool& checked) {
  const CompositeOp mode = TransferModeForCommand(command);
  // Returning here leaves enabled and checked as the caller had them; they are written only for a
  // Transfer Mode number.
  if (mode == 0) return false;
  const CompLayer* current = CurrentLayerOf(selected);
  // Only the current layer decides the check mark, so with mixed modes in the selection the item
  // of the last layer's mode is the one checked.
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
    // Layers that already have the mode are left out, so undoing touches only those that really
    // changed. With three layers of which one has the mode, the group holds two actions.
    if (layer == nullptr || layer->GetCombineNode().GetTransferMode() == mode) continue;
    std::unique_ptr<UndoAction> one = MakeTransferModeAction(&graph, layer->GetObjectID(), mode);
    // The group takes its description from the first action added. It has to be read before
    // release() below, which leaves `one` null.
    if (group->GetActionCount() == 0) {
      std::string description;
      one->GetDescription(description);
      group->SetDescription(description);
    }
    group->AddAction(one.release());
  }
  // An empty group would become an undo step that does nothing; null tells the caller to post
  // nothing.
  if (group->GetActionCount() == 0) return nullptr;
  return group;
}

namespace {

// The layer's selected effects' indices, first applied first.
std::vector<SInt32> SelectedEffects(const CompLayer& layer) {
  // The loop runs upwards, so the indices come out ascending. MakeDuplicateAction depends on that
  // when it takes back() as the last selected effect. Effects that are not LayerEffectNode objects
  // cannot be selected here and are passed over.
  std::vector<SInt32> out;
  for (SInt32 e = 0; e < layer.GetEffectCount(); ++e)
    if (const auto* effect = dynamic_cast<const LayerEffectNode*>(&layer.GetEffect(e)))
      if (effect->IsSelected()) out.push_back(e);
  return out;
}

}  // namespace

bool DuplicatesEffects(const std::vector<CompLayer*>& selected) {
  // The same test as in MakeDuplicateAction, null layers skipped in both, so the answer given here
  // matches what that function then makes.
  for (const CompLayer* layer : selected)
    if (layer != nullptr && !SelectedEffects(*layer).empty()) return true;
  return false;
}

std::unique_ptr<UndoAction> MakeDuplicateAction(NodeGraph& graph,
                                                const std::vector<CompLayer*>& selected) {
  for (CompLayer* layer : selected) {
    if (layer == nullptr) continue;
    const std::vector<SInt32> effects = SelectedEffects(*layer);
    if (effects.empty()) continue;
    // Only this layer's effects: the first layer with a selection wins.
    auto group = std::make_unique<CompositeUndoAction>();
    group->SetDescription("Duplicate Effect(s)");
    // Copies go in one after another behind the last selected effect. With effects 1 and 3
    // selected, at starts at 4 and the copies take 4 and 5. Both places lie after the sources, so
    // the sources' own indices do not shift.
    SInt32 at = effects.back() + 1;
    for (SInt32 e : effects)
      group->AddAction(new DuplicateEffectAction(&graph, layer->GetObjectID(),
                                                 layer->GetEffect(e).GetObjectID(),
                                                 layer->GetObjectID(), at++));
    return group;
  }
  // Reached only when no layer has a selected effect; one selected effect anywhere means that no
  // layer is copied.
  std::vector<ObjectID> layers;
  for (CompLayer* layer : selected)
    if (layer != nullptr) layers.push_back(layer->GetObjectID());
  if (layers.empty()) return nullptr;
  return std::make_unique<DuplicateLayersAction>(&graph, layers);
}

// Items are appended by passing the current item count as the position, so the order of the calls
// is the order on screen. Each group brings its own trailing separator; the tracker group's is
// inside its condition, so leaving the group out does not put two separators together.
void LayerContext::AddItems(SContextMenu& menu) {
  AddLayerItem(mDialogs, menu, msg_OpenLayerClipWindow, "Open Layer Clip Window");
  AddSeparator(menu, CountMenuItems(menu));
  AddLayerItem(mDialogs, menu, msg_ReplaceLayer, "Replace Layer...");
  AddSeparator(menu, CountMenuItems(menu));
  if (mTrackers) {
    AddLayerItem(mDialogs, menu, msg_StabilizeLayer, "Stabilize Layer...");
    AddLayerItem(mDialogs, menu, msg_MatchMoveLayer, "Match Move Layer...");
    AddSeparator(menu, CountMenuItems(menu));
  }
  // Each choice adds one more track matte, last in the order they cut the layer.
  AddLayerItem(mDialogs, menu, msg_AddTrackMatte, "Add Track Matte");
  AddSeparator(menu, CountMenuItems(menu));

  auto settings = std::make_shared<SContextMenu>();
  AddLayerItem(mDialogs, *settings, msg_LayerFrameBlend, "Frame Blend");
  // The check marks go by fixed position in this submenu: 1, 2 and 3 are the order in which the
  // items are added. An item inserted or moved here needs these numbers changed with it.
  if (mLayer.IsFrameBlend()) CheckItem(*settings, 1);
  AddLayerItem(mDialogs, *settings, msg_LayerMotionBlur, "Motion Blur");
  if (mLayer.GetGeometryNode().GetMotionBlur()) CheckItem(*settings, 2);
  AddLayerItem(mDialogs, *settings, msg_LayerHighQuality, "High Quality");
  if (mLayer.IsHighQuality()) CheckItem(*settings, 3);
  AddSubmenu(menu, CountMenuItems(menu), settings, "Layer Settings");

  auto transform = std::make_shared<SContextMenu>();
  AddLayerItem(mDialogs, *transform, msg_EditAnchorPoint, "Anchor Point...");
  AddLayerItem(mDialogs, *transform, msg_EditPosition, "Position...");
  AddLayerItem(mDialogs, *transform, msg_EditScale, "Scale...");
  AddLayerItem(mDialogs, *transform, msg_EditRotation, "Rotation...");
  AddLayerItem(mDialogs, *transform, msg_EditOpacity, "Opacity...");
  AddSubmenu(menu, CountMenuItems(menu), transform, "Transform");

  // The first message number must be the layer range's, not the Layer menu's: HandleCommand takes
  // only the former, and TransferModeForLayerMessage translates it back.
  AddSubmenu(
      menu, CountMenuItems(menu),
      TransferModeSubmenu(msg_FirstLayerTransferMode, mLayer.GetCombineNode().GetTransferMode()),
      "Transfer Mode");
}

bool LayerContext::HandleCommand(LCommander& commander, CommandT command) {
  // True means the number lies in the layer range, whatever the commander then did with it.
  // Numbers in the range without an item, such as 27334, are sent too, and LayerMessageCommander
  // passes that one up its chain.
  if (command < msg_OpenLayerClipWindow || command > msg_LastLayerTransferMode) return false;
  // The layer travels as a void pointer and is cast back to CompLayer* in ObeyCommand, so exactly
  // that pointer type must be passed.
  commander.ObeyCommand(command, &mLayer);
  return true;
}

const LayerDialogs& LayerDialogsOf(const LCommander* commander) {
  // The static gives the returned reference something that outlives the call. Its dialogs are
  // empty functions, which test false, so the items that need a dialog are shown disabled.
  static const LayerDialogs kNone;
  const LayerDialogs* lent =
      commander != nullptr ? commander->FindService<LayerDialogs>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

const LayerDialogs& LayerDialogsOf(const LPane& pane) { return LayerDialogsOf(pane.GetWindow()); }

bool OpenLayerSource(const LayerDialogs& dialogs, NodeGraph& graph, CompLayer& layer) {
  // Calling an empty std::function throws, so the opener is tested before it is used.
  if (!dialogs.openLayerClip || layer.GetInputNode().GetClip() == nullptr) return false;
  dialogs.openLayerClip(graph, layer);
  return true;
}

// Both the menu and ObeyCommand go by this answer. ObeyCommand calls some dialogs with no further
// test, so a message that needs a dialog must be listed here with that dialog, or an empty
// function could be called.
bool IsLayerMessageCarriedOut(const LayerDialogs& dialogs, CommandT message) {
  switch (message) {
    case msg_LayerLock:
    case msg_LayerFrameBlend:
    case msg_LayerMotionBlur:
    case msg_LayerHighQuality:
    case msg_AddTrackMatte:
      return true;
    case msg_EditAnchorPoint:
    case msg_EditPosition:
      return bool(dialogs.pointValue);
    case msg_EditScale:
      return bool(dialogs.scaleValue);
    case msg_EditRotation:
      return bool(dialogs.angleValue);
    case msg_EditOpacity:
      return bool(dialogs.fixedValue);
    case msg_ReplaceLayer:
      return bool(dialogs.layerClip);
    case msg_OpenLayerClipWindow:
      return bool(dialogs.openLayerClip);
    case msg_StabilizeLayer:
    case msg_MatchMoveLayer:
      return bool(dialogs.applyTracker);
    default:
      // Covers the transfer modes, which need no dialog. Any other number gives mode 0 and so
      // false.
      return TransferModeForLayerMessage(message) != 0;
  }
}

DialogFrames LayerDialogFrames(NodeGraph& graph, CompLayer& layer, const Time& t) {
  DialogFrames frames;
  const CompRect& comp = graph.GetCompRect();
  frames.comp = {comp.left, comp.top, comp.right, comp.bottom};
  SInt32 width = 0, height = 0;
  // Without a clip the size stays 0 by 0 and the source frame is empty.
  if (ClipFrameSource* clip = layer.GetInputNode().GetClip()) clip->GetFrameSize(&width, &height);
  frames.source = {0, 0, width, height};
  const GeometryNode& geometry = layer.GetGeometryNode();
  const auto* position = dynamic_cast<const Point2DFloatParameterValue*>(
      &geometry.GetPositionParameter().GetValueAt(t));
  const auto* anchor =
      dynamic_cast<const Point2DFloatParameterValue*>(&geometry.GetAnchorParameter().GetValueAt(t));
  if (position != nullptr && anchor != nullptr) {
    // Copies are taken because the conversion to pixels works in place, and the stored values must
    // not change. With the position at pixel (360, 240) and the anchor at (100, 50), the source's
    // corner lies at (260, 190).
    Point2D<float> p{position->x, position->y}, a{anchor->x, anchor->y};
    PointParameterToPixels(geometry.GetPositionParameter(), p);
    PointParameterToPixels(geometry.GetAnchorParameter(), a);
    frames.sourceOrigin = {p.x - a.x, p.y - a.y};
  }
  return frames;
}

std::unique_ptr<ParameterValue> RunParameterValueDialog(const LayerDialogs& dialogs,
                                                        NodeGraph& graph, CompLayer& layer,
                                                        KeyframedParameter& parameter,
                                                        const Time& t) {
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  if (ui == nullptr) return nullptr;
  const ParameterValue& now = parameter.GetValueAt(t);
  // The control kind chooses the dialog, and the casts then confirm that the attributes and the
  // value are of the type that dialog edits. A mismatch gives null, the same as a cancelled
  // dialog.
  switch (ui->GetControlKind()) {
    case kFixedSliderControl: {
      const auto* fixed = dynamic_cast<const FixedSliderUIAttributes*>(ui);
      const auto* word = dynamic_cast<const LongParameterValue*>(&now);
      if (fixed == nullptr || word == nullptr || !dialogs.fixedValue) return nullptr;
      Fixed value = Fixed(word->GetValue());
      // Limits are scaled to 16.16 and cut toward zero: 0.5 becomes 32768, and -0.3 gives
      // -19660.8, kept as -19660.
      const auto minimum = Fixed(std::trunc(fixed->GetMinimum(0) * 65536.0));
      const auto maximum = Fixed(std::trunc(fixed->GetMaximum(0) * 65536.0));
      const bool percent =
          (fixed->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) != 0;
      if (!dialogs.fixedValue(ui->GetName(), minimum, maximum, value, percent) ||
          value == Fixed(word->GetValue()))
        return nullptr;
      return std::make_unique<FixedParameterValue>(value);
    }
    case kAngleControl: {
      const auto* word = dynamic_cast<const LongParameterValue*>(&now);
      if (word == nullptr || !dialogs.angleValue) return nullptr;
      Fixed value = Fixed(word->GetValue());
      if (!dialogs.angleValue(ui->GetName(), value) || value == Fixed(word->GetValue()))
        return nullptr;
      return std::make_unique<FixedParameterValue>(value);
    }
    case kPointControl:
    case kLockedPairControl: {
      const auto* point = dynamic_cast<const Point2DFloatParameterValue*>(&now);
      if (point == nullptr) return nullptr;
      Point2D<float> value{point->x, point->y};
      const DialogFrames frames = LayerDialogFrames(graph, layer, t);
      // Both kinds store a pair of floats and differ only in the dialog; the locked pair also
      // needs limits, index 0 for x and index 1 for y.
      if (ui->GetControlKind() == kPointControl) {
        if (!dialogs.pointValue || !dialogs.pointValue(parameter, frames, value)) return nullptr;
      } else {
        const Point2D<float> minimum{float(ui->GetMinimum(0)), float(ui->GetMinimum(1))};
        const Point2D<float> maximum{float(ui->GetMaximum(0)), float(ui->GetMaximum(1))};
        if (!dialogs.scaleValue || !dialogs.scaleValue(parameter, frames, minimum, maximum, value))
          return nullptr;
      }
      // The comparison is exact, so a dialog confirmed without touching the value counts as no
      // change.
      if (value.x == point->x && value.y == point->y) return nullptr;
      return std::make_unique<Point2DFloatParameterValue>(value);
    }
    default:
      return nullptr;
  }
}

namespace {

// The opacity dialog at the composition's current time: the action of a changed value, else null.
std::unique_ptr<UndoAction> EditOpacity(const LayerDialogs& dialogs, NodeGraph& graph,
                                        CompLayer& layer) {
  KeyframedParameter& opacity = layer.GetCombineNode().GetOpacityParameter();
  const auto* ui = dynamic_cast<const FixedSliderUIAttributes*>(opacity.GetUIAttributes());
  if (ui == nullptr || !dialogs.fixedValue) return nullptr;
  Time t = graph.GetCurrentTime();
  // Snapping changes t in place. It comes before the read so that the value shown and the value
  // written belong to the same frame.
  opacity.SnapToFrame(t);
  const auto* now = dynamic_cast<const LongParameterValue*>(&opacity.GetValueAt(t));
  // A value of another type starts the dialog at 0, where EditRotation gives up instead.
  const Fixed before = now != nullptr ? Fixed(now->GetValue()) : 0;
  Fixed value = before;
  const auto minimum = Fixed(std::trunc(ui->GetMinimum(0) * 65536.0));
  const auto maximum = Fixed(std::trunc(ui->GetMaximum(0) * 65536.0));
  const bool percent = (ui->GetDisplayFlags() & FixedSliderUIAttributes::kPercentDisplay) != 0;
  if (!dialogs.fixedValue(ui->GetName(), minimum, maximum, value, percent) || value == before)
    return nullptr;
  // Made before the change: it keeps the state to undo to.
  auto action = std::make_unique<ParameterStateChangeAction>(opacity);
  // The new value is in place before the action reaches mPost; the broadcast follows the write so
  // that listeners read the new value.
  opacity.SetValue(FixedParameterValue(value), t);
  opacity.BroadcastChanged();
  return action;
}

// A point value (anchor point, position, scale) written at t when the dialog changed it.
std::unique_ptr<UndoAction> ChangePointAt(KeyframedParameter& parameter, const Time& t,
                                          Point2D<float> before, Point2D<float> value) {
  // Tested before the action is built, so an unchanged point leaves neither an undo step nor a
  // broadcast.
  if (value.x == before.x && value.y == before.y) return nullptr;
  auto action = std::make_unique<ParameterStateChangeAction>(parameter);
  parameter.SetValue(Point2DFloatParameterValue(value), t);
  parameter.BroadcastChanged();
  return action;
}

// The current time snapped to a frame and the parameter's point value there; false when the
// parameter holds no point.
bool PointNow(NodeGraph& graph, KeyframedParameter& parameter, Time& t, Point2D<float>& value) {
  // The snapped time goes back to the caller, which uses it for the dialog's frames and for the
  // write. t is changed even when the result is false.
  t = graph.GetCurrentTime();
  parameter.SnapToFrame(t);
  const auto* now = dynamic_cast<const Point2DFloatParameterValue*>(&parameter.GetValueAt(t));
  if (now == nullptr) return false;
  value = {now->x, now->y};
  return true;
}

std::unique_ptr<UndoAction> EditAnchorOrPosition(const LayerDialogs& dialogs, NodeGraph& graph,
                                                 CompLayer& layer, bool anchor) {
  GeometryNode& geometry = layer.GetGeometryNode();
  KeyframedParameter& edited =
      anchor ? geometry.GetAnchorParameter() : geometry.GetPositionParameter();
  Time t;
  Point2D<float> before;
  if (!dialogs.pointValue || !PointNow(graph, edited, t, before)) return nullptr;
  Point2D<float> value = before;
  // The dialog works on `value` while `before` keeps the original, which ChangePointAt needs to
  // tell whether anything changed.
  if (!dialogs.pointValue(edited, LayerDialogFrames(graph, layer, t), value)) return nullptr;
  return ChangePointAt(edited, t, before, value);
}

std::unique_ptr<UndoAction> EditScale(const LayerDialogs& dialogs, NodeGraph& graph,
                                      CompLayer& layer) {
  KeyframedParameter& scale = layer.GetGeometryNode().GetScaleParameter();
  const auto* ui = dynamic_cast<const FixedSliderLockedPairUIAttributes*>(scale.GetUIAttributes());
  Time t;
  Point2D<float> before;
  // PointNow comes last in the condition, so t and `before` are filled in only once the attributes
  // and the dialog are known to exist.
  if (ui == nullptr || !dialogs.scaleValue || !PointNow(graph, scale, t, before)) return nullptr;
  const Point2D<float> minimum{float(ui->GetMinimum(0)), float(ui->GetMinimum(1))};
  const Point2D<float> maximum{float(ui->GetMaximum(0)), float(ui->GetMaximum(1))};
  Point2D<float> value = before;
  if (!dialogs.scaleValue(scale, LayerDialogFrames(graph, layer, t), minimum, maximum, value))
    return nullptr;
  return ChangePointAt(scale, t, before, value);
}

std::unique_ptr<UndoAction> EditRotation(const LayerDialogs& dialogs, NodeGraph& graph,
                                         CompLayer& layer) {
  // Works like EditOpacity, but the angle dialog takes no limits, so an angle is not held to a
  // range here.
  KeyframedParameter& rotation = layer.GetGeometryNode().GetRotationParameter();
  const ParameterUIAttributes* ui = rotation.GetUIAttributes();
  if (ui == nullptr || !dialogs.angleValue) return nullptr;
  Time t = graph.GetCurrentTime();
  rotation.SnapToFrame(t);
  const auto* now = dynamic_cast<const LongParameterValue*>(&rotation.GetValueAt(t));
  if (now == nullptr) return nullptr;
  const Fixed before = Fixed(now->GetValue());
  Fixed value = before;
  if (!dialogs.angleValue(ui->GetName(), value) || value == before) return nullptr;
  auto action = std::make_unique<ParameterStateChangeAction>(rotation);
  rotation.SetValue(FixedParameterValue(value), t);
  rotation.BroadcastChanged();
  return action;
}

}  // namespace

bool LayerMessageCommander::ObeyCommand(CommandT command, void* ioParam) {
  // A message without a layer goes up the chain just like one that is not carried out. Past this
  // test the command is known to be handled, so each branch below returns true even when nothing
  // is posted, and a cancelled dialog does not send the message on to another commander.
  if (!IsLayerMessageCarriedOut(mDialogs, command) || ioParam == nullptr)
    return LCommander::ObeyCommand(command, ioParam);
  CompLayer& layer = *static_cast<CompLayer*>(ioParam);
  if (command == msg_OpenLayerClipWindow) {
    mDialogs.openLayerClip(mGraph, layer);
    return true;
  }
  if (command == msg_ReplaceLayer) {
    ClipFrameSource* clip = mDialogs.layerClip(mGraph);
    if (clip == nullptr) return true;
    std::vector<ObjectID> layers;
    // A selected layer stands for the whole selection, an unselected one for itself alone. Layers
    // already showing the clip are then dropped: with three selected and one of them showing it,
    // two are changed in one action.
    const std::vector<CompLayer*> chosen =
        layer.IsSelected() ? mGraph.GetSelectedLayers() : std::vector<CompLayer*>{&layer};
    for (CompLayer* one : chosen)
      if (one->GetInputNode().GetClip() != clip) layers.push_back(one->GetObjectID());
    if (!layers.empty()) mPost(std::make_unique<LayerInputClipChangeAction>(&mGraph, layers, clip));
    return true;
  }
  if (command == msg_StabilizeLayer || command == msg_MatchMoveLayer) {
    const UInt32 mode = command == msg_StabilizeLayer ? kApplyStabilize : kApplyMatchMove;
    AppliedTrackerSettings settings;
    // The dialog fills `settings`, and the same mode goes to the dialog and to the application, so
    // the two agree on stabilizing or match moving.
    if (mDialogs.applyTracker(settings, mode)) mPost(ApplyTrackerToLayer(layer, mode, settings));
    return true;
  }
  if (command == msg_EditOpacity) {
    if (std::unique_ptr<UndoAction> action = EditOpacity(mDialogs, mGraph, layer))
      mPost(std::move(action));
    return true;
  }
  if (command == msg_AddTrackMatte) {
    mPost(MakeAddTrackMatteAction(&mGraph, layer.GetObjectID()));
    return true;
  }
  // The switches take the negation of the layer's own, changed or not.
  switch (command) {
    // The switches and the value edits below act on the layer passed in alone, even when it is
    // part of a larger selection.
    case msg_LayerLock:
      mPost(MakeLayerLockAction(&mGraph, layer.GetObjectID(), !layer.IsLocked()));
      return true;
    case msg_LayerFrameBlend:
      mPost(MakeFrameBlendAction(&mGraph, layer.GetObjectID(), !layer.IsFrameBlend()));
      return true;
    case msg_LayerMotionBlur:
      mPost(MakeMotionBlurAction(&mGraph, layer.GetObjectID(),
                                 !layer.GetGeometryNode().GetMotionBlur()));
      return true;
    case msg_LayerHighQuality:
      mPost(MakeLayerQualityAction(&mGraph, layer.GetObjectID(), !layer.IsHighQuality()));
      return true;
    case msg_EditAnchorPoint:
    case msg_EditPosition:
      if (auto action =
              EditAnchorOrPosition(mDialogs, mGraph, layer, command == msg_EditAnchorPoint))
        mPost(std::move(action));
      return true;
    case msg_EditScale:
      if (auto action = EditScale(mDialogs, mGraph, layer)) mPost(std::move(action));
      return true;
    case msg_EditRotation:
      if (auto action = EditRotation(mDialogs, mGraph, layer)) mPost(std::move(action));
      return true;
    // What is left is a transfer mode: the test at the top let through only messages that are
    // carried out, and the others have been handled by now.
    default:
      break;
  }
  // The list holds just this layer, unlike the Transfer Mode action that can be made for several
  // layers. Choosing the mode it already has gives null, so nothing is posted.
  if (std::unique_ptr<UndoAction> action =
          MakeLayersTransferModeAction(mGraph, {&layer}, TransferModeForLayerMessage(command)))
    mPost(std::move(action));
  return true;
}
