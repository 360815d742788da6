// Raw little-endian fields inside the big-endian parameter streams (the 'aaUI' attributes and the
// arbitrary values keep some of their fields so): `bytes` of 1 to 4.
#pragma once

#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacTypes.h"

inline void WriteRawLittle(LStream& stream, UInt32 value, int bytes) {
  UInt8 raw[4];
  for (int i = 0; i < bytes; ++i) raw[i] = UInt8(value >> (8 * i));
  stream.WriteBlock(raw, bytes);
}

inline UInt32 ReadRawLittle(LStream& stream, int bytes) {
  UInt8 raw[4] = {};
  stream.ReadBlock(raw, bytes);
  UInt32 value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | raw[i];
  return value;
}
