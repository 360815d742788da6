/*
 * Runs the get-file dialog with a choice of format and reports the file with the row to open it
 * as. RunImportDialog fills an ImportDialogState from the preferences, and CustomGetFile calls
 * ImportDialogHook with it for each item. The hook keeps the state in step with the check box and
 * pop-up and writes the preferences on Open; afterwards RunImportDialog reads the result from the
 * same state.
 */
#include "app/shell/ImportDialog.h"

#include "app/shell/PrefsSettings.h"

namespace {

// The pop-up's choice follows the box: the row under its item while on, none while off.
SInt16 TakePopUp(SFDialogModel& dialog, ImportDialogState& state) {
  state.openAs = dialog.ItemValue(kImportOpenAsBox) != 0;
  dialog.SetItemEnabled(kImportFormatPopUp, state.openAs);
  state.row = state.openAs
                  ? GetIOTypeList().AtMenuIndex(dialog.ItemValue(kImportFormatPopUp), kIORead)
                  : nullptr;
  return sfHookRebuildList;
}

}  // namespace

const IOType* RememberedImportRow() {
  const PrefsIOType& kept = LiveGeneralSettings().openAsType;
  // Type and extension together identify a row; the creator is kept in the preferences but not
  // compared.
  for (const IOType& row : GetIOTypeList().Rows())
    if (row.type == kept.mType && row.extension == kept.mExtension) return &row;
  return nullptr;
}

bool ImportFileFilter(const FSSpec&, const FInfo& info) {
  return (info.fdFlags & kIsInvisible) != 0;
}

SInt16 ImportDialogHook(SInt16 item, SFDialogModel& dialog, ImportDialogState& state) {
  // Items of any dialog other than the main one pass through unchanged.
  if (dialog.RefCon() != sfMainDialogRefCon) return item;
  IOTypeList& table = GetIOTypeList();
  switch (item) {
    case sfHookFirstCall: {
      dialog.SetItemValue(kImportOpenAsBox, state.openAs ? 1 : 0);
      table.AppendToMenu(
          [&dialog](const std::string& text) { dialog.AppendMenuItem(kImportFormatPopUp, text); },
          kIORead);
      // The menu has to be filled first, since this selects one of the items just appended.
      dialog.SetItemValue(kImportFormatPopUp, table.MenuIndexOf(state.row, kIORead));
      dialog.SetItemEnabled(kImportFormatPopUp, state.openAs);
      // The box and the row as the dialog shows them: a remembered row no longer listed is item 1.
      if (state.openAs)
        state.row = table.AtMenuIndex(dialog.ItemValue(kImportFormatPopUp), kIORead);
      return sfHookRebuildList;
    }
    case kImportOpenAsBox:
      // The hook flips the box itself, and must do so before TakePopUp reads its value.
      dialog.SetItemValue(kImportOpenAsBox, dialog.ItemValue(kImportOpenAsBox) != 0 ? 0 : 1);
      return TakePopUp(dialog, state);
    case kImportFormatPopUp:
      return TakePopUp(dialog, state);
    case sfItemOpenButton: {
      GeneralSettings& prefs = LiveGeneralSettings();
      prefs.openAs = dialog.ItemValue(kImportOpenAsBox) != 0;
      // Read from the pop-up, not from state.row, which is null while the box is off; the format
      // is therefore remembered even then.
      if (const IOType* row = table.AtMenuIndex(dialog.ItemValue(kImportFormatPopUp), kIORead))
        prefs.openAsType = row == table.GetDefault()
                               ? DefaultIOType()
                               : PrefsIOType(row->type, row->creator, row->extension.c_str());
      return item;
    }
    default:
      return item;
  }
}

bool RunImportDialog(const OSType*, SInt16, bool, SInt32, std::vector<ImportChoice>& choices,
                     const std::string& title) {
  ImportDialogState state;
  state.openAs = LiveGeneralSettings().openAs;
  state.row = RememberedImportRow();
  if (state.row == nullptr) state.row = GetIOTypeList().GetDefault();
  StandardFileReply reply;
  CustomGetFile(
      ImportFileFilter, -1, nullptr, &reply, kImportDialogID,
      [&state](SInt16 item, SFDialogModel& dialog) {
        return ImportDialogHook(item, dialog, state);
      },
      title);
  if (!reply.sfGood) return false;
  // With the box off the row is null, and the file is opened by its name and type.
  choices.push_back({reply.sfFile, state.openAs ? state.row : nullptr});
  return true;
}
