/*
 * Converts a fixed-size settings record to a struct and back, building each number from single
 * bytes so host byte order and alignment play no part. The reader checks the length before
 * touching a byte; the writer uses the same offsets, so the two must change together.
 */
#include "imageops/mattes/DifferenceSettings.h"

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacTypes.h"

namespace imageops {

namespace {

uint16_t UInt16At(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int32_t Int32At(const uint8_t* p) {
  // Unsigned before the shifts, as a top byte of 128 or more would not fit a signed int. FF FF FF
  // FF gives -1.
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                 (uint32_t(p[3]) << 24));
}
void PutUInt16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void PutInt32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

}  // namespace

DifferenceSettings ReadDifferenceSettings(const uint8_t* bytes, size_t size) {
  if (size < kDifferenceSettingsSize)
    ThrowLException(eofErr, "difference settings: {} bytes, {} needed", size,
                    kDifferenceSettingsSize);
  DifferenceSettings s;
  static const char* const kNames[3] = {"t0", "t1", "t2"};
  for (int i = 0; i < 3; ++i) {
    s.thresholds[i] = UInt16At(bytes + 4 + 2 * i);
    if (s.thresholds[i] > 255)
      ThrowLException(kGenericError, "difference settings: {} {}, 0 to 255 allowed", kNames[i],
                      s.thresholds[i]);
  }
  s.softness = Int32At(bytes + 10);
  // Signed in the record, so unlike the thresholds it needs the lower bound too.
  if (s.softness < 0 || s.softness > 255)
    ThrowLException(kGenericError, "difference settings: softness {}, 0 to 255 allowed",
                    s.softness);
  // Any non-zero flag becomes 1: a 7 read here is written back as 1.
  s.rgb = Int32At(bytes + 14) != 0 ? 1 : 0;
  s.reserved = Int32At(bytes + 18);
  return s;
}

std::array<uint8_t, kDifferenceSettingsSize> WriteDifferenceSettings(
    const DifferenceSettings& settings) {
  // Zero-filled, which is what sets the first four bytes.
  std::array<uint8_t, kDifferenceSettingsSize> bytes{};
  for (int i = 0; i < 3; ++i) PutUInt16(&bytes[size_t(4 + 2 * i)], settings.thresholds[i]);
  PutInt32(&bytes[10], settings.softness);
  PutInt32(&bytes[14], settings.rgb);
  PutInt32(&bytes[18], 0);
  return bytes;
}

}  // namespace imageops
