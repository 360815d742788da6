/*
 * Builds the timeline's context menu for a click and carries out the commands chosen from it.
 * BuildContexts finds the row under the mouse and adds one context per kind of object; each
 * context appends its items and later claims its own commands, passing its object to the commander
 * as an untyped pointer. The commander casts that pointer back by the command's number, so the
 * number ranges in contexts and commander must agree. Edits that can be undone return an action,
 * which goes to mPost; a null action means nothing changed. The same predicate greys items and
 * gates execution.
 */
#include "timeline/TimelineContextMenu.h"

#include "anim/ParameterUIAttributes.h"
#include "anim/actions/ParameterActions.h"
#include "timeline/LayerTracking.h"
#include "track/TrackerIntegrators.h"

namespace {

// Appends a command, greyed unless it is carried out.
void AddKeyframeItem(const LayerDialogs& dialogs, SContextMenu& menu, CommandT command,
                     const char* text) {
  // The count is the place to insert after, and once the item is in, the count is that item's own
  // index. This is why it is read again before disabling.
  MenuContext::AddCommand(menu, MenuContext::CountMenuItems(menu), command, text);
  if (!IsKeyframeMessageCarriedOut(dialogs, command))
    MenuContext::DisableItem(menu, MenuContext::CountMenuItems(menu));
}

// The key's interpolation kind set, as one step; null when the key is gone from its time or has
// that kind already.
std::unique_ptr<UndoAction> SetKeyframeInterpolation(const SKeyframeOfParameter& pair,
                                                     SInt32 kind) {
  KeyframedParameter& parameter = *pair.parameter;
  KeyPosition at = 0;
  // The position is looked up by time on each call, not kept from when the menu was built. The
  // Keyframe object itself must still exist, since its time is read through the pointer.
  if (!parameter.FindKeyframeAtTime(pair.keyframe->GetTime(), &at)) return nullptr;
  if (parameter.KeyAt(at)->GetKind() == kind) return nullptr;
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  // Attributes are required here as well as in the menu, so a kind the parameter does not allow is
  // refused however the command was sent.
  if (ui == nullptr || !ui->AllowsKeyframeKind(kind)) return nullptr;
  // Made before the change: it keeps the keys to undo to.
  auto action = std::make_unique<ParameterKeyframeAction>(parameter);
  parameter.ChangeKeyframeKind(at, kind);
  return action;
}

// The parameter's extrapolation set, as one step; null when it has that mode already.
std::unique_ptr<UndoAction> SetParameterExtrapolation(KeyframedParameter& parameter, SInt32 mode) {
  if (parameter.GetExtrapolation() == mode) return nullptr;
  // As with the interpolation kind, the action is made while the parameter still has its old mode.
  auto action = std::make_unique<ParameterStateChangeAction>(parameter);
  parameter.SetExtrapolation(mode);
  return action;
}

}  // namespace

// ---- KeyframeContext

void KeyframeContext::AddItems(SContextMenu& menu) {
  static const char* const kNames[] = {"Hold", "Linear", "Spline"};
  const ParameterUIAttributes* ui = mPair.parameter->GetUIAttributes();
  bool added = false;
  // The kind serves both as index into kNames and as offset from msg_HoldKeyframe, so the kinds
  // must run from 0 in the order of the names and messages. Adding a kind means extending all
  // three.
  for (SInt32 kind = kHoldKeyframe; kind <= kSCurveKeyframe; ++kind) {
    if (ui == nullptr || !ui->AllowsKeyframeKind(kind)) continue;
    AddCommand(menu, CountMenuItems(menu), msg_HoldKeyframe + CommandT(kind), kNames[kind]);
    if (mPair.keyframe->GetKind() == kind) CheckItem(menu, CountMenuItems(menu));
    added = true;
  }
  // Without allowed kinds nothing is added, so the parameter's items that follow do not start with
  // a separator.
  if (added) AddSeparator(menu, CountMenuItems(menu));
}

