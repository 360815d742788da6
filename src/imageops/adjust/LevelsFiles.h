// The Levels dialog's settings files: 54 bytes, signed 16-bit little-endian: version 1, channel
// count 5, then for each channel (RGB, red, green, blue, matte) input black, input white, output
// black, output white and gamma x 100. A longer file's rest is ignored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixel/colour/ColourTables.h"

namespace imageops {

constexpr size_t kLevelsFileSize = 54;
constexpr int kLevelsFileChannels = 5;

using LevelsFileRecord = std::array<colour::LevelsSettings, kLevelsFileChannels>;

// Throws eofErr for a file shorter than 54 bytes, kGenericError naming the channel, field and
// value for another version or channel count, a point outside 0..255, an input white below its
// input black or a gamma outside 10..1000 (0.10 to 10.00).
LevelsFileRecord ReadLevelsFile(const uint8_t* bytes, size_t size);
std::array<uint8_t, kLevelsFileSize> WriteLevelsFile(const LevelsFileRecord& record);

}  // namespace imageops
