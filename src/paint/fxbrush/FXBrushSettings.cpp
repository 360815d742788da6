/*
 * Moves one brush record between the engine's current brush, a plain struct and a stream. Capture
 * and Apply are the engine pair, Write and Read the stream pair, and neither pair touches the
 * other's side. The struct keeps 16-bit colour channels and percentages, so the helpers at the top
 * convert colour, opacity and spacing on the way to or from the engine, while the stream carries
 * the struct's own units. Write and Read must list the fields in the same order, since the stream
 * has no field tags.
 */
#include "paint/fxbrush/FXBrushSettings.h"

#include <cmath>

#include "paint/fxbrush/FXBrush.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

constexpr int32_t kEndA = 0;
constexpr int32_t kEndB = 1;

// The engine holds 8-bit channels: the high byte of each 16-bit channel.
uint32_t EngineColor(const RGBColor& c, uint32_t alpha) {
  // The low byte of each channel is lost: red 0x12FF goes in as 0x12. Alpha must already lie in
  // 0..255, because higher bits would be shifted out of the 32-bit word.
  return (alpha << 24) | (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) |
         uint32_t(c.blue >> 8);
}

// Undoes EngineColor apart from alpha. A channel of 255 becomes 65280, which EngineColor turns
// back into 255, so capturing and applying again does not drift.
RGBColor RecordColor(uint32_t argb) {
  return RGBColor{UInt16(((argb >> 16) & 0xFF) << 8), UInt16(((argb >> 8) & 0xFF) << 8),
                  UInt16((argb & 0xFF) << 8)};
}

// Opacity percent as an alpha byte, truncated toward zero (50 % gives 127). Held to 0..255 so an
// out-of-range record cannot make an undefined conversion.
uint32_t OpacityAlpha(float opacity) {
  const double a = double(opacity) * 0.01 * 255;
  // Written as a negated test so that NaN, which fails every comparison, also gives 0 instead of
  // reaching the cast.
  if (!(a > 0)) return 0;
  return a >= 255 ? 255 : uint32_t(a);
}

RGBColor EndColor(int32_t end) {
  uint8_t bgra[4];
  // The bytes arrive blue first, so red is taken from index 2; index 3 is not used.
  FXEngineGetColor(bgra, end);
  return RGBColor{UInt16(bgra[2] << 8), UInt16(bgra[1] << 8), UInt16(bgra[0] << 8)};
}

// Any nonzero byte becomes 1, so a flag read from a stream is held as 0 or 1 only.
UInt8 Flag(UInt8 byte) { return byte != 0 ? 1 : 0; }

}  // namespace

// 25 % gives 999 - 249.75 = 749.25.
double SpacingPercentToFX(float percent) { return 999 - double(percent) * 0.01 * 999; }
// The inverse: 749.25 gives 100 - 75 = 25. Callers narrow the result to float, so a round trip may
// differ in the last digits.
double SpacingFXToPercent(float value) { return 100 - double(value) * (1.0 / 999) * 100; }

