// Gradient presets: 768-byte files in the folder "Orvane Hue Grade Presets" beside the plug-in,
// one per preset, named by the file. A file is 32 records of 24 bytes, slot 0 first:
//   0  used (0 or 1)        1  three bytes of padding (written 0)
//   4  id, big-endian       8  colour: alpha, red, green, blue
//   12 position, IEEE double, big-endian
//   20 keep (0 or 1)        21 three bytes of padding
// The process-wide table holds the presets of the last scan, in the order the listing gave them.
#pragma once

#include "plugins/AELib/AEPopupMenu.h"
#include "plugins/HuegradeControl/HuegradeControl.h"

#include <cstddef>
#include <cstdint>

namespace aelib {

constexpr int32_t kPresetRecordBytes = 24;
constexpr int32_t kPresetBytes = HuegradeControl::kKeys * kPresetRecordBytes;  // 768
constexpr int32_t kMaxPresets = 256;
constexpr const char* kPresetsFolderName = "Orvane Hue Grade Presets";

void EncodePreset(const GradientKey keys[HuegradeControl::kKeys], uint8_t bytes[kPresetBytes]);
// The first 768 bytes of a file of `size`; false, keys untouched, when the file is shorter or a
// record does not hold: used or keep other than 0 or 1, an id other than its slot, a position
// outside 0 .. 1 (or not a number), or no used key that is kept.
bool DecodePreset(const uint8_t* bytes, size_t size, GradientKey keys[HuegradeControl::kKeys]);

struct PresetTable {
  int32_t count = 0;
  bool scanned = false;
  GradientKey keys[kMaxPresets][HuegradeControl::kKeys];
  PString names[kMaxPresets + 1];  // the popup's items, ended by an empty name
};
PresetTable& Presets();

// The folder path with its separator, into 260 bytes; asserts that it fits.
void PresetsFolderPath(char path[260]);
// The folder the presets are looked for in instead of the one beside the module (a build without
// a module: the host's test programs). Null goes back to the module's folder.
void UsePresetsFolder(const char* folder);

// Lists the folder and loads every file of it; a folder that cannot be listed beeps and, with
// warn, shows a warning. Only scans the user asked for by an event warn: a modal box during a
// set-up or a render would hold the host up in the middle of a command nobody is watching.
void ScanHuegradePresets(bool warn);
void EnsurePresetsScanned(bool warn);
// Appends the file as the next preset; a file that cannot be opened is skipped silently, one
// that does not decode beeps. False when nothing was added.
bool LoadPresetFile(const char* path, const char* name);
// The 768 bytes written to a temporary file beside `path`, which then replaces it: the file is
// whole or untouched. False when the file cannot be created; a failed write is an assertion.
bool WritePresetFile(const char* path, const GradientKey keys[HuegradeControl::kKeys]);

}  // namespace aelib
