// Conversions shared by the colour palette, the colour ramps, the gradient swatch and the colour
// bar: hue-saturation-value to and from RGB, and 16-bit channels to and from 16.16 fractions.
//
// Both colour models hold 16-bit fractions (65535 = full; a hue of 65535 is 360 degrees). The HSV
// arithmetic is single precision and every result is truncated toward zero, so a round trip may
// lose one unit per channel; the builds use SSE arithmetic, so the figures are the same everywhere.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct HSVColor {
  UInt16 hue;
  UInt16 saturation;
  UInt16 value;
};

HSVColor RGBToHSV(const RGBColor& rgb);
RGBColor HSVToRGB(const HSVColor& hsv);

// 0..65536 to 0..65535: value x 65535 / 65536, truncated (formed in 64 bits: 65536 x 65535 is past
// the signed 32-bit range). Values outside 0..65536 are clamped to it first.
UInt16 FixedToChannel(SInt32 fixed);
// 65535 gives 65536 and 0 gives 0, so full channels map to exactly 1.0.
SInt32 ChannelToFixed(UInt16 channel);

// The colour palette view's figures. A byte of a slider as a 16-bit channel: v x 257 (v << 8 | v).
inline UInt16 ByteToChannel(UInt8 v) { return UInt16(v * 257); }
// 0..255: (77 R + 150 G + 29 B) >> 16; three equal channels give their high byte.
UInt8 GrayLevel(const RGBColor& rgb);
// A 16-bit fraction on 0..range: ((x + (x >> 15)) x range) >> 16, so 65535 gives range exactly.
UInt32 ScaleToRange(UInt16 x, UInt32 range);
// Back: v x 65535 / range, truncated; held to 65535 (v past the range) and 0 for an empty range.
UInt16 ScaleFromRange(UInt32 v, UInt32 range);