// Overwrites every field but the name, so a name already in the record survives the call.
void CaptureFXBrushSettings(FXBrushSettings& s) {
  s.colorizeA = FXEngineGetTint(kEndA);
  s.colorizeB = FXEngineGetTint(kEndB);
  s.patternSource = FXEngineGetDynamics(kFXParamPattern);
  s.colorA = EndColor(kEndA);
  s.colorB = EndColor(kEndB);
  s.colorSource = FXEngineGetDynamics(kFXParamColor);
  s.opacityA = float(FXEngineGetOpacity(kEndA));
  s.opacityB = float(FXEngineGetOpacity(kEndB));
  s.opacitySource = FXEngineGetDynamics(kFXParamOpacity);
  s.sizeA = float(FXEngineGetSize(kEndA));
  s.sizeB = float(FXEngineGetSize(kEndB));
  s.sizeSource = FXEngineGetDynamics(kFXParamSize);
  // The engine's value is converted here, so the record and its stream form hold percent and never
  // the reversed 0..999 scale.
  s.spacingA = float(SpacingFXToPercent(float(FXEngineGetSpacing(kEndA))));
  s.spacingB = float(SpacingFXToPercent(float(FXEngineGetSpacing(kEndB))));
  s.spacingSource = FXEngineGetDynamics(kFXParamSpacing);
  s.featherA = float(FXEngineGetFeather(kEndA));
  s.featherB = float(FXEngineGetFeather(kEndB));
  s.featherSource = FXEngineGetDynamics(kFXParamFeather);
  s.featherType = FXEngineGetFeatherType();
  // The engine numbers its effect slots from 0: slot 0 fills the effect1 fields and slot 1 the
  // effect2 fields.
  s.effect1A = float(FXEngineGetEffectAmount(0, kEndA));
  s.effect1B = float(FXEngineGetEffectAmount(0, kEndB));
  s.effect1Source = FXEngineGetDynamics(kFXParamEffect1);
  s.effect1Type = FXEngineGetEffectType(0);
  s.effect2A = float(FXEngineGetEffectAmount(1, kEndA));
  s.effect2B = float(FXEngineGetEffectAmount(1, kEndB));
  s.effect2Source = FXEngineGetDynamics(kFXParamEffect2);
  s.effect2Type = FXEngineGetEffectType(1);
  // Preset to 0, so the record gets a defined angle even if the call leaves it unwritten. The
  // border's width and colour below are preset for the same reason.
  float angle = 0;
  s.fixedAngle = FXEngineGetFixedAngle(&angle) ? 1 : 0;
  s.angle = angle;
  float width = 0;
  uint32_t color = 0;
  s.border = FXEngineGetBorder(&width, &color);
  s.borderWidth = width;
  s.borderColor = RecordColor(color);
}

void ApplyFXBrushSettings(const FXBrushSettings& s) {
  FXEngineSetTint(s.colorizeA, kEndA);
  FXEngineSetTint(s.colorizeB, kEndB);
  FXEngineSetDynamics(kFXParamPattern, s.patternSource);
  FXEngineSetDynamics(kFXParamColor, s.colorSource);
  // Opacity reaches the engine twice, here as the colour's alpha byte and below as a percentage.
  // An opacityA of 50 sends alpha 127 here and 50 there.
  FXEngineSetColor(EngineColor(s.colorA, OpacityAlpha(s.opacityA)), kEndA);
  FXEngineSetColor(EngineColor(s.colorB, OpacityAlpha(s.opacityB)), kEndB);
  // Comes after the colours, so the last opacity the engine receives is the full percentage and
  // not the truncated byte.
  FXEngineSetOpacity(s.opacityA, kEndA);
  FXEngineSetOpacity(s.opacityB, kEndB);
  FXEngineSetDynamics(kFXParamOpacity, s.opacitySource);
  FXEngineSetSize(s.sizeA, kEndA);
  FXEngineSetSize(s.sizeB, kEndB);
  FXEngineSetDynamics(kFXParamSize, s.sizeSource);
  FXEngineSetSpacing(float(SpacingPercentToFX(s.spacingA)), kEndA);
  FXEngineSetSpacing(float(SpacingPercentToFX(s.spacingB)), kEndB);
  FXEngineSetDynamics(kFXParamSpacing, s.spacingSource);
  FXEngineSetFeather(s.featherA, kEndA);
  FXEngineSetFeather(s.featherB, kEndB);
  FXEngineSetDynamics(kFXParamFeather, s.featherSource);
  FXEngineSetFeatherType(s.featherType);
  FXEngineSetEffectAmount(0, s.effect1A, kEndA);
  FXEngineSetEffectAmount(0, s.effect1B, kEndB);
  FXEngineSetDynamics(kFXParamEffect1, s.effect1Source);
  FXEngineSetEffectType(0, s.effect1Type);
  FXEngineSetEffectAmount(1, s.effect2A, kEndA);
  FXEngineSetEffectAmount(1, s.effect2B, kEndB);
  FXEngineSetDynamics(kFXParamEffect2, s.effect2Source);
  FXEngineSetEffectType(1, s.effect2Type);
  FXEngineSetFixedAngle(s.fixedAngle, s.angle);
  // The record keeps no alpha for the border, so its colour is sent fully opaque.
  FXEngineSetBorder(s.border, s.borderWidth, EngineColor(s.borderColor, 255));
}

