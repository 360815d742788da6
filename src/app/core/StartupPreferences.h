// The preferences file as far as start-up needs it until the preferences themselves are built:
// its name and place, and what happens when it cannot be made.
#pragma once

#include <string>

#include "platform/toolbox/MacTypes.h"

constexpr OSType kPrefsFileCreator = 'ZTRP';
constexpr OSType kPrefsFileType = 0x00707266;  // a zero byte, then "prf"

// The program's folder (ending with its separator), the base name and " Prefs".
std::string PreferencesFilePath(const std::string& programFolder, const std::string& baseName);

enum class PrefsStart {
  Found,        // the file exists; its settings are kept as they are
  Created,      // it was missing and has been made
  NotWritable,  // it could not be made: the program runs with the defaults
};

// Finds or makes the preferences file. When it cannot be made (a read-only folder), the program
// starts with the default settings and says so, once per run, so that the user knows they will
// not be kept.
PrefsStart LoadPreferences(const std::string& path);
// Nothing is written yet: the settings' parts come with the preferences.
void SavePreferences();

// For tests: the next LoadPreferences may say it again.
void ResetPreferencesNoticeForTesting();
