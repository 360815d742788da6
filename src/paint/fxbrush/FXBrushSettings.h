// The program's copy of every parameter of the FX-brush engine's current brush except the two
// pattern images (those stay in the engine and in preset files): a plain value record that the
// options dialog edits, the scratch pad and stroke replay apply, and recorded strokes carry in
// its stream form.
//
// Stream form, version 0, field by field through the stream's typed operations (so big-endian in
// the recorded-stroke streams): version i32; name (length byte + characters); colorizeA,
// colorizeB (a byte each); patternSource i32; colorA, colorB (red, green, blue u16 each);
// colorSource; opacityA, opacityB (IEEE single), opacitySource; sizeA, sizeB, sizeSource;
// spacingA, spacingB, spacingSource; featherA, featherB, featherSource, featherType; effect1A,
// effect1B, effect1Source, effect1Type; the same for effect 2; fixedAngle (a byte), angle; border
// (a byte), borderWidth, borderColor. 127 bytes with an empty name.
#pragma once

#include <cstdint>

#include "platform/toolbox/MacTypes.h"

class LStream;

// What moves a parameter between its end A and end B values during a stroke: the kFXSource codes
// of FXBrush.h (0 constant, 1 speed, 2 direction, 3 pressure, 4 tilt).
using FXResponseSource = SInt32;

// 0 is "not set" (shown as edge).
using FXFeatherType = SInt32;
constexpr FXFeatherType kFXFeatherUnset = 0;
constexpr FXFeatherType kFXFeatherEdge = 1;
constexpr FXFeatherType kFXFeatherCenter = 2;
constexpr FXFeatherType kFXFeatherUpper = 3;
constexpr FXFeatherType kFXFeatherLower = 4;

using FXEffectType = SInt32;  // 0 none, 1 diffuse, 2 bleed, 3 spin, 4 shake

constexpr SInt32 kFXBrushSettingsVersion = 0;

// Percentages are 0 to 100; values outside their ranges pass through here, the engine clamps.
struct FXBrushSettings {
  Str255 name = {0};  // filled by the record's owner, never by the operations below
  UInt8 colorizeA = 0;
  UInt8 colorizeB = 0;
  FXResponseSource patternSource = 0;
  RGBColor colorA = {0, 0, 0};
  RGBColor colorB = {0, 0, 0};
  FXResponseSource colorSource = 0;
  float opacityA = 0;
  float opacityB = 0;
  FXResponseSource opacitySource = 0;
  float sizeA = 0;
  float sizeB = 0;
  FXResponseSource sizeSource = 0;
  float spacingA = 0;
  float spacingB = 0;
  FXResponseSource spacingSource = 0;
  float featherA = 0;
  float featherB = 0;
  FXResponseSource featherSource = 0;
  FXFeatherType featherType = 0;
  float effect1A = 0;
  float effect1B = 0;
  FXResponseSource effect1Source = 0;
  FXEffectType effect1Type = 0;
  float effect2A = 0;
  float effect2B = 0;
  FXResponseSource effect2Source = 0;
  FXEffectType effect2Type = 0;
  UInt8 fixedAngle = 0;  // clear: the engine tracks the stroke direction and ignores angle
  float angle = 0;       // degrees
  UInt8 border = 0;
  float borderWidth = 0;
  RGBColor borderColor = {0, 0, 0};
};

// The engine's spacing runs the other way: 999 is 0 %, 0 is 100 %.
double SpacingPercentToFX(float percent);
double SpacingFXToPercent(float value);

// Every field but the name from the engine's current brush. Colours come back as the engine's
// 8-bit channels x 256 (255 reads as 65280); the alpha byte is not read.
void CaptureFXBrushSettings(FXBrushSettings& settings);
// The engine's current brush from every field but the name. The engine keeps its angle when
// fixedAngle is clear and its border width and colour when border is clear.
void ApplyFXBrushSettings(const FXBrushSettings& settings);

void WriteFXBrushSettings(const FXBrushSettings& settings, LStream& stream);
// A version above 0 throws LException -1 before any field is read (the record unchanged); a short
// stream throws the stream's error and may leave the fields before the failing one filled.
void ReadFXBrushSettings(FXBrushSettings& settings, LStream& stream);
