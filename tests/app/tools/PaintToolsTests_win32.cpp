// The painting tools in the real program under Wine, on a desktop of their own: a clip window
// opened from a project, tools chosen by their keys and their palette buttons, strokes dragged
// with the real mouse. The canvas's pixels are compared with the same stroke replayed here by the
// stroke engine on the same frame, and Ctrl+Z must bring the frame back. Screenshots go to
// build/painttools-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "app/tools/SelectionTools.h"
#include "clip/PaintChannel.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "paint/brush/BrushRecord.h"
#include "paint/fxbrush/FXPreset.h"
#include "paint/select/CanvasSelection.h"
#include "paint/select/SelectionShapes.h"
#include "paint/tools/SpecialMouseTool.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/PictureButtonFace_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/app/tools/ControlBrushPrefs_win32.h"
#include "tests/app/tools/PaintProject_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
const std::string kArtFolder = VISTREL_ART_FOLDER;
const std::string kFakeTablet = VISTREL_FAKE_TABLET_DLL;
constexpr char kDesktopName[] = "VistrelPaintTools";
constexpr char kDesktopSize[] = "1280x1024";
constexpr int kW = 320, kH = 240;

std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/painttools")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }
std::string TabletLibrary() { return WorkFolder() + "\\Wintab32.dll"; }

// Every channel its own pattern, with detail for the smudge and the blur to move.
std::vector<UInt8> FramePixels(int width, int height, int) {
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = UInt8(x * 3);
      p[1] = UInt8(y * 3);
      p[2] = UInt8((x * 7) ^ (y * 5));
      p[3] = 255;
    }
  return pixels;
}

using Pixels = std::vector<UInt8>;  // B, G, R, A rows of kW x kH

// The view's pixels as the screen shows them (the canvas at 100 % from the view's corner).
Pixels ScreenPixels(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const ScreenCapture shot =
      CaptureScreenArea(RECT{origin.x, origin.y, origin.x + kW, origin.y + kH});
  Pixels out(shot.words.size() * 4);
  for (size_t i = 0; i < shot.words.size(); ++i)
    for (int k = 0; k < 4; ++k) out[i * 4 + k] = UInt8(shot.words[i] >> (8 * k));
  return out;
}

// Pixels whose colour differs (alpha is not on the screen); the first one described.
int CountDifferences(const Pixels& got, const Pixels& want, std::string* first) {
  int n = 0;
  int l = kW, t = kH, r = -1, b = -1;
  for (int i = 0; i < kW * kH; ++i) {
    const UInt8* g = &got[size_t(i) * 4];
    const UInt8* w = &want[size_t(i) * 4];
    if (g[0] == w[0] && g[1] == w[1] && g[2] == w[2]) continue;
    l = std::min(l, i % kW), r = std::max(r, i % kW), t = std::min(t, i / kW),
    b = std::max(b, i / kW);
    if (n++ == 0 && first != nullptr) {
      char text[160];
      std::snprintf(text, sizeof text, "(%d, %d): screen %d %d %d, expected %d %d %d", i % kW,
                    i / kW, g[2], g[1], g[0], w[2], w[1], w[0]);
      *first = text;
    }
  }
  if (first != nullptr && n > 0)
    *first += " within x " + std::to_string(l) + ".." + std::to_string(r) + ", y " +
              std::to_string(t) + ".." + std::to_string(b);
  return n;
}

// A stroke of one opaque colour on the screen against the engine's replays of the drag. Wine's
// input can report the pointer back where it was a moment before (the display's pointer lags the
// input's), so a step of the drag may be painted several times over, which only moves the
// soft rim of the brush toward the colour, and the ends can be off by a pixel or two. So every
// pixel must lie between the replay of the drag done once two pixels short at either end and the
// replay of it with every step gone over nine times and two pixels more at either end: the same
// where both agree,
// never fainter than the first, never stronger than the second.
struct StrokeCheck {
  int outside = 0;  // pixels outside the bounds
  int between = 0;  // pixels strictly inside them (steps painted over again)
  std::string first;
};

// slack: levels a pixel may lie beyond either bound (a brush spaced wider than a pixel lays its
// dabs at another phase along the row when the drag's ends move, which moves the partly covered
// edge rows by a level or two either way).
StrokeCheck CheckStroke(const Pixels& screen, const Pixels& once, const Pixels& often,
                        const UInt8 colour[3], int slack = 0) {
  StrokeCheck c;
  for (int i = 0; i < kW * kH; ++i) {
    const UInt8* g = &screen[size_t(i) * 4];
    const UInt8* lo = &once[size_t(i) * 4];
    const UInt8* hi = &often[size_t(i) * 4];
    bool inside = true, same = true;
    for (int k = 0; k < 3; ++k) {
      const int d = std::abs(g[k] - colour[k]);
      if (d > std::abs(lo[k] - colour[k]) + slack || d < std::abs(hi[k] - colour[k]) - slack)
        inside = false;
      if (g[k] != lo[k]) same = false;
    }
    if (!inside) {
      if (c.outside++ == 0) {
        char text[200];
        std::snprintf(
            text, sizeof text,
            "(%d, %d): screen %d %d %d, drag once %d %d %d, each step nine times %d %d %d", i % kW,
            i / kW, g[2], g[1], g[0], lo[2], lo[1], lo[0], hi[2], hi[1], hi[0]);
        c.first = text;
      }
    } else if (!same) {
      ++c.between;
    }
  }
  return c;
}

// The points replayed by the engine with the tip and spacing on the frame as it was: at 100 %,
// opacity 100, the default colours (black, white).
Pixels ReplayWith(ToolId kind, const Pixels& before, const std::vector<StrokePoint>& points,
                  const GrPortPtr& tip, SInt32 spacingPercent) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  GrPortPtr frame, buffer;
  GraphicPort::NewOffscreen(frame, Rect{0, 0, kH, kW}, kPixelFormatBGRA, 0, 1);
  GraphicPort::NewOffscreen(buffer, Rect{0, 0, kH, kW}, kPixelFormatBGRA, 0, 1);
  {
    StLockPxls lock(frame, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < kH; ++y)
      std::copy(&before[size_t(y) * kW * 4], &before[size_t(y + 1) * kW * 4],
                base + y * frame->GetRowBytes());
  }
  struct Quiet : StrokeHost {
    bool ButtonDown() override { return false; }
    bool StillDown() override { return false; }
    Point Mouse() override { return {0, 0}; }
    UInt32 Ticks() override { return 0; }
    void ViewToImage(Point, float&, float&) override {}
  } host;
  StrokeParams params;
  params.frame = frame;
  params.buffer = buffer;
  params.spacingPercent = spacingPercent;
  params.protectMask = PaintChannelMask(kPaintRGB);
  SpecialMouseTool tool(kind, tip);
  tool.TrackStroke(host, points, params);
  Pixels out(size_t(kW) * kH * 4);
  StLockPxls lock(frame, kLockRead, kLockWait);
  const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  for (int y = 0; y < kH; ++y)
    std::copy(base + y * frame->GetRowBytes(), base + y * frame->GetRowBytes() + kW * 4,
              &out[size_t(y) * kW * 4]);
  return out;
}

// Live points sit a quarter pixel in at 100 % (the pencil's do not).
std::vector<StrokePoint> LivePoints(ToolId kind, const std::vector<POINT>& drag) {
  const double q = kind == kToolPencil ? 0.0 : 0.25;
  std::vector<StrokePoint> points;
  for (POINT p : drag) points.push_back({p.x + q, p.y + q, 1, 0});
  return points;
}

// The drag's points replayed with the tool options' defaults (a round 10-pixel brush of
// feather 1 at spacing 1).
Pixels Replay(ToolId kind, const Pixels& before, const std::vector<POINT>& drag) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  BrushRecord brush;
  brush.size = 10;
  brush.hardness = 99;
  MakeTipFromRecord(brush);
  GrPortPtr tip = brush.tip;
  if (kind == kToolPencil) {
    StLockPxls lock(tip, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < tip->GetHeight(); ++y)
      for (int x = 0; x < tip->GetWidth(); ++x) {
        UInt8& v = base[y * tip->GetRowBytes() + x];
        v = v >= 10 ? 255 : 0;
      }
  }
  return ReplayWith(kind, before, LivePoints(kind, drag), tip, 1);
}

// The drag done once, two pixels short at either end.
std::vector<POINT> Shortened(const std::vector<POINT>& drag) {
  return {POINT{drag.front().x + 2, drag.front().y}, POINT{drag.back().x - 2, drag.back().y}};
}

// The drag with every step gone over nine times, forward and back, and reaching two pixels past
// either end (the pointer's report of the press and of the last move can be off by that much).
std::vector<POINT> OverAgain(std::vector<POINT> drag) {
  drag.insert(drag.begin(), POINT{drag.front().x - 2, drag.front().y});
  drag.push_back(POINT{drag.back().x + 2, drag.back().y});
  std::vector<POINT> out{drag.front()};
  for (size_t i = 1; i < drag.size(); ++i)
    for (int pass = 0; pass < 9; ++pass) out.push_back(pass % 2 == 0 ? drag[i] : drag[i - 1]);
  return out;
}

using FramePicture = std::vector<UInt8> (*)(int width, int height, int frame);

class PaintToolsUnderWine : public ::testing::Test {
 protected:
  virtual FramePicture Picture() const { return FramePixels; }
  // What the case places beside the program's copy before it starts.
  virtual void BesideTheProgram() {}
  // Wine has a tablet library of its own, which it would load for the program: the cases run
  // with none, as on a machine without a tablet driver, unless one takes the file beside the
  // program ("native"). The key is Wine's; Windows does not read it.
  virtual const char* TabletLibraryLoad() const { return ""; }
  static constexpr char kWineOverrides[] = "Software\\Wine\\AppDefaults\\Vistrel.exe\\DllOverrides";
  virtual int Frames() const { return 2; }
  // The clip's Transparent setting, as the project writes it.
  virtual bool Transparent() const { return false; }
  // The clip's "Preserve Transparency" as the project keeps it.
  virtual bool Preserve() const { return false; }
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    ASSERT_TRUE(WriteControlBrushPrefs(WorkFolder()));
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    // No tablet library beside the program unless the case puts one there.
    DeleteFileA(TabletLibrary().c_str());
    BesideTheProgram();
    if (HasFatalFailure()) return;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kWineOverrides, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char* load = TabletLibraryLoad();
    RegSetValueExA(key, "wintab32", 0, REG_SZ, reinterpret_cast<const BYTE*>(load),
                   DWORD(std::strlen(load) + 1));
    RegCloseKey(key);
    ASSERT_TRUE(clipproject::WriteClipProject(WorkFolder() + "\\projects", "paint.cpj", "shot.vraw",
                                              kW, kH, Frames(), Picture(), 0, 0, Transparent(),
                                              Preserve()));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\paint.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([&] { return FindChildTitled(mClient, "shot.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << "no clip window; box: " << ChildTexts(FindDialogOf(mVistrel));
    // Brought forward by a click on the canvas with the arrow, which changes nothing (a click on
    // a caption could start moving the window under the drags that follow).
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    const POINT corner = OnCanvas(kW - 10, kH - 10);
    Click(corner.x, corner.y);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToShow(mWindow);
    mOriginal = Picture()(kW, kH, 1);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDOK, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      // Quitting asks about the painted clip and the project: neither is saved.
      for (int question = 0; question < 4; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([box] { return !IsWindowVisible(box); }, 3000);
      }
      const DWORD code = mVistrel.WaitForExit(kStartTimeoutMs);
      if (code == STILL_ACTIVE) Shot("left-running");
      EXPECT_EQ(code, 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
    RegDeleteKeyA(HKEY_CURRENT_USER, kWineOverrides);
  }
  POINT OnCanvas(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mWindow, &p);
    return p;
  }
  // Where the pointer really is after a move toward `aim`, in canvas coordinates.
  POINT Pointer(POINT aim) const { return PointerNear(mWindow, aim); }
  // A real drag along a row of the canvas: pressed, moved in small steps, released. Answers the
  // positions the pointer took, which must keep to one row and go one way.
  // heldShot: the screenshot's name while the button is still down, or null. heldKey: a key held
  // from just before the press to the release (under Wine a pointer move lets go of a key pressed
  // before it, so the key goes down once the pointer is there, and the first move waits for the
  // click to have read it).
  std::vector<POINT> DragRow(int x0, int x1, int y, const char* heldShot = nullptr,
                             WORD heldKey = 0) {
    const POINT from = OnCanvas(x0, y);
    ArriveAt(from);
    const POINT first = Pointer(from);
    std::vector<POINT> taken{first};
    std::unique_ptr<HeldKey> held;
    if (heldKey != 0) {
      // The program must have taken the key before the press, or the press comes without it.
      held = std::make_unique<HeldKey>(heldKey);
      WaitForWindowToTake(mWindow);
    }
    // With a key held the press carries no move: a move makes Wine grab the pointer, and the
    // crossing that follows puts the held key up in the program.
    if (heldKey != 0)
      ButtonHere(MOUSEEVENTF_LEFTDOWN);
    else
      MouseAt(from, MOUSEEVENTF_LEFTDOWN);
    // The stroke loop answers messages between its polls: answered, it has taken the press (and
    // read the held key with it) before the first move.
    WaitForWindowToTake(mWindow, 3000);
    for (int x = x0 + 6; x < x1; x += 6) {
      const POINT p = OnCanvas(x, y);
      MoveMouse(p.x, p.y);
      taken.push_back(Pointer(p));
    }
    const POINT to = OnCanvas(x1, y);
    MoveMouse(to.x, to.y);
    taken.push_back(Pointer(to));
    for (size_t i = 1; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i].y, first.y) << "the drag left its row at step " << i;
      EXPECT_GE(taken[i].x, taken[i - 1].x) << "the drag turned back at step " << i;
    }
    // The program takes the last moves before the release comes: the stroke stops following the
    // pointer once the release is waiting. The desktop's thread takes the moves' crossings late
    // under load, each putting the wineserver's pointer back where its move began, and the stroke
    // loop then goes back over the stroke: the desktop answered, that is over. The stroke loop
    // answers messages between its polls: answered, it has painted where the pointer rests at
    // least once since.
    WaitForMovesTaken(TakerOf(mWindow));
    WaitForWindowToTake(mWindow, 3000);
    LetWineTakeTheMoves();
    // The canvas as it shows while the button is still down, once it has stopped changing (the
    // program is in its stroke loop, which the idle wait above does not see).
    mHeld = ScreenPixels(mWindow);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
      Sleep(100);  // a polling step (the stroke loop holds the program: no idle wait sees it)
      Pixels now = ScreenPixels(mWindow);
      if (CountDifferences(now, mHeld, nullptr) == 0) break;
      mHeld = std::move(now);
    }
    if (heldShot != nullptr) Shot(heldShot);
    MouseAt(to, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(mWindow);
    if (held) {
      held->Release();
      if (held->Resent() != 0)
        std::printf("the held key was sent again %ld times\n", held->Resent());
    }
    return taken;
  }
  Pixels Canvas() {
    RedrawWindow(mWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForWindowToShow(mWindow);
    return ScreenPixels(mWindow);
  }
  void Shot(const std::string& name, HCURSOR cursor = nullptr) {
    RECT r;
    GetWindowRect(mFrame, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + ShotName(name) + ".png", r, cursor))
        << name;
    if (cursor != nullptr) DestroyCursor(cursor);
  }
  virtual std::string ShotName(const std::string& name) const { return "painttools-" + name; }

  Process mVistrel;
  HWND mFrame = nullptr, mClient = nullptr, mWindow = nullptr;
  Pixels mOriginal;
  Pixels mHeld;
};

// The program's 'CURS' resource `id`, read from the program's own file and made a cursor here:
// under Wine another program's cursor can be told apart by its handle but not read, so the
// screenshots draw this copy where the pointer is.
HCURSOR ProgramCursorCopy(SInt16 id) {
  FSSpec spec;
  if (FSMakeFSSpecFromPath(VISTREL_PROGRAM, &spec) != noErr) return nullptr;
  const SInt16 file = FSpOpenResFile(&spec, fsRdPerm);
  if (file == kResFileNotOpened) return nullptr;
  CursorImage image{};
  Handle resource = GetResource('CURS', id);
  const bool read =
      resource != nullptr && ReadCursorImage(reinterpret_cast<const UInt8*>(*resource),
                                             size_t(GetHandleSize(resource)), image, nullptr);
  CloseResFile(file);
  if (!read) return nullptr;
  BYTE andPlane[kCursorSide * 4], xorPlane[kCursorSide * 4];
  for (int row = 0; row < kCursorSide; ++row)
    for (int b = 0; b < 4; ++b) {
      andPlane[row * 4 + b] = BYTE(~image.mask[row] >> (24 - 8 * b));
      xorPlane[row * 4 + b] = BYTE((image.picture[row] ^ image.mask[row]) >> (24 - 8 * b));
    }
  return CreateCursor(GetModuleHandleA(nullptr), image.hotSpot.h, image.hotSpot.v, kCursorSide,
                      kCursorSide, andPlane, xorPlane);
}

HCURSOR ShownCursor() {
  CURSORINFO info{};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// Waits for the program to show a cursor other than `before` (it sets it as the pointer arrives).
HCURSOR CursorAfter(HCURSOR before) {
  HCURSOR now = ShownCursor();
  WaitUntil(
      [&] {
        now = ShownCursor();
        return now != before;
      },
      2000);
  return now;
}

TEST_F(PaintToolsUnderWine, ABrushDragPaintsWhatTheEngineReplaysAndCtrlZUndoesIt) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;
  Chord({'B'});
  // Over the canvas the pointer is the tool's: the brush, the eyedropper once that is chosen, the
  // brush's own again (each tool's cursor made once), and off the canvas another.
  RECT client;
  GetClientRect(mClient, &client);
  POINT bare{client.right - 5, client.bottom - 5};  // the frame's empty backdrop
  ClientToScreen(mClient, &bare);
  ArriveAt(bare);
  WaitForWindowToTake(mFrame);
  const HCURSOR outside = ShownCursor();
  ArriveAt(OnCanvas(150, 150));
  const HCURSOR brush = CursorAfter(outside);
  EXPECT_NE(brush, outside) << "the brush shows no cursor of its own";
  Shot("cursor-brush", ProgramCursorCopy(136));
  Chord({'I'});  // the pointer at rest: the cursor follows the key
  const HCURSOR eyedropper = CursorAfter(brush);
  EXPECT_NE(eyedropper, brush) << "the eyedropper shows the brush's cursor";
  EXPECT_NE(eyedropper, outside);
  Shot("cursor-eyedropper", ProgramCursorCopy(137));
  Chord({'B'});
  ArriveAt(OnCanvas(150, 150));
  EXPECT_EQ(CursorAfter(eyedropper), brush) << "the brush's cursor is not the one it showed first";
  ArriveAt(bare);
  const HCURSOR off = CursorAfter(brush);
  EXPECT_NE(off, brush) << "the brush's cursor stays off the canvas";
  EXPECT_NE(off, eyedropper);
  const std::vector<POINT> taken = DragRow(40, 240, 60);
  ASSERT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
  const Pixels painted = Canvas();
  Shot("brush");
  // The release may lay the stroke's last dab where it ends (a loaded program took the last move
  // with the release): the end's tip-sized box is left out of the comparison.
  const auto withoutEnd = [&taken](Pixels p) {
    const POINT end = taken.back();
    for (int y = std::max(0, int(end.y) - 12); y <= std::min(kH - 1, int(end.y) + 12); ++y)
      for (int x = std::max(0, int(end.x) - 12); x <= std::min(kW - 1, int(end.x) + 12); ++x)
        std::memset(&p[(size_t(y) * kW + x) * 4], 0, 4);
    return p;
  };
  EXPECT_EQ(CountDifferences(withoutEnd(mHeld), withoutEnd(painted), &why), 0)
      << "the canvas did not show the stroke while the button was down: " << why;
  const Pixels once = Replay(kToolBrush, mOriginal, Shortened(taken));
  EXPECT_GT(CountDifferences(once, mOriginal, nullptr), 2000) << "the replay paints little";
  const UInt8 black[3] = {0, 0, 0};
  const StrokeCheck check =
      CheckStroke(painted, once, Replay(kToolBrush, mOriginal, OverAgain(taken)), black);
  EXPECT_EQ(check.outside, 0) << check.first;
  std::printf("brush: %d rim pixels painted over again\n", check.between);
  // Ctrl with the brush is the undo brush: along the middle of the stroke it paints the frame
  // back as it was before the stroke, and nowhere else changes. Its dabs join the stroke's undo
  // step, so the one Ctrl+Z below takes both back.
  std::vector<POINT> back;
  Pixels touched;
  for (int attempt = 0; attempt < 3; ++attempt) {
    back = DragRow(110, 170, 60, nullptr, VK_CONTROL);
    touched = Canvas();
    if (CountDifferences(touched, painted, nullptr) != 0) break;
    // The press came without its Ctrl (Wine puts modifiers back to the X server's state): the
    // brush went over its own stroke in its own colour. That stroke is taken back, then again.
    std::printf("the Ctrl drag reached the program without Ctrl (attempt %d)\n", attempt + 1);
    Chord({VK_CONTROL, 'Z'});
    ASSERT_EQ(CountDifferences(Canvas(), painted, &why), 0)
        << "undoing the lost Ctrl drag: " << why;
  }
  Shot("undo-brush");
  int notBack = 0, changedAway = 0;
  const int row = back.front().y;
  for (int x = back.front().x + 2; x <= back.back().x - 2; ++x)
    for (int c = 0; c < 3; ++c) {
      const size_t at = (size_t(row) * kW + x) * 4 + c;
      if (std::abs(touched[at] - mOriginal[at]) > 2) ++notBack;
    }
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (x >= back.front().x - 12 && x <= back.back().x + 12 && std::abs(y - row) <= 12) continue;
      const size_t at = (size_t(y) * kW + x) * 4;
      if (std::memcmp(&touched[at], &painted[at], 3) != 0) ++changedAway;
    }
  EXPECT_EQ(notBack, 0) << "channels along the undo brush's path not back to the frame before";
  EXPECT_EQ(changedAway, 0) << "pixels away from the undo brush's path changed";
  EXPECT_GT(CountDifferences(touched, painted, nullptr), 100) << "the undo brush painted little";
  Chord({VK_CONTROL, 'Z'});
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "after Ctrl+Z: " << why;
  Shot("brush-undone");
}

