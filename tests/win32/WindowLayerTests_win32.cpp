// System colours, the GDI state, the floating drag and the file utilities, under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/SystemColors.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "win32/CalvetGDI_win32.h"
#include "win32/FloatingDrag_win32.h"
#include "win32/WindowUtilities_win32.h"

namespace {

// Each byte times 257 fills both halves of the 16-bit channel: 0x80 becomes 0x8080 and 255 becomes
// 65535, so both ends of the range map exactly.
RGBColor Widened(COLORREF c) {
  return RGBColor{UInt16(GetRValue(c) * 257), UInt16(GetGValue(c) * 257),
                  UInt16(GetBValue(c) * 257)};
}

// The comparison has no tolerance, so the code under test must widen bytes by the same factor as
// Widened.
bool Same(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Expected values come from GetSysColor at run time, so the test does not depend on the colour
// scheme of the Wine prefix.
TEST(SystemColorsWin32, TableFollowsWindowsSystemColours) {
  SetSystemColorSource(nullptr);
  LoadSystemColors();
  struct Case {
    SInt16 entry;
    int sys;
  };
  // Each row pairs a table index with the Windows colour expected there; a failure prints the
  // index.
  const Case cases[] = {{0, COLOR_BTNFACE},        {1, COLOR_INFOBK},     {2, COLOR_INFOTEXT},
                        {5, COLOR_BTNSHADOW},      {6, COLOR_3DDKSHADOW}, {8, COLOR_BTNHIGHLIGHT},
                        {12, COLOR_ACTIVECAPTION}, {23, COLOR_HIGHLIGHT}, {28, COLOR_BTNTEXT},
                        {66, COLOR_SCROLLBAR}};
  for (const Case& c : cases)
    EXPECT_TRUE(Same(*GetUIColorPtr(c.entry), Widened(GetSysColor(c.sys)))) << c.entry;
}

// A window class needs a procedure, and the default one lets CreateWindowExA succeed without any
// behaviour of its own.
LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

TEST(SystemColorsWin32, WindowClassBackgroundColour) {
  HINSTANCE inst = GetModuleHandleA(nullptr);
  HBRUSH realBrush = CreateSolidBrush(RGB(1, 2, 3));
  struct Case {
    const char* className;
    HBRUSH background;
    RGBColor expected;
  };
  // Windows lets hbrBackground hold a system colour index plus one in place of a brush handle. The
  // added one keeps index 0, COLOR_SCROLLBAR, apart from a null brush. The third class has a real
  // brush of colour 1, 2, 3 and must still report white, so the brush's own colour is not what is
  // expected back.
  const Case cases[] = {
      {"VistrelTestSysBack", reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
       Widened(GetSysColor(COLOR_WINDOW))},
      {"VistrelTestFaceBack", reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
       Widened(GetSysColor(COLOR_BTNFACE))},
      {"VistrelTestRealBack", realBrush, RGBColor{65535, 65535, 65535}},
  };
  for (const Case& c : cases) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = inst;
    wc.hbrBackground = c.background;
    wc.lpszClassName = c.className;
    // ASSERT leaves the test at once, as no window can be created from a class that failed to
    // register.
    ASSERT_NE(RegisterClassExA(&wc), 0) << c.className;
    HWND w = CreateWindowExA(0, c.className, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, inst,
                             nullptr);
    ASSERT_NE(w, nullptr);
    Rect bounds{0, 0, 10, 10};
    CGrafPtr port = NewWindowPort(w, &bounds);
    // Starting from black shows that the function wrote the result, since none of the bytes of
    // white match it.
    RGBColor got{0, 0, 0};
    GetWindowClassBackColor(port, got);
    EXPECT_TRUE(Same(got, c.expected))
        << c.className << ": " << got.red << " " << got.green << " " << got.blue;
    // The order matters: the port goes before the window it was made for, and the window before
    // its class, because UnregisterClassA fails while a window of the class exists.
    DisposeWindowPort(port);
    DestroyWindow(w);
    UnregisterClassA(c.className, inst);
  }
  // A null port must also give white, not leave the caller's colour as it was.
  RGBColor none{0, 0, 0};
  GetWindowClassBackColor(nullptr, none);
  EXPECT_TRUE(Same(none, RGBColor{65535, 65535, 65535}));
  DeleteObject(realBrush);
}

// A memory DC with pens and brushes left selected, as drawing code leaves them.
TEST(CalvetGDI, ObjectsLeftInTheOldContextAreDeletedWhenItStopsBeingCurrent) {
  // Get is called again in later tests, which share this state, so a test clears a reselect flag
  // before checking what raises it.
  TCalvetGDI& gdi = TCalvetGDI::Get();
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  // A new memory DC starts with the ALTERNATE fill mode, so reading WINDING back shows that SetDC
  // prepared the context.
  gdi.SetDC(nullptr, a);
  EXPECT_EQ(gdi.GetDC(), a);
  EXPECT_EQ(GetPolyFillMode(a), WINDING);
  gdi.ClearReselect(TCalvetGDI::kReselectFont);
  // The test has no DeleteObject for this pen and brush. Whatever is left selected in the current
  // context passes to the GDI state, which deletes it on the next change of context.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
  SelectObject(a, pen);
  SelectObject(a, brush);

  gdi.SetDC(nullptr, a);  // the same pair: nothing changes, nothing is deleted
  EXPECT_FALSE(gdi.NeedsReselect(TCalvetGDI::kReselectFont));
  // GetObjectType returns 0 for a handle that no longer exists, so here and below it tells a live
  // object from a deleted one.
  EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
  EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH));

  // A different context raises the font flag, because a font selected into a is not selected into
  // b, and it ends the pen and brush left in a.
  gdi.SetDC(nullptr, b);
  EXPECT_TRUE(gdi.NeedsReselect(TCalvetGDI::kReselectFont));
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(GetObjectType(brush), 0u);

  // The pattern brush survives being left selected.
  SelectObject(b, gdi.GetPatternBrush());
  gdi.ReleaseDC(a);  // not current: ignored
  EXPECT_EQ(gdi.GetDC(), b);
  // Releasing the current context leaves none current. The pattern brush was still selected in b
  // and must outlive this, unlike the ordinary brush above.
  gdi.ReleaseDC(b);
  EXPECT_EQ(gdi.GetDC(), nullptr);
  // The call below puts the member name in parentheses so that a function-like macro of that name,
  // such as the one in windowsx.h, cannot expand there.
  EXPECT_EQ(GetObjectType(gdi.GetPatternBrush()), DWORD(OBJ_BRUSH));
  (gdi.DeleteBrush)(gdi.GetPatternBrush());
  // Null is accepted, and the check that follows shows that neither this call nor DeleteBrush
  // above ended the shared pattern brush.
  gdi.DeleteGDIObject(nullptr);
  EXPECT_EQ(GetObjectType(gdi.GetPatternBrush()), DWORD(OBJ_BRUSH));
  // Both contexts are deleted after the state has let go of them, so it is not left holding a dead
  // handle.
  DeleteDC(a);
  DeleteDC(b);
}

