// Reads a drawn picture button's state off the screen: a pressed button's face is sunken (the
// shadow at its top left, the light at its bottom right), a raised one the other way round.
#pragma once

#include <windows.h>

#include <vector>

#include "tests/app/core/ProgramUnderTest_win32.h"

inline int FaceLightness(unsigned rgb) {
  return int(rgb & 0xFF) + int((rgb >> 8) & 0xFF) + int((rgb >> 16) & 0xFF);
}

// The button whose frame is `left, top, width, height` in the window's client area.
inline bool PictureButtonPressed(HWND window, int left, int top, int width, int height) {
  POINT origin{left, top};
  ClientToScreen(window, &origin);
  const RECT area{origin.x, origin.y, origin.x + width, origin.y + height};
  const std::vector<unsigned> pixels = ScreenAreaPixels(area);
  if (pixels.size() != size_t(width) * size_t(height)) return false;
  const unsigned topLeft = pixels[size_t(1 * width + 1)];
  const unsigned bottomRight = pixels[size_t((height - 2) * width + width - 2)];
  return FaceLightness(topLeft) < FaceLightness(bottomRight);
}