// A stroke held still after its press while another client holds the pointer, so that Wine
// answers the stroke loop's reads with the X server's pointer, left where the pointer was
// before: the stroke starts where the button went down, not with a segment to that old place.
TEST_F(PaintToolsUnderWine, ABrushStrokeHeldStillAfterItsPressStartsWhereTheButtonWentDown) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;
  Chord({'B'});
  constexpr int kRow = 60;
  MouseAt(OnCanvas(40, 200));
  WaitForWindowToTake(mWindow);
  {
    PointerHeldElsewhere held;
    const POINT from = OnCanvas(60, kRow);
    MouseAt(from);
    Sleep(300);  // time is the input: the move older than Wine's tenth of a second at the press
    SendMouseAt(from, MOUSEEVENTF_LEFTDOWN);
    Sleep(400);  // time is the input: the stroke loop reads the aged pointer before any move
    for (int x = 66; x <= 200; x += 6) MouseAt(OnCanvas(x, kRow));
    MouseAt(OnCanvas(200, kRow), MOUSEEVENTF_LEFTUP);
  }
  WaitForWindowToShow(mWindow);
  const Pixels painted = Canvas();
  Shot("brush-held-press");
  int along = 0, away = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t at = (size_t(y) * kW + x) * 4;
      if (std::memcmp(&painted[at], &mOriginal[at], 3) == 0) continue;
      ++(std::abs(y - kRow) <= 16 ? along : away);
    }
  EXPECT_GT(along, 1000) << "the stroke painted little along its row";
  EXPECT_EQ(away, 0) << "the stroke ran off its row, to where the pointer had been";
  Chord({VK_CONTROL, 'Z'});
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "after Ctrl+Z: " << why;
}

// The FX brush (F) paints along a real drag through its own engine: the row under the drag
// changes, nothing far from it does, and Ctrl+Z brings the frame back exactly.
TEST_F(PaintToolsUnderWine, AnFXBrushDragPaintsAlongItsRowOnlyAndCtrlZUndoesIt) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;
  Chord({'F'});
  const std::vector<POINT> taken = DragRow(40, 240, 100, "fxbrush-dragging");
  ASSERT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
  const Pixels painted = Canvas();
  Shot("fxbrush");
  // The stroke ends a few samples behind the pointer and paints them at the release: the canvas
  // held shows the stroke so far, not all of it.
  EXPECT_GT(CountDifferences(mHeld, mOriginal, nullptr), 500)
      << "the canvas did not show the stroke while the button was down";
  const int row = taken.front().y, x0 = taken.front().x, x1 = taken.back().x;
  const auto changed = [&](int x, int y) {
    const size_t at = (size_t(y) * kW + x) * 4;
    return std::memcmp(&painted[at], &mOriginal[at], 3) != 0;
  };
  // The engine's stroke trails the pointer by a few samples: the row's start is what must show.
  int along = 0, span = 0;
  for (int x = x0 + 4; x <= (x0 + x1) / 2; ++x, ++span) along += changed(x, row) ? 1 : 0;
  int away = 0, reach = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (!changed(x, y)) continue;
      reach = std::max(reach, std::abs(y - row));
      if (std::abs(y - row) > 30 || x < x0 - 30 || x > x1 + 30) ++away;
    }
  std::printf("fxbrush: %d of %d pixels along the row painted, reaching %d rows out\n", along, span,
              reach);
  EXPECT_GT(along, span * 9 / 10) << "the row under the drag is not painted";
  EXPECT_EQ(away, 0) << "pixels far from the drag changed";
  Chord({VK_CONTROL, 'Z'});
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "after Ctrl+Z: " << why;
  Shot("fxbrush-undone");
}

// A fast FX brush drag let go during its last, long movement: the move to the release point comes
// in the release's own input, so the stroke finds the button up before it has read the pointer
// there. The stroke still goes on to where the button went up.
TEST_F(PaintToolsUnderWine, AnFXBrushDragLetGoDuringAFastMoveEndsWhereTheButtonWentUp) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;
  Chord({'F'});
  constexpr int kRow = 120, kFrom = 40, kLastMove = 100, kRelease = 280;
  const POINT from = OnCanvas(kFrom, kRow);
  ArriveAt(from);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  Sleep(300);  // the press held before the first move
  for (int x = kFrom + 10; x <= kLastMove; x += 10) MouseAt(OnCanvas(x, kRow));
  // The stroke has painted up to the last move before the button goes up far from it.
  Sleep(400);  // the pointer holds still at the last move while the button stays down
  LetWineTakeTheMoves();
  MouseAt(OnCanvas(kRelease, kRow), MOUSEEVENTF_LEFTUP);
  WaitForProgramIdle(mVistrel, 3000);
  ASSERT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
  const Pixels painted = Canvas();
  {
    RECT r;
    GetWindowRect(mFrame, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/fx-stroke-end.png", r));
  }
  const auto changed = [&](int x, int y) {
    const size_t at = (size_t(y) * kW + x) * 4;
    return std::memcmp(&painted[at], &mOriginal[at], 3) != 0;
  };
  int beyond = 0, span = 0, end = 0;
  for (int x = kLastMove + 20; x <= kRelease - 2; ++x, ++span) beyond += changed(x, kRow) ? 1 : 0;
  for (int x = kRelease - 6; x <= kRelease - 2; ++x) end += changed(x, kRow) ? 1 : 0;
  int rightmost = -1;
  for (int x = 0; x < kW; ++x)
    if (changed(x, kRow)) rightmost = x;
  std::printf("fxbrush let go: %d of %d pixels past the last move painted, rightmost %d\n", beyond,
              span, rightmost);
  EXPECT_GT(beyond, span * 9 / 10) << "the stroke stopped short of the release point";
  EXPECT_EQ(end, 5) << "the stroke does not reach the release point at " << kRelease;
  Chord({VK_CONTROL, 'Z'});
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "after Ctrl+Z: " << why;
}

// The fill tools' frame: a light grey ground, an orange box for the bucket and a purple square for
// the eyedropper, each far from the others in colour.
constexpr int kBoxL = 20, kBoxT = 20, kBoxR = 140, kBoxB = 120;  // the box, right/bottom exclusive
constexpr int kDropL = 200, kDropT = 20, kDropR = 240, kDropB = 60;
const UInt8 kGround[3] = {230, 230, 230}, kOrange[3] = {40, 160, 220}, kPurple[3] = {200, 30, 90};

bool InBox(int x, int y) { return x >= kBoxL && x < kBoxR && y >= kBoxT && y < kBoxB; }

std::vector<UInt8> FillToolPixels(int width, int height, int) {
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool drop = x >= kDropL && x < kDropR && y >= kDropT && y < kDropB;
      const UInt8* c = InBox(x, y) ? kOrange : drop ? kPurple : kGround;
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  return pixels;
}

// The bucket, the gradient and the eyedropper chosen with real clicks in the Tools palette.
class FillToolsUnderWine : public PaintToolsUnderWine {
 protected:
  FramePicture Picture() const override { return FillToolPixels; }
  std::string ShotName(const std::string& name) const override { return "tools/" + name; }
  void SetUp() override {
    CreateDirectoryA((kPngFolder + "/tools").c_str(), nullptr);
    PaintToolsUnderWine::SetUp();
    if (HasFatalFailure()) return;
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1790, 0), 0);  // Window > Tools
    mTools =
        WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools"); }, 10000);
    ASSERT_NE(mTools, nullptr) << "no Tools palette";
    // Clear of the canvas, at the desktop's right.
    SetWindowPos(mTools, nullptr, 1100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(mTools);
  }
  static void ClickWhenThere(POINT aim) {
    ArriveAt(aim);
    MouseAt(aim, MOUSEEVENTF_LEFTDOWN);
    MouseAt(aim, MOUSEEVENTF_LEFTUP);
    if (HWND under = WindowFromPoint(aim)) WaitForWindowToShow(under);
  }
  // The tool's button: the buttons sit 28 pixels apart in three columns from (4, 4).
  void PickTool(int column, int row) {
    POINT p{4 + 28 * column + 14, 4 + 28 * row + 14};
    ClientToScreen(mTools, &p);
    // The first click may only bring the palette forward; a second on the chosen tool keeps it.
    ClickWhenThere(p);
    ClickWhenThere(p);
  }
  void ClickCanvas(int x, int y) { ClickWhenThere(OnCanvas(x, y)); }
  // Waits until the canvas shows the change the check looks for (the canvas redraws after the
  // click returns).
  Pixels WaitForCanvas(bool (*done)(const Pixels&)) {
    Pixels now = Canvas();
    WaitUntil(
        [&] {
          now = Canvas();
          return done(now);
        },
        10000);
    return now;
  }
  // The strip's field button (left 154) switches between frames and the first field.
  void PressFieldButton() {
    RECT c;
    GetClientRect(mWindow, &c);
    POINT at{154 + 12, c.bottom - 8};
    ClientToScreen(mWindow, &at);
    ArriveAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(mWindow);
  }
  // With the smudge chosen: in the first field's view (the even rows) a stroke along row 120
  // drags the field's colours, and the frame changes on the even rows alone.
  void SmudgeOnTheFirstField() {
    const Pixels before = Canvas();  // the eraser's rim may differ from the footage by a level
    PressFieldButton();
    const std::vector<POINT> drag = DragRow(40, 240, 120);
    ASSERT_GT(drag.back().x - drag.front().x, 80) << "the smudge drag was too short";
    WaitForCanvas([](const Pixels&) { return true; });
    Shot("smudge-field");
    PressFieldButton();
    const Pixels framed = Canvas();
    int changed[2] = {0, 0};
    for (int v = 0; v < kH; ++v)
      for (int h = 0; h < kW; ++h)
        if (std::memcmp(&framed[(size_t(v) * kW + h) * 4], &before[(size_t(v) * kW + h) * 4], 3) !=
            0)
          ++changed[v & 1];
    EXPECT_GT(changed[0], 100) << "the smudge moved too little of the shown field";
    EXPECT_EQ(changed[1], 0) << "the smudge changed rows of the field not shown";
    UndoTo(before, "smudge on a field");
  }
  void UndoToOriginal(const char* what) { UndoTo(mOriginal, what); }
  // Ctrl+Z, and the canvas must come to show `want`.
  void UndoTo(const Pixels& want, const char* what) {
    Chord({VK_CONTROL, 'Z'});
    std::string why;
    Pixels now = Canvas();
    WaitUntil(
        [&] {
          now = Canvas();
          return CountDifferences(now, want, nullptr) == 0;
        },
        5000);
    EXPECT_EQ(CountDifferences(now, want, &why), 0)
        << "after Ctrl+Z of the " << what << ": " << why;
  }

  // The clip window's zoom caption, at the left end of the strip under the canvas.
  Pixels ZoomCaption() const {
    RECT client;
    GetClientRect(mWindow, &client);
    POINT origin{0, client.bottom - 16};
    ClientToScreen(mWindow, &origin);
    Pixels out(34 * 16 * 4);
    HDC screen = GetDC(nullptr);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 34; ++x) {
        const COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
        UInt8* p = &out[(size_t(y) * 34 + x) * 4];
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c), p[3] = 255;
      }
    ReleaseDC(nullptr, screen);
    return out;
  }
  // Where the canvas shows the frame at 200 % with the image pixel (x, y) at a canvas point near
  // (aimX, aimY) (the canvas's middle unless given): the point, or (-1, -1) when none fits.
  static POINT ZoomedMiddle(const Pixels& shown, const Pixels& original, int x, int y,
                            int aimX = 156, int aimY = 116) {
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx) {
        const int atX = aimX + dx, atY = aimY + dy;
        int wrong = 0;
        // The canvas less its scroll bars.
        for (int cy = std::max(0, atY - 80); cy < std::min(kH - 16, atY + 80) && wrong == 0; ++cy)
          for (int cx = std::max(0, atX - 100); cx < std::min(kW - 16, atX + 100); ++cx) {
            const int ix = x + int(std::floor((cx - atX) / 2.0));
            const int iy = y + int(std::floor((cy - atY) / 2.0));
            if (ix < 0 || iy < 0 || ix >= kW || iy >= kH) continue;
            if (std::memcmp(&shown[(size_t(cy) * kW + cx) * 4],
                            &original[(size_t(iy) * kW + ix) * 4], 3) != 0) {
              ++wrong;
              break;
            }
          }
        if (wrong == 0) return POINT{atX, atY};
      }
    return POINT{-1, -1};
  }

  HWND mTools = nullptr;
};

// The box painted in one colour, everything else as it was.
std::string BoxFilledWith(const Pixels& got, const Pixels& original, const UInt8 colour[3]) {
  int wrongIn = 0, wrongOut = 0;
  std::string first;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const UInt8* g = &got[(size_t(y) * kW + x) * 4];
      const UInt8* want = InBox(x, y) ? colour : &original[(size_t(y) * kW + x) * 4];
      if (g[0] == want[0] && g[1] == want[1] && g[2] == want[2]) continue;
      if (wrongIn + wrongOut == 0) {
        char text[120];
        std::snprintf(text, sizeof text, " first at (%d, %d): %d %d %d, expected %d %d %d", x, y,
                      g[2], g[1], g[0], want[2], want[1], want[0]);
        first = text;
      }
      ++(InBox(x, y) ? wrongIn : wrongOut);
    }
  if (wrongIn + wrongOut == 0) return "";
  return std::to_string(wrongIn) + " wrong in the box, " + std::to_string(wrongOut) + " outside;" +
         first;
}

TEST_F(FillToolsUnderWine, BucketGradientAndEyedropperFromThePalette) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;

  // The bucket (column 1, row 2) in the box: the box alone takes the first colour, black.
  PickTool(1, 2);
  ClickCanvas(70, 70);
  const UInt8 black[3] = {0, 0, 0};
  Pixels filled = WaitForCanvas([](const Pixels& p) { return p[(size_t(70) * kW + 70) * 4] == 0; });
  Shot("bucket");
  EXPECT_EQ(BoxFilledWith(filled, mOriginal, black), "") << "the bucket's fill";
  UndoToOriginal("bucket");
  Shot("bucket-undone");

  // The gradient (column 0, row 4) dragged along row 180 from x 60 to 260: black to white.
  PickTool(0, 4);
  const std::vector<POINT> taken = DragRow(60, 260, 180, "gradient-dragging");
  const int x0 = taken.front().x, x1 = taken.back().x;
  ASSERT_GT(x1 - x0, 150) << "the drag was too short";
  // While the button was down the drag showed as the ground inverted along its row, and nothing
  // else had changed yet.
  int lineWrong = 0;
  for (int x = x0 + 2; x <= x1 - 2; ++x) {
    const UInt8* g = &mHeld[(size_t(180) * kW + x) * 4];
    if (g[0] != 255 - kGround[0] || g[1] != 255 - kGround[1] || g[2] != 255 - kGround[2])
      ++lineWrong;
  }
  EXPECT_EQ(lineWrong, 0) << "pixels of the drag's line not inverted while the button was down";
  for (int y : {170, 190})
    for (int x = 0; x < kW; ++x) {
      const UInt8* g = &mHeld[(size_t(y) * kW + x) * 4];
      const UInt8* o = &mOriginal[(size_t(y) * kW + x) * 4];
      if (g[0] != o[0] || g[1] != o[1] || g[2] != o[2]) {
        ADD_FAILURE() << "(" << x << ", " << y << ") changed before the release";
        break;
      }
    }
  const Pixels ramp = WaitForCanvas([](const Pixels& p) { return p[(size_t(180) * kW) * 4] == 0; });
  Shot("gradient");
  // Every row the same ramp: black up to the press, white from the release, and between them the
  // projection of each pixel's centre on the drag (the press and the release may each be a pixel
  // off where the pointer was read).
  int wrong = 0;
  for (int y = 0; y < kH && wrong == 0; ++y)
    for (int x = 0; x < kW; ++x) {
      const UInt8* g = &ramp[(size_t(y) * kW + x) * 4];
      const double t = std::clamp((x - x0 + 0.5) / double(x1 - x0), 0.0, 1.0);
      const int want = int(std::floor(t * 255.0 + 0.5));
      const int slack = x < x0 - 2 || x > x1 + 2 ? 0 : 4;
      if (std::abs(g[0] - want) > slack || g[0] != g[1] || g[1] != g[2]) {
        ADD_FAILURE() << "gradient at (" << x << ", " << y << "): " << int(g[2]) << " " << int(g[1])
                      << " " << int(g[0]) << ", expected grey " << want << " (press at x " << x0
                      << ", release at x " << x1 << ")";
        ++wrong;
        break;
      }
    }
  for (int x = 1; x < kW; ++x)
    EXPECT_GE(ramp[(size_t(100) * kW + x) * 4], ramp[(size_t(100) * kW + x - 1) * 4])
        << "the ramp turns back at x " << x;
  UndoToOriginal("gradient");

  // The eyedropper (column 2, row 2) on the purple square makes purple the first colour, which
  // the bucket then pours into the box.
  PickTool(2, 2);
  ClickCanvas(220, 40);
  PickTool(1, 2);
  ClickCanvas(30, 110);
  Pixels dropped =
      WaitForCanvas([](const Pixels& p) { return p[(size_t(110) * kW + 30) * 4] == kPurple[0]; });
  Shot("eyedropper-bucket");
  EXPECT_EQ(BoxFilledWith(dropped, mOriginal, kPurple), "") << "the fill after the eyedropper";
  UndoToOriginal("second bucket fill");

  // The magnifier (column 0, row 7): a click near the box's lower right corner zooms to 200 %
  // with the clicked pixel in the middle of the canvas, and the zoom caption changes with it.
  const Pixels caption100 = ZoomCaption();
  PickTool(0, 7);
  ClickCanvas(130, 110);
  POINT middle{-1, -1};
  WaitUntil([&] { return (middle = ZoomedMiddle(Canvas(), mOriginal, 130, 110)).x >= 0; }, 5000);
  Shot("magnify");
  ASSERT_GE(middle.x, 0) << "the canvas does not show the frame at 200 % about (130, 110)";
  EXPECT_NE(ZoomCaption(), caption100) << "the zoom caption did not change";

  // The hand (column 2, row 6) dragged 60 pixels right: the zoomed image follows the pointer.
  PickTool(2, 6);
  const std::vector<POINT> grab = DragRow(100, 160, 200);
  const int moved = grab.back().x - grab.front().x;
  Shot("hand");
  const POINT after = ZoomedMiddle(Canvas(), mOriginal, 130, 110, middle.x + moved, middle.y);
  // The pointer's reported place may be a pixel off where the program last read it.
  EXPECT_NEAR(after.x, middle.x + moved, 1) << "the hand drag of " << moved << " pixels";
  EXPECT_EQ(after.y, middle.y);
  EXPECT_GT(moved, 50);
}

// The fill tools' frame see-through (alpha 0) left of x 80, the box's left part in it, on a
// Transparent clip.
constexpr int kSeeThroughRight = 80;
std::vector<UInt8> SeeThroughFillPixels(int width, int height, int frame) {
  std::vector<UInt8> pixels = FillToolPixels(width, height, frame);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < kSeeThroughRight; ++x) pixels[(size_t(y) * width + x) * 4 + 3] = 0;
  return pixels;
}

class TransparentFillUnderWine : public FillToolsUnderWine {
 protected:
  FramePicture Picture() const override { return SeeThroughFillPixels; }
  bool Transparent() const override { return true; }
  std::string ShotName(const std::string& name) const override { return name; }
};

