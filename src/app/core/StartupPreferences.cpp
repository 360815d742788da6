#include "app/core/StartupPreferences.h"

#include "app/base/Alerts.h"
#include "app/base/PStrings.h"
#include "platform/toolbox/Files.h"

namespace {

bool gNoticeShown = false;

constexpr char kNotWritableNotice[] =
    "Vistrel cannot create its preferences file beside the program. It starts with the default "
    "settings, and changes to them will not be kept.";

}  // namespace

std::string PreferencesFilePath(const std::string& programFolder, const std::string& baseName) {
  return programFolder + baseName + " Prefs";
}

PrefsStart LoadPreferences(const std::string& path) {
  FSSpec fileSpec;
  OSErr err = FSMakeFSSpecFromPath(path.c_str(), &fileSpec);
  FInfo info;
  if (err == noErr && FSpGetFInfo(&fileSpec, &info) == noErr) return PrefsStart::Found;
  if (err == noErr || err == fnfErr)
    err = FSpCreate(&fileSpec, kPrefsFileCreator, kPrefsFileType, 0);
  if (err == noErr) return PrefsStart::Created;
  if (!gNoticeShown) {
    gNoticeShown = true;
    Str255 text;
    StdStringToPStr(kNotWritableNotice, text);
    ShowWarningBox(text);
  }
  return PrefsStart::NotWritable;
}

void SavePreferences() {}

void ResetPreferencesNoticeForTesting() { gNoticeShown = false; }
