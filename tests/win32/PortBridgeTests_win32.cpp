// The Toolbox layer's Windows bridge and the GDI window paths of the port copies, under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/toolbox/QuickDraw.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "win32/CalvetGDI_win32.h"
#include "win32/PortBridge_win32.h"

namespace {

// The row is found in bytes (the stride may be wider than the pixels), the column in whole UInt32
// steps: h 5, v 7 is seven strides plus 20 bytes from the base. Meant for 32-bit worlds whose
// bounds start at 0, 0; h and v are not range-checked.
UInt32* PixelAt(GWorldPtr world, int h, int v) {
  PixMapHandle pm = GetGWorldPixMap(world);
  return reinterpret_cast<UInt32*>((**pm).baseAddr + size_t(v) * QTGetPixMapHandleRowBytes(pm)) + h;
}

TEST(PortHDC, GdiDrawingShowsInTheWorldsPixelsAndBack) {
  Rect bounds{0, 0, 16, 24};
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
  HDC dc = static_cast<HDC>(GetPortHDC(world));
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetPortHDC(world), dc);  // made once, then kept
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // FillRect leaves out the right and bottom edges, so columns 2 to 5 and rows 3 to 7 turn red.
  // The probes below take the first and last painted pixels, then one just past the right edge and
  // one just before the left.
  RECT r{2, 3, 6, 8};
  FillRect(dc, &r, red);
  DeleteObject(red);
  // GDI may hold drawing back in a batch; without the flush the direct memory reads below could
  // see the pixels from before the fill.
  GdiFlush();
  // The mask drops the fourth byte, which a GDI fill does not set to a meaningful alpha.
  EXPECT_EQ(*PixelAt(world, 2, 3) & 0xFFFFFF, 0xFF0000u);  // BGRA bytes: blue 0, green 0, red 255
  EXPECT_EQ(*PixelAt(world, 5, 7) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(*PixelAt(world, 6, 7) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(*PixelAt(world, 1, 3) & 0xFFFFFF, 0xFF0000u);
  // Pixels written by the Toolbox layer are what GDI reads.
  *PixelAt(world, 10, 12) = 0xFF00FF00u;
  EXPECT_EQ(GetPixel(static_cast<HDC>(GetPortHDC(world)), 10, 12), RGB(0, 255, 0));
  BITMAP info = {};
  ASSERT_NE(GetObject(static_cast<HBITMAP>(GetPortHBITMAP(world)), sizeof(info), &info), 0);
  // A Toolbox Rect runs top, left, bottom, right, so bounds of 0, 0, 16, 24 make a bitmap 24 wide
  // and 16 high.
  EXPECT_EQ(info.bmWidth, 24);
  EXPECT_EQ(info.bmHeight, 16);
  EXPECT_EQ(info.bmBitsPixel, 32);
  DisposeGWorld(world);
}

TEST(PortHDC, OneBitWorldsAreMonochromeAndForeignLayoutsHaveNone) {
  Rect bounds{0, 0, 8, 40};
  GWorldPtr mono = nullptr, argb = nullptr;
  ASSERT_EQ(QTNewGWorld(&mono, k1MonochromePixelFormat, &bounds, nullptr, nullptr, 0), noErr);
  BITMAP info = {};
  ASSERT_NE(GetObject(static_cast<HBITMAP>(GetPortHBITMAP(mono)), sizeof(info), &info), 0);
  EXPECT_EQ(info.bmBitsPixel, 1);
  ASSERT_EQ(QTNewGWorld(&argb, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
  EXPECT_EQ(GetPortHDC(argb), nullptr);  // GDI has no DIB for ARGB byte order
  EXPECT_EQ(GetPortHBITMAP(argb), nullptr);
  DisposeGWorld(mono);
  DisposeGWorld(argb);
}

TEST(MacRegionToNativeRegion, KeepsTheShapeOfTheRegion) {
  RgnHandle a = NewRgn(), b = NewRgn();
  MacSetRectRgn(a, 10, 10, 50, 20);  // a bar ...
  MacSetRectRgn(b, 10, 20, 20, 60);  // ... and a leg: an L
  MacUnionRgn(a, b, a);
  HRGN native = static_cast<HRGN>(MacRegionToNativeRegion(a));
  ASSERT_NE(native, nullptr);
  RECT box;
  // COMPLEXREGION shows that the L was not flattened to its bounding box; the box alone would be
  // the same for both.
  EXPECT_EQ(GetRgnBox(native, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.right, 50);
  EXPECT_EQ(box.bottom, 60);
  struct Probe {
    int x, y;
    bool inside;
  };
  // Right and bottom edges lie outside: 49 is the bar's last column and 59 the leg's last row,
  // while 50 and 60 are already out. Points 20, 20 and 30, 40 are in the box but in the notch of
  // the L.
  const Probe probes[] = {{10, 10, true},  {49, 19, true},  {50, 19, false}, {19, 59, true},
                          {20, 20, false}, {30, 40, false}, {10, 60, false}};
  for (const Probe& p : probes)
    EXPECT_EQ(PtInRegion(native, p.x, p.y) != 0, p.inside) << p.x << ", " << p.y;
  // The native region is a separate GDI object owned by the caller; deleting it leaves the Toolbox
  // region usable, as its reuse below shows.
  DeleteObject(native);

  SetEmptyRgn(a);
  native = static_cast<HRGN>(MacRegionToNativeRegion(a));
  // An empty region still converts to a real handle, which has to be deleted like the other.
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(GetRgnBox(native, &box), NULLREGION);
  DeleteObject(native);
  DisposeRgn(a);
  DisposeRgn(b);
}

// A visible pop-up window and its window port; the window's client starts as white.
class WindowCopyTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    InstallWin32PortBridge();
    // The caches outlive a case: each case starts from none, as a fresh program does.
    EmptyWindowCopyCaches();
    // One window for the whole program: Wine takes seconds to unmap a visible window, so it is left
    // for the process's end.
    static HWND shared = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH,
                                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The static is filled by the first case and handed to every later one, so pixels left by one
    // case are still there in the next until Clear paints over them.
    mWindow = shared;
    ASSERT_NE(mWindow, nullptr);
    // Messages waiting from the window's creation are handled before the white fill, so that a
    // late paint does not cover what a case draws.
    Pump();
    Rect bounds{0, 0, kH, kW};
    mPort = NewWindowPort(mWindow, &bounds);
    ASSERT_NE(mPort, nullptr);
    Clear(RGB(255, 255, 255));
  }
  void TearDown() override {
    // TearDown also runs when an assertion ends SetUp early, and then the port can still be null.
    // The port and the caches go while the bridge is still installed, the reverse of the order in
    // SetUp.
    if (mPort) DisposeWindowPort(mPort);
    EmptyWindowCopyCaches();
    SetNativePortBridge(nullptr);
    PortTest::TearDown();
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  void Clear(COLORREF c) {
    HDC dc = GetDC(mWindow);
    HBRUSH brush = CreateSolidBrush(c);
    RECT all{0, 0, kW, kH};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    GdiFlush();
    ReleaseDC(mWindow, dc);
  }
  // Reads the window itself, in client coordinates, so the cases check what was really drawn there
  // and not a copy held in memory.
  COLORREF At(int x, int y) {
    HDC dc = GetDC(mWindow);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(mWindow, dc);
    return c;
  }
  // A source whose left half is red and right half blue.
  static GrPortPtr Source(SInt16 w, SInt16 h) {
    // Toolbox channels have 16 bits, so 65535 here reads back as 255 from GDI. The seam is at w /
    // 2: blue starts at column 60 for a width of 120, at 10 for a width of 20.
    GrPortPtr p = NewPort(w, h);
    p->RGBForeColor(RGBColor{65535, 0, 0});
    p->PaintRect(MakeRect(0, 0, h, SInt16(w / 2)));
    p->RGBForeColor(RGBColor{0, 0, 65535});
    p->PaintRect(MakeRect(0, SInt16(w / 2), h, w));
    return p;
  }
  static constexpr int kW = 120, kH = 80;
  HWND mWindow = nullptr;
  CGrafPtr mPort = nullptr;
};

TEST_F(WindowCopyTest, RectangularMaskBlitsOnlyItsBoxAndKeepsTheColours) {
  GrPortPtr src = Source(kW, kH);
  GrPortPtr win = GraphicPort::FromToolboxPort(mPort);
  // Neither colour is black or white, so a copy that set the port's colours for its own use and
  // did not put them back would fail the checks at the end.
  RGBColor green{0, 65535, 0}, grey{30000, 30000, 30000};
  win->RGBForeColor(green);
  win->RGBBackColor(grey);
  RgnHandle mask = NewRgn();
  // MacSetRectRgn takes left, top, right, bottom, while MakeRect takes top, left, bottom, right.
  // This mask covers columns 50 to 69 and rows 10 to 29, across the source's seam at 60.
  MacSetRectRgn(mask, 50, 10, 70, 30);
  Rect all = MakeRect(0, 0, kH, kW);
  src->CopyTo(win, all, all, kCopyModeCopy, mask);
  EXPECT_EQ(At(50, 10), RGB(255, 0, 0));
  EXPECT_EQ(At(59, 29), RGB(255, 0, 0));
  EXPECT_EQ(At(60, 10), RGB(0, 0, 255));
  EXPECT_EQ(At(49, 10), RGB(255, 255, 255));
  EXPECT_EQ(At(70, 10), RGB(255, 255, 255));
  EXPECT_EQ(At(55, 30), RGB(255, 255, 255));
  WindowCopyCacheState caches = GetWindowCopyCacheState();
  EXPECT_EQ(caches.scalingWorld, nullptr);  // unscaled and rectangular: no cache
  EXPECT_EQ(caches.maskWorld, nullptr);
  RGBColor fore, back;
  // GetForeColor and GetBackColor read the current port, so the window's port is made current
  // first.
  StPortChange change(win, kLockRead);
  GetForeColor(&fore);
  GetBackColor(&back);
  EXPECT_EQ(fore.green, 65535);
  EXPECT_EQ(back.red, 30000);
  DisposeRgn(mask);
}

TEST_F(WindowCopyTest, AnUnscaledCopyToAnotherPlaceBlitsStraightFromTheSource) {
  GrPortPtr src = Source(kW, kH);  // red left of 60, blue from 60
  GrPortPtr win = GraphicPort::FromToolboxPort(mPort);
  // Columns 50 to 69 move to 0 to 19 and rows 0 to 19 to 40 to 59. The seam at source column 60
  // therefore lands at 60 - 50 = 10.
  const Rect from = MakeRect(0, 50, 20, 70), to = MakeRect(40, 0, 60, 20);
  RgnHandle mask = NewRgn();
  RectRgn(mask, &to);
  src->CopyTo(win, from, to, kCopyModeCopy, mask);
  EXPECT_EQ(At(0, 40), RGB(255, 0, 0));
  EXPECT_EQ(At(9, 59), RGB(255, 0, 0));
  EXPECT_EQ(At(10, 40), RGB(0, 0, 255));
  EXPECT_EQ(At(19, 59), RGB(0, 0, 255));
  EXPECT_EQ(At(20, 40), RGB(255, 255, 255));
  EXPECT_EQ(At(0, 39), RGB(255, 255, 255));
  EXPECT_EQ(GetWindowCopyCacheState().scalingWorld, nullptr) << "no scaling world for a move";
  DisposeRgn(mask);
}

TEST_F(WindowCopyTest, RegionMaskCopiesOnlyTheRegionAndReusesItsMaskWorld) {
  GrPortPtr src = Source(kW, kH);
  GrPortPtr win = GraphicPort::FromToolboxPort(mPort);
  // An L moved right by dh: a bar over columns 20 to 59 and rows 10 to 19, with a leg below it
  // over columns 20 to 29 down to row 49. The caller disposes of the region returned.
  auto lShape = [](SInt16 dh) {
    RgnHandle a = NewRgn(), b = NewRgn();
    MacSetRectRgn(a, SInt16(20 + dh), 10, SInt16(60 + dh), 20);
    MacSetRectRgn(b, SInt16(20 + dh), 20, SInt16(30 + dh), 50);
    MacUnionRgn(a, b, a);
    DisposeRgn(b);
    return a;
  };
  Rect all = MakeRect(0, 0, kH, kW);
  RgnHandle first = lShape(0);
  src->CopyTo(win, all, all, kCopyModeCopy, first);
  EXPECT_EQ(At(20, 10), RGB(255, 0, 0));
  EXPECT_EQ(At(29, 49), RGB(255, 0, 0));
  EXPECT_EQ(At(40, 30), RGB(255, 255, 255));  // in the box, outside the region
  EXPECT_EQ(At(59, 25), RGB(255, 255, 255));
  CGrafPtr maskWorld = GetWindowCopyCacheState().maskWorld;
  ASSERT_NE(maskWorld, nullptr);

  RgnHandle same = lShape(0);  // equal, separately made
  src->CopyTo(win, all, all, kCopyModeCopy, same);
  // The mask is matched by the region's shape and place, not by its handle: an equal region under
  // another handle keeps the world.
  EXPECT_EQ(GetWindowCopyCacheState().maskWorld, maskWorld);
  RgnHandle moved = lShape(1);
  src->CopyTo(win, all, all, kCopyModeCopy, moved);
  // The left edge, 20 + 1, proves that the mask was made anew for the moved region. Comparing
  // pointers would not do, as a new world may get the old one's address.
  EXPECT_EQ((**GetGWorldPixMap(GetWindowCopyCacheState().maskWorld)).bounds.left, 21);
  DisposeRgn(first);
  DisposeRgn(same);
  DisposeRgn(moved);
}

TEST_F(WindowCopyTest, ScaledCopiesGoThroughOneScalingWorldPerDestination) {
  GrPortPtr src = Source(20, 10);  // red 0..9, blue 10..19
  GrPortPtr win = GraphicPort::FromToolboxPort(mPort);
  RgnHandle mask = NewRgn();
  // Four times the source both ways, 20 x 10 to 80 x 40, so the seam at source column 10 falls at
  // column 40.
  Rect dst = MakeRect(0, 0, 40, 80);
  RectRgn(mask, &dst);
  src->CopyTo(win, src->Bounds(), dst, kCopyModeCopy, mask);
  EXPECT_EQ(At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(39, 39), RGB(255, 0, 0));
  EXPECT_EQ(At(40, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(79, 39), RGB(0, 0, 255));
  EXPECT_EQ(At(80, 0), RGB(255, 255, 255));
  EXPECT_EQ(At(0, 40), RGB(255, 255, 255));
  CGrafPtr scaling = GetWindowCopyCacheState().scalingWorld;
  ASSERT_NE(scaling, nullptr);
  src->CopyTo(win, src->Bounds(), dst, kCopyModeCopy, mask);
  EXPECT_EQ(GetWindowCopyCacheState().scalingWorld, scaling);
  Rect other = MakeRect(0, 0, 20, 40);
  // The mask is still the 80 x 40 one, so the 40 x 20 found below comes from the destination
  // rectangle and not from the mask.
  src->CopyTo(win, src->Bounds(), other, kCopyModeCopy, mask);
  Rect made = (**GetGWorldPixMap(GetWindowCopyCacheState().scalingWorld)).bounds;
  EXPECT_EQ(made.right, 40);
  EXPECT_EQ(made.bottom, 20);
  DisposeRgn(mask);
}

TEST_F(WindowCopyTest, InvertingAnOutlineTwiceRestoresTheWindow) {
  GrPortPtr win = GraphicPort::FromToolboxPort(mPort);
  win->PenMode(1);  // xor
  ASSERT_EQ(win->GetXorFlag(), 1);
  RgnHandle rgn = NewRgn();
  // The region covers columns 10 to 29 and rows 10 to 24, which makes 10, 10 and 29, 24 opposite
  // corners of its outline.
  MacSetRectRgn(rgn, 10, 10, 30, 25);
  win->InvertRegionOnScreen(rgn);
  EXPECT_EQ(At(10, 10), RGB(0, 0, 0));  // outline inverted from white
  EXPECT_EQ(At(29, 24), RGB(0, 0, 0));
  EXPECT_EQ(At(15, 15), RGB(255, 255, 255));  // inside untouched
  void* outline = GetWindowCopyCacheState().outlineRegion;
  ASSERT_NE(outline, nullptr);
  win->InvertRegionOnScreen(rgn);
  EXPECT_EQ(At(10, 10), RGB(255, 255, 255));
  EXPECT_EQ(At(29, 24), RGB(255, 255, 255));
  // The same shape elsewhere reuses the cached outline.
  MacOffsetRgn(rgn, 40, 20);
  // The offset of 40, 20 takes the corner from 10, 10 to 50, 30. The outline handle staying the
  // same shows that the cache goes by shape, whatever the position.
  win->InvertRegionOnScreen(rgn);
  EXPECT_EQ(GetWindowCopyCacheState().outlineRegion, outline);
  EXPECT_EQ(At(50, 30), RGB(0, 0, 0));
  win->InvertRegionOnScreen(rgn);
  EXPECT_EQ(At(50, 30), RGB(255, 255, 255));
  DisposeRgn(rgn);
}

// A window port's painted rectangle is GDI's Rectangle: the inside in the foreground colour, the
// one-pixel border in the device context's pen, right and bottom included (the rectangle's end
// plus one). Leaves first-minute-paintrect.bmp.
TEST_F(WindowCopyTest, PaintedRectangleHasTheBorderOfThePen) {
  HDC dc = GetDC(mWindow);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  // The border takes whichever pen the device context holds, so the red pen goes in before the
  // painting.
  HGDIOBJ oldPen = SelectObject(dc, red);
  TCalvetGDI::Get().SetDC(mWindow, dc);
  {
    GrPortPtr win = GraphicPort::FromToolboxPort(mPort);
    win->RGBForeColor(RGBColor{0, 65535, 0});
    win->PaintRect(MakeRect(10, 20, 60, 90));  // top, left, bottom, right
  }
  // The shared TCalvetGDI must let go of this device context before it is released below, or later
  // painting would go to a dead handle.
  TCalvetGDI::Get().SetDC(nullptr, nullptr);
  GdiFlush();
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  // The border runs along columns 20 and 90 and rows 10 and 60, the green inside from 21, 11 to
  // 89, 59. The last three probes sit one pixel beyond the left, right and bottom borders and must
  // still be white.
  const Probe probes[] = {
      {20, 10, RGB(255, 0, 0)},     {90, 10, RGB(255, 0, 0)},     {20, 60, RGB(255, 0, 0)},
      {90, 60, RGB(255, 0, 0)},     {55, 10, RGB(255, 0, 0)},     {20, 35, RGB(255, 0, 0)},
      {21, 11, RGB(0, 255, 0)},     {89, 59, RGB(0, 255, 0)},     {55, 35, RGB(0, 255, 0)},
      {19, 35, RGB(255, 255, 255)}, {91, 35, RGB(255, 255, 255)}, {55, 61, RGB(255, 255, 255)},
  };
  for (const Probe& p : probes) EXPECT_EQ(At(p.x, p.y), p.colour) << p.x << ", " << p.y;
  RECT shown;
  GetWindowRect(mWindow, &shown);
  EXPECT_TRUE(
      SaveScreenAreaBmp(std::string(VISTREL_SHOT_FOLDER) + "/first-minute-paintrect.bmp", shown));
  // The old pen goes back first, because a pen should not be deleted while a device context has it
  // selected.
  SelectObject(dc, oldPen);
  DeleteObject(red);
  ReleaseDC(mWindow, dc);
}

}  // namespace