void WriteFXBrushSettings(const FXBrushSettings& s, LStream& out) {
  // The version goes first because the reader must judge it before it can interpret anything after
  // it.
  out.WriteInt32(kFXBrushSettingsVersion);
  out.WritePString(s.name);
  // Flags are written as they stand; only the reading side reduces them to 0 or 1.
  out.WriteUInt8(s.colorizeA);
  out.WriteUInt8(s.colorizeB);
  out.WriteInt32(s.patternSource);
  out.WriteRGBColor(s.colorA);
  out.WriteRGBColor(s.colorB);
  out.WriteInt32(s.colorSource);
  out.WriteFloat32(s.opacityA);
  out.WriteFloat32(s.opacityB);
  out.WriteInt32(s.opacitySource);
  out.WriteFloat32(s.sizeA);
  out.WriteFloat32(s.sizeB);
  out.WriteInt32(s.sizeSource);
  out.WriteFloat32(s.spacingA);
  out.WriteFloat32(s.spacingB);
  out.WriteInt32(s.spacingSource);
  out.WriteFloat32(s.featherA);
  out.WriteFloat32(s.featherB);
  out.WriteInt32(s.featherSource);
  out.WriteInt32(s.featherType);
  out.WriteFloat32(s.effect1A);
  out.WriteFloat32(s.effect1B);
  out.WriteInt32(s.effect1Source);
  out.WriteInt32(s.effect1Type);
  out.WriteFloat32(s.effect2A);
  out.WriteFloat32(s.effect2B);
  out.WriteInt32(s.effect2Source);
  out.WriteInt32(s.effect2Type);
  out.WriteUInt8(s.fixedAngle);
  out.WriteFloat32(s.angle);
  out.WriteUInt8(s.border);
  out.WriteFloat32(s.borderWidth);
  out.WriteRGBColor(s.borderColor);
}

void ReadFXBrushSettings(FXBrushSettings& s, LStream& in) {
  const SInt32 version = in.ReadInt32();
  // Tested before the first assignment to the record, which is what leaves the record untouched
  // when a newer version is refused.
  if (version > kFXBrushSettingsVersion)
    ThrowLException(kGenericError, "FX brush settings: version {}, {} or below allowed", version,
                    kFXBrushSettingsVersion);
  in.ReadPString(s.name);
  s.colorizeA = Flag(in.ReadUInt8());
  s.colorizeB = Flag(in.ReadUInt8());
  s.patternSource = in.ReadInt32();
  s.colorA = in.ReadRGBColor();
  s.colorB = in.ReadRGBColor();
  s.colorSource = in.ReadInt32();
  // Numbers and source codes are stored as read, without range checks. An out-of-range opacity is
  // held in bounds later, when OpacityAlpha builds the colour's alpha.
  s.opacityA = in.ReadFloat32();
  s.opacityB = in.ReadFloat32();
  s.opacitySource = in.ReadInt32();
  s.sizeA = in.ReadFloat32();
  s.sizeB = in.ReadFloat32();
  s.sizeSource = in.ReadInt32();
  s.spacingA = in.ReadFloat32();
  s.spacingB = in.ReadFloat32();
  s.spacingSource = in.ReadInt32();
  s.featherA = in.ReadFloat32();
  s.featherB = in.ReadFloat32();
  s.featherSource = in.ReadInt32();
  s.featherType = in.ReadInt32();
  s.effect1A = in.ReadFloat32();
  s.effect1B = in.ReadFloat32();
  s.effect1Source = in.ReadInt32();
  s.effect1Type = in.ReadInt32();
  s.effect2A = in.ReadFloat32();
  s.effect2B = in.ReadFloat32();
  s.effect2Source = in.ReadInt32();
  s.effect2Type = in.ReadInt32();
  s.fixedAngle = Flag(in.ReadUInt8());
  s.angle = in.ReadFloat32();
  s.border = Flag(in.ReadUInt8());
  s.borderWidth = in.ReadFloat32();
  s.borderColor = in.ReadRGBColor();
}
