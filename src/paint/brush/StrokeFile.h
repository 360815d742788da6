// Recorded strokes and the bytes of their ".brs" files: every stroke's tool, the settings that
// shape it and its points. Numbers are big-endian; the writer always writes the current version.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "paint/brush/BrushRecord.h"
#include "paint/fxbrush/FXBrushSettings.h"

constexpr SInt32 kStrokeFileVersion = 2;
constexpr SInt32 kStrokeRecordVersion = 4;

struct RecordedPoint {
  double x = 0, y = 0;
  SInt32 pressure = 0;
  float pressureFraction = 0;  // not stored: pressure / full pressure when read
};

struct StrokeRecord {
  SInt32 version = kStrokeRecordVersion;
  SInt32 toolId = 0, spareA = 0, paletteBrushIndex = 0;
  BrushRecord brush;
  SInt32 spacingPercent = 0, spacingPixels = 0;
  RGBColor colour1 = {0, 0, 0}, colour2 = {0, 0, 0};
  SInt32 opacity = 0, frame = 0;
  float sourceX = 0, sourceY = 0;
  UInt8 toolByte = 0;
  SInt32 paintChannel = 0, paintTargetKind = 0, brushMode = 0, spareB = 0, superCloneSource = 0;
  UInt8 pressureOpacity = 0, pressureSize = 0, paintAlpha = 0, restoreFromFootage = 0;
  Rect frameBounds = {0, 0, 0, 0};
  float scale = 0;
  SInt32 toneRange = 0;
  UInt8 sharpen = 0, dodge = 0;
  SInt32 wireMode = 0, seamWidth = 0, noise = 0, spareC = 0, relativeTo = 0, angle = 0,
         sampling = 0;
  UInt8 noiseOn = 0;
  SInt32 frameOffset = 0, lineWidth = 0;
  SInt16 toleranceRed = 0, toleranceGreen = 0, toleranceBlue = 0;
  SInt32 fillBlendMode = 0;
  SInt16 cartoonFill = 0;
  SInt32 cartoonRadius = 0;
  SInt32 fillPaintChannel = 0;
  UInt8 rgbTolerances = 0, antiAlias = 0, preserve = 0, one = 0;
  std::vector<RecordedPoint> points;
  std::vector<UInt8> extra;
  // Strokes of the FX brush carry the preset they used (its whole path) and the engine's brush.
  UInt8 hasFxBrush = 0;
  FSSpec fxBrushFile = {0, 0, {0}};
  FXBrushSettings fxSettings;
};

// programFolder: an FX preset under it is stored relative to it (".\" and the rest) and read
// back against it, so a program folder moved with its presets keeps finding them.

// One stroke in the layout of the given record version (the files hold 0 to 4).
void WriteStrokeRecord(std::vector<UInt8>& out, const StrokeRecord& stroke,
                       SInt32 version = kStrokeRecordVersion, const FSSpec& programFolder = {});

std::vector<UInt8> WriteStrokeFile(const std::vector<StrokeRecord>& strokes,
                                   const FSSpec& programFolder = {});

// Hands each stroke to the sink as it is read, so the strokes before a damaged one are kept.
// Returns 0, or 1 for a file version above 2 (nothing handed out); damage throws eofErr with
// the field and value.
SInt16 ReadStrokeFile(const UInt8* bytes, size_t size,
                      const std::function<void(StrokeRecord&&)>& sink,
                      const FSSpec& programFolder = {});

// The frames of a recorded-stroke list: the first stroke's (0 when empty), the latest
// (-65000 when empty), and the points over all strokes.
SInt32 GetFirstStrokeFrame(const std::vector<StrokeRecord>& strokes);
SInt32 GetLastStrokeFrame(const std::vector<StrokeRecord>& strokes);
SInt32 CountStrokePoints(const std::vector<StrokeRecord>& strokes);
// The recorded frame whose strokes frame `index` (0 or more) of a cycling replay paints: first +
// (index mod (last - first + 1)), first and last as above, so the range cycles through them.
SInt32 CycledStrokeFrame(const std::vector<StrokeRecord>& strokes, SInt32 index);

// How many points of each stroke a replay under a point budget paints: 0 = the whole stroke,
// n > 0 = its first n points, -1 = not painted. Budget 0 paints every stroke whole.
std::vector<SInt32> PlanStrokeBudget(const std::vector<SInt32>& pointCounts, SInt32 budget);
