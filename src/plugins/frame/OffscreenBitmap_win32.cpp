/*
 * Backs the bitmap with a GDI DIB section, whose pixels can be written both directly and through a
 * memory context. The context exists only between PlatformBeginDraw and PlatformEndDraw, while
 * PlatformCopy reads the bits themselves and needs no open draw. GdiFlush precedes direct access
 * to the bits because GDI may still hold batched drawing.
 */
#include "plugins/frame/OffscreenBitmap.h"

#include <windows.h>

namespace frame {

namespace {
BITMAPINFO InfoOf(const BitmapHeaderFields& h) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = DWORD(h.size);
  info.bmiHeader.biWidth = h.width;
  info.bmiHeader.biHeight = h.height;
  info.bmiHeader.biPlanes = WORD(h.planes);
  info.bmiHeader.biBitCount = WORD(h.bitCount);
  info.bmiHeader.biCompression = DWORD(h.compression);
  info.bmiHeader.biSizeImage = DWORD(h.sizeImage);
  info.bmiHeader.biXPelsPerMeter = h.xPelsPerMeter;
  info.bmiHeader.biYPelsPerMeter = h.yPelsPerMeter;
  return info;
}
}  // namespace

bool OffscreenBitmap::PlatformCreate() {
  const BITMAPINFO info = InfoOf(Header());
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Both results are stored before the check, so that Release can delete a bitmap if creation
  // fails.
  mBitmap = bitmap;
  mBits = static_cast<uint32_t*>(bits);
  if (bitmap && bits) {
    GdiFlush();
    for (int32_t i = 0; i < mWidth * mHeight; ++i) mBits[i] = 0;
  }
  return bitmap && bits;
}

void OffscreenBitmap::PlatformRelease() {
  // The context goes first: a bitmap still selected into a context cannot be deleted.
  if (mDC) DeleteDC(static_cast<HDC>(mDC));
  if (mBitmap) DeleteObject(static_cast<HBITMAP>(mBitmap));
}

void OffscreenBitmap::PlatformBeginDraw() {
  // The :: is needed because the class has its own GetDC, which would hide the Windows function.
  HDC screen = ::GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!dc) return;
  mPrevious = SelectObject(dc, static_cast<HBITMAP>(mBitmap));
  mDC = dc;
}

void OffscreenBitmap::PlatformEndDraw() {
  if (!mDC) return;
  HDC dc = static_cast<HDC>(mDC);
  GdiFlush();
  // Puts the earlier object back so that the bitmap is no longer selected when the context is
  // deleted.
  SelectObject(dc, static_cast<HGDIOBJ>(mPrevious));
  DeleteDC(dc);
  mDC = nullptr;
  mPrevious = nullptr;
}

void OffscreenBitmap::PlatformCopy(int32_t x, int32_t y, void* device_context) const {
  if (!device_context) return;
  GdiFlush();
  const BITMAPINFO info = InfoOf(Header());
  SetDIBitsToDevice(static_cast<HDC>(device_context), x, y, DWORD(mWidth), DWORD(mHeight), 0, 0, 0,
                    UINT(mHeight), mBits, &info, DIB_RGB_COLORS);
}

}  // namespace frame
