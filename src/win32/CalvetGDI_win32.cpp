/*
 * Keeps one drawing context current for the program, along with the interface font, an 8-bit
 * palette and a few screen and keyboard queries. A context becomes current through SetPortDC or
 * SetDC; Deselect then strips the old one of its pen and brush before the new one takes its place.
 * The palette is built on demand by RealizeAppPalette, and its disposal depends on the status that
 * InitQuickTimeLayer sets. Font choice and screen format are computed once and cached in
 * file-level variables where zero means not yet known.
 */
#include "win32/CalvetGDI_win32.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/ScreenRules.h"

namespace {

// Pascal strings carry their length in the first byte, so from[0] + 1 bytes are copied: 7 for
// "System". A null source gives an empty string.
void CopyPString(ConstStr255Param from, Str255 to) {
  if (from == nullptr) {
    to[0] = 0;
    return;
  }
  std::memcpy(to, from, size_t(from[0]) + 1);
}

// Built before main so that a window procedure never meets a half-made state.
struct BuildBeforeMain {
  BuildBeforeMain() { TCalvetGDI::Get(); }
} gBuildBeforeMain;

// Stays -1 until InitQuickTimeLayer runs; until then TPalette::Dispose leaves a colour table
// alone.
OSErr gQuickTimeStatus = -1;
SInt16 gUIFontNumber = 0, gUIFontSize = 0;
OSType gScreenFormat = 0;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCalvetGDI

TCalvetGDI::TCalvetGDI() {
  // An all-zero 8 x 8 monochrome pattern; drawing code that needs a pattern brush reuses it.
  WORD bits[8] = {0};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
  // The brush keeps its own copy of the bitmap's bits, so the bitmap can be deleted straight away.
  mPatternBrush = pattern ? CreatePatternBrush(pattern) : nullptr;
  if (pattern) DeleteObject(pattern);
  mAlive = 1;
}

TCalvetGDI::~TCalvetGDI() {
  // Must come before the brush is deleted: GDI won't delete a brush still selected in a context,
  // and DeleteBrush recognises the shared brush by comparing with mPatternBrush.
  Deselect();
  if (mPatternBrush) DeleteObject(mPatternBrush);
  mPatternBrush = nullptr;
  mAlive = 1;
}

TCalvetGDI& TCalvetGDI::Get() {
  static TCalvetGDI instance;
  return instance;
}

// SelectObject hands back whatever was selected, which is how the objects left by drawing code are
// found without being tracked. mDC and mWindow keep their old values here; SetDC overwrites them
// afterwards.
void TCalvetGDI::Deselect() {
  if (mDC == nullptr) return;
  HGDIOBJ pen = SelectObject(mDC, GetStockObject(NULL_PEN));
  // A fresh context may return another stock pen, such as the black one; DeleteObject on a stock
  // object does no harm.
  if (pen && pen != GetStockObject(NULL_PEN)) DeleteObject(pen);
  HGDIOBJ brush = SelectObject(mDC, GetStockObject(NULL_BRUSH));
  if (brush && brush != GetStockObject(NULL_BRUSH)) (DeleteBrush)(static_cast<HBRUSH>(brush));
  if (mOwnsDC) ::ReleaseDC(mWindow, mDC);
  mOwnsDC = false;
}

void TCalvetGDI::SetDC(HWND window, HDC dc) {
  if (window == mWindow && dc == mDC) return;
  // Works on the old mDC and mWindow, so it has to run before they are replaced.
  Deselect();
  mWindow = window;
  mDC = dc;
  if (dc != nullptr && GetPolyFillMode(dc) != WINDING) SetPolyFillMode(dc, WINDING);
  // None of the drawing code's objects are selected in the new context yet, so each kind has to be
  // selected again.
  for (UInt8& flag : mReselect) flag = 1;
}

void TCalvetGDI::ReleaseDC(HDC dc) {
  if (dc != nullptr && dc == mDC) SetDC(nullptr, nullptr);
}

void TCalvetGDI::SetPortDC(CGrafPtr windowPort) {
  if (windowPort == nullptr) return;
  HWND window = static_cast<HWND>(GetPortNativeWindow(windowPort));
  HDC dc = static_cast<HDC>(GetPortHDC(windowPort));
  if (dc == nullptr && window != nullptr) {
    if (window == mWindow && mDC != nullptr) return;  // already drawing into this window
    dc = ::GetDC(window);
    SetDC(window, dc);
    // Set after SetDC, because the Deselect inside it clears mOwnsDC. Set earlier, the flag would
    // be lost and the context from GetDC never released.
    mOwnsDC = dc != nullptr;
    return;
  }
  SetDC(window, dc);
}

void TCalvetGDI::ScrollRect(const Rect& r, SInt16 dh, SInt16 dv) {
  if (mDC == nullptr) return;
  RECT area{r.left, r.top, r.right, r.bottom};
  HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  // The signs flip because a positive dv moves the view down: with dv = 16 the pixels move up 16
  // rows and the bottom 16 rows of r become the uncovered region.
  ScrollDC(mDC, -dh, -dv, &area, &area, uncovered, nullptr);
  if (mWindow != nullptr) InvalidateRgn(mWindow, uncovered, FALSE);
  DeleteObject(uncovered);
}

void TCalvetGDI::SetFontName(ConstStr255Param name) {
  CopyPString(name, mFontName);
  mReselect[kReselectFont] = 1;
}

void TCalvetGDI::GetFontName(Str255 name) const { CopyPString(mFontName, name); }

void(TCalvetGDI::DeleteBrush)(HBRUSH brush) {
  if (brush != nullptr && brush != mPatternBrush) DeleteObject(brush);
}

void TCalvetGDI::DeleteGDIObject(HGDIOBJ object) {
  if (object != nullptr) DeleteObject(object);
}

// ---------------------------------------------------------------------------------------------
// TFontFace

namespace {
// The leading byte is the length and must match the text: 0x0D is 13 characters, 0x06 is 6.
const unsigned char kDefaultFaceName[] = "\x0DMS Sans Serif";
const unsigned char kSystemFaceName[] = "\x06System";
}  // namespace

TFontFace::TFontFace() : mSize(9), mStyle(1) { CopyPString(kDefaultFaceName, mName); }

void TFontFace::SetName(ConstStr255Param name) { CopyPString(name, mName); }

void TFontFace::SetSystemFont() {
  mStyle = 0;
  CopyPString(kSystemFaceName, mName);
}

void TFontFace::GetName(Str255 name) const { CopyPString(mName, name); }

void GetUIFont(SInt16* fontNumber, SInt16* fontSize) {
  // Size 0 marks the font as not yet chosen. Later calls reuse the first result, even if the
  // screen's resolution has changed since; without a screen context 96 dpi is assumed.
  if (gUIFontSize == 0) {
    HDC screen = ::GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    UIFontForDpi(dpi, kFontIDMSSansSerif, &gUIFontNumber, &gUIFontSize);
  }
  *fontNumber = gUIFontNumber;
  *fontSize = gUIFontSize;
}

// The scaled size is truncated, not rounded: size 9 at scale 1.25 gives 11. This face's own mSize
// and mStyle play no part.
void TFontFace::SetSystemFace(double scale) {
  SInt16 number, size;
  GetUIFont(&number, &size);
  ::TextFont(number);
  ::TextSize(SInt16(double(size) * scale));
  TCalvetGDI::Get().SetFontName(mName);
}

// ---------------------------------------------------------------------------------------------
// Palette

TPalette& TPalette::Get() {
  static TPalette palette;
  return palette;
}

TPalette::~TPalette() { Dispose(); }

int TPalette::GetEntryCount() const { return mLogPalette ? mLogPalette->palNumEntries : 0; }

void TPalette::Dispose() {
  // The colour table lives in the Toolbox layer's memory; only dispose of it while the layer runs.
  if (mColorTable && QuickTimeLayerStatus() == noErr) DisposeCTable(mColorTable);
  mColorTable = nullptr;
  std::free(mLogPalette);
  mLogPalette = nullptr;
  if (mPalette) DeleteObject(mPalette);
  mPalette = nullptr;
}

// The old palette goes first, so every early return below leaves GetPalette() null, and
// RealizeAppPalette will try again on its next call.
void TPalette::Build(SInt16 paletteResID) {
  Dispose();
  ForgetNativeScreenFormat();
  Handle resource = GetResource(FourCC("pltt"), paletteResID);
  if (resource == nullptr || *resource == nullptr || ScreenDepth() > 8) return;
  std::vector<RGBColor> colors;
  if (!ReadPaletteResource(reinterpret_cast<const UInt8*>(*resource),
                           size_t(GetHandleSize(resource)), &colors))
    return;
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return;
  int reserved = GetDeviceCaps(screen, NUMRESERVED);
  std::vector<PALETTEENTRY> system(256);
  UINT got = GetSystemPaletteEntries(screen, 0, 256, system.data());
  std::vector<PaletteColor> sys(got);
  for (UINT i = 0; i < got; ++i)
    sys[i] = PaletteColor{system[i].peRed, system[i].peGreen, system[i].peBlue, 0};
  std::vector<PaletteColor> layout = LayoutAppPalette(colors, reserved, sys);
  size_t n = layout.size();
  mLogPalette =
      static_cast<LOGPALETTE*>(std::malloc(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY)));
  // Without memory for the entries a halftone palette stands in; there is then no colour table and
  // GetEntryCount() gives 0.
  if (mLogPalette == nullptr) {
    mPalette = CreateHalftonePalette(screen);
    ::ReleaseDC(nullptr, screen);
    return;
  }
  ::ReleaseDC(nullptr, screen);
  mLogPalette->palVersion = 0x300;
  mLogPalette->palNumEntries = WORD(n);
  for (size_t i = 0; i < n; ++i)
    mLogPalette->palPalEntry[i] =
        PALETTEENTRY{layout[i].red, layout[i].green, layout[i].blue, layout[i].flags};
  mColorTable = reinterpret_cast<CTabHandle>(NewHandleClear(ColorTableHandleSize(SInt32(n))));
  if (mColorTable) {
    CTabPtr table = *mColorTable;
    table->ctSeed = SInt32(GetTickCount());
    table->ctFlags = 0;
    // ctSize holds the last index, not the count: 256 colours give 255.
    table->ctSize = SInt16(n - 1);
    for (size_t i = 0; i < n; ++i) {
      table->ctTable[i].value = SInt16(i);
      // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0 stays 0, 128 becomes 32896
      // and 255 becomes 65535.
      table->ctTable[i].rgb = RGBColor{UInt16(layout[i].red * 257), UInt16(layout[i].green * 257),
                                       UInt16(layout[i].blue * 257)};
    }
    CTabChanged(mColorTable);
  }
  mPalette = CreatePalette(mLogPalette);
}