// The bucket clicked on the see-through ground of a Transparent clip finds its region by the
// alpha: the whole see-through part, the box's part in it included, turns the first colour
// (black), and the opaque part keeps its colours; Ctrl+Z brings the frame back.
TEST_F(TransparentFillUnderWine, TheBucketFillsTheSeeThroughPartOverTheBox) {
  const Pixels before = Canvas();
  PickTool(1, 2);  // the bucket
  ClickCanvas(10, 200);
  const Pixels filled = WaitForCanvas([](const Pixels& p) {
    const UInt8* box = &p[(size_t(70) * kW + 40) * 4];
    return box[0] == 0 && box[1] == 0 && box[2] == 0;
  });
  Shot("bucket-transparent");
  int wrongSeeThrough = 0, wrongOpaque = 0;
  std::string first;
  for (int y = 0; y < kH - 16; ++y)  // the canvas less its scroll bar
    for (int x = 0; x < kW - 16; ++x) {
      const UInt8* g = &filled[(size_t(y) * kW + x) * 4];
      const UInt8* b = &before[(size_t(y) * kW + x) * 4];
      const bool seeThrough = x < kSeeThroughRight;
      const bool right =
          seeThrough ? g[0] == 0 && g[1] == 0 && g[2] == 0 : std::memcmp(g, b, 3) == 0;
      if (right) continue;
      if (wrongSeeThrough + wrongOpaque == 0)
        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      ++(seeThrough ? wrongSeeThrough : wrongOpaque);
    }
  EXPECT_EQ(wrongSeeThrough, 0) << "see-through pixels not filled black; " << first;
  EXPECT_EQ(wrongOpaque, 0) << "opaque pixels changed; " << first;
  UndoTo(before, "bucket on the see-through part");
}

// The middle of the Tool Options palette's blend-mode pop-up.
constexpr POINT kModePopup{318 + 49, 50 + 10};

// The Tool Options palette's panes for the same tools, driven with real clicks: the bucket's
// "Cartoon fill" box and the gradient's "Radial" radio change what the next fill paints.
// Ctrl and Alt held for the brush's sizing drag, with one watcher that sends them down again
// whenever Wine has put them up (a move under the drag's capture does: see HeldKey), Ctrl before
// Alt in one input. The program holds the press's keys through the drag until their key-up comes,
// so what the key state reads between its resets does not size the ovals; LetControlGo lets Ctrl go
// alone, as a hand may mid-drag, and the watcher holds Alt alone from then on.
class HeldControlAndAlt {
 public:
  HeldControlAndAlt() : mStop(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    LetWineTakeTheMoves();
    PutDown(true);
    LetWineTakeTheMoves();
    if (!Held()) PutDown(true);
    mWatcher = CreateThread(nullptr, 0, &HeldControlAndAlt::Watch, this, 0, nullptr);
  }
  HeldControlAndAlt(const HeldControlAndAlt&) = delete;
  HeldControlAndAlt& operator=(const HeldControlAndAlt&) = delete;
  ~HeldControlAndAlt() {
    Release();
    CloseHandle(mStop);
  }
  // Ctrl up, Alt held on.
  void LetControlGo() {
    StopWatching();
    mControl = false;
    SendKey(VK_CONTROL, false);
    ResetEvent(mStop);
    mWatcher = CreateThread(nullptr, 0, &HeldControlAndAlt::Watch, this, 0, nullptr);
  }
  // Lets Alt go, then Ctrl, so that Alt's release opens no menu; later calls do nothing.
  void Release() {
    if (mWatcher == nullptr) return;
    StopWatching();
    SendKey(VK_MENU, false);
    if (mControl) SendKey(VK_CONTROL, false);
  }

 private:
  void StopWatching() {
    SetEvent(mStop);
    WaitForSingleObject(mWatcher, INFINITE);
    CloseHandle(mWatcher);
    mWatcher = nullptr;
  }
  bool Held() const {
    return (!mControl || (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0) &&
           (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
  }
  static void PutDown(bool control) {
    INPUT keys[2]{};
    for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_CONTROL;
    keys[1].ki.wVk = VK_MENU;
    if (control)
      SendInput(2, keys, sizeof(INPUT));
    else
      SendInput(1, &keys[1], sizeof(INPUT));
    Sleep(30);  // a typing hand's pace, as SendKey's
  }
  static DWORD WINAPI Watch(LPVOID self) {
    auto& held = *static_cast<HeldControlAndAlt*>(self);
    while (WaitForSingleObject(held.mStop, 10) == WAIT_TIMEOUT)
      if (!held.Held()) PutDown(held.mControl);
    return 0;
  }

  HANDLE mStop;
  HANDLE mWatcher = nullptr;
  bool mControl = true;  // written only while no watcher runs
};

class ToolOptionsUnderWine : public FillToolsUnderWine {
 protected:
  void SetUp() override {
    FillToolsUnderWine::SetUp();
    if (HasFatalFailure()) return;
    mOptions = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options");
    if (mOptions == nullptr) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1791, 0), 0);  // Window > Tool Options
      mOptions = WaitFor(
          [&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options"); }, 10000);
    }
    ASSERT_NE(mOptions, nullptr) << "no Tool Options palette";
    // Below the canvas, inside the frame's screenshot.
    SetWindowPos(mOptions, nullptr, 640, 420, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(mOptions);
    ShotOptions("options-closed");
    OpenOptionsSection();
  }
  // A point of the palette's client area on the screen.
  POINT InOptions(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mOptions, &p);
    return p;
  }
  // The palette's native control at a point of its client area.
  HWND ControlAt(int x, int y) const {
    HWND child = ChildWindowFromPointEx(mOptions, POINT{x, y}, CWP_SKIPINVISIBLE);
    return child == mOptions ? nullptr : child;
  }
  bool Checked(int x, int y) const {
    HWND button = ControlAt(x, y);
    return button != nullptr && SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // Clicks the check box or radio at (x, y) of the palette until it shows `on` (the first click
  // may only bring the palette forward).
  void SetButton(int x, int y, bool on, const char* what) {
    ASSERT_NE(ControlAt(x, y), nullptr) << "no control for " << what;
    for (int attempt = 0; attempt < 3 && Checked(x, y) != on; ++attempt) {
      ClickWhenThere(InOptions(x, y));
      WaitUntil([&] { return Checked(x, y) == on; }, 1000);
    }
    ASSERT_EQ(Checked(x, y), on) << what;
  }
  void ShotOptions(const std::string& name) {
    RECT r;
    GetWindowRect(mOptions, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + ShotName(name) + ".png", r)) << name;
  }
  // The text of the palette's native control at a point of its client area.
  std::string LabelAt(int x, int y) const {
    HWND control = ControlAt(x, y);
    char text[64] = {};
    if (control != nullptr) GetWindowTextA(control, text, sizeof text);
    return text;
  }
  // The text of the palette's native edit at a point of its client area, asked of the edit
  // itself (another process's edit keeps it from GetWindowText).
  std::string EditTextAt(int x, int y) const {
    HWND edit = ControlAt(x, y);
    if (edit == nullptr) return "(no control)";
    char text[64] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                        2000, &length);
    return std::string(text, length);
  }
  // Opens the options section (a fresh start shows it closed) with a click on its triangle:
  // the palette grows to show the pane.
  void OpenOptionsSection() {
    RECT before;
    GetWindowRect(mOptions, &before);
    RECT now = before;
    for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < 90; ++attempt) {
      ClickWhenThere(InOptions(10, 48 + 8));  // on its triangle
      WaitUntil(
          [&] {
            GetWindowRect(mOptions, &now);
            return now.bottom - before.bottom >= 90;
          },
          2000);
    }
    ASSERT_GE(now.bottom - before.bottom, 90) << "the options section did not open";
  }
  void LeaveMenuMode() { ::LeaveMenuMode(mVistrel.info.dwThreadId, mFrame); }
  // Shift held too: the super clone's source pick.
  // Before a press sent without its point (a move under Wine lets go of the keys held before it):
  // straight to the point, without ArriveAt's step aside, since on a loaded machine the program
  // took such a press where it last saw the pointer, a pixel aside.
  void ArriveForPressWithoutPoint(POINT aim) {
    MoveMouse(aim.x, aim.y);
    WaitForWindowToTake(mWindow);
    MoveMouse(aim.x, aim.y);
    WaitForWindowToTake(mWindow);
  }
  void AltClickCanvas(int x, int y, bool shift = false) {
    const POINT aim = OnCanvas(x, y);
    ArriveForPressWithoutPoint(aim);
    std::unique_ptr<HeldKey> shiftHeld;
    if (shift) shiftHeld = std::make_unique<HeldKey>(VK_SHIFT);
    HeldKey alt(VK_MENU);
    WaitForWindowToTake(mWindow);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    // A press held as a hand holds it: the tool reads the button on its own clock.
    Sleep(150);  // the press held as a hand holds it
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    WaitForWindowToTake(mWindow);  // the click read with the keys still down
    alt.Release();
    shiftHeld.reset();
    LeaveMenuMode();
  }
  // The blend mode chosen from the pop-up's menu with the keys: the menu opens with nothing
  // marked, and each Up marks the item above, from the last (separators passed over).
  void ChooseMode(const std::string& item, int upsFromNone) {
    const auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
    };
    const POINT at = kModePopup;
    for (int attempt = 0; attempt < 3 && EditTextAt(at.x, at.y) != item; ++attempt) {
      ClickWhenThere(InOptions(at.x, at.y));
      if (WaitFor(menuOpen, 3000) == nullptr) continue;
      for (int i = 0; i < upsFromNone; ++i) Chord({VK_UP});
      Chord({VK_RETURN});
      WaitUntil([&] { return EditTextAt(at.x, at.y) == item; }, 2000);
    }
    ASSERT_EQ(EditTextAt(at.x, at.y), item) << "the mode pop-up";
  }
  HWND mOptions = nullptr;
};

// The bar's panes sit at (2, 64) of the palette: the bucket's "Cartoon fill" at (6, 72) in it,
// the gradient's "Radial" at (86, 4). The Tools palette's swap arrows.
constexpr int kPaneX = 2, kPaneY = 64;
constexpr POINT kSwapArrows{18 + 32 + 6, 262 + 2 + 6};

TEST_F(ToolOptionsUnderWine, CartoonFillAndRadialGradientFromTheirPanes) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;
  // The clip is not Transparent: "Preserve Transparency" has nothing to keep and is greyed.
  HWND preserve = ControlAt(162 + 8, 26 + 9);
  ASSERT_NE(preserve, nullptr);
  EXPECT_NE(WaitFor([&] { return IsWindowEnabled(preserve) ? nullptr : preserve; }, 5000), nullptr)
      << "Preserve Transparency enabled on a clip that is not Transparent";

  PickTool(1, 2);  // the bucket
  WaitUntil([&] { return LabelAt(kPaneX + 14, kPaneY + 81) == "Cartoon fill"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 14, kPaneY + 81), "Cartoon fill") << "the bucket's pane";
  SetButton(kPaneX + 6 + 8, kPaneY + 72 + 9, true, "Cartoon fill");
  ShotOptions("options-bucket");
  ClickCanvas(70, 70);
  // The box black, and the band of radius 1 around it darkened to the colour: the ground's 230
  // keeps at most 1 (the band's coverage is 254 of 255); the rest as it was.
  const Pixels cartoon =
      WaitForCanvas([](const Pixels& p) { return p[(size_t(kBoxT - 1) * kW + 70) * 4] <= 1; });
  Shot("bucket-cartoon");
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const UInt8* g = &cartoon[(size_t(y) * kW + x) * 4];
      const UInt8* o = &mOriginal[(size_t(y) * kW + x) * 4];
      const bool band =
          !InBox(x, y) && x >= kBoxL - 1 && x <= kBoxR && y >= kBoxT - 1 && y <= kBoxB;
      const bool ok = InBox(x, y) ? g[0] == 0 && g[1] == 0 && g[2] == 0
                      : band      ? g[0] <= 1 && g[1] <= 1 && g[2] <= 1
                                  : g[0] == o[0] && g[1] == o[1] && g[2] == o[2];
      if (!ok && wrong++ == 0)
        ADD_FAILURE() << "cartoon fill at (" << x << ", " << y << "): " << int(g[2]) << " "
                      << int(g[1]) << " " << int(g[0]) << (band ? " in the band" : "");
    }
  EXPECT_EQ(wrong, 0) << "pixels off the cartoon fill";
  UndoToOriginal("cartoon fill");

  PickTool(0, 4);  // the gradient
  WaitUntil([&] { return LabelAt(kPaneX + 94, kPaneY + 13) == "Radial"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 94, kPaneY + 13), "Radial") << "the gradient's pane";
  SetButton(kPaneX + 86 + 8, kPaneY + 4 + 9, true, "Radial");
  ShotOptions("options-gradient");
  const std::vector<POINT> taken = DragRow(160, 220, 120);
  const POINT from = taken.front(), to = taken.back();
  ASSERT_GT(to.x - from.x, 40) << "the drag was too short";
  const Pixels ramp =
      WaitForCanvas([](const Pixels& p) { return p[(size_t(10) * kW + 10) * 4] == 255; });
  Shot("gradient-radial");
  // Black at the press, white from the release's distance on, the same all round. On a loaded
  // machine the program can take the release a few pixels before the pointer's last reported
  // move, so the radius is read off the press's row (the first white pixel right of the press)
  // and must be about the drag's length; then every pixel must follow the radial ramp of that
  // radius, and a point that far above the press is white too (a linear ramp would keep it
  // black). Near the ring the press and the radius may each be a pixel off.
  int radius = 0;
  while (from.x + radius < kW && ramp[(size_t(from.y) * kW + from.x + radius) * 4] != 255) ++radius;
  const int span = to.x - from.x;
  EXPECT_GE(radius, span - 10) << "the ramp's radius against the drag of " << span;
  EXPECT_LE(radius, span + 2) << "the ramp's radius against the drag of " << span;
  wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const UInt8* g = &ramp[(size_t(y) * kW + x) * 4];
      const double px = x - from.x + 0.5, py = y - from.y + 0.5;
      const double d = std::sqrt(px * px + py * py);
      const int want = d < radius ? int(std::floor(d / radius * 255.0 + 0.5)) : 255;
      const int slack = d > radius + 2 ? 0 : 10;
      if ((std::abs(g[0] - want) > slack || g[0] != g[1] || g[1] != g[2]) && wrong++ == 0)
        ADD_FAILURE() << "radial gradient at (" << x << ", " << y << "): " << int(g[2]) << " "
                      << int(g[1]) << " " << int(g[0]) << ", expected grey " << want
                      << " (press at " << from.x << ", " << from.y << ", radius " << radius << ")";
    }
  EXPECT_EQ(wrong, 0) << "pixels off the radial ramp";
  EXPECT_EQ(ramp[(size_t(from.y - radius - 3) * kW + from.x) * 4], 255) << "above the press";
  EXPECT_NEAR(ramp[(size_t(from.y - radius / 2) * kW + from.x) * 4], 128, 12)
      << "half way above the press";
  EXPECT_LE(ramp[(size_t(from.y) * kW + from.x) * 4], 10) << "at the press";
  UndoToOriginal("radial gradient");

  // The blend-mode pop-up: the brush in "Difference" with white in front inverts the light grey
  // ground under its dabs (Normal would lay white); the pencil's pane keeps a mode of its own.
  ClickWhenThere(ScreenPointOf(mTools, kSwapArrows));  // white in front
  PickTool(1, 3);                                      // the brush
  WaitUntil([&] { return EditTextAt(kModePopup.x, kModePopup.y) == "Normal"; }, 2000);
  ASSERT_EQ(EditTextAt(kModePopup.x, kModePopup.y), "Normal") << "the brush's mode";
  ASSERT_NO_FATAL_FAILURE(ChooseMode("Difference", 20 - 14 + 1));
  ShotOptions("options-mode");
  PickTool(0, 8);  // the pencil: its pane's own mode
  WaitUntil([&] { return EditTextAt(kModePopup.x, kModePopup.y) == "Normal"; }, 2000);
  EXPECT_EQ(EditTextAt(kModePopup.x, kModePopup.y), "Normal") << "the pencil's mode";
  PickTool(1, 3);
  WaitUntil([&] { return EditTextAt(kModePopup.x, kModePopup.y) == "Difference"; }, 2000);
  ASSERT_EQ(EditTextAt(kModePopup.x, kModePopup.y), "Difference") << "the brush's mode kept";
  DragRow(40, 240, 200);
  const Pixels inverted =
      WaitForCanvas([](const Pixels& p) { return p[(size_t(200) * kW + 140) * 4] < 128; });
  Shot("brush-difference");
  int full = 0, off = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const UInt8* g = &inverted[(size_t(y) * kW + x) * 4];
      const UInt8* o = &mOriginal[(size_t(y) * kW + x) * 4];
      if (g[0] == o[0] && g[1] == o[1] && g[2] == o[2]) continue;
      // Under a dab the ground goes from 230 toward 255 - 230 by the dab's coverage, grey.
      const bool grey = g[0] == g[1] && g[1] == g[2];
      if (grey && g[0] == 255 - kGround[0]) ++full;
      if ((!grey || g[0] < 255 - kGround[0] || g[0] > kGround[0]) && off++ == 0)
        ADD_FAILURE() << "difference stroke at (" << x << ", " << y << "): " << int(g[2]) << " "
                      << int(g[1]) << " " << int(g[0]);
    }
  EXPECT_EQ(off, 0) << "pixels off the difference of white and the ground";
  EXPECT_GT(full, 150 * 6) << "the stroke's core inverted";
  UndoToOriginal("difference stroke");

  // The opacity typed under the brush is the brush pane's: the pencil's shows its own, and the
  // brush's comes back with the brush.
  const POINT opacityField{354 + 22, 26 + 9};
  ClickWhenThere(InOptions(opacityField.x, opacityField.y));
  WaitForWindowToShow(mOptions);
  for (int i = 0; i < 4; ++i) Chord({VK_END});
  for (int i = 0; i < 4; ++i) Chord({VK_BACK});
  Chord({'4'});
  Chord({'0'});
  WaitUntil([&] { return EditTextAt(opacityField.x, opacityField.y) == "40"; }, 2000);
  ASSERT_EQ(EditTextAt(opacityField.x, opacityField.y), "40") << "the typed opacity";
  PickTool(0, 8);  // the pencil
  WaitUntil([&] { return EditTextAt(opacityField.x, opacityField.y) == "100"; }, 2000);
  EXPECT_EQ(EditTextAt(opacityField.x, opacityField.y), "100") << "the pencil's opacity";
  PickTool(1, 3);  // the brush
  WaitUntil([&] { return EditTextAt(opacityField.x, opacityField.y) == "40"; }, 2000);
  EXPECT_EQ(EditTextAt(opacityField.x, opacityField.y), "40") << "the brush's opacity kept";
  ShotOptions("options-opacity");

  // Ctrl+Alt and a drag on the canvas size the brush: 25 pixels out from the press at 100 % is
  // an oval 50 across, the brush's new size; nothing is painted. Ctrl let go on the way, Alt held,
  // sizes the inner oval alone from there: the outer one, the size, stays where Ctrl went.
  struct SizingDrag {
    const char* what;
    int steps, controlSteps;  // 5 pixels out each; Ctrl let go after controlSteps of them
    const char* size;
  };
  const SizingDrag drags[] = {
      {"Ctrl and Alt held", 5, 5, "50"},
      {"Ctrl let go 15 pixels out", 5, 3, "30"},
  };
  const POINT sizeField{354 + 22, 4 + 9};
  const Pixels before = Canvas();
  const POINT press = OnCanvas(150, 150);
  for (const SizingDrag& drag : drags) {
    // The clip window brought forward by a click on its title first (a press that activates it
    // from the palette reaches the tool without the keys); the press goes without a point, as
    // AltClickCanvas's: the keys are read at the press.
    RECT title{};
    GetWindowRect(mWindow, &title);
    ClickWhenThere(POINT{title.left + 150, title.top + 8});
    ArriveForPressWithoutPoint(press);
    {
      HeldControlAndAlt keys;
      WaitForWindowToTake(mWindow);
      INPUT button{};
      button.type = INPUT_MOUSE;
      button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
      SendInput(1, &button, sizeof button);
      WaitForWindowToTake(mWindow, 3000);  // the sizing loop answers between its polls
      POINT at = press;
      for (int i = 1; i <= drag.steps; ++i) {
        at = POINT{press.x + 5 * i, press.y};
        MoveMouse(at.x, at.y);
        if (i == drag.controlSteps && i < drag.steps) {
          // The move taken with both keys: the pointer read back at its place first (a late echo
          // of the move before would have the loop size there), then the loop has polled it.
          SettleAt(at);
          WaitForWindowToTake(mWindow, 3000);
          keys.LetControlGo();
        }
      }
      WaitForWindowToTake(mWindow, 3000);
      // The release carries the last move's point: one without a point lands where a late echo of
      // an earlier move has put the pointer, and the loop takes a last step there.
      SendMouseAt(at, MOUSEEVENTF_LEFTUP);
      WaitForWindowToTake(mWindow);
      keys.Release();
    }
    LeaveMenuMode();
    WaitUntil([&] { return EditTextAt(sizeField.x, sizeField.y) == drag.size; }, 3000);
    EXPECT_EQ(EditTextAt(sizeField.x, sizeField.y), drag.size)
        << "the brush's size after the drag, " << drag.what;
  }
  ShotOptions("options-size-dragged");
  EXPECT_EQ(CountDifferences(Canvas(), before, &why), 0) << "the sizing drag painted: " << why;
}

