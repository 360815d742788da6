/*
 * Moves pixels from offscreen ports to windows with GDI, and also inverts region outlines and
 * reads screen colours. CopyToWindow tries the cheapest way first: straight from the pixels, then
 * a blit from the source's context or, when sizes differ, from a scaled copy, with a mask if the
 * region is not a rectangle. A false answer leaves the drawing to the caller. The scaled copy, the
 * mask and the outline stay in globals between calls without a lock, so calls must not overlap.
 * EmptyWindowCopyCaches frees them, and the next call that needs one builds it again.
 */
#include "win32/PortBridge_win32.h"

#include <windows.h>

#include <cstring>

#include "graphics/PixelFormat.h"
#include "win32/CalvetGDI_win32.h"

namespace {

// Process-wide caches of the window paths: made on first use, replaced when another is needed, kept
// to the end so that a run of same-size updates (playback, painting) allocates nothing per frame.
GWorldPtr gScalingWorld = nullptr;
// The rectangle gScalingWorld was made for. Position counts as well as size, because the world's
// bounds are this very rectangle.
Rect gScalingRect = {0, 0, 0, 0};
// Holds the mask of the region in gMaskRgnCopy; the two are valid only together.
GWorldPtr gMaskWorld = nullptr;
RgnHandle gMaskRgnCopy = nullptr;
// Kept with its box at 0,0 between calls and moved into place just for the drawing.
HRGN gOutline = nullptr;
RgnHandle gOutlineRgnCopy = nullptr;

const BitMap* BitsOf(GraphicPort& port) {
  return port.GetColorPort() ? GetPortBitMapForCopyBits(port.GetColorPort())
                             : port.GetBitMapForCopyBits();
}

// Whether MaskBlt takes a set bit of a 1-bit world's bitmap as "copy here". The world's bitmap is a
// DIB section whose set bits are black; GDI implementations differ in reading a mask by its bits
// or by its colours, so one probe settles it for the run.
bool MaskSetBitCopies() {
  // -1 means not probed yet. The result, or the default of 1 when a world or handle cannot be had,
  // holds for the rest of the run.
  static int answer = -1;
  if (answer >= 0) return answer == 1;
  answer = 1;
  // One row of 8 pixels: 32 bytes in the 32-bit worlds, and one byte padded to 4 in the mask.
  Rect r{0, 0, 1, 8};
  GWorldPtr mask = nullptr, src = nullptr, dst = nullptr;
  if (QTNewGWorld(&mask, k1MonochromePixelFormat, &r, nullptr, nullptr, 0) == noErr &&
      QTNewGWorld(&src, k32BGRAPixelFormat, &r, nullptr, nullptr, 0) == noErr &&
      QTNewGWorld(&dst, k32BGRAPixelFormat, &r, nullptr, nullptr, 0) == noErr) {
    // Mask bits all set, source black, destination white: if the first pixel turns black, a set
    // bit means copy.
    std::memset((**GetGWorldPixMap(mask)).baseAddr, 0xFF, 4);
    std::memset((**GetGWorldPixMap(src)).baseAddr, 0x00, 32);
    std::memset((**GetGWorldPixMap(dst)).baseAddr, 0xFF, 32);
    HDC s = static_cast<HDC>(GetPortHDC(src)), d = static_cast<HDC>(GetPortHDC(dst));
    HBITMAP m = static_cast<HBITMAP>(GetPortHBITMAP(mask));
    if (s && d && m) {
      MaskBlt(d, 0, 0, 1, 1, s, 0, 0, m, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
      // GDI may still hold the blit in its batch, and the pixels are read straight from memory
      // next.
      GdiFlush();
      // The fourth byte is masked off, since a blit need not treat it as colour.
      answer =
          (*reinterpret_cast<UInt32*>((**GetGWorldPixMap(dst)).baseAddr) & 0xFFFFFF) == 0 ? 1 : 0;
    }
  }
  if (mask) DisposeGWorld(mask);
  if (src) DisposeGWorld(src);
  if (dst) DisposeGWorld(dst);
  return answer == 1;
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Compares width and height alone: 10 to 30 and 50 to 70 are both 20 wide, so a copy between them
// needs no scaling.
bool SameSize(const Rect& a, const Rect& b) {
  return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

class Bridge final : public NativePortBridge {
 public:
  void* GetDrawingDC() override { return TCalvetGDI::Get().GetDC(); }

  // The rectangle is drawn by XOR, so a second call with the same corners takes it away again.
  void DrawFocusRect(void* dc, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) override {
    RECT r{left, top, right, bottom};
    ::DrawFocusRect(static_cast<HDC>(dc), &r);
  }

  void PaintSolidRect(void* dc, const RGBColor& color, SInt32 left, SInt32 top, SInt32 right,
                      SInt32 bottom) override {
    // GDI takes 8 bits a channel, so the high byte of the 16 is used: 65535 becomes 255.
    HBRUSH brush = CreateSolidBrush(RGB(color.red >> 8, color.green >> 8, color.blue >> 8));
    if (brush == nullptr) return;
    HDC hdc = static_cast<HDC>(dc);
    HGDIOBJ previous = SelectObject(hdc, brush);
    ::Rectangle(hdc, left, top, right, bottom);
    // The brush must be out of the context before it is deleted. The outline is drawn with
    // whatever pen the context holds.
    SelectObject(hdc, previous);
    DeleteObject(brush);
  }

  bool CopyToWindow(GraphicPort& src, GraphicPort& dest, const Rect& srcRect, const Rect& dstRect,
                    CopyMode mode, RgnHandle maskRgn) override;
  bool InvertOutlineOnWindow(void* nativeWindow, GraphicPort& port, RgnHandle rgn) override;
  // Read from the screen, not the window: the point may lie over another window (an eyedropper
  // taking a colour from the clip window while a dialog is in front).
  bool ReadWindowPixel(void* nativeWindow, SInt32 x, SInt32 y, RGBColor* color) override {
    POINT at{LONG(x), LONG(y)};
    if (!ClientToScreen(static_cast<HWND>(nativeWindow), &at)) return false;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return false;
    const COLORREF pixel = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    // Multiplying by 257 spreads 8 bits over 16: 255 gives 65535 and 128 gives 32896. An invalid
    // pixel leaves the caller's colour untouched.
    if (pixel != CLR_INVALID)
      *color = RGBColor{UInt16(GetRValue(pixel) * 257), UInt16(GetGValue(pixel) * 257),
                        UInt16(GetBValue(pixel) * 257)};
    return true;
  }
};

// The destination's device context, from GetDC when the port has none of its own; released on
// every way out.
class DestDC {
 public:
  explicit DestDC(CGrafPtr port) {
    mDC = static_cast<HDC>(GetPortHDC(port));
    if (mDC == nullptr) {
      // mWindow is set only when GetDC is used, which tells the destructor whether there is a
      // context to release.
      mWindow = static_cast<HWND>(GetPortNativeWindow(port));
      if (mWindow) mDC = GetDC(mWindow);
    }
  }
  ~DestDC() {
    if (mWindow && mDC) ReleaseDC(mWindow, mDC);
    // Empties GDI's batch so that the drawing has reached the window when the copy returns.
    GdiFlush();
  }
  // A copy would release the same context twice.
  DestDC(const DestDC&) = delete;
  DestDC& operator=(const DestDC&) = delete;
  HDC Get() const { return mDC; }

 private:
  HDC mDC = nullptr;
  HWND mWindow = nullptr;
};

// Both dstRect and maskRgn are in the destination port's coordinates; taking off the corner of its
// portRect gives window positions. The box of maskRgn, not dstRect, decides which pixels are
// drawn.
bool Bridge::CopyToWindow(GraphicPort& src, GraphicPort& dest, const Rect& srcRect,
                          const Rect& dstRect, CopyMode mode, RgnHandle maskRgn) {
  CGrafPtr destPort = dest.GetColorPort();
  CGrafPtr srcPort = src.GetColorPort();
  if (destPort == nullptr || srcPort == nullptr || maskRgn == nullptr) return false;
  HDC srcDC = static_cast<HDC>(GetPortHDC(srcPort));
  DestDC dst(destPort);
  if (srcDC == nullptr || dst.Get() == nullptr) return false;  // the caller copies with CopyBits

  Rect mask;
  GetRegionBounds(maskRgn, &mask);
  SInt32 maskW = SInt32(mask.right) - mask.left, maskH = SInt32(mask.bottom) - mask.top;
  SInt32 portLeft = destPort->portRect.left, portTop = destPort->portRect.top;

  // Needs equal sizes, a rectangular region that is not empty and 4-byte pixels. Rows must divide
  // by 4 because the bitmap header gives their length in pixels.
  if (SameSize(srcRect, dstRect) && IsRegionRectangular(maskRgn) &&
      src.GetPixelFormat() == kPixelFormatBGRA && src.GetRowBytes() % 4 == 0 && maskW > 0 &&
      maskH > 0) {
    // A 'BGRA' port's rows are a 32-bit top-down DIB's: handed to GDI straight from the locked
    // pixels, without a blit from the port's own DC, which Wine serves far slower.
    const Rect& b = src.Bounds();
    // The region's corner carried back into the source's pixels: mask.left 30, dstRect.left 10,
    // srcRect.left 5 and b.left 0 give 25.
    const SInt32 sx = SInt32(mask.left) - dstRect.left + srcRect.left - b.left;
    const SInt32 sy = SInt32(mask.top) - dstRect.top + srcRect.top - b.top;
    const UInt8* base = reinterpret_cast<const UInt8*>(BitsOf(src)->baseAddr);
    // GDI would read outside the port's memory if the box passed its edges, so such a copy goes on
    // to the blits below.
    if (base != nullptr && sx >= 0 && sy >= 0 && sx + maskW <= src.GetWidth() &&
        sy + maskH <= src.GetHeight()) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      // The full row length, not the visible width: rows of 2592 bytes count as 648 pixels even if
      // the port is 640 wide, and GDI steps correctly from row to row.
      info.bmiHeader.biWidth = src.GetRowBytes() / 4;
      info.bmiHeader.biHeight = -maskH;  // the rows from sy on, top first
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      // The base pointer already skips sy rows, so the source y is 0 here while sx is still
      // passed.
      const int done = StretchDIBits(
          dst.Get(), mask.left - portLeft, mask.top - portTop, maskW, maskH, sx, 0, maskW, maskH,
          base + ptrdiff_t(sy) * src.GetRowBytes(), &info, DIB_RGB_COLORS, SRCCOPY);
      if (done > 0) return true;  // the lines drawn; 0 or GDI_ERROR when it failed
    }
  }

  HDC blitDC;
  SInt32 sx, sy;
  if (SameSize(srcRect, dstRect)) {
    // Unscaled: straight from the source's own DC, whatever the offset.
    const Rect& b = src.Bounds();
    blitDC = srcDC;
    sx = SInt32(mask.left) - dstRect.left + srcRect.left - b.left;
    sy = SInt32(mask.top) - dstRect.top + srcRect.top - b.top;
  } else {
    SInt16 qdMode = CopyModeToQDMode(mode);  // throws for a bad mode before anything is made
    if (gScalingWorld == nullptr || !SameRect(gScalingRect, dstRect)) {
      // The old world is freed and its pointer cleared first, so a failed allocation leaves null
      // rather than a dead world.
      if (gScalingWorld) DisposeGWorld(gScalingWorld);
      gScalingWorld = nullptr;
      if (QTNewGWorld(&gScalingWorld, k32BGRAPixelFormat, &dstRect, nullptr, nullptr, 0) != noErr ||
          gScalingWorld == nullptr) {
        gScalingWorld = nullptr;
        return false;
      }
      gScalingRect = dstRect;
    }
    // The whole of dstRect is scaled, not just the part inside the region; the blit below picks
    // out that part.
    CopyBits(BitsOf(src), GetPortBitMapForCopyBits(gScalingWorld), &srcRect, &dstRect, qdMode,
             nullptr);
    blitDC = static_cast<HDC>(GetPortHDC(gScalingWorld));
    if (blitDC == nullptr) return false;
    // The world's first pixel is the corner of dstRect, so the source's offset no longer counts:
    // mask.left 30 and dstRect.left 10 give 20.
    sx = SInt32(mask.left) - dstRect.left;
    sy = SInt32(mask.top) - dstRect.top;
  }

  if (IsRegionRectangular(maskRgn)) {
    BitBlt(dst.Get(), mask.left - portLeft, mask.top - portTop, maskW, maskH, blitDC, sx, sy,
           SRCCOPY);
    return true;
  }

  // The mask is reused while the region is the same in both shape and place, since the world is
  // made with the region's box as its bounds.
  if (gMaskWorld == nullptr || gMaskRgnCopy == nullptr || !MacEqualRgn(gMaskRgnCopy, maskRgn)) {
    if (gMaskRgnCopy == nullptr) gMaskRgnCopy = NewRgn();
    if (gMaskRgnCopy == nullptr) return false;
    if (gMaskWorld) DisposeGWorld(gMaskWorld);
    gMaskWorld = nullptr;
    if (QTNewGWorld(&gMaskWorld, k1MonochromePixelFormat, &mask, nullptr, nullptr, 0) != noErr ||
        gMaskWorld == nullptr) {
      gMaskWorld = nullptr;
      return false;
    }
    // Copied only once the world exists. After a failure gMaskWorld is null, which forces a new
    // try next time.
    CopyRgn(maskRgn, gMaskRgnCopy);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    // Drawing goes to the current port, so the caller's is saved and put back after the mask is
    // drawn.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(gMaskWorld, nullptr);
    // Erasing clears the bits and painting sets those inside the region. The box's corner lands on
    // bit 0,0, which is why MaskBlt reads the mask from 0,0.
    EraseRect(&mask);
    MacPaintRgn(maskRgn);
    SetGWorld(savedPort, savedDevice);
  }
  HBITMAP maskBits = static_cast<HBITMAP>(GetPortHBITMAP(gMaskWorld));
  if (maskBits == nullptr) return false;
  // Outside the region the window keeps its pixels (the other operation is the destination itself).
  constexpr DWORD kKeep = 0x00AA0029;
  // The first operation applies where the mask bit counts as set. Where GDI reads it the other way
  // round the two are swapped, with the same result on the window.
  DWORD rop = MaskSetBitCopies() ? MAKEROP4(SRCCOPY, kKeep) : MAKEROP4(kKeep, SRCCOPY);
  MaskBlt(dst.Get(), mask.left - portLeft, mask.top - portTop, maskW, maskH, blitDC, sx, sy,
          maskBits, 0, 0, rop);
  return true;
}

// Inverting twice restores the pixels, so calling this again with the same region and port origin
// removes the outline.
bool Bridge::InvertOutlineOnWindow(void* nativeWindow, GraphicPort& port, RgnHandle rgn) {
  HWND window = static_cast<HWND>(nativeWindow);
  CGrafPtr colorPort = port.GetColorPort();
  if (window == nullptr || colorPort == nullptr || rgn == nullptr) return false;
  Rect box;
  GetRegionBounds(rgn, &box);
  SInt16 left = box.left, top = box.top;
  // Moves the caller's region to 0,0, so that a region that merely changed place matches the
  // cached outline. A box at 40,25 moves by -40,-25.
  MacOffsetRgn(rgn, SInt16(-left), SInt16(-top));
  bool ok = true;
  if (gOutline == nullptr || gOutlineRgnCopy == nullptr || !MacEqualRgn(rgn, gOutlineRgnCopy)) {
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    // Cleared at once: if a step below fails, gOutline stays null and the next call tries again.
    if (gOutline) DeleteObject(gOutline);
    gOutline = nullptr;
    if (gOutlineRgnCopy == nullptr) gOutlineRgnCopy = NewRgn();
    if (gOutlineRgnCopy) CopyRgn(rgn, gOutlineRgnCopy);
    Rect at0;
    GetRegionBounds(rgn, &at0);
    GWorldPtr world = nullptr;
    // An empty region has no outline; gOutline stays null and the answer is false.
    if (gOutlineRgnCopy && !EmptyRect(&at0) &&
        NewGWorld(&world, 1, &at0, nullptr, nullptr, 0) == noErr && world) {
      SetGWorld(world, nullptr);
      // Black on white makes the frame the set bits, and BitMapToRegion builds its region from set
      // bits.
      RGBColor black{0, 0, 0}, white{65535, 65535, 65535};
      RGBForeColor(&black);
      RGBBackColor(&white);
      EraseRect(&at0);
      MacFrameRgn(rgn);
      PixMapPtr pm = *GetGWorldPixMap(world);
      BitMap bits;
      bits.baseAddr = pm->baseAddr;
      // The top two bits of a pixel map's rowBytes are flags; what remains is the row length.
      bits.rowBytes = SInt16(pm->rowBytes & 0x3FFF);
      bits.bounds = pm->bounds;
      RgnHandle outline = NewRgn();
      if (outline && BitMapToRegion(outline, &bits) == noErr)
        gOutline = static_cast<HRGN>(MacRegionToNativeRegion(outline));
      if (outline) DisposeRgn(outline);
      // The caller's port is made current again before the world is disposed of, so the current
      // port is never a freed one.
      SetGWorld(savedPort, savedDevice);
      DisposeGWorld(world);
    } else {
      SetGWorld(savedPort, savedDevice);
    }
    ok = gOutline != nullptr;
  }
  // Gives the caller's region its place back before the returns that follow, on failure too.
  MacOffsetRgn(rgn, left, top);
  if (!ok) return false;
  HDC dc = GetDC(window);
  if (dc == nullptr) return false;
  int x = left - colorPort->portRect.left, y = top - colorPort->portRect.top;
  // Moved to the window position for the inversion and back afterwards, as the next call expects
  // it at 0,0. With the box at 40 and portRect.left at 0 it moves by 40.
  OffsetRgn(gOutline, x, y);
  InvertRgn(dc, gOutline);
  OffsetRgn(gOutline, -x, -y);
  GdiFlush();
  ReleaseDC(window, dc);
  return true;
}

}  // namespace

// A function-local static, so the pointer handed to SetNativePortBridge stays valid while the
// program runs.
NativePortBridge& Win32PortBridge() {
  static Bridge bridge;
  return bridge;
}

void InstallWin32PortBridge() { SetNativePortBridge(&Win32PortBridge()); }

// Hands out the cached handles without giving them away. They are null when nothing is cached, and
// invalid once the caches are emptied or an entry is replaced.
WindowCopyCacheState GetWindowCopyCacheState() {
  return WindowCopyCacheState{gScalingWorld, gMaskWorld, gOutline};
}

// Clears each pointer after freeing it, so a second call does nothing. The answer of
// MaskSetBitCopies is kept.
void EmptyWindowCopyCaches() {
  if (gScalingWorld) DisposeGWorld(gScalingWorld);
  gScalingWorld = nullptr;
  gScalingRect = Rect{0, 0, 0, 0};
  if (gMaskWorld) DisposeGWorld(gMaskWorld);
  gMaskWorld = nullptr;
  if (gMaskRgnCopy) DisposeRgn(gMaskRgnCopy);
  gMaskRgnCopy = nullptr;
  if (gOutline) DeleteObject(gOutline);
  gOutline = nullptr;
  if (gOutlineRgnCopy) DisposeRgn(gOutlineRgnCopy);
  gOutlineRgnCopy = nullptr;
}