bool KeyframeContext::HandleCommand(LCommander& commander, CommandT command) {
  if (command < msg_HoldKeyframe || command > msg_HoldKeyframe + 3) return false;
  // The pointer leads into this context, so the receiver may use it only during the call.
  commander.ObeyCommand(command, &mPair);
  return true;
}

// ---- KeyframedParameterContext

void KeyframedParameterContext::AddItems(SContextMenu& menu) {
  AddKeyframeItem(mDialogs, menu, msg_SelectAllKeyframes, "Select All Keyframes");
  AddKeyframeItem(mDialogs, menu, msg_DeleteAllKeyframes, "Delete All Keyframes");
  if (mTrackers && TakesTrackerData(mParameter)) {
    AddSeparator(menu, CountMenuItems(menu));
    AddKeyframeItem(mDialogs, menu, msg_ApplyTrackerData, "Apply Tracker Data...");
  }
  if (!mViewInCurveEditor) return;
  AddSeparator(menu, CountMenuItems(menu));
  AddKeyframeItem(mDialogs, menu, msg_ViewInCurveEditor, "View In Curve Editor");
}

bool KeyframedParameterContext::HandleCommand(LCommander& commander, CommandT command) {
  // Two separate ranges are accepted; 27309 lies between them and is refused.
  const bool extrapolation = command >= msg_FirstExtrapolation && command <= msg_LastExtrapolation;
  if (!extrapolation && (command < msg_SelectAllKeyframes || command > msg_ViewInCurveEditor))
    return false;
  commander.ObeyCommand(command, &mParameter);
  return true;
}

// ---- KeyframeClipboardContext

void KeyframeClipboardContext::AddItems(SContextMenu& menu) {
  // The separator depends on what is already in the menu, so this context has to be added after
  // the others.
  if (CountMenuItems(menu) > 0) AddSeparator(menu, CountMenuItems(menu));
  AddCommand(menu, CountMenuItems(menu), cmd_CopyKeyframes, "&Copy Keyframes");
  AddCommand(menu, CountMenuItems(menu), cmd_PasteKeyframes, "&Paste Keyframes");
  if (!mTable.CanPasteKeyframes()) DisableItem(menu, CountMenuItems(menu));
}

bool KeyframeClipboardContext::HandleCommand(LCommander& commander, CommandT command) {
  if (command != cmd_CopyKeyframes && command != cmd_PasteKeyframes) return false;
  // No object is sent: CLayerTimelineCommander acts on its own table. KeyframeMessageCommander
  // alone would pass a command with a null object up the chain.
  commander.ObeyCommand(command, nullptr);
  return true;
}

// ---- the commander

bool IsKeyframeMessageCarriedOut(const LayerDialogs& dialogs, CommandT message) {
  // Asked by AddKeyframeItem for greying and by KeyframeMessageCommander before acting, which
  // keeps the two in step. A message added here also needs its own branch in ObeyCommand, whose
  // last else takes whatever is left.
  return (message >= msg_HoldKeyframe && message <= msg_SplineKeyframe) ||
         (message >= msg_FirstExtrapolation && message <= msg_LastExtrapolation) ||
         message == msg_SelectAllKeyframes || message == msg_DeleteAllKeyframes ||
         (message == msg_ApplyTrackerData &&
          HasTrackerIntegratorDialogs(dialogs.trackerIntegrators)) ||
         (message == msg_ViewInCurveEditor && dialogs.curveViewer);
}

bool CLayerTimelineCommander::ObeyCommand(CommandT command, void* ioParam) {
  if (command == cmd_CopyKeyframes) {
    // Copying posts no undo action.
    mTable.CopyKeyframes();
    return true;
  }
  if (command == cmd_PasteKeyframes) {
    // Checked again here, since the command can arrive without the menu having greyed it. It
    // counts as handled even when nothing can be pasted, so it does not travel up the chain.
    if (mTable.CanPasteKeyframes())
      if (std::unique_ptr<UndoAction> action = mTable.PasteKeyframes()) mPost(std::move(action));
    return true;
  }
  return KeyframeMessageCommander::ObeyCommand(command, ioParam);
}