// The tablet: the test's own tablet library in the system folder, its pressure rising from the
// press mark's neighbourhood at the drag's start to the axis's end at its finish.
class TabletUnderWine : public ToolOptionsUnderWine {
 protected:
  const char* TabletLibraryLoad() const override { return "native"; }
  static std::string Script() { return WorkFolder() + "\\pressure.txt"; }
  // The program takes the tablet library from the system folder only: the fake goes there, the
  // prefix's own kept aside until the case ends.
  static std::string SystemTablet() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\Wintab32.dll";
  }
  static std::string KeptTablet() { return SystemTablet() + ".kept"; }
  void BesideTheProgram() override {
    DeleteFileA(Script().c_str());
    if (GetFileAttributesA(KeptTablet().c_str()) == INVALID_FILE_ATTRIBUTES)
      MoveFileExA(SystemTablet().c_str(), KeptTablet().c_str(), MOVEFILE_REPLACE_EXISTING);
    ASSERT_TRUE(CopyFileA(kFakeTablet.c_str(), SystemTablet().c_str(), FALSE)) << kFakeTablet;
    SetEnvironmentVariableA("VISTREL_FAKE_TABLET", Script().c_str());
  }
  void TearDown() override {
    ToolOptionsUnderWine::TearDown();
    SetEnvironmentVariableA("VISTREL_FAKE_TABLET", nullptr);
    DeleteFileA(SystemTablet().c_str());
    if (GetFileAttributesA(KeptTablet().c_str()) != INVALID_FILE_ATTRIBUTES)
      MoveFileExA(KeptTablet().c_str(), SystemTablet().c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  // The rows of column x the stroke painted (pixels that differ from the frame as it was).
  int PaintedRows(const Pixels& p, int x) const {
    int rows = 0;
    for (int y = 0; y < kH; ++y) {
      const size_t i = (size_t(y) * kW + x) * 4;
      if (p[i] != mOriginal[i] || p[i + 1] != mOriginal[i + 1] || p[i + 2] != mOriginal[i + 2])
        ++rows;
    }
    return rows;
  }
};

TEST_F(TabletUnderWine, ThePenPressingHarderAlongABrushStrokeWidensItsDabs) {
  Chord({'B'});
  // The Brush's "Size" under "Stylus Pressure:", at (104, 4) of its pane.
  WaitUntil([&] { return LabelAt(kPaneX + 104 + 14, kPaneY + 4 + 9) == "Size"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 104 + 14, kPaneY + 4 + 9), "Size") << "the brush's pane";
  SetButton(kPaneX + 104 + 8, kPaneY + 4 + 9, true, "Stylus Pressure: Size");
  ShotOptions("options-brush-stylus");
  // Raw pressure 220 at the start (51 of 255: a fifth of the 10-pixel brush), 1023 at the end.
  const int x0 = 40, x1 = 240, y = 150;
  {
    FILE* script = std::fopen(Script().c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fprintf(script, "%ld 220 %ld 1023\n", OnCanvas(x0, y).x, OnCanvas(x1, y).x);
    std::fclose(script);
  }
  DragRow(x0, x1, y);
  ASSERT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
  const Pixels painted = Canvas();
  Shot("brush-pressure");
  const int start = PaintedRows(painted, x0 + 10), end = PaintedRows(painted, x1 - 6);
  std::printf("pressure stroke: %d rows painted near the start, %d near the end\n", start, end);
  EXPECT_GE(start, 1) << "the light start painted nothing";
  EXPECT_LE(start, 5) << "the light start is as wide as a full-pressure dab";
  EXPECT_GE(end, 8) << "the full pressure at the end does not give the whole brush";
  EXPECT_LE(end, 12);
  EXPECT_GE(end - start, 4) << "the dabs did not grow with the pressure";
  UndoToOriginal("pressure stroke");
}

// The pen turned over erases with the brush chosen, its width following the pressure through the
// eraser's own "Size" box; turned back, the same pen paints with the brush again.
TEST_F(TabletUnderWine, ThePenTurnedOverErasesAsItsPaneSaysAndTurnedBackPaintsWithTheBrush) {
  Chord({'E'});
  WaitUntil([&] { return LabelAt(kPaneX + 6 + 50, kPaneY + 28 + 9) == "To Background"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 6 + 50, kPaneY + 28 + 9), "To Background") << "the eraser's pane";
  EXPECT_TRUE(Checked(kPaneX + 6 + 8, kPaneY + 28 + 9)) << "To Background on at first";
  SetButton(kPaneX + 104 + 8, kPaneY + 4 + 9, true, "the eraser's Stylus Pressure: Size");
  ShotOptions("options-eraser-stylus");
  Chord({'B'});
  WaitUntil([&] { return !Checked(kPaneX + 104 + 8, kPaneY + 4 + 9); }, 2000);
  ASSERT_FALSE(Checked(kPaneX + 104 + 8, kPaneY + 4 + 9)) << "the brush's own Size box";
  auto script = [&](int x0, int x1, const char* end) {
    FILE* file = std::fopen(Script().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fprintf(file, "%ld 220 %ld 1023 %s\n", OnCanvas(x0, 0).x, OnCanvas(x1, 0).x, end);
    std::fclose(file);
  };
  // The ground is light grey: the eraser lightens it to the second colour, white; the brush
  // darkens it toward black.
  const int x0 = 40, x1 = 240, y = 150;
  script(x0, x1, "eraser");
  DragRow(x0, x1, y);
  ASSERT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
  const Pixels erased = Canvas();
  Shot("eraser-end");
  int darker = 0, white = 0;
  for (size_t i = 0; i < erased.size(); i += 4)
    for (int k = 0; k < 3; ++k) {
      if (erased[i + k] < mOriginal[i + k]) ++darker;
      if (k == 0 && erased[i] == 255 && erased[i + 1] == 255 && erased[i + 2] == 255 &&
          mOriginal[i] != 255)
        ++white;
    }
  EXPECT_EQ(darker, 0) << "the turned pen painted dark: not the eraser";
  EXPECT_GT(white, 300) << "the turned pen erased little to white";
  const int start = PaintedRows(erased, x0 + 10), end = PaintedRows(erased, x1 - 6);
  std::printf("eraser end: %d rows erased near the start, %d near the end\n", start, end);
  EXPECT_LE(start, 5) << "the light start is as wide as a full-pressure dab";
  EXPECT_GE(end - start, 4) << "the eraser did not follow the pressure through its Size box";

  // Turned back: the tip paints with the brush, which is still the tool chosen.
  const int y2 = 220;
  script(x0, x1, "");
  DragRow(x0, x1, y2);
  const Pixels painted = Canvas();
  Shot("eraser-end-turned-back");
  int black = 0;
  for (int x = x0 + 10; x < x1 - 10; ++x) {
    const UInt8* g = &painted[(size_t(y2) * kW + x) * 4];
    if (g[0] == 0 && g[1] == 0 && g[2] == 0) ++black;
  }
  EXPECT_GT(black, (x1 - x0) / 2) << "the pen's tip did not paint with the brush";
  // The one undo step takes the brush stroke back and leaves the erased row.
  UndoTo(erased, "brush stroke");
}

// A frame port holding the pixels.
GrPortPtr PortOf(const Pixels& pixels) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  GrPortPtr frame;
  GraphicPort::NewOffscreen(frame, Rect{0, 0, kH, kW}, kPixelFormatBGRA, 0, 1);
  StLockPxls lock(frame, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (int y = 0; y < kH; ++y)
    std::copy(&pixels[size_t(y) * kW * 4], &pixels[size_t(y + 1) * kW * 4],
              base + y * frame->GetRowBytes());
  return frame;
}

Pixels PixelsOf(const GrPortPtr& frame) {
  Pixels out(size_t(kW) * kH * 4);
  StLockPxls lock(frame, kLockRead, kLockWait);
  const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  for (int y = 0; y < kH; ++y)
    std::copy(base + y * frame->GetRowBytes(), base + y * frame->GetRowBytes() + kW * 4,
              &out[size_t(y) * kW * 4]);
  return out;
}

// The canvas as the engine says it must show with the selection's mask: the frame as it is, and
// where the mask's edge runs the outline's black or white. The edge lies on the first pixel of
// each run of selected pixels (at half strength or more) along a row or a column and on the first
// pixel after it, or on the run's last pixel at the frame's far side. Answers the pixels off
// that, the first described.
int CountOffSelection(const Pixels& screen, const Pixels& frame, const GrPortPtr& mask,
                      std::string* first) {
  auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kW && y < kH && MaskValueAt(mask, x, y) <= 128;
  };
  int n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const UInt8* g = &screen[(size_t(y) * kW + x) * 4];
      const UInt8* f = &frame[(size_t(y) * kW + x) * 4];
      const bool edge = in(x, y) != in(x - 1, y) || in(x, y) != in(x, y - 1) ||
                        (in(x, y) && (x == kW - 1 || y == kH - 1));
      const bool ink =
          (g[0] == 0 && g[1] == 0 && g[2] == 0) || (g[0] == 255 && g[1] == 255 && g[2] == 255);
      const bool ok = edge ? ink : g[0] == f[0] && g[1] == f[1] && g[2] == f[2];
      if (!ok && n++ == 0 && first != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "(%d, %d)%s: screen %d %d %d, frame %d %d %d", x, y,
                      edge ? " on the edge" : "", g[2], g[1], g[0], f[2], f[1], f[0]);
        *first = text;
      }
    }
  return n;
}

// The selection tools chosen in the Tools palette and driven with real drags and modifier keys:
// a lasso, the wand with Shift, the marquee with Ctrl; the selection then lifted and moved by
// the arrows and dropped, each step's canvas compared with the engine's.
class SelectionToolsUnderWine : public ToolOptionsUnderWine {
 protected:
  std::string ShotName(const std::string& name) const override { return "tools/select-" + name; }
  // Types a number over the text of the palette's field at (x, y) and leaves it with Tab; the
  // field's text after that.
  std::string TypeIntoOptions(int x, int y, const std::string& digits) {
    ClickWhenThere(InOptions(x, y));
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeDigits(digits);
    Chord({VK_TAB});
    WaitForWindowToTake(mOptions);
    return EditTextAt(x, y);
  }
  // A real drag through the corners (canvas coordinates) in steps of 4 pixels along each side,
  // the pointer resting on every corner; the corners must be where the pointer went. A key to
  // hold goes down once the pointer rests on the first corner, just before the press, and up
  // after the release: under Wine on X a pointer move puts the modifier keys back to the X
  // server's state, which knows nothing of keys sent as input.
  void DragThrough(const std::vector<POINT>& corners, const char* heldShot, WORD heldKey = 0) {
    // The press must be where the first corner is: the pointer is moved there until it reads so.
    const POINT start = OnCanvas(corners[0].x, corners[0].y);
    for (int attempt = 0; attempt < 5; ++attempt) {
      ArriveAt(start);
      POINT q{};
      GetCursorPos(&q);
      if (q.x == start.x && q.y == start.y) break;
    }
    POINT q{};
    GetCursorPos(&q);
    ASSERT_TRUE(q.x == start.x && q.y == start.y) << "the pointer did not reach the first corner";
    std::unique_ptr<HeldKey> held;
    if (heldKey != 0) {
      held = std::make_unique<HeldKey>(heldKey);
      WaitForWindowToTake(mWindow);
    }
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    // The click reads the held key when it starts: the first move waits for it (the drag's loop
    // answers messages between its polls).
    WaitForWindowToTake(mWindow, 3000);
    for (size_t i = 1; i < corners.size(); ++i) {
      const POINT a = corners[i - 1], b = corners[i];
      const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 4;
      for (int k = 1; k <= steps; ++k) {
        const POINT p = OnCanvas(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps);
        MoveMouse(p.x, p.y);
      }
      WaitForWindowToTake(mWindow, 3000);
      const POINT at = Pointer(OnCanvas(b.x, b.y));
      EXPECT_TRUE(at.x == b.x && at.y == b.y)
          << "corner " << i << " at " << at.x << ", " << at.y << " not " << b.x << ", " << b.y;
    }
    WaitForWindowToShow(mWindow, 3000);
    if (heldShot != nullptr) Shot(heldShot);
    // The X server's late echo of an earlier move can put the pointer a step back after the last
    // corner read right: it is held there, and the release carries that place.
    const POINT end = OnCanvas(corners.back().x, corners.back().y);
    SettleAt(end);
    MouseAt(end, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(mWindow);
  }
  // The keys go to the program's frame: a click in the Tools palette can leave no window of the
  // program in front, and then a key held for the next click reaches none.
  void KeysToTheFrame() {
    SetForegroundWindow(mFrame);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToTake(mFrame);
  }
  // Waits until the canvas shows the selection of the mask over the frame.
  Pixels WaitForSelection(const Pixels& frame, const GrPortPtr& mask) {
    Pixels now = Canvas();
    WaitUntil(
        [&] {
          now = Canvas();
          return CountOffSelection(now, frame, mask, nullptr) == 0;
        },
        10000);
    return now;
  }
};

TEST_F(SelectionToolsUnderWine, LassoWandAndMarqueeSelectAndTheSelectionMovesAsTheEngineMovesIt) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before selecting: " << why;
  const GrPortPtr frame = PortOf(mOriginal);
  const Rect bounds = frame->Bounds();

  // The lasso (column 2, row 0): a pentagon of straight and diagonal sides, closed back to its
  // first point at the release. Wine can take a press a pixel to the right of where the pointer
  // rests, so the path starts and ends on its top side, where that pixel changes no side.
  PickTool(2, 0);
  const std::vector<POINT> corners{{200, 140}, {240, 140}, {240, 200}, {200, 200},
                                   {160, 160}, {160, 140}, {196, 140}};
  ASSERT_NO_FATAL_FAILURE(DragThrough(corners, "lasso-dragging"));
  std::vector<Point> polygon;
  for (POINT c : corners) polygon.push_back(Point{SInt16(c.y), SInt16(c.x)});
  GrPortPtr selection = PolygonSelectionMask(bounds, polygon);
  ASSERT_LT(SelectedBounds(selection).left, SelectedBounds(selection).right);
  Pixels now = WaitForSelection(mOriginal, selection);
  Shot("lasso");
  EXPECT_EQ(CountOffSelection(now, mOriginal, selection, &why), 0) << "the lasso: " << why;

  // The wand (column 2, row 1) clicked with Shift in the orange box adds the box.
  PickTool(2, 1);
  KeysToTheFrame();
  ASSERT_NO_FATAL_FAILURE(DragThrough({{70, 70}}, nullptr, VK_SHIFT));
  const GrPortPtr wand = MagicWandSelectionMask(frame, Point{70, 70}, 0, MagicWandOptions{});
  CombineWithPrevious(selection, wand, true, false);
  selection = wand;
  now = WaitForSelection(mOriginal, selection);
  Shot("wand-added");
  EXPECT_EQ(CountOffSelection(now, mOriginal, selection, &why), 0) << "the wand: " << why;

  // The marquee (column 1, row 0) dragged with Ctrl across both takes its rectangle away; it is
  // pressed at its right edge beyond both (a press a pixel to the right takes nothing more).
  PickTool(1, 0);
  KeysToTheFrame();
  const auto drag = [&] { DragThrough({{250, 180}, {100, 60}}, nullptr, VK_CONTROL); };
  ASSERT_NO_FATAL_FAILURE(drag());
  GrPortPtr rectangle = NewSelectionMask(bounds, 255);
  FillMaskRect(rectangle, Rect{60, 100, 180, 250}, 0);
  CombineWithPrevious(selection, rectangle, false, true);
  selection = rectangle;
  now = WaitForSelection(mOriginal, selection);
  Shot("marquee-taken-away");
  EXPECT_EQ(CountOffSelection(now, mOriginal, selection, &why), 0) << "the marquee: " << why;

  // Lifted and moved 5 right and 3 down by the arrows (the source left white), then dropped.
  for (int i = 0; i < 5; ++i) Chord({VK_RIGHT});
  for (int i = 0; i < 3; ++i) Chord({VK_DOWN});
  Chord({VK_RETURN});
  CanvasSelection engine;
  engine.SetMask(CopyOfPort(selection));
  const UInt8 white[4] = {255, 255, 255, 255};
  ASSERT_TRUE(engine.Float(frame, false, white));
  engine.MoveFloating(5, 3);
  engine.Drop(frame);
  const Pixels moved = PixelsOf(frame);
  EXPECT_GT(CountDifferences(moved, mOriginal, nullptr), 1000) << "the engine moved little";
  now = WaitForSelection(moved, engine.GetMask());
  Shot("moved-dropped");
  EXPECT_EQ(CountOffSelection(now, moved, engine.GetMask(), &why), 0) << "moved: " << why;
  // Undo Step twice: the drop, then the lift; the selection is back where it was made.
  Chord({VK_CONTROL, VK_MENU, 'Z'});
  Chord({VK_CONTROL, VK_MENU, 'Z'});
  now = WaitForSelection(mOriginal, selection);
  Shot("undone");
  EXPECT_EQ(CountOffSelection(now, mOriginal, selection, &why), 0) << "undone: " << why;
}

// The marquee's pane turned to Oval with a feather typed, then the magic wand's tolerances locked
// to one typed value: each next selection is the engine's mask for those options.
TEST_F(SelectionToolsUnderWine, TheMarqueeAndWandPanesShapeTheNextSelection) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before selecting: " << why;
  const GrPortPtr frame = PortOf(mOriginal);
  const Rect bounds = frame->Bounds();

  // The marquee's pane: "Oval" at (132, 4), the feather field at (56, 28).
  PickTool(1, 0);
  const int ovalX = kPaneX + 48 + 84 + 20, ovalY = kPaneY + 4 + 9;
  WaitUntil([&] { return LabelAt(ovalX, ovalY) == "Oval"; }, 2000);
  ASSERT_EQ(LabelAt(ovalX, ovalY), "Oval") << "the marquee's pane";
  SetButton(ovalX, ovalY, true, "Oval");
  ASSERT_EQ(TypeIntoOptions(kPaneX + 56 + 18, kPaneY + 28 + 9, "3"), "3") << "the feather";
  ShotOptions("options-marquee");
  KeysToTheFrame();
  ASSERT_NO_FATAL_FAILURE(DragThrough({{250, 180}, {100, 60}}, nullptr));
  // Wine can take the press a pixel right of the pointer: the oval from either is the marquee's.
  auto oval = [&](SInt16 right) {
    GrPortPtr mask = OvalSelectionMask(bounds, Rect{60, 100, 180, right});
    FeatherSelectionMask(mask, 3);
    return mask;
  };
  GrPortPtr selection = oval(250);
  Pixels now = WaitForSelection(mOriginal, selection);
  if (CountOffSelection(now, mOriginal, selection, nullptr) != 0) {
    const GrPortPtr wider = oval(251);
    if (CountOffSelection(now, mOriginal, wider, nullptr) == 0) selection = wider;
  }
  Shot("oval-feathered");
  EXPECT_EQ(CountOffSelection(now, mOriginal, selection, &why), 0) << "the oval: " << why;

  // The wand's pane: its padlock toggle at (160, 24), down, puts one field at (38, 44) for all
  // three tolerances.
  PickTool(2, 1);
  const int lockX = kPaneX + 160, lockY = kPaneY + 24;
  const Art openLock = Rendered(kArtFolder, "cicn", 14421, 16, 16);
  ASSERT_FALSE(openLock.rgba.empty()) << "no rendering of the open padlock";
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ArtShown(mOptions, openLock, POINT{lockX + 1, lockY + 1}, 1) >= 0.9;
      },
      5000))
      << "the magic wand's pane shows no open padlock";
  for (int attempt = 0; attempt < 3 && !IconToggleDown(mOptions, lockX, lockY); ++attempt) {
    ClickWhenThere(InOptions(lockX + 9, lockY + 9));
    WaitUntil([&] { return IconToggleDown(mOptions, lockX, lockY); }, 1000);
  }
  ASSERT_TRUE(IconToggleDown(mOptions, lockX, lockY)) << "the wand's lock did not go down";
  ASSERT_EQ(TypeIntoOptions(kPaneX + 6 + 32 + 18, kPaneY + 44 + 9, "200"), "200")
      << "the locked tolerance";
  ShotOptions("options-wand");
  KeysToTheFrame();
  ClickCanvas(70, 70);
  MagicWandOptions options;
  options.red = options.green = options.blue = 200;
  selection = MagicWandSelectionMask(frame, Point{70, 70}, 0, options);
  ASSERT_NE(CountOffSelection(mOriginal, mOriginal, selection, nullptr),
            CountOffSelection(mOriginal, mOriginal,
                              MagicWandSelectionMask(frame, Point{70, 70}, 0, MagicWandOptions{}),
                              nullptr))
      << "the typed tolerance selects no more than the default";
  now = WaitForSelection(mOriginal, selection);
  Shot("wand-tolerance");
  EXPECT_EQ(CountOffSelection(now, mOriginal, selection, &why), 0) << "the wand: " << why;
}

