// The Windows side of the canvas clipboard: copied pixels also go to the Windows clipboard as a
// device-independent bitmap (CF_DIB: a BITMAPINFOHEADER and 32-bit rows, bottom row first), which
// any other program can paste.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "platform/toolbox/SystemClipboard_win32.h"
#include "viewers/clip/CanvasClipboard.h"

namespace {

void ExportToWindows(const GrPortPtr& pixels, const Rect& area) {
  const Rect b = pixels->Bounds();
  const LONG left = std::max<LONG>(area.left, b.left), top = std::max<LONG>(area.top, b.top);
  const LONG right = std::min<LONG>(area.right, b.right),
             bottom = std::min<LONG>(area.bottom, b.bottom);
  if (right <= left || bottom <= top || pixels->GetPixelDepth() != 32) return;
  const LONG width = right - left, height = bottom - top;
  const SIZE_T rowBytes = SIZE_T(width) * 4;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + rowBytes * SIZE_T(height));
  if (memory == nullptr) return;
  auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(memory));
  std::memset(header, 0, sizeof *header);
  header->biSize = sizeof *header;
  header->biWidth = width;
  header->biHeight = height;  // bottom-up, as most programs expect of CF_DIB
  header->biPlanes = 1;
  header->biBitCount = 32;
  header->biCompression = BI_RGB;
  header->biSizeImage = DWORD(rowBytes * SIZE_T(height));
  auto* out = reinterpret_cast<UInt8*>(header + 1);
  {
    StLockPxls lock(pixels, kLockRead, kLockWait);
    const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    const bool bgra = pixels->GetPixelFormat() == kPixelFormatBGRA;
    for (LONG y = 0; y < height; ++y) {
      const UInt8* src =
          base + ptrdiff_t(top - b.top + y) * pixels->GetRowBytes() + ptrdiff_t(left - b.left) * 4;
      UInt8* dst = out + SIZE_T(height - 1 - y) * rowBytes;
      if (bgra) {
        std::memcpy(dst, src, rowBytes);
      } else {
        // ARGB in memory order: A, R, G, B.
        for (LONG x = 0; x < width; ++x) {
          dst[x * 4] = src[x * 4 + 3];
          dst[x * 4 + 1] = src[x * 4 + 2];
          dst[x * 4 + 2] = src[x * 4 + 1];
          dst[x * 4 + 3] = src[x * 4];
        }
      }
    }
  }
  GlobalUnlock(memory);
  if (!OpenClipboardToReplace()) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  if (SetClipboardData(CF_DIB, memory) == nullptr) GlobalFree(memory);
  CloseClipboard();
}

}  // namespace

CanvasClipboard::SystemExport Win32CanvasExport() { return ExportToWindows; }
