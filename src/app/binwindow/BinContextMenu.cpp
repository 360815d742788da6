#include "app/binwindow/BinContextMenu.h"

#include "app/binwindow/BinClipItem.h"
#include "app/binwindow/BinCompItem.h"
#include "app/binwindow/BinTable.h"
#include "platform/classlib/LException.h"

namespace {

constexpr CommandT kImport = 1285;

}  // namespace

void ClipContext::AddItems(SContextMenu& menu) {
  if (!mClip.HasClip()) ThrowLException(kNilPointerError, "clip context menu: no clip");
  AddCommand(menu, CountMenuItems(menu), cmd_ContextLoadFrames, "Load Frames...");
  AddCommand(menu, CountMenuItems(menu), kImport, "Import...");
  AddCommand(menu, CountMenuItems(menu), cmd_ContextReplaceFootage, "Replace Footage...");
  if (mClip.GetClip()->AnyFrameModified()) {
    AddCommand(menu, CountMenuItems(menu), cmd_ContextRevertClip, "Revert Clip...");
    // Frames of a clip without footage have nothing to go back to.
    if (!mClip.GetClip()->HasFootage()) DisableItem(menu, CountMenuItems(menu));
  }
  AddSeparator(menu, CountMenuItems(menu));
  AddCommand(menu, CountMenuItems(menu), cmd_ContextClipSettings, "Clip Settings...");
  AddCommand(menu, CountMenuItems(menu), cmd_ContextClipProxySettings, "Clip Proxy Settings...");
}

bool ClipContext::HandleCommand(LCommander& commander, CommandT command) {
  if (command == kImport) {
    commander.ObeyCommand(command, nullptr);
    return true;
  }
  if ((command < cmd_ContextReplaceFootage || command > cmd_ContextClipProxySettings) &&
      command != cmd_ContextLoadFrames)
    return false;
  commander.ObeyCommand(command, &mClip);
  return true;
}

CB_RowTableCMAttachment::CB_RowTableCMAttachment(CB_RowTable& table)
    : MenuContextAttachment(&table), mTable(table) {}

void CB_RowTableCMAttachment::BuildContexts(const SMouseDownEvent& event) {
  CRowItem* row = mTable.ItemAtPortPoint(event.whereWindow);
  if (auto* clipRow = dynamic_cast<CB_ClipItem*>(row)) {
    AddContext(std::make_unique<ClipContext>(clipRow->GetClipRef()));
    return;
  }
  if (auto* compRow = dynamic_cast<CB_CompItem*>(row);
      compRow != nullptr && compRow->GetComposition() != nullptr) {
    AddContext(std::make_unique<CompContext>(compRow->GetComposition()));
    return;
  }
  AddContext(std::make_unique<BinContext>());
}

bool CB_RowTableCMAttachment::CommandIsEnabled(CommandT command) {
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  mTable.ProcessCommandStatus(command, enabled, usesMark, mark, name);
  return enabled;
}