// The brushes palette and the line tool, chosen and driven with real clicks and drags.
class BrushesUnderWine : public ToolOptionsUnderWine {
 protected:
  // Below the open options section the two closed sections' title strips: the brush control's
  // at 160 of the palette, the brushes' at 175; the palette's cells start 18 below that.
  static constexpr int kBrushesTitleY = 175, kCellsY = kBrushesTitleY + 18, kCellsX = 8;
  void OpenBrushesSection() {
    RECT before;
    GetWindowRect(mOptions, &before);
    RECT now = before;
    for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < 200; ++attempt) {
      ClickWhenThere(InOptions(10, kBrushesTitleY + 8));  // on its triangle
      WaitUntil(
          [&] {
            GetWindowRect(mOptions, &now);
            return now.bottom - before.bottom >= 200;
          },
          2000);
    }
    ASSERT_GE(now.bottom - before.bottom, 200) << "the brushes section did not open";
  }
  // The palette's cells: six to a row, 36 pixels apart.
  void ChooseBrush(int index) {
    const POINT p = InOptions(kCellsX + (index % 6) * 36 + 17, kCellsY + (index / 6) * 36 + 17);
    // The first click may only bring the palette forward; a second on the same cell keeps it.
    ClickWhenThere(p);
    ClickWhenThere(p);
  }
  // The palette's picture of cell `index`: the tip's darkness on white in the middle.
  int CellDarkPixels(int index) {
    RECT r;
    GetWindowRect(mOptions, &r);
    const POINT corner = InOptions(kCellsX + (index % 6) * 36, kCellsY + (index / 6) * 36);
    HDC screen = GetDC(nullptr);
    int dark = 0;
    for (int y = 0; y < 35; ++y)
      for (int x = 0; x < 35; ++x)
        if (GetRValue(GetPixel(screen, corner.x + x, corner.y + y)) < 64) ++dark;
    ReleaseDC(nullptr, screen);
    return dark;
  }
};

// The 15-pixel hard square of the palette (row 2, column 3) paints where a drag goes, three times,
// each drag right after a click in the palette elsewhere on the screen: every stroke is the
// engine's replay of its own drag and nothing else (no dab where the last click was). Then the
// line paints one pixel row from its press to its release, and Ctrl+Z takes it back.
TEST_F(BrushesUnderWine, APaletteBrushPaintsItsTipAndTheLineItsRun) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;
  PickTool(1, 3);  // the brush
  OpenBrushesSection();
  if (HasFatalFailure()) return;
  // Selected, the cell is framed: its frame's two dark pixel lines come on top of the tip.
  const int unframed = CellDarkPixels(15);
  EXPECT_EQ(unframed, 15 * 15) << "the 15-pixel square's cell";
  ChooseBrush(15);
  WaitUntil([&] { return CellDarkPixels(15) != unframed; }, 2000);
  EXPECT_EQ(CellDarkPixels(15), 15 * 15 + 4 * 2 * 33) << "the chosen cell is not framed";
  ShotOptions("brushes-palette");

  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  GrPortPtr square;
  GraphicPort::NewOffscreen(square, Rect{0, 0, 15, 15}, kTipPixelFormat, 0, 1);
  {
    StLockPxls lock(square, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < 15; ++y)
      std::fill(base + y * square->GetRowBytes(), base + y * square->GetRowBytes() + 15,
                UInt8(255));
  }
  const UInt8 black[3] = {0, 0, 0};
  const int rows[3] = {150, 180, 210};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "stroke " << round + 1);
    if (round > 0) ChooseBrush(15);  // a click far from the canvas just before the stroke
    const Pixels base = Canvas();
    const std::vector<POINT> taken = DragRow(40, 240, rows[round]);
    ASSERT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
    // The palette brush's spacing, 15 percent. The program's press and last moves can be off by
    // a row and by more than two pixels along it, which the hard square's edges show: the
    // strongest replay reaches four pixels past either end and is laid again a row up and down.
    // The weakest ends a drag step short: under Wine the X server's late echo of the move before
    // the last can be the newest move the program takes before the release.
    std::vector<POINT> shorter = Shortened(taken);
    shorter.back().x -= 6;
    const Pixels once = ReplayWith(kToolBrush, base, LivePoints(kToolBrush, shorter), square, 15);
    std::vector<POINT> longer = taken;
    longer.insert(longer.begin(), POINT{taken.front().x - 2, taken.front().y});
    longer.push_back(POINT{taken.back().x + 2, taken.back().y});
    Pixels often = base;
    for (int dy : {0, -1, 1}) {
      std::vector<POINT> shifted = OverAgain(longer);
      for (POINT& p : shifted) p.y += dy;
      often = ReplayWith(kToolBrush, often, LivePoints(kToolBrush, shifted), square, 15);
    }
    Pixels painted = Canvas();
    WaitUntil(
        [&] {
          painted = Canvas();
          return CheckStroke(painted, once, often, black, 4).outside == 0;
        },
        5000);
    const StrokeCheck check = CheckStroke(painted, once, often, black, 4);
    EXPECT_EQ(check.outside, 0) << check.first;
    // Full cover across the square's 15 rows in the middle of the drag.
    int full = 0;
    for (int y = rows[round] - 7; y <= rows[round] + 7; ++y)
      full += painted[(size_t(y) * kW + 140) * 4] == 0;
    EXPECT_GE(full, 14) << "the stroke is not the 15-pixel square's";
  }
  Shot("brushes-strokes");
  const Pixels strokes = Canvas();

  PickTool(2, 3);  // the line
  const std::vector<POINT> taken = DragRow(40, 240, 125, "line-dragging");
  const int x0 = taken.front().x, x1 = taken.back().x, y = taken.front().y;
  ASSERT_GT(x1 - x0, 150) << "the drag was too short";
  // While the button was down: the ground inverted along the row, nothing painted yet.
  int lineWrong = 0;
  for (int x = x0 + 2; x <= x1 - 2; ++x) {
    const UInt8* g = &mHeld[(size_t(y) * kW + x) * 4];
    if (g[0] != 255 - kGround[0] || g[1] != 255 - kGround[1] || g[2] != 255 - kGround[2])
      ++lineWrong;
  }
  EXPECT_EQ(lineWrong, 0) << "pixels of the drag's line not inverted while the button was down";
  Pixels line = WaitForCanvas([](const Pixels& p) { return p[(size_t(125) * kW + 140) * 4] == 0; });
  Shot("line");
  // One pixel row in the first colour, black, from the press to the release (each may be two
  // pixels off where the pointer was read); every other pixel as before.
  int wrong = 0;
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) {
      const UInt8* g = &line[(size_t(py) * kW + px) * 4];
      const UInt8* o = &strokes[(size_t(py) * kW + px) * 4];
      const bool onLine = py == y && px >= x0 + 2 && px <= x1 - 2;
      const bool maybe = py == y && px >= x0 - 2 && px <= x1 + 2;
      const bool ok = onLine  ? g[0] == 0 && g[1] == 0 && g[2] == 0
                      : maybe ? true
                              : g[0] == o[0] && g[1] == o[1] && g[2] == o[2];
      if (!ok && wrong++ == 0)
        ADD_FAILURE() << "line at (" << px << ", " << py << "): " << int(g[2]) << " " << int(g[1])
                      << " " << int(g[0]) << (onLine ? ", expected black" : ", expected as before")
                      << " (press at x " << x0 << ", release at x " << x1 << ")";
    }
  EXPECT_EQ(wrong, 0) << "pixels off the line";
  Chord({VK_CONTROL, 'Z'});
  Pixels undone = Canvas();
  WaitUntil(
      [&] {
        undone = Canvas();
        return CountDifferences(undone, strokes, nullptr) == 0;
      },
      5000);
  EXPECT_EQ(CountDifferences(undone, strokes, &why), 0) << "after Ctrl+Z of the line: " << why;

  // The brush control, opened above the brushes, shows the palette brush's numbers: size 15,
  // feather 100 (its hardness is 0), spacing 15.
  RECT before;
  GetWindowRect(mOptions, &before);
  RECT now = before;
  for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < 55; ++attempt) {
    ClickWhenThere(InOptions(10, 160 + 8));  // on its triangle
    WaitUntil(
        [&] {
          GetWindowRect(mOptions, &now);
          return now.bottom - before.bottom >= 55;
        },
        2000);
  }
  ASSERT_GE(now.bottom - before.bottom, 55) << "the brush control section did not open";
  // The size field sits at (354, 4) of the palette; feather and spacing at (56, 6) and (56, 30)
  // of the section, which starts at 176.
  EXPECT_EQ(EditTextAt(354 + 10, 4 + 9), "15") << "size";
  EXPECT_EQ(EditTextAt(56 + 10, 176 + 6 + 9), "100") << "feather";
  EXPECT_EQ(EditTextAt(56 + 10, 176 + 30 + 9), "15") << "spacing";
  ShotOptions("brush-control");
}

// The fill tools' frame with its number in a corner square (blue 60 per frame), far from the
// strokes, so that the canvas shows which frame it is on.
constexpr int kMarkSide = 8;
std::vector<UInt8> NumberedFramePixels(int width, int height, int frame) {
  std::vector<UInt8> pixels = FillToolPixels(width, height, frame);
  for (int y = height - kMarkSide; y < height; ++y)
    for (int x = 0; x < kMarkSide; ++x) {
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = UInt8(frame * 60), p[1] = 0, p[2] = 0;
    }
  return pixels;
}
int ShownFrame(const Pixels& p) { return (p[(size_t(kH - 4) * kW + 4) * 4] + 30) / 60; }
// The canvas without its frame number.
Pixels Unnumbered(Pixels p) {
  for (int y = kH - kMarkSide; y < kH; ++y)
    for (int x = 0; x < kMarkSide; ++x) std::fill_n(&p[(size_t(y) * kW + x) * 4], 3, UInt8(0));
  return p;
}

class StrokeRecordingUnderWine : public BrushesUnderWine {
 protected:
  FramePicture Picture() const override { return NumberedFramePixels; }
  int Frames() const override { return 3; }
  // The canvas once it shows frame `frame` looking like `want` (its number aside), or as it is
  // after a few seconds.
  Pixels WaitForFrame(int frame, const Pixels& want, int tries = 40) {
    Pixels now;
    WaitUntil(
        [&] {
          now = Canvas();
          return ShownFrame(now) == frame &&
                 CountDifferences(Unnumbered(now), Unnumbered(want), nullptr) == 0;
        },
        DWORD(tries) * 250);
    return now;
  }
  // Page Down to the next frame (past the last: the first); a lost key is pressed again.
  void NextFrame(int expected) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      Chord({VK_NEXT});
      Pixels now = Canvas();
      WaitUntil(
          [&] {
            now = Canvas();
            return ShownFrame(now) == expected;
          },
          3000);
      if (ShownFrame(now) == expected) return;
    }
    ADD_FAILURE() << "Page Down did not go to frame " << expected;
  }
  // An item of the recording strip's menu (at (66, 26) of the palette), counted from its end:
  // 1 "Wiggle Settings...", 2 "Append...", 3 "Load...", 4 "Save...".
  void StrokeMenu(int fromEnd) {
    auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu);
    };
    bool open = false;
    for (int tries = 0; tries < 3 && !open; ++tries) {
      ClickWhenThere(InOptions(66 + 46, 26 + 10));
      open = WaitFor([&] { return menuOpen() ? mOptions : nullptr; }, 3000) != nullptr;
    }
    ASSERT_TRUE(open) << "the strip's menu did not open";
    RECT r;
    GetWindowRect(mOptions, &r);
    r.bottom += 120;
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/painttools-strokes-menu.png", r));
    for (int i = 0; i < fromEnd; ++i) Chord({VK_UP});
    Chord({VK_RETURN});
  }
  // Shift+R until the strip's "Record" box shows `on`.
  void SetRecording(bool on) {
    const int x = 4 + 10, y = 26 + 9;
    Chord({VK_SHIFT, 'R'});
    WaitUntil([&] { return Checked(x, y) == on; }, 2000);
    EXPECT_EQ(Checked(x, y), on) << "Shift+R: the Record box";
  }
  // Shift+P paints `painted` on the frame shown; Ctrl+Z brings `original` back.
  void ShiftPPaints(int frame, const Pixels& painted, const Pixels& original, const char* shot) {
    Chord({VK_SHIFT, 'P'});
    ExpectFrame(frame, painted, "Shift+P");
    Shot(shot);
    Chord({VK_CONTROL, 'Z'});
    ExpectFrame(frame, original, "Ctrl+Z of Shift+P");
  }
  // The menu's Save... (4) or Load... (3), its file dialog answered with the path.
  testing::AssertionResult StrokeFileFromMenu(int fromEnd, const std::string& path) {
    StrokeMenu(fromEnd);
    HWND box = WaitForQuestion(mVistrel, 10000);
    if (box == nullptr) return testing::AssertionFailure() << "no file dialog for " << path;
    if (!AnswerFileDialog(box, path))
      return testing::AssertionFailure() << "the file dialog stayed for " << path;
    return testing::AssertionSuccess();
  }
  void ExpectFrame(int frame, const Pixels& want, const char* what) {
    std::string why;
    const Pixels now = WaitForFrame(frame, want);
    EXPECT_EQ(ShownFrame(now), frame) << what;
    EXPECT_EQ(CountDifferences(Unnumbered(now), Unnumbered(want), &why), 0) << what << ": " << why;
  }
};

// Shift+R records a brush stroke on frame 1 (the "Record" box follows), which stays recorded after
// Ctrl+Z takes it off the frame; Shift+P paints it on frame 2 pixel for pixel as the live stroke
// was; the strip's "P" paints it on all three frames as one Ctrl+Z; "]" steps the brushes.
TEST_F(StrokeRecordingUnderWine, ShiftRRecordsShiftPAndTheRangeReplayAndTheBracketsStepBrushes) {
  const auto started = GetTickCount();
  std::string why;
  const Pixels original = Canvas();
  ASSERT_EQ(ShownFrame(original), 1);
  ASSERT_EQ(CountDifferences(original, mOriginal, &why), 0) << "before painting: " << why;
  const int recordX = 4 + 10, recordY = 26 + 9;  // the "Record" box
  ASSERT_EQ(LabelAt(recordX, recordY), "Record");
  EXPECT_FALSE(Checked(recordX, recordY));
  PickTool(1, 3);  // the brush
  SetRecording(true);
  DragRow(40, 240, 150);
  const Pixels painted = Canvas();
  ASSERT_GT(CountDifferences(painted, original, nullptr), 500) << "the stroke paints little";
  Shot("strokes-recorded");
  SetRecording(false);
  UndoToOriginal("recorded stroke");

  NextFrame(2);
  ShiftPPaints(2, painted, original, "strokes-frame-2");

  // "P" of the recording strip: every frame of the in/out range; the canvas comes back to frame 2.
  // The first click may only bring the palette forward: clicked again only while nothing shows.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ClickWhenThere(InOptions(52 + 11, 4 + 10));
    const Pixels now = WaitForFrame(2, painted, 12);
    if (CountDifferences(Unnumbered(now), Unnumbered(original), nullptr) != 0) break;
  }
  ExpectFrame(2, painted, "the range replay on frame 2");
  NextFrame(3);
  ExpectFrame(3, painted, "the range replay on frame 3");
  Shot("strokes-range-frame-3");
  NextFrame(1);
  ExpectFrame(1, painted, "the range replay on frame 1");
  Chord({VK_CONTROL, 'Z'});
  ExpectFrame(1, original, "one Ctrl+Z of the range replay on frame 1");
  for (int frame : {2, 3}) {
    NextFrame(frame);
    ExpectFrame(frame, original, "one Ctrl+Z of the range replay");
  }

  // "]" from the 15-pixel square (cell 15) frames the next cell; "[" comes back.
  OpenBrushesSection();
  if (HasFatalFailure()) return;
  const int unframed16 = CellDarkPixels(16);
  ChooseBrush(15);
  WaitUntil([&] { return CellDarkPixels(15) != 15 * 15; }, 2000);
  ASSERT_GT(CellDarkPixels(15), 15 * 15) << "cell 15 not chosen";
  Chord({VK_OEM_6});
  WaitUntil([&] { return CellDarkPixels(16) != unframed16; }, 2000);
  EXPECT_GT(CellDarkPixels(16), unframed16) << "] did not frame the next brush";
  EXPECT_EQ(CellDarkPixels(15), 15 * 15) << "] left the square framed";
  ShotOptions("strokes-next-brush");
  Chord({VK_OEM_4});
  WaitUntil([&] { return CellDarkPixels(15) != 15 * 15; }, 2000);
  EXPECT_GT(CellDarkPixels(15), 15 * 15) << "[ did not come back to the square";
  std::printf("stroke recording: %lu ms after the start\n", GetTickCount() - started);
}

// A clone stroke recorded on frame 1 paints frame 2 as it painted frame 1 (the frame's own
// pixels at the offset it was painted with); the strip's menu saves the list to a ".brs", the
// trash empties it, Load brings it back and it paints frame 3 alike; a damaged file is refused
// with the reader's words and leaves the list; the strip's "A" builds the stroke up over the
// frames; Wiggle Settings shows its dialog.
TEST_F(StrokeRecordingUnderWine, ACloneStrokeReplaysOnAnotherFrameAndItsBrsFileLoadsBack) {
  const auto started = GetTickCount();
  const std::string file = WorkFolder() + "\\strokes.brs", cut = WorkFolder() + "\\cut.brs";
  DeleteFileA(file.c_str());
  DeleteFileA(cut.c_str());
  std::string why;
  const Pixels original = Canvas();
  ASSERT_EQ(ShownFrame(original), 1);
  Chord({'C'});
  WaitUntil([&] { return LabelAt(kPaneX + 94, kPaneY + 37) == "Absolute"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 94, kPaneY + 37), "Absolute") << "the clone's pane";
  // The source on the purple square's lower half: the stroke along row 60 copies its edges. An
  // Alt the program did not see makes a plain click, which asks for the source: then again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    AltClickCanvas(190, 40);
    HWND asked = WaitFor([this] { return FindDialogOf(mVistrel); }, 1500);
    if (asked == nullptr) break;
    PostMessageA(asked, WM_COMMAND, IDOK, 0);
    WaitFor([this] { return FindDialogOf(mVistrel) == nullptr ? mFrame : nullptr; }, 5000);
  }
  ASSERT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  ASSERT_EQ(CountDifferences(Canvas(), original, &why), 0) << "the Alt+click painted: " << why;
  SetRecording(true);
  DragRow(40, 140, 60);
  const Pixels painted = WaitForCanvas([](const Pixels&) { return true; });
  ASSERT_GT(CountDifferences(painted, original, nullptr), 500) << "the clone paints little";
  Shot("strokes-clone");
  SetRecording(false);
  UndoToOriginal("clone stroke");
  NextFrame(2);
  ShiftPPaints(2, painted, original, "strokes-clone-frame-2");

  // Save...: the name typed without its extension.
  ASSERT_TRUE(StrokeFileFromMenu(4, WorkFolder() + "\\strokes"));
  ASSERT_NE(WaitFor(
                [&] {
                  return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES ? mFrame
                                                                                     : nullptr;
                },
                5000),
            nullptr)
      << file << " not written";
  // The trash: Shift+P then paints nothing. The first click may only bring the palette forward.
  ClickWhenThere(InOptions(4 + 11, 4 + 10));
  ClickWhenThere(InOptions(4 + 11, 4 + 10));
  Chord({VK_SHIFT, 'P'});
  WaitForProgramIdle(mVistrel, 5000);  // a playback would paint until it ends
  EXPECT_EQ(CountDifferences(Unnumbered(Canvas()), Unnumbered(original), &why), 0)
      << "Shift+P after the trash: " << why;

  // Load... puts the file's stroke back: it paints frame 3 as the live stroke painted frame 1.
  ASSERT_TRUE(StrokeFileFromMenu(3, file));
  NextFrame(3);
  ShiftPPaints(3, painted, original, "strokes-loaded-frame-3");

  // The file cut short inside its points: refused with the reader's words, the list kept.
  {
    HANDLE in = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    std::vector<char> bytes(size_t(GetFileSize(in, nullptr)));
    DWORD got = 0;
    ReadFile(in, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(in);
    ASSERT_GT(got, 40u);
    HANDLE out = CreateFileA(cut.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(out, bytes.data(), got - 10, &put, nullptr);
    CloseHandle(out);
  }
  ASSERT_TRUE(StrokeFileFromMenu(3, cut));
  HWND alert = WaitFor(
      [this] {
        HWND b = FindVisibleWindowOf(mVistrel, "#32770");
        return b != nullptr && ChildTexts(b).find("could not be loaded") != std::string::npos
                   ? b
                   : nullptr;
      },
      10000);
  ASSERT_NE(alert, nullptr) << "no word of the damaged file: "
                            << ChildTexts(FindDialogOf(mVistrel));
  Shot("strokes-damaged");
  EXPECT_NE(ChildTexts(alert).find("The brush strokes could not be loaded: recorded strokes: "
                                   "point count"),
            std::string::npos)
      << ChildTexts(alert);
  PostMessageA(alert, WM_COMMAND, IDOK, 0);
  WaitFor([&] { return IsWindowVisible(alert) ? nullptr : mFrame; }, 5000);
  ShiftPPaints(3, painted, original, "strokes-after-damaged");

  // The strip's "A": the stroke builds up over the three frames, whole on the last (where the
  // canvas stays), a part of it on the first; one Ctrl+Z takes all of it back.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ClickWhenThere(InOptions(76 + 11, 4 + 10));
    const Pixels now = WaitForFrame(3, painted, 12);
    if (CountDifferences(Unnumbered(now), Unnumbered(original), nullptr) != 0) break;
  }
  ExpectFrame(3, painted, "the progressive replay on frame 3");
  NextFrame(1);
  const Pixels part = Canvas();
  EXPECT_NE(CountDifferences(Unnumbered(part), Unnumbered(original), nullptr), 0)
      << "the progressive replay left frame 1";
  EXPECT_NE(CountDifferences(Unnumbered(part), Unnumbered(painted), nullptr), 0)
      << "the progressive replay painted all of the stroke on frame 1";
  Shot("strokes-progressive-frame-1");
  Chord({VK_CONTROL, 'Z'});
  ExpectFrame(1, original, "one Ctrl+Z of the progressive replay on frame 1");
  NextFrame(2);
  NextFrame(3);
  ExpectFrame(3, original, "one Ctrl+Z of the progressive replay on frame 3");

  // Wiggle Settings... opens its dialog; Escape cancels it.
  StrokeMenu(1);
  HWND wiggle = WaitFor(
      [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Wiggle Settings"); }, 10000);
  ASSERT_NE(wiggle, nullptr) << "no Wiggle Settings dialog";
  WaitForWindowToShow(wiggle);
  RECT r;
  GetWindowRect(wiggle, &r);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/painttools-strokes-wiggle.png", r));
  Chord({VK_ESCAPE});
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(wiggle) ? nullptr : mFrame; }, 5000), nullptr)
      << "Escape left the dialog open";
  std::printf("clone and stroke files: %lu ms after the start\n", GetTickCount() - started);
}

