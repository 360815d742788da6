// A preferences file for the program under test: the defaults, but every brush pane on the brush
// control's round brush. A pane shown first takes the brush its preferences number names (a
// preset of the brushes palette by default), and the cases paint and store the control's brush.
#pragma once

#include <windows.h>

#include <string>

#include "app/shell/PrefsSettings.h"
#include "app/shell/StartupPreferences.h"
#include "app/shell/VistrelPrefs.h"

// True once `folder`'s "Vistrel Prefs" holds them.
inline bool WriteControlBrushPrefs(const std::string& folder) {
  const std::string path = folder + "\\Vistrel Prefs";
  DeleteFileA(path.c_str());
  ResetLiveSettings();
  PrefsNotices said;
  const bool made = LoadPreferences(path, {}, said) == PrefsStart::Created;
  LiveToolOptionBlock().fields.brushNumber.fill(-1);
  if (made) SavePreferences(path, {});
  ResetLiveSettings();
  return made;
}
