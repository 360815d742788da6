// The plain records through which callers hand areas, pixels and stroke points to the FX-brush
// engine, and the engine's own fixed-point path point.
#pragma once

#include <cstdint>

// Pixels; right and bottom exclusive. All-zero is the reset value.
struct FXRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

// 32-bit pixels, bytes blue, green, red, alpha. Alpha mode 1 = as stored, 2 = inverted, else
// opaque.
struct FXPixelMap {
  int32_t rowBytes = 0;
  uint8_t* pixels = nullptr;
  int32_t alphaMode = 0;
};

// Canvas pixels; pressure, tilt and speed 0..1; direction in radians.
struct FXInputPoint {
  float x = 0;
  float y = 0;
  float pressure = 0;
  float tilt = 0;
  float speed = 0;
  float direction = 0;
};

// One point of the smoothed path. Positions 24.8, factors 16.16, direction 32,768 = pi.
struct FXPathPoint {
  int32_t x = 0;
  int32_t y = 0;
  int32_t speed = 0;
  int32_t direction = 0;
  int32_t pressure = 0;
  int32_t tilt = 0;
  int32_t length = 0;
};

// The engine's allocation failure; its operations turn it (and any other exception) into 14.
struct CxMemoryException {
  int32_t code = 0;
};

constexpr int32_t kFXResultOk = 0;
constexpr int32_t kFXResultNoMemory = 14;