// The retouching tools' frame: each colour byte one of the inputs whose tone-table values are
// known, in bands four pixels wide (blue across, green down, red both ways), so that every pixel
// a dodge or burn fully covers has one exact answer and a clone's offset shows in every band.
constexpr int kTelling[12] = {0, 1, 16, 32, 64, 96, 100, 128, 160, 192, 224, 255};
// "dodge hilites" and "burn hilites" at those inputs.
constexpr int kDodgeHilites[12] = {0, 1, 31, 63, 127, 189, 197, 253, 255, 255, 255, 255};
constexpr int kBurnHilites[12] = {0, 1, 8, 16, 32, 48, 50, 64, 80, 95, 111, 127};

int TellingIndex(int v) {
  for (int i = 0; i < 12; ++i)
    if (kTelling[i] == v) return i;
  return -1;
}

// Frame 2's red bands are moved on by five: what the super clone copies from it tells the frames
// apart.
std::vector<UInt8> RetouchPixels(int width, int height, int frame) {
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      p[0] = UInt8(kTelling[(x / 4) % 12]);
      p[1] = UInt8(kTelling[(y / 4 + 5) % 12]);
      p[2] = UInt8(kTelling[(x / 4 + y / 4 + 9 + 5 * (frame - 1)) % 12]);
      p[3] = 255;
    }
  return pixels;
}

// The clone, dodge and burn on their frame: the tools chosen by their keys, the clone's source
// set with a real Alt+click, Burn chosen in its pane with a real click.
class RetouchToolsUnderWine : public ToolOptionsUnderWine {
 protected:
  FramePicture Picture() const override { return RetouchPixels; }
  std::string ShotName(const std::string& name) const override { return "retouch/" + name; }
  void SetUp() override {
    CreateDirectoryA((kPngFolder + "/retouch").c_str(), nullptr);
    ToolOptionsUnderWine::SetUp();
  }
  // Pixels inside a stroke along row y from x0 to x1 that the brush covers fully, each checked.
  // Answers the pixels that fail, the first described.
  template <typename Want>
  int CheckCovered(const Pixels& got, int x0, int x1, int y, Want want, std::string& first) {
    int wrong = 0;
    for (int v = y - 2; v <= y + 2; ++v)
      for (int h = x0 + 5; h <= x1 - 5; ++h) {
        const UInt8* g = &got[(size_t(v) * kW + h) * 4];
        UInt8 w[3];
        want(h, v, w);
        if (g[0] == w[0] && g[1] == w[1] && g[2] == w[2]) continue;
        if (wrong++ == 0) {
          char text[160];
          std::snprintf(text, sizeof text, "(%d, %d): %d %d %d, expected %d %d %d", h, v, g[2],
                        g[1], g[0], w[2], w[1], w[0]);
          first = text;
        }
      }
    return wrong;
  }
  // The rows well clear of a stroke along row y as they were.
  // The press the program took may be a pixel from the pointer's: the offset is the one within
  // two pixels of the expected under which the covered pixels of the stroke along row y all show
  // the original's at that offset, and there must be one.
  void ExpectClonedFrom(const Pixels& cloned, int x0, int x1, int y, int wantDx, int wantDy,
                        int& foundDx, int& foundDy) {
    int best = 1 << 30;
    std::string first;
    for (int dy = wantDy - 2; dy <= wantDy + 2; ++dy)
      for (int dx = wantDx - 2; dx <= wantDx + 2; ++dx) {
        std::string text;
        const int wrong = CheckCovered(
            cloned, x0, x1, y,
            [&](int h, int v, UInt8 w[3]) {
              for (int k = 0; k < 3; ++k) w[k] = mOriginal[(size_t(v + dy) * kW + h + dx) * 4 + k];
            },
            text);
        if (wrong < best) best = wrong, foundDx = dx, foundDy = dy, first = text;
      }
    EXPECT_EQ(best, 0) << "no offset near (" << wantDx << ", " << wantDy
                       << ") gives the cloned pixels; the nearest " << foundDx << ", " << foundDy
                       << " first off at " << first;
  }
  int ChangedBeside(const Pixels& got, int y) {
    int changed = 0;
    for (int v : {y - 9, y + 9})
      for (int h = 0; h < kW; ++h)
        for (int k = 0; k < 3; ++k)
          if (got[(size_t(v) * kW + h) * 4 + k] != mOriginal[(size_t(v) * kW + h) * 4 + k])
            ++changed;
    return changed;
  }
  // A stroke through a tone table: every fully covered byte the table's value of the original.
  void CheckToneStroke(const char* what, int y, const int table[12]) {
    const std::vector<POINT> taken = DragRow(40, 240, y);
    const int x0 = taken.front().x, x1 = taken.back().x;
    ASSERT_GT(x1 - x0, 150) << what << ": the drag was too short";
    const Pixels painted = WaitForCanvas([](const Pixels&) { return true; });
    Shot(what);
    std::string first;
    const int wrong = CheckCovered(
        painted, x0, x1, y,
        [&](int h, int v, UInt8 w[3]) {
          for (int k = 0; k < 3; ++k) {
            const int i = TellingIndex(mOriginal[(size_t(v) * kW + h) * 4 + k]);
            w[k] = UInt8(i < 0 ? 0 : table[i]);
          }
        },
        first);
    EXPECT_EQ(wrong, 0) << what << ": pixels off the table, first " << first;
    EXPECT_EQ(ChangedBeside(painted, y), 0) << what << ": bytes changed clear of the stroke";
    UndoToOriginal(what);
  }
};

