// Difference-matte settings files: 22 bytes, little-endian: reserved (4, written 0, skipped), the
// thresholds t0, t1, t2 (unsigned 16-bit each), the softness, the RGB flag (non-zero RGB, 0 HSV)
// and reserved (signed 32-bit each, the last written 0 and ignored).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace imageops {

constexpr size_t kDifferenceSettingsSize = 22;

struct DifferenceSettings {
  uint16_t thresholds[3] = {0, 0, 0};
  int32_t softness = 0;
  int32_t rgb = 1;
  int32_t reserved = 0;
};

// Throws eofErr for fewer than 22 bytes and kGenericError for a threshold or softness outside the
// dialog's 0..255, naming the field and value.
DifferenceSettings ReadDifferenceSettings(const uint8_t* bytes, size_t size);
std::array<uint8_t, kDifferenceSettingsSize> WriteDifferenceSettings(
    const DifferenceSettings& settings);

}  // namespace imageops