TEST(CalvetGDI, FontNameAndQueries) {
  TCalvetGDI& gdi = TCalvetGDI::Get();
  gdi.ClearReselect(TCalvetGDI::kReselectFont);
  // The name is a Pascal string with its length in the first byte. The literal is split because a
  // hex escape takes every hex digit that follows: "\x05Arial" would read the A as part of the
  // number.
  gdi.SetFontName(
      reinterpret_cast<const unsigned char*>("\x05"
                                             "Arial"));
  EXPECT_TRUE(gdi.NeedsReselect(TCalvetGDI::kReselectFont));
  Str255 name;
  gdi.GetFontName(name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Arial");

  // A new face starts at size 9 and style 1. Styles are signed, so -2 must come back unchanged,
  // and SetSystemFont puts the style back to 0.
  TFontFace face;
  EXPECT_EQ(face.GetSize(), 9);
  EXPECT_EQ(face.GetStyle(), 1);
  face.SetStyle(SInt16(-2));
  EXPECT_EQ(face.GetStyle(), -2);
  face.SetSystemFont();
  EXPECT_EQ(face.GetStyle(), 0);

  EXPECT_EQ(RGBColorFromColorRef(RGB(0x12, 0x80, 0xFF)).green, 0x8080);
  // The result is the length without trailing spaces: "ab  " gives 2, all blanks give 0, and the
  // blank inside "a b" is kept.
  EXPECT_EQ(TrimTrailingSpaces("ab  ", 4), 2);
  EXPECT_EQ(TrimTrailingSpaces("    ", 4), 0);
  EXPECT_EQ(TrimTrailingSpaces("a b", 3), 3);
  EXPECT_GT(ScreenDepth(), 0);
  // SM_CXFULLSCREEN is the client width of a full-screen window, which need not equal the
  // SM_CXSCREEN width of the display.
  EXPECT_EQ(ScreenWidth(), GetSystemMetrics(SM_CXFULLSCREEN));
  OSType format = NativeScreenFormat();
  EXPECT_NE(format, 0u);
  // Above 8 bits per pixel the screen has no palette to realize, so the call must report false. On
  // a palette display the check is skipped, as the answer may differ there.
  if (ScreenDepth() > 8) {
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    EXPECT_FALSE(RealizeAppPalette(w, false));
    DestroyWindow(w);
  }
}

// Palettes live to the end of the program: Wine takes seconds to unmap a visible window.
TEST(FontFace, SystemFaceSetsTheUIFontTimesTheScaleAndNamesItToTheGDIState) {
  HDC screen = GetDC(nullptr);
  // The expected font and size depend on the screen's resolution, so it is read here instead of
  // assuming 96 dpi.
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  SInt16 font = 0, size = 0;
  GetUIFont(&font, &size);
  // Below 100 dpi the font is -1 at size 12. From 100 dpi up it is kFontIDMSSansSerif at 576 / dpi
  // in whole numbers: 120 dpi gives 4, not 4.8.
  EXPECT_EQ(font, dpi < 100 ? -1 : kFontIDMSSansSerif);
  EXPECT_EQ(size, dpi < 100 ? 12 : 576 / dpi);
  Rect bounds{0, 0, 4, 4};
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr saved;
  GDHandle device;
  // The current port is saved here and put back before DisposeGWorld, so that later drawing does
  // not go to a disposed world.
  GetGWorld(&saved, &device);
  // SetSystemFace takes no port; its font and size are expected in the current one, so the world
  // has to be current before the call.
  SetGWorld(world, nullptr);
  TFontFace face;
  face.SetName(
      reinterpret_cast<const unsigned char*>("\x06"
                                             "Tahoma"));
  // With the flag cleared here, finding it raised below means that SetSystemFace raised it.
  TCalvetGDI::Get().ClearReselect(TCalvetGDI::kReselectFont);
  face.SetSystemFace(1.5);
  EXPECT_EQ(world->txFont, font);
  // The scaled size is cut to a whole number: 12 times 1.5 gives 18, and 5 times 1.5 would give 7.
  EXPECT_EQ(world->txSize, SInt16(size * 1.5));
  EXPECT_TRUE(TCalvetGDI::Get().NeedsReselect(TCalvetGDI::kReselectFont));
  Str255 name;
  TCalvetGDI::Get().GetFontName(name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Tahoma");
  SetGWorld(saved, device);
  DisposeGWorld(world);
}

// A bare WS_POPUP has no border or caption, so its window rectangle is the one passed in and the
// snapping arithmetic below is exact. STATIC is a predefined class and needs no registration.
HWND Palette(int x, int y, int w, int h, bool visible = true) {
  return CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | (visible ? WS_VISIBLE : 0), x,
                         y, w, h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Positions are relative to the work area, not to the screen's corner, so a taskbar at the left or
// top does not shift the cases.
TEST(FloatingDrag, SnapsToAnotherVisiblePaletteAndToTheWorkArea) {
  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  HWND other = Palette(area.left + 300, area.top + 200, 100, 80);
  HWND dragged = Palette(area.left + 600, area.top + 400, 60, 60);
  ASSERT_TRUE(other && dragged);
  RECT o;
  GetWindowRect(other, &o);
  // Left edge 5 right of the other's right edge, top 3 below its top.
  RECT close{o.right + 5, o.top + 3, o.right + 65, o.top + 63};
  SnapOffset snap;
  // The snap is an offset to subtract from the proposed rectangle. With the other palette's right
  // edge at 400, the proposed left of 405 must become 401, so snap.x is 4: side by side leaves a
  // gap of one pixel. The tops align exactly, so snap.y is 3.
  ASSERT_TRUE(ComputeWindowSnap(dragged, close, &snap));
  EXPECT_EQ(close.left - snap.x, o.right + 1);
  EXPECT_EQ(close.top - snap.y, o.top);

  // Nine pixels from the left edge of the work area snap to two, so snap.x is 7. Only the
  // horizontal offset is checked here.
  RECT byEdge{area.left + 9, area.top + 300, area.left + 69, area.top + 360};
  ASSERT_TRUE(ComputeWindowSnap(dragged, byEdge, &snap));
  EXPECT_EQ(byEdge.left - snap.x, area.left + 2);

  // This place is 100 pixels right of the other palette and 20 below it, too far to snap, so the
  // call returns false.
  RECT free{area.left + 500, area.top + 300, area.left + 560, area.top + 360};
  EXPECT_FALSE(ComputeWindowSnap(dragged, free, &snap));

  HWND hidden =
      Palette(area.left + 300, area.top + 500, 100, 80, false);  // hidden windows are no target
  RECT h;
  GetWindowRect(hidden, &h);
  EXPECT_FALSE(
      ComputeWindowSnap(dragged, RECT{h.right + 5, h.top + 3, h.right + 65, h.top + 63}, &snap));
  // The hidden palette can go at once; the slow unmapping concerns visible windows.
  DestroyWindow(hidden);
}

TEST(FloatingDrag, WithoutAButtonDownTheWindowStays) {
  HWND w = Palette(200, 150, 60, 60);
  RECT before;
  GetWindowRect(w, &before);
  // The point is the grab position in screen coordinates, 10 and 5 inside the window. No button is
  // held, so the drag must end by itself without a move.
  DragFloatingWindow(w, MAKELPARAM(before.left + 10, before.top + 5));
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(GetDC(nullptr), 20, 20);
  SelectObject(dc, bits);
  // The outline is drawn with xor, so a known white background is needed to count the pixels it
  // changes.
  PatBlt(dc, 0, 0, 20, 20, WHITENESS);
  RECT r{2, 2, 18, 18};
  DrawDragOutline(dc, r);
  int changed = 0;
  // The top edge runs over the 16 pixels from 2 to 17. A checkerboard changes 8 of them, and the
  // check below allows one fewer.
  for (int i = 2; i < 18; ++i) changed += GetPixel(dc, i, 2) != RGB(255, 255, 255);
  EXPECT_GE(changed, 7);  // every other pixel of the checkerboard shows on white
  // The centre stays white: an outline is drawn, not a filled rectangle.
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 255, 255));
  DrawDragOutline(dc, r);  // xor: erased
  for (int i = 2; i < 18; ++i) EXPECT_EQ(GetPixel(dc, i, 2), RGB(255, 255, 255)) << i;
  // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
  DeleteDC(dc);
  DeleteObject(bits);
}

std::string TempFolder() {
  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, path);
  // The process id keeps test programs that run at the same time out of each other's folder. The
  // closing backslash lets callers append a file name directly.
  std::string folder =
      std::string(path) + "vistrel_utilities_" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

// The file need not exist: the tests pass paths of files that are created later or not at all.
FSSpec Spec(const std::string& path) {
  FSSpec s;
  FSMakeFSSpecFromPath(path.c_str(), &s);
  return s;
}

// The spec keeps the whole path, not just the last part, as a Pascal string, so a path has at most
// 255 characters.
std::string PathOf(const FSSpec& s) {
  return std::string(reinterpret_cast<const char*>(s.name + 1), s.name[0]);
}

TEST(WindowUtilities, CacheFolderRenameAndSize) {
  std::string folder = TempFolder();
  // No file of this name is created; the spec serves to name the folder that the results are
  // placed in.
  FSSpec scratch = Spec(folder + "scratch.dat");
  FSSpec out;
  // The kind selects the place: 'cche' gives a VistrelCache subfolder, which the call must also
  // create, while 'temp' below gives the scratch file's own folder.
  GetCacheFolder(&scratch,
                 reinterpret_cast<const unsigned char*>("\x05"
                                                        "a.ccc"),
                 FourCC("cche"), &out);
  EXPECT_EQ(PathOf(out), folder + "VistrelCache\\a.ccc");
  EXPECT_NE(GetFileAttributesA((folder + "VistrelCache").c_str()), INVALID_FILE_ATTRIBUTES);
  GetCacheFolder(&scratch,
                 reinterpret_cast<const unsigned char*>("\x05"
                                                        "b.tmp"),
                 FourCC("temp"), &out);
  EXPECT_EQ(PathOf(out), folder + "b.tmp");
  // Zero differs from the expected -1, so the test also fails when an unknown kind throws nothing.
  SInt32 code = 0;
  try {
    GetCacheFolder(&scratch, reinterpret_cast<const unsigned char*>("\x01x"), FourCC("what"), &out);
  } catch (const LException& e) {
    code = e.GetErrorCode();
  }
  EXPECT_EQ(code, -1);

  std::string a = folder + "from.bin", b = folder + "to.bin";
  HANDLE f = CreateFileA(a.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, "0123456789", 10, &written, nullptr);
  // The file was opened without sharing, so the handle has to be closed before the file can be
  // renamed.
  CloseHandle(f);
  FSSpec from = Spec(a), to = Spec(b);
  EXPECT_EQ(GetFileSpecSize(&from), 10u);
  EXPECT_EQ(RenameFileSpec(&from, &to), noErr);
  EXPECT_EQ(GetFileSpecSize(&to), 10u);
  EXPECT_EQ(GetFileSpecSize(&from), 0u);  // gone
  // The source has already been moved away, so a second rename must fail without touching the
  // target.
  EXPECT_EQ(RenameFileSpec(&from, &to), ioErr);
  EXPECT_EQ(GetFileSpecSize(&to), 10u);  // a failed move keeps what was there
  // RemoveDirectoryA takes only empty folders, hence the file first, then the subfolder, then the
  // folder.
  DeleteFileA(b.c_str());
  RemoveDirectoryA((folder + "VistrelCache").c_str());
  RemoveDirectoryA(folder.c_str());

  // "name2" starts with "name", and both orders are tried, so a comparison over the length of just
  // one of the names would be caught.
  FSSpec x = Spec("C:\\a\\name"), y = Spec("C:\\a\\name2"), z = Spec("C:\\a\\name");
  EXPECT_TRUE(FileSpecNameEquals(&x, &z));
  EXPECT_FALSE(FileSpecNameEquals(&x, &y));
  EXPECT_FALSE(FileSpecNameEquals(&y, &x));
}

TEST(WindowUtilities, ResourceRectIsBigEndianAtByteTwo) {
  Handle h = NewHandle(10);
  // The first two bytes are skipped, then come four signed words with the high byte first: 0x0005
  // is top 5, 0xFFFE is left -2, 0x0100 is bottom 256 and 0x0200 is right 512.
  const UInt8 bytes[10] = {0, 0, 0x00, 0x05, 0xFF, 0xFE, 0x01, 0x00, 0x02, 0x00};
  std::memcpy(*h, bytes, 10);
  Rect r{9, 9, 9, 9};
  ReadResourceRect(h, &r);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.left, -2);
  EXPECT_EQ(r.bottom, 256);
  EXPECT_EQ(r.right, 512);
  // A null handle and one cut to 6 bytes, too short for the 10 that are read, must both leave the
  // caller's rectangle alone.
  Rect untouched{9, 9, 9, 9};
  ReadResourceRect(nullptr, &untouched);
  SetHandleSize(h, 6);
  ReadResourceRect(h, &untouched);
  EXPECT_EQ(untouched.top, 9);
  DisposeHandle(h);
}

}  // namespace

