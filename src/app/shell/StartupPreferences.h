// The preferences file: its name and place, reading it at start-up into the live settings and
// writing them back at quit. The file is always written whole, beside the old one first and then
// moved over it, so a failed write leaves the previous settings.
#pragma once

#include <string>

#include "platform/toolbox/MacTypes.h"

struct PrefsProgramParts;

constexpr OSType kPrefsFileCreator = 'ZTRP';
constexpr OSType kPrefsFileType = 0x00707266;  // a zero byte, then "prf"

// The program's folder (ending with its separator), the base name and " Prefs".
std::string PreferencesFilePath(const std::string& programFolder, const std::string& baseName);
// Where a preferences file that cannot be read is kept: beside it, " (unreadable)" appended.
std::string UnreadablePreferencesPath(const std::string& path);

enum class PrefsStart {
  Found,        // read and applied
  Created,      // it was missing: the defaults were applied and written
  Unreadable,   // damaged or from a later program: kept aside, the defaults written in its place
  NotWritable,  // it could not be made: the program runs with the defaults
};

// What LoadPreferences has said in this run (the application keeps it for its run).
struct PrefsNotices {
  bool notWritable = false;
  bool unreadable = false;
};

// Reads the file into the live settings and the program's parts, or applies and writes the
// defaults. An unreadable file and one that cannot be made are each said once in `said`, so that
// the user knows why the settings are the defaults; a missing file is made without a word.
PrefsStart LoadPreferences(const std::string& path, const PrefsProgramParts& program,
                           PrefsNotices& said);
// Writes the live settings and the program's parts. Nothing is written when the file has gone
// since the start (it is made empty, and the next start takes the defaults). A failure
// propagates: the old file stays.
void SavePreferences(const std::string& path, const PrefsProgramParts& program);
