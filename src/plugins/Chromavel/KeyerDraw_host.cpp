// The tools window's drawing on the host build: into a TestCanvas, so tests can look at it.
#include "plugins/Chromavel/KeyerDraw.h"

namespace chromavel::draw {

namespace {

TestCanvas* Canvas(void* dc) { return static_cast<TestCanvas*>(dc); }
TestCanvas gHelp;  // what help calls reach, there being no window

void Put(TestCanvas* c, int32_t x, int32_t y, uint32_t colour) {
  if (c && x >= 0 && y >= 0 && x < c->width && y < c->height)
    c->pixels[size_t(y) * size_t(c->width) + size_t(x)] = colour;
}

}  // namespace

uint32_t ButtonFaceColour() { return 0x00C8D0D4; }

void Fill(void* dc, const PF_Rect& r, uint32_t colour) {
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) Put(Canvas(dc), x, y, colour);
}

void Text(void* dc, int32_t x, int32_t y, const char* text) {
  if (TestCanvas* c = Canvas(dc))
    c->texts.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
}

void Image(void* dc, const PF_Rect& r, const uint32_t* words) {
  if (!words) return;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) Put(Canvas(dc), x, y, *words++);
}

void MoveTo(void*, int32_t, int32_t) {}
void LineTo(void* dc, int32_t, int32_t) {
  if (TestCanvas* c = Canvas(dc)) ++c->lines;
}

void Invert(void* dc, const PF_Rect& r) {
  TestCanvas* c = Canvas(dc);
  if (!c) return;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x)
      if (x >= 0 && y >= 0 && x < c->width && y < c->height)
        c->pixels[size_t(y) * size_t(c->width) + size_t(x)] ^= 0x00FFFFFF;
}

void MarkerPen(void* dc, bool erase) {
  if (TestCanvas* c = Canvas(dc)) c->erasing = erase;
}

void HelpInitialize(void*, uint32_t* cookie) {
  ++gHelp.helpInitialised;
  *cookie = 7;
}
void HelpShowContents(void*, const char*) { ++gHelp.helpShown; }
void HelpUninitialize(void*, uint32_t) { ++gHelp.helpClosed; }

}  // namespace chromavel::draw
