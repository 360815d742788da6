#include "imageops/adjust/LevelsFiles.h"

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacTypes.h"

namespace imageops {

namespace {

constexpr size_t kHeaderSize = 4;
constexpr const char* kChannelNames[kLevelsFileChannels] = {"RGB", "Red", "Green", "Blue", "Matte"};

int16_t Int16At(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
void PutInt16(uint8_t* p, int16_t v) {
  p[0] = uint8_t(uint16_t(v));
  p[1] = uint8_t(uint16_t(v) >> 8);
}

void CheckRange(int channel, const char* field, int16_t value, int16_t low, int16_t high) {
  if (value < low || value > high)
    ThrowLException(kGenericError, "levels file: {} {} {}, {} to {} allowed",
                    kChannelNames[channel], field, value, low, high);
}

}  // namespace

LevelsFileRecord ReadLevelsFile(const uint8_t* bytes, size_t size) {
  if (size < kLevelsFileSize)
    ThrowLException(eofErr, "levels file: {} bytes, {} needed", size, kLevelsFileSize);
  const int16_t version = Int16At(bytes), channels = Int16At(bytes + 2);
  if (version != 1) ThrowLException(kGenericError, "levels file: version {}, 1 allowed", version);
  if (channels != kLevelsFileChannels)
    ThrowLException(kGenericError, "levels file: {} channels, {} allowed", channels,
                    kLevelsFileChannels);
  LevelsFileRecord record;
  for (int c = 0; c < kLevelsFileChannels; ++c) {
    const uint8_t* p = bytes + kHeaderSize + 10 * size_t(c);
    colour::LevelsSettings& s = record[size_t(c)];
    s.inputBlack = Int16At(p);
    s.inputWhite = Int16At(p + 2);
    s.outputBlack = Int16At(p + 4);
    s.outputWhite = Int16At(p + 6);
    s.gamma = Int16At(p + 8);
    CheckRange(c, "input black", s.inputBlack, 0, 255);
    CheckRange(c, "input white", s.inputWhite, 0, 255);
    CheckRange(c, "output black", s.outputBlack, 0, 255);
    CheckRange(c, "output white", s.outputWhite, 0, 255);
    CheckRange(c, "gamma", s.gamma, 10, 1000);
    // The dialog's input thumbs never cross.
    if (s.inputWhite < s.inputBlack)
      ThrowLException(kGenericError, "levels file: {} input white {}, below input black {}",
                      kChannelNames[c], s.inputWhite, s.inputBlack);
  }
  return record;
}

std::array<uint8_t, kLevelsFileSize> WriteLevelsFile(const LevelsFileRecord& record) {
  std::array<uint8_t, kLevelsFileSize> bytes{};
  PutInt16(&bytes[0], 1);
  PutInt16(&bytes[2], kLevelsFileChannels);
  for (int c = 0; c < kLevelsFileChannels; ++c) {
    uint8_t* p = &bytes[kHeaderSize + 10 * size_t(c)];
    const colour::LevelsSettings& s = record[size_t(c)];
    PutInt16(p, s.inputBlack);
    PutInt16(p + 2, s.inputWhite);
    PutInt16(p + 4, s.outputBlack);
    PutInt16(p + 6, s.outputWhite);
    PutInt16(p + 8, s.gamma);
  }
  return bytes;
}

}  // namespace imageops
