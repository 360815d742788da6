// The keyer's settings record: the value of its arbitrary-data parameter, 986 bytes. In memory it
// has the machine's order at the offsets below; its flat form (what projects keep) has the same
// offsets with every field big-endian, and is read and written field by field.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/Chromavel/KeyingModel.h"

namespace chromavel {

constexpr size_t kSettingsSize = 986;

#pragma pack(push, 2)
struct KeyerSettings {
  float backingColour[3];      // 0
  uint32_t modeFlags;          // 12
  float reservedFloat;         // 16
  int32_t reservedInteger;     // 20
  float spillSlider;           // 24: the outer radius at the selection, 0 to 1
  float detailSlider;          // 28: the inner radius
  float transparencySlider;    // 32: the middle radius
  uint16_t reservedColour[4];  // 36
  float innerShell[66];        // 44
  float middleShell[66];       // 308
  float outerShell[66];        // 572
  float reservedFloats[24];    // 836
  int32_t reservedInts[12];    // 932: the model's in the order 1, 0, 2, 3, 5, 4, 6, 7, 9, 8, 10, 11
  int16_t currentOperation;    // 980: 1 to 8
  int16_t viewMode;            // 982: 1 to 4
  int16_t fineTuningActive;    // 984
};
#pragma pack(pop)
static_assert(sizeof(KeyerSettings) == kSettingsSize, "the record is 986 bytes");
static_assert(offsetof(KeyerSettings, innerShell) == 44, "record layout");
static_assert(offsetof(KeyerSettings, reservedFloats) == 836, "record layout");
static_assert(offsetof(KeyerSettings, currentOperation) == 980, "record layout");

enum ViewMode { kViewComposite = 1, kViewMatte = 2, kViewForeground = 3, kViewBackground = 4 };

void DefaultKeyerSettings(KeyerSettings& settings);
void CopyModelToSettings(KeyerSettings& settings, const KeyingModel& model);
void CopySettingsToModel(KeyingModel& model, const KeyerSettings& settings);

// Each returns the bytes it wrote or read: kSettingsSize.
size_t FlattenKeyerSettings(const KeyerSettings& settings, uint8_t* flat);
size_t UnflattenKeyerSettings(const uint8_t* flat, KeyerSettings& settings);

// Field by field in the record's comparison order; a NaN on either side counts as equal, the
// spare fourth colour word is not compared.
bool KeyerSettingsEqual(const KeyerSettings& a, const KeyerSettings& b);

}  // namespace chromavel
