// The scrubbers and the path overlay drawn with GDI on the device context the host prepared for
// the event; the keys read as they are now (the drag loop polls them).
#include "plugins/single/DUZORIRA/PathControls.h"
#include "plugins/single/textengine/PluginModule.h"

#include <windows.h>

namespace motiontext {

namespace {

constexpr int kScrubberBitmap = 128;

// The path calls share mDC, mPen, mColor and mPrevious: BeginPath sets them, PathMoveTo and
// PathLineTo use them, and EndPath restores the context and clears the handles. The calls
// therefore have to come in that order.
struct GdiPlatform : PathControlPlatform {
  bool DrawScrubbers(void* dc, const PF_Rect& frame, const ScrubberBox* active) override {
    HDC target = static_cast<HDC>(dc);
    HBITMAP bitmap = LoadBitmapA(static_cast<HINSTANCE>(text::PluginModule()),
                                 MAKEINTRESOURCEA(kScrubberBitmap));
    if (!bitmap) return false;
    HDC memory = CreateCompatibleDC(target);
    if (!memory) {
      DeleteObject(bitmap);
      return false;
    }
    // The bitmap that came with the memory context is kept, because GDI does not delete a bitmap
    // that is still selected into a context.
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(target, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
           memory, 0, 0, SRCCOPY);
    if (active) {
      RECT r{active->left, active->top, active->right, active->bottom};
      InvertRect(target, &r);
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return true;
  }

  ScrubberKeys Keys() override {
    // The high bit means the key is down at this moment; the mask drops the other bits.
    auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    return ScrubberKeys{down(VK_MENU), down(VK_CONTROL), down(VK_SHIFT)};
  }

  void Readout(void* dc, const ScrubberBox& rect, int32_t x, int32_t y1, int32_t y2,
               const char* line1, const char* line2) override {
    HDC target = static_cast<HDC>(dc);
    if (!target) return;
    // If no brush can be made, only the fill is skipped and both lines are still written.
    if (HBRUSH brush = CreateSolidBrush(GetBkColor(target))) {
      RECT r{rect.left, rect.top, rect.right, rect.bottom};
      FillRect(target, &r, brush);
      DeleteObject(brush);
    }
    TextOutA(target, x, y1, line1, lstrlenA(line1));
    TextOutA(target, x, y2, line2, lstrlenA(line2));
  }

  void BeginPath(void* dc, uint16_t red, uint16_t green, uint16_t blue) override {
    mDC = static_cast<HDC>(dc);
    if (!mDC) return;
    // BeginPath gets bytes widened by 257, and the shift brings them back exactly: 200 * 257 =
    // 51400, and 51400 >> 8 = 200.
    mColor = RGB(red >> 8, green >> 8, blue >> 8);
    mPen = CreatePen(PS_SOLID, 1, mColor);
    mPrevious = mPen ? SelectObject(mDC, mPen) : nullptr;
  }
  void PathMoveTo(int32_t x, int32_t y) override {
    if (mDC) MoveToEx(mDC, x, y, nullptr);
  }
  void PathLineTo(int32_t x, int32_t y) override {
    if (!mDC) return;
    LineTo(mDC, x, y);
    // LineTo leaves the last pixel out; a path of no length still shows as a point.
    SetPixel(mDC, x, y, mColor);
  }
  void EndPath() override {
    // The pen has to leave the context before it is deleted.
    if (mDC && mPrevious) SelectObject(mDC, mPrevious);
    if (mPen) DeleteObject(mPen);
    // With mDC null, PathMoveTo and PathLineTo do nothing until the next BeginPath.
    mDC = nullptr, mPen = nullptr, mPrevious = nullptr;
  }

  HDC mDC = nullptr;
  HPEN mPen = nullptr;
  COLORREF mColor = 0;
  HGDIOBJ mPrevious = nullptr;
};

}  // namespace

PathControlPlatform& SystemPathControlPlatform() {
  static GdiPlatform platform;
  return platform;
}

}  // namespace motiontext
