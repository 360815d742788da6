// Screenshots of the tests under Wine, as 24-bit BMP files a person can open.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/app/core/ScreenCapture_win32.h"

// The screen's pixels inside area, top row first, as 0xRRGGBB words (none for an empty area).
inline std::vector<uint32_t> ReadScreenPixels(const RECT& area) {
  std::vector<uint32_t> pixels = CaptureScreenArea(area).words;
  for (uint32_t& p : pixels) p &= 0xFFFFFFu;
  return pixels;
}

// Writes the screen's pixels inside area to path; false when the file could not be written.
inline bool SaveScreenAreaBmp(const std::string& path, const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  const ScreenCapture shot = CaptureScreenArea(area);
  // 24-bit rows, bottom row first, each padded to 4 bytes.
  const DWORD rowBytes = DWORD((width * 3 + 3) & ~3);
  const DWORD imageBytes = rowBytes * DWORD(height);
  std::vector<uint8_t> image(imageBytes, 0);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image.data() + size_t(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = shot.words[size_t(y) * size_t(width) + size_t(x)];
      row[x * 3] = uint8_t(p), row[x * 3 + 1] = uint8_t(p >> 8), row[x * 3 + 2] = uint8_t(p >> 16);
    }
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + imageBytes;
  bool ok = false;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    ok = std::fwrite(&file, sizeof file, 1, out) == 1 &&
         std::fwrite(&header, sizeof header, 1, out) == 1 &&
         std::fwrite(image.data(), 1, imageBytes, out) == imageBytes;
    ok = std::fclose(out) == 0 && ok;
  }
  return ok;
}

inline bool SaveScreenBmp(const std::string& path) {
  const RECT all{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return SaveScreenAreaBmp(path, all);
}
