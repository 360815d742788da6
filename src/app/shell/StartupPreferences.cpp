/*
 * Moves the settings between the preferences file and the running program through a VistrelPrefs
 * record. LoadPreferences applies what it reads; when reading throws LException it sets the file
 * aside and goes on as for a missing one, applying and writing defaults. SavePreferences goes the
 * other way, filling a record from the program and writing it.
 */
#include "app/shell/StartupPreferences.h"

#include <filesystem>

#include "app/shell/VistrelPrefs.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/streams/StreamableFileReader.h"
#include "base/streams/StreamableFileWriter.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"

namespace {

constexpr char kNotWritableNotice[] =
    "Vistrel cannot create its preferences file beside the program. It starts with the default "
    "settings, and changes to them will not be kept.";

void SayOnce(bool& shown, const std::string& text) {
  if (shown) return;
  // Set before the box is shown, so a call that comes in meanwhile returns at once.
  shown = true;
  Str255 message;
  StdStringToPStr(text, message);
  ShowWarningBox(message);
}

bool Exists(const FSSpec& spec) {
  FInfo info;
  return FSpGetFInfo(&spec, &info) == noErr;
}

// True when the record was written; false when the file cannot be made.
bool WriteRecord(const FSSpec& spec, const VistrelPrefs& record) {
  try {
    StreamableFileWriter writer(spec, kPrefsFileCreator, kPrefsFileType, 1);
    writer.WriteObject(record);
    // Closed inside the try, so that an LException on closing counts as a failed write too.
    writer.Close();
    return true;
  } catch (const LException&) {
    return false;
  }
}

std::string FileName(const std::string& path) {
  // Takes either separator; a path without one comes back whole.
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string PreferencesFilePath(const std::string& programFolder, const std::string& baseName) {
  // No separator is added here, so the folder must bring its own.
  return programFolder + baseName + " Prefs";
}

std::string UnreadablePreferencesPath(const std::string& path) { return path + " (unreadable)"; }

PrefsStart LoadPreferences(const std::string& path, const PrefsProgramParts& program,
                           PrefsNotices& said) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpecFromPath(path.c_str(), &spec);
  PrefsStart outcome = PrefsStart::Created;
  std::string why;
  if (err == noErr && Exists(spec)) {
    VistrelPrefs record;
    try {
      StreamableFileReader reader(spec, kPrefsFileCreator, kPrefsFileType);
      reader.ReadObject(record);
      // Inside the try as well: a record that reads but throws LException when applied is treated
      // as unreadable.
      record.ApplyToProgram(program);
      return PrefsStart::Found;
    } catch (const LException& e) {
      why = e.what();
      outcome = PrefsStart::Unreadable;
    }
    std::error_code ignored;
    const std::string aside = UnreadablePreferencesPath(path);
    // An earlier set-aside copy goes first, so only the latest is kept. The error_code overloads
    // report a file error instead of throwing, and start-up goes on regardless.
    std::filesystem::remove(aside, ignored);
    std::filesystem::rename(path, aside, ignored);
  }
  // Fresh defaults: a part read before the damage is not half kept.
  VistrelPrefs defaults;
  defaults.ApplyToProgram(program);
  // fnfErr is the ordinary answer for a missing file and still allows the write; any other error
  // skips it. The defaults are in force by now either way, and this notice takes the place of the
  // unreadable one.
  if ((err != noErr && err != fnfErr) || !WriteRecord(spec, defaults)) {
    SayOnce(said.notWritable, kNotWritableNotice);
    return PrefsStart::NotWritable;
  }
  if (outcome == PrefsStart::Unreadable) {
    if (why.empty()) why = "damaged";
    SayOnce(said.unreadable, "Vistrel could not read its preferences (" + why +
                                 "). They were kept as \"" +
                                 FileName(UnreadablePreferencesPath(path)) +
                                 "\", and the default settings are used.");
  }
  return outcome;
}

void SavePreferences(const std::string& path, const PrefsProgramParts& program) {
  FSSpec spec;
  const OSErr err = FSMakeFSSpecFromPath(path.c_str(), &spec);
  // Without a usable file specification the save ends silently.
  if (err != noErr && err != fnfErr) return;
  VistrelPrefs record;
  record.FillFromProgram(program);
  if (err == fnfErr || !Exists(spec)) {
    FSpCreate(&spec, kPrefsFileCreator, kPrefsFileType, 0);
    return;
  }
  StreamableFileWriter writer(spec, kPrefsFileCreator, kPrefsFileType, 1);
  writer.WriteObject(record);
  writer.Close();
}
