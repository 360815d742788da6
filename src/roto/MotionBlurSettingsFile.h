// Motion-blur settings files (".mbs"): one layer's motion-blur record kept apart from the project.
// Big-endian. Written as the record's stream form, version 2 (22 bytes); version 1 (28 bytes,
// every field 32-bit, enabled and automatic count true when not 0) is read too.
#pragma once

#include <string>

#include "roto/RotosplineMotionBlurSettings.h"

class LStream;

// The type and creator a saved file is given, and the type the open dialog lists as well.
constexpr OSType kMotionBlurFileType = 'MBST', kMotionBlurFileCreator = 'ZTRP',
                 kMotionBlurOldFileType = 'mbs ';
enum : SInt32 { kMotionBlurFileBytes = 22, kMotionBlurFileV1Bytes = 28 };

void WriteMotionBlurSettingsFile(LStream& stream, const RotosplineMotionBlurSettings& settings);

// From the stream's start. False for a record of a newer version: settings stay as they were.
// A file shorter than its version's layout, a version below 1, an angle or count out of its
// range or a multiplier that is not a finite number above 0 throws LException naming the file,
// the field and its value, settings unchanged.
bool ReadMotionBlurSettingsFile(LStream& stream, const std::string& fileName,
                                RotosplineMotionBlurSettings& settings);