bool KeyframeMessageCommander::ObeyCommand(CommandT command, void* ioParam) {
  // Past this test ioParam is not null and the message is one of those listed in the predicate;
  // the casts below rely on both.
  if (!IsKeyframeMessageCarriedOut(mDialogs, command) || ioParam == nullptr)
    return LCommander::ObeyCommand(command, ioParam);
  // One comparison is enough, because the predicate has already turned away everything below
  // msg_HoldKeyframe. These messages carry a SKeyframeOfParameter, the later ones a
  // KeyframedParameter; sending the wrong type would be undefined behaviour.
  if (command <= msg_SplineKeyframe) {
    const auto& pair = *static_cast<const SKeyframeOfParameter*>(ioParam);
    if (std::unique_ptr<UndoAction> action =
            SetKeyframeInterpolation(pair, SInt32(command - msg_HoldKeyframe)))
      mPost(std::move(action));
    return true;
  }
  KeyframedParameter& parameter = *static_cast<KeyframedParameter*>(ioParam);
  if (command >= msg_FirstExtrapolation && command <= msg_LastExtrapolation) {
    // The modes count from 1: 27306 - 27305 + 1 is mode 2.
    if (std::unique_ptr<UndoAction> action =
            SetParameterExtrapolation(parameter, SInt32(command - msg_FirstExtrapolation) + 1))
      mPost(std::move(action));
  } else if (command == msg_SelectAllKeyframes) {
    parameter.SelectAllKeyframes();
  } else if (command == msg_DeleteAllKeyframes) {
    // Handled without posting, so an empty parameter leaves no undo step that does nothing.
    if (parameter.GetKeyframeCount() == 0) return true;
    auto action = std::make_unique<ParameterKeyframeAction>(parameter);
    parameter.DeleteAllKeyframes();
    mPost(std::move(action));
  } else if (command == msg_ApplyTrackerData) {
    // Posted even when the dialog was cancelled or nothing was written.
    mPost(ApplyTrackerToParameter(parameter, mDialogs.trackerIntegrators));
  } else {
    // Only msg_ViewInCurveEditor gets here, and the predicate has already tested that curveViewer
    // is set.
    mDialogs.curveViewer(parameter);
  }
  return true;
}

// ---- the attachment

void CLayerTimelineCMAttachment::BuildContexts(const SMouseDownEvent& event) {
  const LayerDialogs& dialogs = mTable.GetDialogs();
  const Point at = event.whereLocal;
  CRowItem* row = mTable.GetItemAt(mTable.RowAtV(at.v));
  // The kind is compared before each static_cast, which itself checks nothing. A null row, as for
  // a click that hits none, falls through to the composition's menu.
  if (row != nullptr && row->GetKind() == CParameterItem::kKind) {
    auto* parameterRow = static_cast<CParameterItem*>(row);
    KeyframedParameter& parameter = parameterRow->GetParameter();
    // Keys are found in the time column only: the same column h in the outline is no key's.
    if (at.h >= mTable.GetTimeColumnLeft())
      if (Keyframe* key = parameterRow->KeyframeAtPixel(at.h))
        AddContext(std::make_unique<KeyframeContext>(*key, parameter));
    // Added after the key's context so that the interpolation kinds stand above the parameter's
    // commands.
    AddContext(std::make_unique<KeyframedParameterContext>(parameter, mTrackers, dialogs));
    AddContext(std::make_unique<KeyframeClipboardContext>(mTable));
    return;
  }
  if (row != nullptr && row->GetKind() == CLayerItem::kKind) {
    // Layer rows return without the clipboard context, so Copy and Paste are not offered there.
    AddContext(std::make_unique<LayerContext>(static_cast<CLayerItem*>(row)->GetLayer(), mTrackers,
                                              dialogs));
    return;
  }
  AddContext(std::make_unique<CompContext>(mTable.GetCompGraph()));
  AddContext(std::make_unique<KeyframeClipboardContext>(mTable));
}
