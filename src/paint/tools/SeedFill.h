// The seed fill behind the bucket and the magic wand: the region connected to a clicked pixel and
// close to it in colour, as an 8-bit mask. A scan-line fill over an explicit stack of segments
// (Heckbert's four-connected seed fill) with one of three match rules:
//
//   8-bit source                      MatchGrey  |pixel - seed| <= greyTolerance
//   32-bit source, channelKind 0-2    MatchRGB   each of red, green, blue within its tolerance
//                                     MatchHSV   (matchMode 0) hue, saturation, value within theirs
//   32-bit source, channelKind 3-6    MatchGrey  on a grey copy of red, green, blue or alpha
//
// The mask's bytes: 255 in the region, 0 elsewhere; with antialias each marked pixel off the
// outermost ring adds 32 (up to 224) to its eight neighbours that are not yet filled.
#pragma once

#include "graphics/GraphicPort.h"

struct FillRecord {
  UInt8 matchMode = 1;  // nonzero: per-channel colour tolerances; zero: hue, saturation, value
  UInt8 antialias = 0;
  SInt32 colorTolerance[3] = {0, 0, 0};        // red, green, blue (matchMode nonzero)
  float hsvTolerance[3] = {0.0f, 0.0f, 0.0f};  // degrees, fraction, fraction (matchMode 0)
  SInt32 channelKind = 0;  // 0-2 full colour; 3, 4, 5, 6 channel 1, 2, 3, 0 of the source alone
  SInt16 greyTolerance = 0;
};

// Colour mode: the tolerances are a, b, c held to at most 255 (negative ones pass and match
// nothing). HSV mode: hue a modulo 360 (so 360 acts as 0), saturation and value b and c percent.
// Both: greyTolerance is a held to at most 255.
void SetFillTolerance(FillRecord* record, SInt16 a, SInt16 b, SInt16 c);

// A new mask port (grey, the source's bounds) of the region around the seed, a point in the
// source's local coordinates. A seed outside the source, or a source neither 8 nor 32 bits deep,
// gives an all-zero mask. An empty source: 'nilP'; a channelKind outside 0 to 6 with a 32-bit
// source: LException -1.
GrPortPtr SeedFillMask(const GrPortPtr& source, Point seed, const FillRecord* record);

// The match rules over pixel values: a grey byte, or a 32-bit pixel word read little-endian with
// its fourth byte cleared (so blue, green, red in byte 0, 1, 2 of a 'BGRA' pixel).
bool MatchGrey(const FillRecord& record, UInt32 pixel, UInt32 seed);
bool MatchRGB(const FillRecord& record, UInt32 pixel, UInt32 seed);
bool MatchHSV(const FillRecord& record, UInt32 pixel, UInt32 seed);

// Hue in degrees (999 when undefined: grey or black), saturation and value as fractions; false
// when the hue is undefined.
bool RGBToHSV(UInt16 red, UInt16 green, UInt16 blue, float* hue, float* saturation, float* value);

// Segments the fill's work list holds at most; beyond it further segments are dropped and the
// region may come out incomplete.
constexpr SInt32 kFillStackCapacity = 10000;
