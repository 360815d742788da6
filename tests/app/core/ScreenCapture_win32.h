// What the screen shows in a rectangle, read back once for the program tests: the pixels they
// compare, find colours in, wait on and save as pictures.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The screen's pixels in `area`, top row first, one 32-bit B, G, R, x word each (0xxxRRGGBB read as
// a number); `width` and `height` 0 for an empty area.
struct ScreenCapture {
  POINT origin{0, 0};
  int width = 0, height = 0;
  std::vector<uint32_t> words;
  // The word at a point of the screen inside the area.
  uint32_t At(int x, int y) const {
    return words[size_t(y - origin.y) * size_t(width) + size_t(x - origin.x)];
  }
  // The same as a COLORREF.
  COLORREF ColourAt(int x, int y) const { return ColourOf(At(x, y)); }
  static COLORREF ColourOf(uint32_t word) {
    return RGB(uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word));
  }
  // The words as the screen's bytes, B, G, R, x each, top row first.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes(words.size() * 4);
    if (!words.empty()) std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
  }
};

// cursor: drawn at the pointer, hot spot on it, as the user sees it (screen grabs leave the cursor
// out, and under Wine another program's cursor cannot be read, so the caller gives its own copy).
inline ScreenCapture CaptureScreenArea(const RECT& area, HCURSOR cursor = nullptr) {
  ScreenCapture shot;
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return shot;
  shot.origin = POINT{area.left, area.top};
  shot.width = width;
  shot.height = height;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ICONINFO icon{};
  POINT at{};
  if (cursor != nullptr && GetCursorPos(&at) && GetIconInfo(cursor, &icon)) {
    DrawIconEx(memory, at.x - area.left - int(icon.xHotspot), at.y - area.top - int(icon.yHotspot),
               cursor, 0, 0, 0, nullptr, DI_NORMAL);
    if (icon.hbmMask != nullptr) DeleteObject(icon.hbmMask);
    if (icon.hbmColor != nullptr) DeleteObject(icon.hbmColor);
  }
  GdiFlush();
  const auto* words = static_cast<const uint32_t*>(bits);
  shot.words.assign(words, words + size_t(width) * size_t(height));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

// `width` x `height` of a window's client area from its top left corner.
inline ScreenCapture CaptureClientCorner(HWND window, int width, int height) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return CaptureScreenArea(RECT{origin.x, origin.y, origin.x + width, origin.y + height});
}

// A window's client area on the screen.
inline ScreenCapture CaptureClientArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return CaptureClientCorner(window, client.right, client.bottom);
}
