/*
 * Answers the scrubbers' platform requests with Win32 calls. DllMain records the module handle
 * that PlatformLoadBitmap needs to find the resources, so loading depends on the process attach
 * having run. Keys are polled live, and text is drawn with GDI into the read-out's own device
 * context.
 */
#include "plugins/single/Quadwarp/ScrubberPlatform.h"

#include <windows.h>

namespace quadwarp {

namespace {
HINSTANCE gModule = nullptr;
}  // namespace

bool PlatformLoadBitmap(frame::OffscreenBitmap& bitmap, int32_t id) {
  HRSRC found = FindResourceA(gModule, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
  if (!found) return false;
  HGLOBAL loaded = LoadResource(gModule, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  // A bitmap resource has no file header, so its bytes start directly at the info header the
  // decoder expects.
  const bool ok = DecodeBitmapResource(static_cast<const uint8_t*>(bytes),
                                       SizeofResource(gModule, found), bitmap);
  FreeResource(loaded);
  return ok;
}

ScrubberKeys PlatformKeys() {
  // The high bit means the key is down at this moment.
  auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  return ScrubberKeys{down(VK_MENU), down(VK_CONTROL), down(VK_SHIFT)};
}

void PlatformText(frame::OffscreenBitmap& readout, const char* line1, const char* line2) {
  readout.BeginDraw();
  HDC dc = static_cast<HDC>(readout.GetDC());
  if (dc) {
    // A Swiss face of default pitch, 10 high, proof quality.
    HFONT font = CreateFontA(10, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 0x20, nullptr);
    // The earlier font is kept because a font still selected into a device context must not be
    // deleted.
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, 18, 5, line1, int(lstrlenA(line1)));
    TextOutA(dc, 18, 16, line2, int(lstrlenA(line2)));
    if (font) {
      SelectObject(dc, previous);
      DeleteObject(font);
    }
    // GDI may batch its calls; flushing completes the text before the bitmap's pixels are used
    // again.
    GdiFlush();
  }
  readout.EndDraw();
}

}  // namespace quadwarp

// The module handle, for the scrubber bitmaps.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) quadwarp::gModule = instance;
  return TRUE;
}