bool RealizeAppPalette(HWND window, bool background) {
  if (ScreenDepth() > 8) return false;
  TPalette& palette = TPalette::Get();
  if (palette.GetPalette() == nullptr) {
    ForgetNativeScreenFormat();
    palette.Build(kAppPaletteResID);
  }
  // Still null when Build gave up, for example because the resource is missing.
  if (palette.GetPalette() == nullptr || window == nullptr) return false;
  HDC dc = ::GetDC(window);
  if (dc == nullptr) return false;
  SelectPalette(dc, palette.GetPalette(), background ? TRUE : FALSE);
  RealizePalette(dc);
  ::ReleaseDC(window, dc);
  // Pixels already in the window were drawn for the earlier colour mapping, so the whole window is
  // repainted.
  InvalidateRect(window, nullptr, TRUE);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Screen and keyboard

SInt16 ScreenDepth() {
  HDC screen = ::GetDC(nullptr);
  // The fallback of 32 counts as a deep screen, so the palette code does nothing.
  if (screen == nullptr) return 32;
  SInt16 depth = SInt16(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
  ::ReleaseDC(nullptr, screen);
  return depth;
}

OSType NativeScreenFormat() {
  if (gScreenFormat != 0) return gScreenFormat;
  Rect bounds{0, 0, 20, 20};
  GWorldPtr probe = nullptr;
  OSType code = 0;
  // A small offscreen world at the screen's depth shows which pixel format the Toolbox layer
  // picks; if it reports no code, the plain bit depth is used.
  if (NewGWorld(&probe, ScreenDepth(), &bounds, nullptr, nullptr, 0) == noErr && probe != nullptr) {
    PixMapHandle pm = GetGWorldPixMap(probe);
    code = GetPixMapPixelFormat(*pm);
    if (code == 0) code = OSType((**pm).pixelSize);
    DisposeGWorld(probe);
  }
  HDC screen = ::GetDC(nullptr);
  if (screen != nullptr) {
    PIXELFORMATDESCRIPTOR pfd = {};
    // The colour bits tell apart screens that share a 16-bit depth: 5 + 5 + 5 gives 15, 5 + 6 + 5
    // gives 16.
    if (DescribePixelFormat(screen, 1, sizeof(pfd), &pfd) != 0)
      code = AdjustScreenFormat(code, pfd.cRedBits + pfd.cGreenBits + pfd.cBlueBits);
    ::ReleaseDC(nullptr, screen);
  }
  gScreenFormat = code;
  return code;
}

void ForgetNativeScreenFormat() { gScreenFormat = 0; }

SInt32 ScreenWidth() { return GetSystemMetrics(SM_CXFULLSCREEN); }
SInt32 ScreenHeight() { return GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION); }

// The high bit means the key is down now; the low bit, which tells of an earlier press, is masked
// out.
bool IsKeyDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

RGBColor RGBColorFromColorRef(COLORREF color) {
  return RGBColor{UInt16(GetRValue(color) * 257), UInt16(GetGValue(color) * 257),
                  UInt16(GetBValue(color) * 257)};
}

// Returns the shorter length and leaves the text untouched: "ab  " with length 4 gives 2, and all
// spaces give 0.
SInt16 TrimTrailingSpaces(const char* text, SInt16 length) {
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}

OSErr InitQuickTimeLayer() {
  // Our Toolbox layer is linked in and needs no start; the status stays the contract of exit paths.
  gQuickTimeStatus = noErr;
  return gQuickTimeStatus;
}

OSErr QuickTimeLayerStatus() { return gQuickTimeStatus; }

void BlockCopy(const void* source, void* destination, Size byteCount) {
  // The test also stops a negative count, which would turn into a huge size_t.
  if (byteCount > 0) std::memmove(destination, source, size_t(byteCount));
}

void LockToolboxHandle(Handle h) { HLock(h); }
