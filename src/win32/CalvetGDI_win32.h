// The small GDI state of the Windows layer, the user-interface font face, the program's logical
// palette for displays of 8 bits or less, and the screen and keyboard queries of the program.
//
// At most one device context is "current": the one the window procedure that is running draws
// into. The pens and brushes that drawing code leaves selected in it belong to this object and are
// deleted when the context stops being current, so handlers never clean up after themselves; they
// make their context current on entry and release it before they return.
#pragma once

#include <windows.h>

#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/QuickDraw.h"

class TCalvetGDI {
 public:
  // Re-select flags: drawing code re-selects its object into the current context when set.
  enum Reselect { kReselectFont = 0, kReselectPen = 1, kReselectBrush = 2, kReselectOther = 3 };

  TCalvetGDI();
  virtual ~TCalvetGDI();
  TCalvetGDI(const TCalvetGDI&) = delete;
  TCalvetGDI& operator=(const TCalvetGDI&) = delete;

  // The program's one instance (built before main runs, destroyed at exit).
  static TCalvetGDI& Get();

  // Makes (window, dc) current. When the pair differs from the current one, the previous context
  // gets the stock null pen and null brush back and the objects that were selected in it are
  // deleted (never the pattern brush); a new context gets WINDING fill; all re-select flags are
  // set. The same pair twice changes nothing.
  void SetDC(HWND window, HDC dc);
  // When dc is current, nothing is current afterwards (as SetDC(null, null)).
  void ReleaseDC(HDC dc);
  HDC GetDC() const { return mDC; }
  HWND GetWindow() const { return mWindow; }
  // Makes a window port's native window and its device context current. A port without a context
  // of its own gets its window's (GetDC), which is released when it stops being current.
  void SetPortDC(CGrafPtr windowPort);

  // ScrollDC of the current context within r by (-dh, -dv); the uncovered part is invalidated in
  // the current window without erasing.
  void ScrollRect(const Rect& r, SInt16 dh, SInt16 dv);

  void SetFontName(ConstStr255Param name);  // sets the font flag
  void GetFontName(Str255 name) const;

  // Parenthesised: windowsx.h defines DeleteBrush as a macro.
  void(DeleteBrush)(HBRUSH brush);       // not null, not the pattern brush
  void DeleteGDIObject(HGDIOBJ object);  // not null

  HBRUSH GetPatternBrush() const { return mPatternBrush; }
  bool NeedsReselect(Reselect which) const { return mReselect[which] != 0; }
  void ClearReselect(Reselect which) { mReselect[which] = 0; }

 private:
  void Deselect();

  HDC mDC = nullptr;
  HWND mWindow = nullptr;
  HBRUSH mPatternBrush = nullptr;
  UInt8 mFlag = 0;
  UInt8 mReselect[4] = {0, 0, 0, 0};
  UInt8 mAlive = 0;  // set at construction and destruction
  UInt32 mValue = 0;
  bool mOwnsDC = false;  // mDC came from GetDC in SetPortDC
  Str255 mFontName = {0};
};

// The user-interface font face of the Toolbox text calls.
class TFontFace {
 public:
  TFontFace();
  virtual ~TFontFace() = default;

  void SetName(ConstStr255Param name);
  void SetSize(SInt32 size) { mSize = size; }
  void SetStyle(SInt16 style) { mStyle = style; }  // sign-extended
  void SetSystemFont();                            // style 0, the system font's name
  // Sets the Toolbox text font and size of the current port to the user-interface font at size x
  // scale, and hands this face's name to TCalvetGDI.
  void SetSystemFace(double scale);

  void GetName(Str255 name) const;
  SInt32 GetSize() const { return mSize; }
  SInt32 GetStyle() const { return mStyle; }

 private:
  Str255 mName;
  SInt32 mSize;
  SInt32 mStyle;
};

// The program's palette on screens of 8 bits or less.
class TPalette {
 public:
  static TPalette& Get();  // built on first use
  TPalette() = default;
  virtual ~TPalette();
  TPalette(const TPalette&) = delete;
  TPalette& operator=(const TPalette&) = delete;

  // Rebuilds from the Toolbox palette resource 'pltt' id (the program uses 1012).
  void Build(SInt16 paletteResID);
  HPALETTE GetPalette() const { return mPalette; }
  CTabHandle GetColorTable() const { return mColorTable; }
  int GetEntryCount() const;

 private:
  void Dispose();
  CTabHandle mColorTable = nullptr;
  LOGPALETTE* mLogPalette = nullptr;  // palette version 0x300, entry count, entries
  HPALETTE mPalette = nullptr;
};

constexpr SInt16 kAppPaletteResID = 1012;

// On screens of 8 bits or less: builds the palette when missing, selects and realizes it in the
// window's context and invalidates the window; true. Deeper screens: false, nothing done.
bool RealizeAppPalette(HWND window, bool background);

// Screen and keyboard queries.
SInt16 ScreenDepth();
OSType NativeScreenFormat();      // computed once; 'L565' reads 'L555' on a 5-5-5 screen
void ForgetNativeScreenFormat();  // on WM_DISPLAYCHANGE and before a palette is built
SInt32 ScreenWidth();             // SM_CXFULLSCREEN
SInt32 ScreenHeight();            // SM_CYFULLSCREEN + SM_CYCAPTION
bool IsKeyDown(int virtualKey);
RGBColor RGBColorFromColorRef(COLORREF color);
SInt16 TrimTrailingSpaces(const char* text, SInt16 length);
// The Toolbox layer's start-up status (0: available); read by the palette's disposal and exit.
OSErr InitQuickTimeLayer();
OSErr QuickTimeLayerStatus();
void BlockCopy(const void* source, void* destination, Size byteCount);  // overlap allowed
void LockToolboxHandle(Handle h);

// The user-interface font, settled on first use from the screen's dots per inch (ScreenRules.h).
void GetUIFont(SInt16* fontNumber, SInt16* fontSize);
// The Toolbox layer has no font-name table; "MS Sans Serif" is given this number.
constexpr SInt16 kFontIDMSSansSerif = 0x4D53;