TEST_F(RetouchToolsUnderWine, CloneFromAnAltClickedSourceThenDodgeAndBurnThroughTheirTables) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;

  // The clone before any source says so and paints nothing.
  Chord({'C'});
  WaitUntil([&] { return LabelAt(kPaneX + 94, kPaneY + 37) == "Absolute"; }, 2000);
  EXPECT_EQ(LabelAt(kPaneX + 94, kPaneY + 37), "Absolute") << "the clone's pane";
  ShotOptions("options-clone");
  ClickCanvas(100, 60);
  HWND box = WaitFor([this] { return FindDialogOf(mVistrel); }, 5000);
  ASSERT_NE(box, nullptr) << "no word of the missing source";
  EXPECT_NE(ChildTexts(box).find("Offset needs to be set before cloning"), std::string::npos)
      << ChildTexts(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  WaitFor([this] { return FindDialogOf(mVistrel) == nullptr ? mFrame : nullptr; }, 5000);
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "the click painted: " << why;

  // Alt+click sets the source at (200, 150) and paints nothing; the stroke along row 60 then
  // paints what lies at the offset from its press to the source.
  AltClickCanvas(200, 150);
  EXPECT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "the Alt+click painted: " << why;
  const std::vector<POINT> taken = DragRow(40, 140, 60, "clone-dragging");
  const int x0 = taken.front().x, x1 = taken.back().x;
  ASSERT_GT(x1 - x0, 80) << "the drag was too short";
  const Pixels cloned = WaitForCanvas([](const Pixels&) { return true; });
  Shot("clone");
  int foundDx = 0, foundDy = 0;
  ExpectClonedFrom(cloned, x0, x1, 60, 200 - x0, 150 - 60, foundDx, foundDy);
  EXPECT_EQ(ChangedBeside(cloned, 60), 0) << "bytes changed clear of the clone stroke";
  // While the button was down the cross stood over the source of the last point: its across
  // arm is the original inverted on row 60 + dy about x1 + dx.
  int crossed = 0;
  const int sy = 60 + foundDy, sx = x1 + foundDx;
  for (int h = std::max(0, sx - 8); h <= std::min(kW - 1, sx + 8); ++h) {
    const UInt8* g = &mHeld[(size_t(sy) * kW + h) * 4];
    const UInt8* o = &mOriginal[(size_t(sy) * kW + h) * 4];
    if (g[0] == 255 - o[0] && g[1] == 255 - o[1] && g[2] == 255 - o[2]) ++crossed;
  }
  EXPECT_GE(crossed, 9) << "the source cross at (" << sx << ", " << sy << ") while painting";
  EXPECT_EQ(CountDifferences(cloned, mHeld, nullptr) > 0, true) << "the cross left with the stroke";
  UndoToOriginal("clone");

  // Dodge (the default, "Hilights") along row 120, then Burn chosen in the pane along row 180.
  Chord({'J'});
  WaitUntil([&] { return LabelAt(kPaneX + 6 + 20, kPaneY + 11) == "Dodge"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 6 + 20, kPaneY + 11), "Dodge") << "the dodge/burn pane";
  CheckToneStroke("dodge", 120, kDodgeHilites);
  SetButton(kPaneX + 70 + 20, kPaneY + 2 + 9, true, "Burn");
  WaitUntil([&] { return LabelAt(kPaneX + 110 + 30, kPaneY + 52 + 9) == "Burn Alpha"; }, 2000);
  EXPECT_EQ(LabelAt(kPaneX + 110 + 30, kPaneY + 52 + 9), "Burn Alpha");
  ShotOptions("options-burn");
  CheckToneStroke("burn", 180, kBurnHilites);

  // Blur along row 60 and, chosen in its pane, Sharpen along row 180: each changes the bands
  // under it (sharpening away from the blur's mean) and nothing clear of it.
  Chord({'R'});
  WaitUntil([&] { return LabelAt(kPaneX + 6 + 20, kPaneY + 11) == "Blur"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 6 + 20, kPaneY + 11), "Blur") << "the blur/sharpen pane";
  for (const auto& [what, y] : {std::pair<const char*, int>{"blur", 60}, {"sharpen", 180}}) {
    if (std::string(what) == "sharpen") {
      SetButton(kPaneX + 70 + 20, kPaneY + 2 + 9, true, "Sharpen");
      WaitUntil([&] { return LabelAt(kPaneX + 110 + 30, kPaneY + 52 + 9) == "Sharpen Alpha"; },
                2000);
      EXPECT_EQ(LabelAt(kPaneX + 110 + 30, kPaneY + 52 + 9), "Sharpen Alpha");
      ShotOptions("options-sharpen");
    }
    const std::vector<POINT> drag = DragRow(40, 240, y);
    const Pixels filtered = WaitForCanvas([](const Pixels&) { return true; });
    Shot(what);
    // The blur lowers the differences between neighbours under the stroke, the sharpen raises
    // them (both pixels of a pair fully covered: the rim's mix of filtered and original is not).
    int changed = 0;
    long before = 0, after = 0;
    for (int v = y - 2; v <= y + 2; ++v)
      for (int h = drag.front().x + 5; h <= drag.back().x - 5; ++h)
        for (int k = 0; k < 3; ++k) {
          const auto at = [&](const Pixels& p, int hh, int vv) {
            return int(p[(size_t(vv) * kW + hh) * 4 + k]);
          };
          if (at(filtered, h, v) != at(mOriginal, h, v)) ++changed;
          const int down = v < y + 2 ? 1 : 0, right = h < drag.back().x - 5 ? 1 : 0;
          before += std::abs(at(mOriginal, h + right, v) - at(mOriginal, h, v)) +
                    std::abs(at(mOriginal, h, v + down) - at(mOriginal, h, v));
          after += std::abs(at(filtered, h + right, v) - at(filtered, h, v)) +
                   std::abs(at(filtered, h, v + down) - at(filtered, h, v));
        }
    EXPECT_GT(changed, 200) << what << ": too few bytes changed under the stroke";
    if (std::string(what) == "sharpen")
      EXPECT_GT(after, before) << "sharpen: neighbours' differences did not grow";
    else
      EXPECT_LT(after, before) << "blur: neighbours' differences did not shrink";
    // Every fully covered pixel is the filter of the frame as the stroke found it, once, however
    // many dabs overlap there.
    const bool sharpen = std::string(what) == "sharpen";
    std::string first;
    const int wrong = CheckCovered(
        filtered, drag.front().x, drag.back().x, y,
        [&](int h, int v, UInt8 w[3]) {
          for (int k = 0; k < 3; ++k) {
            const auto o = [&](int hh, int vv) {
              return int(mOriginal[(size_t(vv) * kW + hh) * 4 + k]);
            };
            int sum = 0;
            for (int dv = -1; dv <= 1; ++dv)
              for (int dh = -1; dh <= 1; ++dh) sum += o(h + dh, v + dv);
            const int s = 5 * o(h, v) - o(h, v - 1) - o(h - 1, v) - o(h + 1, v) - o(h, v + 1);
            w[k] = UInt8(sharpen ? std::clamp(s, 0, 255) : sum / 9);
          }
        },
        first);
    EXPECT_EQ(wrong, 0) << what << ": pixels not the single filter of the original, first "
                        << first;
    EXPECT_EQ(ChangedBeside(filtered, y), 0) << what << ": bytes changed clear of the stroke";
    UndoToOriginal(what);
  }
}
// The super clone chosen by its key: a real Shift+Alt click picks the source and paints nothing,
// and a stroke along row 60 copies the frame from the offset of its press to the source; nothing
// clear of it changes. Then the eraser's, the smudge's, the eyedropper's and the hand's panes,
// each chosen by its key.
TEST_F(RetouchToolsUnderWine, SuperCloneFromAShiftAltClickedSourceAndTheNewToolPanes) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;
  Chord({'S'});
  WaitUntil([&] { return LabelAt(kPaneX + 6 + 60, kPaneY + 72 + 9) == "Obey Source Alpha"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 6 + 60, kPaneY + 72 + 9), "Obey Source Alpha")
      << "the super clone's pane";
  EXPECT_TRUE(Checked(kPaneX + 6 + 8, kPaneY + 72 + 9)) << "Obey Source Alpha on at first";
  EXPECT_EQ(LabelAt(kPaneX + 110 + 40, kPaneY + 28 + 9), "Clone Alpha");
  ShotOptions("options-superclone");
  // A stroke before any source paints nothing.
  DragRow(40, 100, 200);
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "painted without a source: " << why;
  AltClickCanvas(200, 150, true);
  EXPECT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0)
      << "the Shift+Alt click painted: " << why;
  const std::vector<POINT> taken = DragRow(40, 140, 60, "superclone-dragging");
  const int x0 = taken.front().x, x1 = taken.back().x;
  ASSERT_GT(x1 - x0, 80) << "the drag was too short";
  const Pixels cloned = WaitForCanvas([](const Pixels&) { return true; });
  Shot("superclone");
  EXPECT_GT(CountDifferences(cloned, mOriginal, nullptr), 500) << "the stroke painted little";
  int foundDx = 0, foundDy = 0;
  ExpectClonedFrom(cloned, x0, x1, 60, 200 - x0, 150 - 60, foundDx, foundDy);
  EXPECT_EQ(ChangedBeside(cloned, 60), 0) << "bytes changed clear of the super clone stroke";
  UndoToOriginal("super clone");

  // A brush stroke along row 120, then the eraser set to "To Saved" in its pane along the same
  // row: under it the frame shows its footage again.
  Chord({'B'});
  DragRow(40, 240, 120);
  const Pixels brushed = WaitForCanvas([](const Pixels&) { return true; });
  EXPECT_GT(CountDifferences(brushed, mOriginal, nullptr), 1000) << "the brush painted little";
  Chord({'E'});
  WaitUntil([&] { return LabelAt(kPaneX + 6 + 108 + 40, kPaneY + 28 + 9) == "To Saved"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 6 + 108 + 40, kPaneY + 28 + 9), "To Saved") << "the eraser's pane";
  SetButton(kPaneX + 6 + 108 + 8, kPaneY + 28 + 9, true, "To Saved");
  ShotOptions("options-eraser-to-saved");
  const std::vector<POINT> erase = DragRow(20, 260, 120);
  const Pixels restored = WaitForCanvas([](const Pixels&) { return true; });
  Shot("eraser-to-saved");
  std::string first;
  const int wrong = CheckCovered(
      restored, erase.front().x, erase.back().x, 120,
      [&](int h, int v, UInt8 w[3]) {
        for (int k = 0; k < 3; ++k) w[k] = mOriginal[(size_t(v) * kW + h) * 4 + k];
      },
      first);
  EXPECT_EQ(wrong, 0) << "pixels not back to the footage under the eraser, first " << first;
  EXPECT_EQ(ChangedBeside(restored, 120), 0) << "bytes changed clear of the eraser stroke";

  struct Pane {
    char key;
    int x, y;  // a native control of the pane (palette coordinates), or -1
    const char* label;
    const char* shot;
  } panes[] = {{'E', kPaneX + 6 + 50, kPaneY + 28 + 9, "To Background", "options-eraser"},
               {'U', kPaneX + 110 + 50, kPaneY + 28 + 9, "Smudge Alpha", "options-smudge"},
               {'I', -1, -1, "", "options-eyedropper"},
               {'H', -1, -1, "", "options-hand"}};
  for (const Pane& pane : panes) {
    Chord({WORD(pane.key)});
    if (pane.x >= 0) {
      WaitUntil([&] { return LabelAt(pane.x, pane.y) == pane.label; }, 2000);
      EXPECT_EQ(LabelAt(pane.x, pane.y), pane.label) << pane.shot;
    } else {
      // Nothing but hidden controls or a caption: no check box of another pane shows there.
      WaitUntil([&] { return LabelAt(kPaneX + 104 + 14, kPaneY + 4 + 9) != "Size"; }, 2000);
      EXPECT_NE(LabelAt(kPaneX + 104 + 14, kPaneY + 4 + 9), "Size") << pane.shot;
      WaitForProgramIdle(mVistrel, 2000);
    }
    ShotOptions(pane.shot);
    if (pane.key == 'U') SmudgeOnTheFirstField();
  }

  // The Super Clone palette, opened with its keys: row 2 made the master with a real click on its
  // button and its offset set to (30, 10), row 1's frame to 2, in the Clone Source dialogs opened
  // by clicks on the captions. Every row names the one clip, so row 1's frame settings are the
  // master's too: a stroke on frame 1 copies frame 2 from (30, 10) away.
  Chord({'S'});
  Chord({VK_CONTROL, VK_MENU, VK_F6});
  LeaveMenuMode();
  HWND palette =
      WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Super Clone"); }, 10000);
  ASSERT_NE(palette, nullptr) << "Ctrl+Alt+F6 showed no Super Clone palette";
  SetWindowPos(palette, nullptr, 640, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitForWindowToShow(palette);
  const auto inPalette = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(palette, &p);
    return p;
  };
  // The master buttons are drawn picture buttons (30 x 18 at 4, 25 + 22 a row), read off the
  // screen: made topmost and back first, since under Wine without a window manager the frame can
  // cover the palette on the screen while the palette is above it in the windows' order.
  const auto masterPressed = [palette](int row) {
    for (HWND order : {HWND_TOPMOST, HWND_NOTOPMOST})
      SetWindowPos(palette, order, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return PictureButtonPressed(palette, 4, 25 + 22 * row, 30, 18);
  };
  for (int attempt = 0; attempt < 3 && !masterPressed(1); ++attempt) {
    ClickWhenThere(inPalette(19, 56));
    WaitUntil([&] { return masterPressed(1); }, 1000);
  }
  ASSERT_TRUE(masterPressed(1)) << "source 2 is not the master";
  EXPECT_FALSE(masterPressed(0)) << "source 1 still on";
  const auto cloneSource = [this] {
    return FindVisibleWindowOf(mVistrel, "LDialogClass", "Clone Source");
  };
  const auto dialogFrom = [&](POINT caption, const char* what) -> HWND {
    HWND box = nullptr;
    for (int attempt = 0; attempt < 3 && box == nullptr; ++attempt) {
      ClickWhenThere(inPalette(caption.x, caption.y));
      box = WaitFor(cloneSource, 4000);
    }
    EXPECT_NE(box, nullptr) << "no Clone Source dialog for the " << what;
    return box;
  };
  const auto answer = [&](HWND box, const char* radio) {
    if (HWND button = VisibleChildTitled(box, radio)) ClickWindow(button);
    WaitForWindowToTake(box);
    ClickWindow(VisibleChildTitled(box, "OK"));
    WaitFor([&] { return cloneSource() == nullptr ? mFrame : nullptr; }, 5000);
  };
  HWND frameBox = dialogFrom(POINT{200, 34}, "frame");
  ASSERT_NE(frameBox, nullptr);
  char title[64] = {};
  GetWindowTextA(frameBox, title, sizeof title);
  EXPECT_STREQ(title, "Clone Source");
  HWND frameField = WaitForField(frameBox, "1");
  ASSERT_NE(frameField, nullptr) << "the frame field shows not frame 1: " << FieldTexts(frameBox);
  EXPECT_NE(VisibleChildTitled(frameBox, "Relative to Source Clip"), nullptr);
  Retype(frameField, "2");
  {
    RECT r;
    GetWindowRect(frameBox, &r);
    EXPECT_TRUE(
        pngshot::SaveScreenAreaPng(kPngFolder + "/" + ShotName("superclone-frame") + ".png", r));
  }
  answer(frameBox, "Absolute");
  HWND offsetBox = dialogFrom(POINT{241, 56}, "offset");
  ASSERT_NE(offsetBox, nullptr);
  HWND xField = EditAt(offsetBox, POINT{34, 10}), yField = EditAt(offsetBox, POINT{146, 10});
  ASSERT_NE(xField, nullptr) << FieldTexts(offsetBox);
  ASSERT_NE(yField, nullptr) << FieldTexts(offsetBox);
  Retype(xField, "30");
  Retype(yField, "10");
  answer(offsetBox, "Absolute");

  const Pixels beforeStroke = Canvas();
  const std::vector<POINT> fromTwo = DragRow(40, 140, 60);
  const Pixels copied = WaitForCanvas([](const Pixels&) { return true; });
  Shot("superclone-from-frame-2");  // the palette beside the stroke
  const Pixels frame1 = mOriginal;
  mOriginal = RetouchPixels(kW, kH, 2);
  int dx = 0, dy = 0;
  ExpectClonedFrom(copied, fromTwo.front().x, fromTwo.back().x, 60, 30, 10, dx, dy);
  EXPECT_EQ(dx, 30);
  EXPECT_EQ(dy, 10);
  mOriginal = frame1;
  EXPECT_EQ(ChangedBeside(copied, 60), 0) << "bytes changed clear of the stroke from frame 2";
  UndoTo(beforeStroke, "super clone from frame 2");

  // "Display Source Overlay" with a real click: the canvas shows over each pixel what the stroke
  // would copy there (frame 2 from (30, 10) away) at 25 % (weight 64 of 255); off, as it was.
  const POINT overlayBox{4 + 8, 114 + 9};
  HWND overlay = ChildWindowFromPointEx(palette, overlayBox, CWP_SKIPINVISIBLE);
  ASSERT_NE(overlay, palette) << "no overlay check box";
  const auto setOverlay = [&](bool on) {
    const auto isOn = [&] { return SendMessageA(overlay, BM_GETCHECK, 0, 0) == BST_CHECKED; };
    for (int attempt = 0; attempt < 3 && isOn() != on; ++attempt) {
      ClickWhenThere(inPalette(overlayBox.x, overlayBox.y));
      WaitUntil([&] { return isOn() == on; }, 1000);
    }
    EXPECT_EQ(isOn(), on) << "Display Source Overlay";
  };
  const Pixels frame2 = RetouchPixels(kW, kH, 2);
  // Bytes off frame 2 laid over from (dx, dy) away at weight 64, or in gray mode inverted at 128.
  const auto offOverlayAt = [&](const Pixels& shown, int dx, int dy, bool gray) {
    int off = 0;
    for (int y = 0; y < kH - dy; ++y)
      for (int x = 0; x < kW - dx; ++x)
        for (int k = 0; k < 3; ++k) {
          const int q = beforeStroke[(size_t(y) * kW + x) * 4 + k];
          int p = frame2[(size_t(y + dy) * kW + x + dx) * 4 + k];
          if (gray) p = 255 - p;
          const int w = gray ? 128 : 64;
          if (std::abs(shown[(size_t(y) * kW + x) * 4 + k] - (q + (p - q) * w / 255)) > 1) ++off;
        }
    return off;
  };
  const auto offOverlay = [&](const Pixels& shown) { return offOverlayAt(shown, 30, 10, false); };
  const auto shownOverlay = [&](int dx, int dy, bool gray) {
    Pixels shown = Canvas();
    WaitUntil(
        [&] {
          shown = Canvas();
          return offOverlayAt(shown, dx, dy, gray) == 0;
        },
        5000);
    return shown;
  };
  const auto shotPalette = [&](const std::string& name) {
    RECT r;
    GetWindowRect(palette, &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/" + ShotName(name) + ".png", r));
  };
  setOverlay(true);
  Pixels overlaid = Canvas();
  WaitUntil(
      [&] {
        overlaid = Canvas();
        return offOverlay(overlaid) == 0;
      },
      5000);
  Shot("superclone-overlay");
  EXPECT_EQ(offOverlay(overlaid), 0) << "bytes off the overlay of frame 2 at 25 %";

  // F1 and F2 pressed over the canvas make rows 1 and 2 the master, as their buttons do.
  const auto isChecked = [](HWND button) {
    return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  ArriveAt(OnCanvas(150, 150));
  for (const auto& [key, on, off] :
       {std::tuple<WORD, int, int>{VK_F1, 0, 1}, std::tuple<WORD, int, int>{VK_F2, 1, 0}}) {
    Chord({key});
    WaitUntil([&, on = on] { return masterPressed(on); }, 2000);
    EXPECT_TRUE(masterPressed(on)) << "F" << (key - VK_F1 + 1) << " left its row's button off";
    EXPECT_FALSE(masterPressed(off))
        << "F" << (key - VK_F1 + 1) << " left the other row's button on";
  }
  shotPalette("superclone-f2");

  // "Gray overlay mode" with a real click on its drawn toggle (18 x 18 at 275, 113): frame 2
  // inverted at half, gray where it matches.
  const POINT grayBox{275 + 9, 113 + 9};
  const auto grayDown = [&] {
    for (HWND order : {HWND_TOPMOST, HWND_NOTOPMOST})
      SetWindowPos(palette, order, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return IconToggleDown(palette, 275, 113);
  };
  const auto setGray = [&](bool on) {
    for (int attempt = 0; attempt < 3 && grayDown() != on; ++attempt) {
      ClickWhenThere(inPalette(grayBox.x, grayBox.y));
      WaitUntil([&] { return grayDown() == on; }, 1000);
    }
    EXPECT_EQ(grayDown(), on) << "Gray overlay mode";
  };
  setGray(true);
  EXPECT_EQ(offOverlayAt(shownOverlay(30, 10, true), 30, 10, true), 0)
      << "bytes off frame 2 inverted at half";
  Shot("superclone-gray");
  setGray(false);

  // Alt+O over the canvas hides the overlay and shows it again, the box following; Right moves
  // the source with the key (the offset one less, as under the drag), Left back.
  ArriveAt(OnCanvas(150, 150));
  const auto altO = [&](bool on) {
    Chord({VK_MENU, 'O'});
    LeaveMenuMode();
    WaitUntil([&] { return isChecked(overlay) == on; }, 2000);
    EXPECT_EQ(isChecked(overlay), on) << "the box did not follow Alt+O";
  };
  altO(false);
  Pixels hidden = Canvas();
  WaitUntil(
      [&] {
        hidden = Canvas();
        return CountDifferences(hidden, beforeStroke, nullptr) == 0;
      },
      5000);
  EXPECT_EQ(CountDifferences(hidden, beforeStroke, &why), 0) << "Alt+O left the overlay: " << why;
  altO(true);
  EXPECT_EQ(offOverlayAt(shownOverlay(30, 10, false), 30, 10, false), 0)
      << "the second Alt+O showed no overlay";
  Chord({VK_RIGHT});
  EXPECT_EQ(offOverlayAt(shownOverlay(29, 10, false), 29, 10, false), 0)
      << "the overlay did not move with Right";
  Shot("superclone-arrow-right");
  shotPalette("superclone-arrow-right-palette");
  Chord({VK_LEFT});
  EXPECT_EQ(offOverlayAt(shownOverlay(30, 10, false), 30, 10, false), 0)
      << "Left did not take the overlay back";

  // A real Shift+Alt drag 10 left and 5 up moves the offset to (40, 15): the overlay follows the
  // pointer while the button is down and stays there, and the Clone Source dialog shows it.
  {
    const POINT from = OnCanvas(150, 100), to = OnCanvas(140, 95);
    // The clip window brought forward by a click on its title first: a press that activates it
    // from the palette reaches the tool without the keys. The press then goes without a move, as
    // AltClickCanvas's: under Wine a move lets go of the keys held before it, and the tool reads
    // Shift and Alt at the press.
    RECT title{};
    GetWindowRect(mWindow, &title);
    ClickWhenThere(POINT{title.left + 150, title.top + 8});
    ArriveForPressWithoutPoint(from);
    HeldKey shift(VK_SHIFT), alt(VK_MENU);
    WaitForWindowToTake(mWindow);  // the held keys taken before the press
    POINT pressedAt{};
    GetCursorPos(&pressedAt);
    INPUT press{};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &press, sizeof press);
    Sleep(600);  // the press held before the first move
    for (int i = 1; i <= 5; ++i)
      MouseAt(POINT{from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5});
    Sleep(600);  // the pointer holds still at the drag's end while the button stays down
    // The desktop's thread takes the moves' crossings late under load, each putting the
    // wineserver's pointer (and the overlay, which follows the moves) back where its move began:
    // once the desktop has answered, the pointer is held at the end until it stays there.
    WaitForMovesTaken(TakerOf(mWindow));
    SettleAt(to);
    WaitForProgramIdle(mVistrel, 2000);
    // A loaded program redraws the overlay late: the button stays down until it shows or 10 s
    // pass. The program follows the moves its queue holds, and a crossing taken later still can
    // leave there a move back to an earlier step while the wineserver's pointer stands at the end
    // (seen: the overlay a step short, the pointer read at the end): the pointer is then moved a
    // pixel aside and back, two moves the overlay must follow.
    Pixels held = ScreenPixels(mWindow);
    POINT heldAt{};
    int movedAgain = 0;
    const DWORD start = GetTickCount();
    WaitUntil(
        [&] {
          GetCursorPos(&heldAt);
          held = ScreenPixels(mWindow);
          if (offOverlayAt(held, 40, 15, false) == 0) return true;
          if (GetTickCount() - start >= 2000 * DWORD(movedAgain + 1)) {
            MouseAt(POINT{to.x + 1, to.y});
            MouseAt(to);
            WaitForMovesTaken(TakerOf(mWindow));
            SettleAt(to);
            ++movedAgain;
          }
          return false;
        },
        10000);
    if (movedAgain != 0) std::printf("the drag's end was moved to again %d times\n", movedAgain);
    Shot("superclone-offset-dragging");
    MouseAt(to, MOUSEEVENTF_LEFTUP);
    WaitForProgramIdle(mVistrel);
    alt.Release();
    shift.Release();
    LeaveMenuMode();
    EXPECT_EQ(offOverlayAt(held, 40, 15, false), 0)
        << "the overlay did not follow the drag pressed at (" << pressedAt.x - from.x << ", "
        << pressedAt.y - from.y << ") from its start, the pointer at (" << heldAt.x - to.x << ", "
        << heldAt.y - to.y << ") from its end";
  }
  EXPECT_EQ(offOverlayAt(shownOverlay(40, 15, false), 40, 15, false), 0)
      << "bytes off the overlay from (40, 15) after the drag";
  shotPalette("superclone-offset-dragged");
  HWND dragged = dialogFrom(POINT{241, 56}, "offset after the drag");
  ASSERT_NE(dragged, nullptr);
  EXPECT_NE(WaitForField(dragged, "40"), nullptr) << FieldTexts(dragged);
  EXPECT_NE(WaitForField(dragged, "15"), nullptr) << FieldTexts(dragged);
  ClickWindow(VisibleChildTitled(dragged, "Cancel"));
  WaitFor([&] { return cloneSource() == nullptr ? mFrame : nullptr; }, 5000);
  setOverlay(false);
  Pixels plain = Canvas();
  WaitUntil(
      [&] {
        plain = Canvas();
        return CountDifferences(plain, beforeStroke, nullptr) == 0;
      },
      5000);
  EXPECT_EQ(CountDifferences(plain, beforeStroke, &why), 0) << "the overlay stayed: " << why;
  // Shift and Alt held over the canvas show the overlay with its box off; let go, it goes.
  ArriveAt(OnCanvas(150, 100));
  {
    HeldKey shift(VK_SHIFT), alt(VK_MENU);
    EXPECT_EQ(offOverlayAt(shownOverlay(40, 15, false), 40, 15, false), 0)
        << "no overlay while Shift and Alt are held";
    Shot("superclone-shift-alt-held");
    alt.Release();
  }
  LeaveMenuMode();
  plain = Canvas();
  WaitUntil(
      [&] {
        plain = Canvas();
        return CountDifferences(plain, beforeStroke, nullptr) == 0;
      },
      5000);
  EXPECT_EQ(CountDifferences(plain, beforeStroke, &why), 0)
      << "the overlay outlived the keys: " << why;
  Chord({VK_CONTROL, VK_MENU, VK_F6});
  LeaveMenuMode();
}

// A smooth left-to-right and top-to-bottom background with a thin dark vertical wire down
// column 160.
constexpr int kWireColumn = 160;
std::vector<UInt8> WirePixels(int width, int height, int) {
  std::vector<UInt8> pixels(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      UInt8* p = &pixels[(size_t(y) * width + x) * 4];
      const bool wire = x == kWireColumn;
      p[0] = UInt8(wire ? 20 : 60 + x / 2);
      p[1] = UInt8(wire ? 20 : 90 + y / 3);
      p[2] = UInt8(wire ? 20 : 200 - x / 3);
      p[3] = 255;
    }
  return pixels;
}

class WireRemovalUnderWine : public ToolOptionsUnderWine {
 protected:
  FramePicture Picture() const override { return WirePixels; }
  std::string ShotName(const std::string& name) const override { return "wire/" + name; }
  void SetUp() override {
    CreateDirectoryA((kPngFolder + "/wire").c_str(), nullptr);
    ToolOptionsUnderWine::SetUp();
  }
  // A real drag down a column: pressed, moved in small steps, released. Answers the positions
  // the pointer took, which must keep to one column and go one way.
  std::vector<POINT> DragColumn(int x, int y0, int y1) {
    const POINT from = OnCanvas(x, y0);
    // The pointer comes down the column itself: a press Wine delivers at a stale place then still
    // lies in the column, and the stroke's first dabs stay upright however late the program polls.
    const POINT above = OnCanvas(x, y0 - 4);
    MoveMouse(above.x, above.y);
    Sleep(150);  // the pointer holds still above the column before it comes down
    MoveMouse(from.x, from.y);
    Pointer(from);
    Sleep(400);  // the pointer holds still before the press
    std::vector<POINT> taken{Pointer(from)};
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    Sleep(300);  // the press held before the first move
    for (int y = y0 + 6; y < y1; y += 6) {
      const POINT p = OnCanvas(x, y);
      MoveMouse(p.x, p.y);
      taken.push_back(Pointer(p));
    }
    const POINT to = OnCanvas(x, y1);
    MoveMouse(to.x, to.y);
    taken.push_back(Pointer(to));
    // The first reading may still be a pixel off the grid the moves land on.
    EXPECT_LE(std::abs(taken[0].x - taken.back().x), 1) << "the drag started off its column";
    for (size_t i = 1; i < taken.size(); ++i) {
      EXPECT_EQ(taken[i].x, taken.back().x) << "the drag left its column at step " << i;
      EXPECT_GE(taken[i].y, taken[i - 1].y) << "the drag turned back at step " << i;
    }
    Sleep(600);  // the pointer holds still at the drag's end while the button stays down
    Shot("dragging");
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    WaitForProgramIdle(mVistrel);
    return taken;
  }
  // The rows the stroke rebuilt: those where the wire is gone. Under Wine the press may arrive
  // with the first move rather than where the pointer was pressed, so the rows come from the
  // frame, held to lie within a step of the drag's ends.
  void StrokeRows(const Pixels& got, const std::vector<POINT>& taken, int& first, int& last) {
    first = -1, last = -1;
    for (int v = 0; v < kH; ++v)
      if (got[(size_t(v) * kW + kWireColumn) * 4] != 20) {
        if (first < 0) first = v;
        last = v;
      }
    EXPECT_LE(std::abs(first - taken.front().y), 6) << "the stroke's first row " << first;
    EXPECT_LE(std::abs(last - taken.back().y), 6) << "the stroke's last row " << last;
  }
};

// The wire-removal tool in its first state (Seam, Width 1, Degrees 90 from the stroke, Crossfade,
// no noise), dragged down the wire: every row of the stroke is rebuilt across the wire from its
// sides, so the wire is gone there; Ctrl+Z brings it back.
TEST_F(WireRemovalUnderWine, ASeamStrokeDownTheWireRemovesItAndUndoBringsItBack) {
  std::string why;
  ASSERT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "before painting: " << why;
  Chord({'Q'});
  WaitUntil([&] { return LabelAt(kPaneX + 6 + 68 + 20, kPaneY + 2 + 9) == "Seam"; }, 2000);
  ASSERT_EQ(LabelAt(kPaneX + 6 + 68 + 20, kPaneY + 2 + 9), "Seam") << "the wire removal's pane";
  EXPECT_EQ(LabelAt(kPaneX + 6 + 20, kPaneY + 2 + 9), "Restore");
  EXPECT_TRUE(Checked(kPaneX + 6 + 68 + 20, kPaneY + 2 + 9)) << "Seam is the first mode";
  EXPECT_EQ(LabelAt(kPaneX + 62 + 40, kPaneY + 21 + 10), "Crossfade");
  // In Seam mode Restore's frame offset is off, Seam's width on.
  HWND offset = ControlAt(kPaneX + 80 + 20, kPaneY + 62 + 9);
  HWND width = ControlAt(kPaneX + 204 + 13, kPaneY + 22 + 9);
  ASSERT_NE(offset, nullptr);
  ASSERT_NE(width, nullptr);
  EXPECT_FALSE(IsWindowEnabled(offset)) << "Frame Offset enabled in Seam mode";
  EXPECT_TRUE(IsWindowEnabled(width)) << "Width disabled in Seam mode";
  ShotOptions("options-wire");
  const std::vector<POINT> taken = DragColumn(kWireColumn, 40, 200);
  const int x = taken.back().x;
  ASSERT_GT(taken.back().y - taken.front().y, 100) << "the drag was too short";
  ASSERT_LE(std::abs(x - kWireColumn), 1) << "the drag missed the wire";
  const Pixels removed =
      WaitForCanvas([](const Pixels& p) { return p[(size_t(100) * kW + kWireColumn) * 4] != 20; });
  int y0 = 0, y1 = 0;
  StrokeRows(removed, taken, y0, y1);
  Shot("removed");
  // Each row's cross-section runs from x - 1 to x + 1: the three pixels take the crossfade of
  // the mirror images beyond the ends (the Q2 side's weight 1/5 at x - 1, 2/5 at x and 1 at
  // x + 1, the sample positions truncated), everything else stays.
  const auto o = [&](int h, int v, int k) {
    return float(mOriginal[(size_t(v) * kW + h) * 4 + k]);
  };
  const auto byte = [](float v) { return int(v + 0.5f); };
  // The rows of the drag's first step are not held to the upright crossfade: under Wine the
  // press can arrive with the first move, or a pixel off the column, and then the stroke's first
  // dabs lie along another direction and take other weights.
  const int steadyFrom = taken[1].y;
  int wrong = 0;
  std::string first;
  for (int v = 0; v < kH; ++v)
    for (int h = 0; h < kW; ++h)
      for (int k = 0; k < 3; ++k) {
        if (v >= y0 && v < steadyFrom && h >= x - 1 && h <= x + 1) continue;
        int want = int(o(h, v, k));
        if (v >= y0 && v <= y1 && h >= x - 1 && h <= x + 1) {
          const float w1 = 1.0f / 5.0f, w2 = w1 + w1;
          if (h == x - 1) want = byte(w1 * o(x + 4, v, k) + (1.0f - w1) * o(x - 2, v, k));
          if (h == x) want = byte(w2 * o(x + 3, v, k) + (1.0f - w2) * o(x - 2, v, k));
          if (h == x + 1) want = int(o(x + 2, v, k));
        }
        const int got = removed[(size_t(v) * kW + h) * 4 + k];
        if (got != want && wrong++ == 0)
          first = "(" + std::to_string(h) + ", " + std::to_string(v) + ") byte " +
                  std::to_string(k) + ": " + std::to_string(got) + ", expected " +
                  std::to_string(want);
      }
  EXPECT_EQ(wrong, 0) << "bytes off the crossfade, first " << first;
  int dark = 0;
  for (int v = y0; v <= y1; ++v)
    if (removed[(size_t(v) * kW + kWireColumn) * 4] == 20) ++dark;
  EXPECT_EQ(dark, 0) << "rows of the stroke still showing the wire";
  UndoToOriginal("wire removal");
  Shot("undone");

  // "Edge blend" chosen in the pane with real input: each row a ramp between the pixels at the
  // cross-section's ends, stored a half step at a time (the value steps before each store). The
  // half steps between rows land on the next row, which its own cross-section then ramps again
  // between the first pass's ends.
  // The pop-up's menu opens with nothing marked: Up marks its last item.
  const POINT popup = InOptions(kPaneX + 62 + 40, kPaneY + 21 + 10);
  const auto menuOpen = [] {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  };
  for (int attempt = 0; attempt < 3 && LabelAt(kPaneX + 62 + 40, kPaneY + 21 + 10) != "Edge blend";
       ++attempt) {
    ClickWhenThere(popup);
    if (WaitFor(menuOpen, 3000) == nullptr) continue;
    Chord({VK_UP});
    Chord({VK_RETURN});
    WaitUntil([&] { return LabelAt(kPaneX + 62 + 40, kPaneY + 21 + 10) == "Edge blend"; }, 2000);
  }
  ASSERT_EQ(LabelAt(kPaneX + 62 + 40, kPaneY + 21 + 10), "Edge blend") << "the sampling pop-up";
  ShotOptions("options-edge-blend");
  const std::vector<POINT> again = DragColumn(kWireColumn, 40, 200);
  const int ex = again.back().x;
  ASSERT_GT(again.back().y - again.front().y, 100) << "the second drag was too short";
  ASSERT_LE(std::abs(ex - kWireColumn), 1) << "the second drag missed the wire";
  const Pixels blended =
      WaitForCanvas([](const Pixels& p) { return p[(size_t(100) * kW + kWireColumn) * 4] != 20; });
  int ey0 = 0, ey1 = 0;
  StrokeRows(blended, again, ey0, ey1);
  Shot("edge-blend");
  // One pass from ends s and e: the three pixels' bytes.
  const auto pass = [&](int s, int e, int out[3]) {
    const float dv = (float(e) - float(s)) * (1.0f / 4.0f);
    float v = float(s);
    int stored[5];
    for (int& b : stored) v += dv, b = std::clamp(int(v + 0.5f), 0, 255);
    out[0] = stored[0], out[1] = stored[2], out[2] = stored[4];
  };
  wrong = 0;
  for (int v = 0; v < kH; ++v)
    for (int h = 0; h < kW; ++h)
      for (int k = 0; k < 3; ++k) {
        int want = int(o(h, v, k));
        if (v >= ey0 && v <= ey1 && h >= ex - 1 && h <= ex + 1) {
          int first3[3], second3[3];
          pass(int(o(ex - 1, v, k)), int(o(ex + 1, v, k)), first3);
          if (v > ey0) pass(first3[0], first3[2], second3);
          want = (v > ey0 ? second3 : first3)[h - (ex - 1)];
        }
        const int got = blended[(size_t(v) * kW + h) * 4 + k];
        if (got != want && wrong++ == 0)
          first = "(" + std::to_string(h) + ", " + std::to_string(v) + ") byte " +
                  std::to_string(k) + ": " + std::to_string(got) + ", expected " +
                  std::to_string(want);
      }
  EXPECT_EQ(wrong, 0) << "bytes off the edge blend, first " << first;
  UndoToOriginal("edge blend");
}

// The Viewer tool chosen by its key V: a real marquee drag makes the canvas's viewer region, whose
// yellow outline shows on the canvas; a drag from inside moves it, a click outside takes it away.
class ViewerRegionUnderWine : public PaintToolsUnderWine {
 protected:
  std::string ShotName(const std::string& name) const override { return "tools/viewer-" + name; }
  void SetUp() override {
    CreateDirectoryA((kPngFolder + "/tools").c_str(), nullptr);
    PaintToolsUnderWine::SetUp();
  }
  // A real drag through canvas points, pressed at the first and released at the last.
  void DragAlong(const std::vector<POINT>& points) {
    const POINT start = OnCanvas(points[0].x, points[0].y);
    ArriveAt(start);
    MouseAt(start, MOUSEEVENTF_LEFTDOWN);
    Sleep(300);  // the press held before the first move
    POINT last = start;
    for (size_t i = 1; i < points.size(); ++i) {
      const POINT a = points[i - 1], b = points[i];
      const int steps =
          std::max<int>(1, int(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y))) / 6);
      for (int k = 1; k <= steps; ++k) {
        last = OnCanvas(a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps);
        MoveMouse(last.x, last.y);
      }
      Pointer(last);
    }
    Sleep(500);  // the pointer holds still at the drag's end while the button stays down
    WaitForProgramIdle(mVistrel, 2000);
    MouseAt(last, MOUSEEVENTF_LEFTUP);
    WaitForProgramIdle(mVistrel);
  }
  // The box around the pure yellow pixels of the canvas (right and bottom exclusive) and their
  // number; waits for the count to settle on the answer the check wants.
  struct Yellow {
    int count = 0;
    RECT box{kW, kH, -1, -1};
  };
  static Yellow YellowOf(const Pixels& p) {
    Yellow y;
    for (int v = 0; v < kH; ++v)
      for (int h = 0; h < kW; ++h) {
        const UInt8* q = &p[(size_t(v) * kW + h) * 4];
        if (q[0] != 0 || q[1] != 255 || q[2] != 255) continue;
        ++y.count;
        y.box.left = std::min<LONG>(y.box.left, h), y.box.top = std::min<LONG>(y.box.top, v);
        y.box.right = std::max<LONG>(y.box.right, h + 1);
        y.box.bottom = std::max<LONG>(y.box.bottom, v + 1);
      }
    return y;
  }
  Yellow WaitForYellow(bool (*done)(const Yellow&)) {
    Yellow y = YellowOf(Canvas());
    WaitUntil(
        [&] {
          y = YellowOf(Canvas());
          return done(y);
        },
        7500);
    return y;
  }
  // The outline of a rectangle of w x h: a two-pixel band inside its edges.
  static int BandOf(int w, int h) { return 2 * 2 * w + 2 * 2 * (h - 4); }
  static void ExpectBox(const Yellow& y, RECT want, const char* what) {
    // Wine can take a press a pixel beside where the pointer rests.
    EXPECT_LE(std::abs(y.box.left - want.left), 1) << what << " left " << y.box.left;
    EXPECT_LE(std::abs(y.box.top - want.top), 1) << what << " top " << y.box.top;
    EXPECT_LE(std::abs(y.box.right - want.right), 1) << what << " right " << y.box.right;
    EXPECT_LE(std::abs(y.box.bottom - want.bottom), 1) << what << " bottom " << y.box.bottom;
    const int w = int(y.box.right - y.box.left), h = int(y.box.bottom - y.box.top);
    EXPECT_EQ(y.count, BandOf(w, h)) << what << ": not a two-pixel outline";
  }
};

