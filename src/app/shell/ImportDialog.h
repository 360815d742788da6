// The open and import dialog: the get-file dialog with the "Open File As :" check box (item 17)
// and the file-format pop-up (item 16). With the box on, the chosen file is opened as the row
// under the pop-up whatever its name says; the box and the row are remembered in the general
// preferences when the user presses Open, so a cancelled dialog changes nothing.
#pragma once

#include <string>
#include <vector>

#include "media/FileTypes.h"
#include "platform/movie/StandardFile.h"

constexpr SInt16 kImportDialogID = 23001;
constexpr SInt16 kImportFormatPopUp = 16;
constexpr SInt16 kImportOpenAsBox = 17;

struct ImportChoice {
  FSSpec file{};
  const IOType* row = nullptr;  // none: open by the file's name and type
};

struct ImportDialogState {
  bool openAs = false;
  const IOType* row = nullptr;
};

// Appends the chosen file and returns true when the user pressed Open. The type filter, the
// multiple-selection flag and the value are the callers' and change nothing: every file is
// offered, so that any file can be opened as a chosen format.
// title: the dialog's, after the command that opens it; empty: the system's "Open".
bool RunImportDialog(const OSType* types, SInt16 count, bool multiple, SInt32 value,
                     std::vector<ImportChoice>& choices, const std::string& title = std::string());

// true hides the file: only files marked invisible; folders and every other file are listed.
bool ImportFileFilter(const FSSpec& file, const FInfo& info);
SInt16 ImportDialogHook(SInt16 item, SFDialogModel& dialog, ImportDialogState& state);

// The table's row the preferences remember, or null.
const IOType* RememberedImportRow();