namespace {

// Writes the unnamed default value of a key, creating the key when it is absent. The ASSERT ends
// this helper alone, so the calling test goes on after a failure.
void SetClassesRootDefault(const char* keyName, const char* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, keyName, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The null value name selects the default value, and the size of a REG_SZ counts its closing
  // NUL.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 DWORD(std::strlen(value) + 1));
  RegCloseKey(key);
}

// Fills the spec by hand, without asking the file system, as the paths below need not exist. The
// length must fit in one byte.
FSSpec SpecOfPath(const char* path) {
  FSSpec spec{};
  spec.name[0] = UInt8(std::strlen(path));
  std::memcpy(spec.name + 1, path, spec.name[0]);
  return spec;
}

class FileTypeIconTest : public PortTest {};

TEST_F(FileTypeIconTest, TheTypesDefaultIconComesAsAnIconAndAMaskPort) {
  // Windows finds a type's icon in two steps: the extension names a class, and the DefaultIcon key
  // of that class names a file and an icon number in it.
  SetClassesRootDefault(".vtst", "VistrelTest.File");
  SetClassesRootDefault("VistrelTest.File\\DefaultIcon", "shell32.dll,3");
  struct Case {
    const char* path;
    bool found;
  };
  const Case cases[] = {
      {"C:\\clips\\shot.vtst", true},
      {"C:\\clips\\noextension", false},
      {"C:\\clips.d\\noextension", false},  // a dot in a folder name is no extension
      {"C:\\clips\\shot.unknowntype", false},
  };
  for (const Case& c : cases) {
    const FSSpec spec = SpecOfPath(c.path);
    // Both are new for each case, so a port left from a found case cannot make a later one look
    // found.
    GrPortPtr icon, mask;
    EXPECT_EQ(GetFileTypeIcon(icon, &spec, mask), c.found) << c.path;
    EXPECT_EQ(icon.Get() != nullptr, c.found) << c.path;
    EXPECT_EQ(mask.Get() != nullptr, c.found) << c.path;
    if (c.found) {
      // QuickDraw pixel formats up to 32 are plain depths: 8 is an indexed colour port and 1 a
      // black and white one.
      EXPECT_EQ(icon->GetPixelFormat(), 8);
      EXPECT_EQ(mask->GetPixelFormat(), 1);
    }
  }
  // RegDeleteKeyA refuses a key that has subkeys, so DefaultIcon goes before its parent. Without
  // this step the keys would stay in the registry for later runs.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "VistrelTest.File\\DefaultIcon");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "VistrelTest.File");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ".vtst");
}

}  // namespace