TEST_F(ViewerRegionUnderWine,
       VMakesTheViewerARealMarqueeDrawsTheRegionADragMovesItAClickOutsideEndsIt) {
  ASSERT_EQ(YellowOf(mOriginal).count, 0) << "the picture itself has pure yellow";
  Chord({'V'});
  WaitForForegroundToShow();
  DragAlong({{60, 50}, {100, 80}, {140, 110}});
  Yellow y = WaitForYellow([](const Yellow& y) { return y.count > 0; });
  Shot("drawn");
  ExpectBox(y, RECT{60, 50, 140, 110}, "the drawn region");
  // The image inside and outside the outline is the frame's.
  Pixels now = Canvas();
  int other = 0;
  for (int i = 0; i < kW * kH; ++i) {
    const UInt8* g = &now[size_t(i) * 4];
    const UInt8* w = &mOriginal[size_t(i) * 4];
    const bool yellow = g[0] == 0 && g[1] == 255 && g[2] == 255;
    if (!yellow && (g[0] != w[0] || g[1] != w[1] || g[2] != w[2])) ++other;
  }
  EXPECT_EQ(other, 0) << "pixels changed beside the outline";

  // Grabbed inside and moved 40 right and 30 down: the outline goes with it.
  const RECT drawn = y.box;
  DragAlong({{100, 80}, {120, 95}, {140, 110}});
  y = WaitForYellow([](const Yellow& y) { return y.count > 0 && y.box.left > 80; });
  Shot("moved");
  ExpectBox(y, RECT{drawn.left + 40, drawn.top + 30, drawn.right + 40, drawn.bottom + 30},
            "the moved region");

  // A click outside it (no drag): the region goes and the canvas is the frame again.
  DragAlong({{20, 200}});
  y = WaitForYellow([](const Yellow& y) { return y.count == 0; });
  Shot("removed");
  EXPECT_EQ(y.count, 0) << "the outline stayed";
  std::string why;
  EXPECT_EQ(CountDifferences(Canvas(), mOriginal, &why), 0) << "after the region went: " << why;
}

// Two FX presets in a folder of "Plug-ins\FX Brushes" beside the program: with the FX brush
// chosen, its pane's folder pop-up names the folder, the brushes palette shows both thumbnails,
// a click on the second names it under the pop-up, and a drag paints with it.
class FXBrushPanelUnderWine : public ToolOptionsUnderWine {
 protected:
  std::string Folder() const { return WorkFolder() + "\\Plug-ins\\FX Brushes\\Inks"; }
  void BesideTheProgram() override {
    CreateDirectoryA((WorkFolder() + "\\Plug-ins").c_str(), nullptr);
    CreateDirectoryA((WorkFolder() + "\\Plug-ins\\FX Brushes").c_str(), nullptr);
    CreateDirectoryA(Folder().c_str(), nullptr);
    FXBrush thin, wide;
    for (FXBrushEnd& end : thin.ends) end.size = 4;
    for (FXBrushEnd& end : wide.ends) end.size = 16;
    FXImage thumbnail;
    thumbnail.Resize(52, 20);
    WriteFXBrushPreset(thin, thumbnail, (Folder() + "\\Thin.fxb").c_str());
    WriteFXBrushPreset(wide, thumbnail, (Folder() + "\\Wide.fxb").c_str());
  }
  void TearDown() override {
    ToolOptionsUnderWine::TearDown();
    // The other cases' program finds no FX brushes.
    DeleteFileA((Folder() + "\\Thin.fxb").c_str());
    DeleteFileA((Folder() + "\\Wide.fxb").c_str());
    RemoveDirectoryA(Folder().c_str());
  }
  // Pixels of the palette's cell n (36 apart from (8, 2) of the brushes section) darker than
  // white, from the screen.
  int DarkInCell(int n) const {
    const POINT corner = InOptions(kBrushesX + 36 * n, kBrushesY);
    HDC screen = GetDC(nullptr);
    int dark = 0;
    for (int y = 2; y < 33; ++y)
      for (int x = 2; x < 33; ++x)
        if (GetRValue(GetPixel(screen, corner.x + x, corner.y + y)) < 200) ++dark;
    ReleaseDC(nullptr, screen);
    return dark;
  }
  // The brushes section opens below the closed brush control: its title strip at 175 of the
  // palette, the palette's cells from (8, 193).
  static constexpr int kBrushesTitleY = 175, kBrushesX = 8, kBrushesY = 193;
};

TEST_F(FXBrushPanelUnderWine, ThePaneNamesTheFolderThePaletteShowsItsBrushesAndOnePaints) {
  ClickCanvas(kW - 10, kH - 10);  // the canvas takes the key
  Chord({'F'});
  // The folder pop-up at (56, 32) of the FX pane, the brush's name at (9, 62).
  const POINT popup{kPaneX + 56 + 80, kPaneY + 32 + 10}, name{kPaneX + 9 + 20, kPaneY + 62 + 7};
  WaitUntil([&] { return EditTextAt(popup.x, popup.y) == "Inks"; }, 3000);
  ASSERT_EQ(EditTextAt(popup.x, popup.y), "Inks") << "the FX pane's folder pop-up";
  EXPECT_EQ(LabelAt(name.x, name.y), "Thin.fxb") << "the folder's first brush is chosen";
  RECT before, now;
  GetWindowRect(mOptions, &before);
  now = before;
  for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < 200; ++attempt) {
    ClickWhenThere(InOptions(10, kBrushesTitleY + 8));
    WaitUntil(
        [&] {
          GetWindowRect(mOptions, &now);
          return now.bottom - before.bottom >= 200;
        },
        2000);
  }
  ASSERT_GE(now.bottom - before.bottom, 200) << "the brushes section did not open";
  WaitForWindowToShow(mOptions);
  ShotOptions("fxpanel-brushes");
  const int first = DarkInCell(0), second = DarkInCell(1), empty = DarkInCell(2);
  std::printf("fxpanel: %d, %d and %d dark pixels in cells 0 to 2\n", first, second, empty);
  EXPECT_GT(first, 20) << "no thumbnail in the first cell";
  EXPECT_GT(second, 20) << "no thumbnail in the second cell";
  EXPECT_EQ(empty, 0) << "the cell after the folder's brushes is not empty";

  const POINT cell = InOptions(kBrushesX + 36 + 17, kBrushesY + 17);
  for (int attempt = 0; attempt < 3 && LabelAt(name.x, name.y) != "Wide.fxb"; ++attempt) {
    ClickWhenThere(cell);
    WaitUntil([&] { return LabelAt(name.x, name.y) == "Wide.fxb"; }, 1000);
  }
  ASSERT_EQ(LabelAt(name.x, name.y), "Wide.fxb") << "the clicked brush is not the chosen one";
  ShotOptions("fxpanel-chosen");

  ClickCanvas(kW - 10, kH - 10);
  DragRow(40, 240, 170);
  ASSERT_EQ(mVistrel.WaitForExit(0), DWORD(STILL_ACTIVE)) << "Vistrel ended during the stroke";
  const Pixels painted =
      WaitForCanvas([](const Pixels& p) { return p[(size_t(170) * kW + 80) * 4] != kGround[0]; });
  Shot("fxpanel-stroke");
  EXPECT_GT(CountDifferences(painted, mOriginal, nullptr), 500) << "the FX stroke painted little";

  // The brush control's "Settings..." (at (110, 18) of the control, opened below its title strip
  // at 160) opens the FX brush's options while the FX brush is the tool.
  GetWindowRect(mOptions, &before);
  now = before;
  for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < 55; ++attempt) {
    ClickWhenThere(InOptions(10, 160 + 8));
    WaitUntil(
        [&] {
          GetWindowRect(mOptions, &now);
          return now.bottom - before.bottom >= 55;
        },
        2000);
  }
  ASSERT_GE(now.bottom - before.bottom, 55) << "the brush control did not open";
  const POINT settings{110 + 31, 160 + 16 + 18 + 11};
  ASSERT_EQ(LabelAt(settings.x, settings.y), "Settings...");
  EXPECT_TRUE(IsWindowEnabled(ControlAt(settings.x, settings.y)));
  const auto dialog = [&] {
    return FindVisibleWindowOf(mVistrel, "LDialogClass", "FX Brush Settings");
  };
  for (int attempt = 0; attempt < 3 && dialog() == nullptr; ++attempt) {
    ClickWhenThere(InOptions(settings.x, settings.y));
    WaitFor(dialog, 3000);
  }
  ASSERT_NE(dialog(), nullptr) << "Settings... opened no FX brush options";
  Shot("fxpanel-settings");
  Chord({VK_ESCAPE});
  EXPECT_NE(WaitFor([&] { return dialog() == nullptr ? mFrame : nullptr; }, 5000), nullptr)
      << "the FX brush options stayed open after Escape";
}

// The Tool Options palette's "Preserve Transparency" box on a Transparent clip whose frame is
// see-through left of x 80, driven with real clicks: ticked, a brush stroke across both parts
// leaves every see-through pixel as it was and paints the opaque part; the same stroke recorded
// and replayed with Shift+P after the box is cleared keeps them too (the record holds the box);
// with the box clear, the brush paints over the see-through part.
class PreserveTransparencyUnderWine : public ToolOptionsUnderWine {
 protected:
  FramePicture Picture() const override { return SeeThroughFillPixels; }
  bool Transparent() const override { return true; }
  std::string ShotName(const std::string& name) const override { return "preserve-" + name; }
  static constexpr int kBoxX = 162 + 8, kBoxY = 26 + 9;  // the check box's square
  static constexpr int kRecordX = 4 + 10, kRecordY = 26 + 9;
  static constexpr int kRow = 150;
  struct Change {
    int seeThrough = 0, opaqueRow = 0;
    std::string first;
  };
  static Change Compare(const Pixels& before, const Pixels& after) {
    Change c;
    for (int y = 0; y < kH - 16; ++y)  // the canvas less its scroll bar
      for (int x = 0; x < kW - 16; ++x) {
        const size_t at = (size_t(y) * kW + x) * 4;
        if (std::memcmp(&after[at], &before[at], 3) == 0) continue;
        if (x >= kSeeThroughRight) {
          c.opaqueRow += y == kRow ? 1 : 0;
          continue;
        }
        if (c.seeThrough++ == 0) c.first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    return c;
  }
  // Waits until the canvas differs from `before` on the stroke's row in the opaque part.
  Pixels AfterStroke(const Pixels& before) {
    Pixels now = Canvas();
    WaitUntil(
        [&] {
          now = Canvas();
          return Compare(before, now).opaqueRow >= 100;
        },
        10000);
    return now;
  }
};

TEST_F(PreserveTransparencyUnderWine, ATickedBoxKeepsTheSeeThroughPixelsLiveAndReplayed) {
  ASSERT_EQ(LabelAt(kBoxX, kBoxY), "Preserve Transparency");
  HWND box = ControlAt(kBoxX, kBoxY);
  // The box follows the clip in front, which is Transparent.
  EXPECT_NE(WaitFor([&] { return IsWindowEnabled(box) ? box : nullptr; }, 5000), nullptr)
      << "the box is disabled on a Transparent clip";
  EXPECT_FALSE(Checked(kBoxX, kBoxY));
  SetButton(kBoxX, kBoxY, true, "Preserve Transparency");
  ShotOptions("box-ticked");
  SetButton(kRecordX, kRecordY, true, "Record");
  const Pixels before = Canvas();
  PickTool(1, 3);  // the brush
  DragRow(20, 240, kRow);
  const Pixels live = AfterStroke(before);
  Shot("live");
  const Change l = Compare(before, live);
  EXPECT_EQ(l.seeThrough, 0) << "the stroke changed see-through pixels, first " << l.first;
  EXPECT_GT(l.opaqueRow, 100) << "the stroke painted too little of the opaque part";
  SetButton(kRecordX, kRecordY, false, "Record");
  UndoTo(before, "stroke with Preserve Transparency");

  // Replayed from its record with the box cleared.
  SetButton(kBoxX, kBoxY, false, "Preserve Transparency");
  Chord({VK_SHIFT, 'P'});
  const Pixels replayed = AfterStroke(before);
  Shot("replayed");
  const Change r = Compare(before, replayed);
  EXPECT_EQ(r.seeThrough, 0) << "the replay changed see-through pixels, first " << r.first;
  EXPECT_GT(r.opaqueRow, 100) << "the replay painted too little of the opaque part";
  UndoTo(before, "replayed stroke");

  // Cleared, the brush paints the see-through part too.
  DragRow(20, 240, kRow);
  const Pixels off = AfterStroke(before);
  Shot("off");
  EXPECT_GT(Compare(before, off).seeThrough, 50) << "the cleared box kept the see-through part";
  UndoTo(before, "stroke without Preserve Transparency");
}

// A clip whose project keeps "Preserve Transparency" on: the box shows it ticked once the clip's
// window is in front, and the first stroke keeps the see-through pixels without a click on it.
class KeptPreserveTransparencyUnderWine : public PreserveTransparencyUnderWine {
 protected:
  bool Preserve() const override { return true; }
};

TEST_F(KeptPreserveTransparencyUnderWine, TheBoxFollowsTheClipsKeptSetting) {
  EXPECT_NE(WaitFor([&] { return Checked(kBoxX, kBoxY) ? mOptions : nullptr; }, 5000), nullptr)
      << "the box does not show the clip's kept setting";
  ShotOptions("kept-box");
  const Pixels before = Canvas();
  PickTool(1, 3);  // the brush
  DragRow(20, 240, kRow);
  const Pixels live = AfterStroke(before);
  Shot("kept-live");
  const Change l = Compare(before, live);
  EXPECT_EQ(l.seeThrough, 0) << "the stroke changed see-through pixels, first " << l.first;
  EXPECT_GT(l.opaqueRow, 100) << "the stroke painted too little of the opaque part";
  UndoTo(before, "stroke with the kept Preserve Transparency");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
