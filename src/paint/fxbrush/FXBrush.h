// The FX brush: two ends whose values each parameter blends between, and the brush-wide settings.
#pragma once

#include <cstdint>

#include "paint/fxbrush/FXImage.h"

// Response sources, one per blended parameter.
constexpr int32_t kFXSourceConstant = 0;
constexpr int32_t kFXSourceSpeed = 1;
constexpr int32_t kFXSourceDirection = 2;
constexpr int32_t kFXSourcePressure = 3;
constexpr int32_t kFXSourceTilt = 4;

// Blended parameter indexes (the dynamics slots).
constexpr int32_t kFXParamPattern = 0;
constexpr int32_t kFXParamColor = 1;
constexpr int32_t kFXParamSize = 2;
constexpr int32_t kFXParamSpacing = 3;
constexpr int32_t kFXParamOpacity = 4;
constexpr int32_t kFXParamFeather = 5;
constexpr int32_t kFXParamEffect1 = 6;
constexpr int32_t kFXParamEffect2 = 7;
constexpr int32_t kFXParamCount = 8;

constexpr int32_t kFXEffectNone = 0;
constexpr int32_t kFXEffectDiffuse = 1;
constexpr int32_t kFXEffectBleed = 2;
constexpr int32_t kFXEffectSpin = 3;
constexpr int32_t kFXEffectShake = 4;

struct FXBrushEnd {
  FXImage pattern;
  uint32_t color = 0xFF000000;  // 0xAARRGGBB
  double size = 3;              // 0..999 pixels
  double spacing = 100;         // 0..999
  double opacity = 100;         // percent
  double feather = 50;          // percent
  double effectAmount[2] = {50, 50};
  uint8_t tint = 1;
};

class FXBrush {
 public:
  // Both ends at their defaults, patterns 32 x 32 mid grey. Throws CxMemoryException.
  FXBrush();
  virtual ~FXBrush() = default;

  FXBrushEnd ends[2];
  uint8_t tracked = 1;
  double angle = 45;  // degrees, used when not tracked
  int32_t featherType = 0;
  int32_t effectType[2] = {0, 0};
  uint8_t borderOn = 0;
  double borderWidth = 10;
  uint32_t borderColor = 0xFF000000;
  int32_t dynamics[kFXParamCount] = {};
};
