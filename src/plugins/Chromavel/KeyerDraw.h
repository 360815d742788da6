// What the tools window draws with, on the device context the host hands over with each event
// (KeyerDraw_win32.cpp: GDI and HTML Help; KeyerDraw_host.cpp: a test canvas behind the same
// pointer). Colours are 0x00BBGGRR words; rectangles half-open; drawing reports nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pfsdk/PFInterface.h"

namespace chromavel::draw {

uint32_t ButtonFaceColour();
// The whole rectangle, edge included, in the colour, whatever pen is selected.
void Fill(void* dc, const PF_Rect& r, uint32_t colour);
// In the stock variable-width font, the start of its baseline at (x, y).
void Text(void* dc, int32_t x, int32_t y, const char* text);
// One word a pixel, row by row, into a rectangle of the image's size.
void Image(void* dc, const PF_Rect& r, const uint32_t* words);
void MoveTo(void* dc, int32_t x, int32_t y);
void LineTo(void* dc, int32_t x, int32_t y);
void Invert(void* dc, const PF_Rect& r);
// The erasing pen (the button face's colour, made once and kept) or the stock black one, which
// gives the erasing pen up.
void MarkerPen(void* dc, bool erase);

// HTML Help with the program's main window.
void HelpInitialize(void* window, uint32_t* cookie);
void HelpShowContents(void* window, const char* path);
void HelpUninitialize(void* window, uint32_t cookie);

// The host build's canvas: a device context is a pointer to one of these.
struct TestCanvas {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<std::string> texts;  // "x,y:text"
  int32_t lines = 0;
  bool erasing = false;
  int32_t helpShown = 0, helpInitialised = 0, helpClosed = 0;
};

}  // namespace chromavel::draw
