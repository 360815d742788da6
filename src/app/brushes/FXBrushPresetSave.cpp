// The brushes list's "save the FX brush as": the engine's current brush becomes a new preset
// file in the catalogue's save folder, under a name asked for until it is free.
#include <algorithm>
#include <string>

#include "app/brushes/BrushViews.h"
#include "app/brushes/FXBrushNameDialog.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXPreset.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"

namespace {

constexpr SInt32 kMsgBrushNameExists = 859;
constexpr uint32_t kPresetType = 'pain', kPresetCreator = 'Prop';

}  // namespace

bool BrushesView::SaveFXBrushUnderNewName(LCommander* superCommander) {
  FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  Str255 name = {0};
  for (;;) {
    if (!RunFXBrushNameDialog(name, superCommander)) return false;
    // The name is a file's, never a path: one naming another folder is asked for again.
    const std::string typed = PStrToStdString(name);
    if (typed.find_first_of("\\/:") != std::string::npos || typed == "." || typed == "..") {
      ReportOSErr(bdNamErr);
      continue;
    }
    SInt16 volume = 0;
    SInt32 directory = 0;
    Str255 folder;
    catalogue.GetSaveFolder(&volume, &directory, folder);
    const std::string path = PStrToStdString(folder) + PStrToStdString(name);
    FSSpec spec{};
    const OSErr err = FSMakeFSSpecFromPath(path.c_str(), &spec);
    if (err == noErr) {
      ShowMessageBox(GetAppString(kMsgBrushNameExists), false, true);
      continue;
    }
    if (err != fnfErr) {
      ReportOSErr(err);
      continue;
    }
    if (FXEngineSavePreset(path.c_str(), kPresetType, kPresetCreator) != 0)
      ThrowLException(kGenericError, "FX-brush preset \"{}\": not written: {}", path,
                      FXEngineLastPresetError());
    FSMakeFSSpecFromPath(path.c_str(), &spec);
    catalogue.AddBrushFile(&spec);
    CountFXBrushes();
    return true;
  }
}

bool BrushesView::SaveFXBrushAs(SInt32 position, LCommander* superCommander) {
  if (!SaveFXBrushUnderNewName(superCommander)) return false;
  FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
  const SInt32 count = catalogue.GetCurrentFolderCount();
  if (count > 0) catalogue.SelectBrush(std::min(position, count - 1));
  Refresh();
  return true;
}

bool BrushesView::NewFXBrush(SInt32 index, LCommander* superCommander) {
  if (!SaveFXBrushUnderNewName(superCommander)) return false;
  if (index != -1) {
    mPalette.SelectBrush(index);
    ApplyFXBrush();
    Chosen();
  }
  Refresh();
  return true;
}
