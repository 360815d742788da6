// A brush: its record (the fields stored with brush sets and recorded strokes) and its tip, an
// 8-bit grey port whose value is the coverage of one dab (0 no paint, 255 full paint).
#pragma once

#include <cstdint>

#include "graphics/GraphicPort.h"

// The grey tip format: one byte of coverage per pixel.
constexpr PixelFormat kTipPixelFormat = 40;
// How many levels the dither moves a partly covered tip pixel.
constexpr SInt16 kTipDitherAmplitude = 2;

struct BrushRecord {
  SInt16 kind = 2;      // 3: a custom brush captured by the tool options
  SInt16 spacing = 15;  // dab distance in percent of the size
  SInt16 size = 1;      // diameter; for a picture tip its larger side
  UInt16 reservedA = 100;
  UInt16 reservedB = 0;
  SInt16 hardness = 0;  // 100 minus the feather percent
  UInt8 style = 1;
  Rect bounds = {0, 0, 32, 32};
  SInt16 reservedC = 8;
  GrPortPtr tip;  // shared; never stored in a file
  Point customA = {0, 0};
  Point customB = {0, 0};
};

void InitBrushRecord(BrushRecord& record);

// The S-shaped tone curve of a feathered edge.
extern const UInt8 kSoftTipCurve[256];

// Entries below lo are 0, from lo to 254 a float ramp toward 255, from 255 on 255.
void BuildRampTable(UInt8* table, SInt32 lo, SInt32 hi);

// Renders a round tip into the whole bounds of an existing 8-bit grey port; inset >= 0 shrinks
// the disc's rectangle on every side. Feather is clamped to 0..100.
void RenderRoundTip(const GrPortPtr& tip, SInt32 feather, SInt32 inset);

// Replaces the record's tip with a fresh round tip of its size and hardness.
void MakeTipFromRecord(BrushRecord& record);

// Moves each partly covered pixel of an 8-bit port by a random -amplitude..amplitude.
void DitherTip(const GrPortPtr& tip, SInt16 amplitude);

// The dab step in pixels: never below 1.
SInt32 BrushSpacingPixels(SInt32 size, SInt32 spacingPercent);
