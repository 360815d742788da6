// Reads drawn pictures and picture buttons off the screen. A picture button's state: a pressed
// button's face is sunken (the shadow at its top left, the light at its bottom right), a raised one
// the other way round.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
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

// A rendering of a picture's source: straight RGBA rows, empty when missing.
struct Art {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

inline Art Rendered(const std::string& folder, const char* kind, int id, int width, int height) {
  Art art;
  FILE* file = std::fopen((folder + "/" + kind + "-" + std::to_string(id) + ".rgba").c_str(), "rb");
  if (file == nullptr) return art;
  art.rgba.resize(size_t(width) * size_t(height) * 4 + 1);
  const size_t got = std::fread(art.rgba.data(), 1, art.rgba.size(), file);
  std::fclose(file);
  art.rgba.resize(got == art.rgba.size() - 1 ? got : 0);
  art.width = width;
  art.height = height;
  return art;
}

inline bool ArtColourNear(unsigned screen, int r, int g, int b, int tolerance) {
  return std::abs(int((screen >> 16) & 0xFF) - r) <= tolerance &&
         std::abs(int((screen >> 8) & 0xFF) - g) <= tolerance &&
         std::abs(int(screen & 0xFF) - b) <= tolerance;
}

// Of the rendering's solid pixels (alpha 250 or more), how many the screen shows in their colour
// (or, for a two-colour icon, in black where the rendering is dark), the picture placed at `at`
// in the window's client area; the best of the places within `slack` pixels of it.
inline double ArtShown(HWND window, const Art& art, POINT at, int slack) {
  POINT origin{at.x - slack, at.y - slack};
  ClientToScreen(window, &origin);
  const int w = art.width + 2 * slack, h = art.height + 2 * slack;
  std::vector<unsigned> screen =
      ScreenAreaPixels(RECT{origin.x, origin.y, origin.x + w, origin.y + h});
  if (screen.size() != size_t(w) * size_t(h) || art.rgba.empty()) return 0;
  double best = 0;
  for (int dy = 0; dy <= 2 * slack; ++dy)
    for (int dx = 0; dx <= 2 * slack; ++dx) {
      int solid = 0, shown = 0;
      for (int v = 0; v < art.height; ++v)
        for (int u = 0; u < art.width; ++u) {
          const unsigned char* p = &art.rgba[(size_t(v) * size_t(art.width) + size_t(u)) * 4];
          if (p[3] < 250) continue;
          ++solid;
          const unsigned s = screen[size_t((v + dy) * w + u + dx)] & 0xFFFFFF;
          shown += ArtColourNear(s, p[0], p[1], p[2], 40) ||
                   (p[0] + p[1] + p[2] < 3 * 100 && ArtColourNear(s, 0, 0, 0, 40));
        }
      if (solid > 0) best = std::max(best, double(shown) / solid);
    }
  return best;
}

// A colour icon toggle that is down fills its face with the pushed colour, darker than the window
// face beside it; the icon at `left, top` is 16 x 16 centred in an 18 x 18 frame.
inline bool IconToggleDown(HWND window, int left, int top) {
  POINT origin{left - 4, top + 2};
  ClientToScreen(window, &origin);
  const std::vector<unsigned> row =
      ScreenAreaPixels(RECT{origin.x, origin.y, origin.x + 7, origin.y + 1});
  return row.size() == 7 && FaceLightness(row[6]) + 60 < FaceLightness(row[0]);
}
