// The rotospline palette in the real program under Wine, on a desktop of its own: a project whose
// composition holds one layer is written with the program's own classes; the layer is selected
// with a click in the composition window, and the palette, driven with the real mouse and keys,
// makes two rotosplines with New (two rows), selects the first by its name, hides it with its eye,
// deletes it (undo brings it back), saves both to a spline file from its Path menu, deletes them
// and loads them back. A second project's layer holds a curve with three keys over ten frames: a
// marquee across the key strip selects two of them, a drag moves both, and a copied key pastes
// onto the first frame; '+' zooms the strips, the frame readout follows the mouse and the expand
// toggle widens the palette. The Path menu's Motion Blur Settings keep an angle taken with OK.
// Screenshots: build/rotopal-*.png, build/rotopalette-keys.png, build/rotopalette-zoom.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "comp/RotoMatteNode.h"
#include "platform/toolbox/Files.h"
#include "roto/MultiCurves.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/roto/RotosplineRowToggles_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "viewers/comp/LayerDrag.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelRotoPalette";
constexpr char kDesktopSize[] = "1280x1024";
// The list pane in the palette's client area, and the rows' name column.
constexpr int kListLeft = 8, kListTop = 230, kRowHeight = 20, kNameX = 8 + 60;
// The key strip in the palette's client area: 204 wide, its markers 6 pixels below its top.
constexpr int kStripLeft = 8, kStripTop = 56 + 97, kStripWidth = 204;
// A row's colour button, 12 pixels square, from the row's left.
constexpr int kSwatchLeft = 25;

std::string WorkFolder() { return FullPath(kShotFolder + "/rotopal"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

FSSpec SpecOf(const std::string& path) {
  FSSpec spec{};
  const OSErr error = FSMakeFSSpecFromPath(path.c_str(), &spec);
  EXPECT_TRUE(error == noErr || error == fnfErr) << path << " " << error;
  return spec;
}

// A 200 x 150 composition with one layer: an 80 x 60 green clip in its middle, of one frame, or
// of `frames` frames with a rotospline keyed at frames 2, 4 and 8.
bool WriteProject(const std::string& name, SInt32 frames = 1) {
  const std::string folder = WorkFolder();
  RawFootageHeader header;
  header.width = 80;
  header.height = 60;
  header.frameCount = frames;
  std::vector<UInt8> frame(size_t(80) * 60 * 4);
  for (size_t i = 0; i < frame.size(); i += 4) {
    frame[i + 1] = 255;
    frame[i + 3] = 255;
  }
  if (!WriteRawFootage(folder + "\\green.vraw", header,
                       std::vector<std::vector<UInt8>>(size_t(frames), frame)))
    return false;
  RegisterAppClasses();
  auto* doc = new ProjectDoc(nullptr, name);
  Project* project = doc->GetProject();
  auto* clip = new Clip();
  clip->SetName("green");
  clip->SetFootage(SpecOf(folder + "\\green.vraw"), kRawFootageType);
  clip->SetFullRect(Rect{0, 0, 60, 80});
  clip->SetFrameRange(ClipFrameRange{false, 1, frames});
  clip->GetInOutRange() = ClipFrameRange{false, 1, frames};
  clip->GetLoadRange() = ClipFrameRange{false, 1, frames};
  // At the composition's rate, one clip frame a composition frame.
  clip->SetFrameRate(30.0);
  project->AddClip(ClipRef(clip));
  auto* composition = new CorvaxCompGraph();
  composition->SetName("Composite 1");
  composition->SetBounds(Rect{0, 0, 150, 200});
  NodeGraph& graph = composition->GetNodeGraph();
  ClipLayerSource source(*clip);
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  SetLayerPosition(layer, 100, 75, graph.GetCurrentTime());
  if (frames > 1) {
    auto* curve = new CurveClass();
    for (SInt32 at : {2, 4, 8}) {
      CurveKeyFrame key = CurveKeyFrame::At(at);
      key.points = new CurvePointList{CurvePoint::At(10, 10), CurvePoint::At(70, 10),
                                      CurvePoint::At(40, 50)};
      curve->InsertKey(key);
    }
    MultiCurves& set = layer.GetRotoMatteNode().GetMultiCurves();
    set.AddCurve(curve);
    set.SetCurrentCurve(curve);
  }
  project->AddComposition(composition);
  doc->SetFileSpec(SpecOf(folder + "\\" + name));
  doc->DoSave();
  delete doc;
  return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

class RotoPaletteUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    DeleteFileA(SplineFile().c_str());
    ASSERT_TRUE(WriteProject("roto.cpj", Frames()));
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "roto.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int question = 0; question < 4; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([box] { return !IsWindowVisible(box); }, 5000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  virtual SInt32 Frames() const { return 1; }
  static std::string SplineFile() { return WorkFolder() + "\\two.spl"; }
  // The composition window opened from the Windows menu and its layer clicked: the palette shows
  // the layer, moved to the right of the desktop. Null (with a failure) when either does not come.
  HWND OpenPaletteOfLayer() {
    Focus();
    Chord({VK_MENU, 'W'});
    if (HWND menu = WaitFor(
            [] {
              HWND m = FindWindowA("#32768", nullptr);
              return m != nullptr && IsWindowVisible(m) ? m : nullptr;
            },
            5000))
      WaitForWindowToTake(menu);
    Chord({'C'});
    mComposition = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
    EXPECT_NE(mComposition, nullptr) << "Windows > Composite opened no composition window";
    if (mComposition == nullptr) return nullptr;
    WaitForWindowToShow(mComposition);
    RECT client{};
    GetClientRect(mComposition, &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(mComposition, &middle);
    SteadyClick(middle);
    if (Palette() == nullptr) PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1359, 0), 0);
    HWND palette = WaitFor(
        [this] {
          HWND p = Palette();
          return p != nullptr && WindowText(p) == "Rotosplines: green" ? p : nullptr;
        },
        10000);
    Shot("0-palette");
    EXPECT_NE(palette, nullptr) << "the palette does not show the selected layer: "
                                << (Palette() ? WindowText(Palette()) : "no palette");
    if (palette == nullptr) return nullptr;
    SetWindowPos(palette, nullptr, 900, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(palette);
    return palette;
  }
  void Focus() {
    RECT r;
    GetWindowRect(mFrame, &r);
    Click((r.left + r.right) / 2, r.top + 12);
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    WaitForWindowToTake(mFrame);
  }
  static void SteadyClick(POINT at, bool shift = false) {
    ArriveAt(at, 300);
    std::optional<HeldKey> held;
    if (shift) held.emplace(VK_SHIFT);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    Sleep(80);  // the press held as a hand holds it
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    if (HWND under = WindowFromPoint(at)) WaitForWindowToShow(under);
  }
  // A row's toggle clicked, the pointer then taken to the palette's caption: the toggle's hint
  // would lie over the rows below and hide their pictures.
  void ClickToggle(HWND palette, const RowToggle& toggle) const {
    SteadyClick(toggle.Centre());
    RECT r{};
    GetWindowRect(palette, &r);
    MouseAt(POINT{(r.left + r.right) / 2, r.top + 6});
  }
  static void ClickButton(HWND button) {
    RECT r{};
    GetWindowRect(button, &r);
    SteadyClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  HWND Palette() const {
    struct Search {
      DWORD pid;
      HWND found;
    } s{mVistrel.info.dwProcessId, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) CALLBACK -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid == s->pid && IsWindowVisible(w) && WindowText(w).rfind("Rotosplines", 0) == 0) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
  }
  // The rows' toggles, eye then lock, row after row from the top, as the screen shows them.
  std::vector<RowToggle> Toggles(HWND palette) const {
    return RowToggles(OnPalette(palette, kListLeft, kListTop), kRowHeight);
  }
  // The rows, counted by their feather fields (windows of their own, one a row).
  size_t Rows(HWND palette) const {
    size_t rows = 0;
    for (HWND w : VisibleChildren(palette, "Edit")) {
      RECT r{};
      GetWindowRect(w, &r);
      POINT top{r.left, r.top};
      ScreenToClient(palette, &top);
      if (top.y >= kListTop - 4) ++rows;  // the field's border reaches above its row
    }
    return rows;
  }
  bool WaitForRows(HWND palette, size_t rows) const {
    return WaitFor([&] { return Rows(palette) == rows ? palette : nullptr; }, 8000) != nullptr;
  }
  POINT OnPalette(HWND palette, int x, int y) const {
    POINT p{x, y};
    ClientToScreen(palette, &p);
    return p;
  }
  void Shot(const std::string& name) {
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForForegroundToShow(5000);
    RECT r;
    GetWindowRect(GetDesktopWindow(), &r);
    WaitForSettledScreen(r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/rotopal-" + name + ".png", r)) << name;
  }
  // An item of the palette's Path menu, counted from its end (the last item is 1).
  void PathMenu(HWND palette, int fromEnd) {
    const std::vector<HWND> popups = VisibleChildren(palette, "PopMenu");
    ASSERT_FALSE(popups.empty()) << "the palette shows no Path menu";
    auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu);
    };
    bool open = false;
    for (int tries = 0; tries < 3 && !open; ++tries) {
      ClickButton(popups[0]);
      open = WaitFor([&] { return menuOpen() ? palette : nullptr; }, 3000) != nullptr;
    }
    ASSERT_TRUE(open) << "the Path menu did not open";
    for (int i = 0; i < fromEnd; ++i) Chord({VK_UP});
    Chord({VK_RETURN});
  }
  // The system's file dialog: the path typed into its name field, Enter; true once it closed.
  bool AnswerFileDialog(const std::string& path) {
    HWND dialog = WaitForQuestion(mVistrel, 10000);
    if (dialog == nullptr) return false;
    WaitForWindowToShow(dialog);
    Chord({VK_MENU, 'N'});
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(path);
    // A loaded machine may take the first Return while the name field still completes the name.
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0) std::printf("Return left the file dialog open\n");
      Chord({VK_RETURN});
      if (WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 5000))
        return true;
    }
    return false;
  }

  Process mVistrel;
  HWND mComposition = nullptr;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
};

TEST_F(RotoPaletteUnderWine, NewSelectHideDeleteUndoSaveAndLoad) {
  HWND palette = OpenPaletteOfLayer();
  ASSERT_NE(palette, nullptr);
  HWND window = mComposition;
  HWND newButton = VisibleChildTitled(palette, "New");
  HWND deleteButton = VisibleChildTitled(palette, "Delete");
  ASSERT_NE(newButton, nullptr) << ChildTexts(palette);
  ASSERT_NE(deleteButton, nullptr) << ChildTexts(palette);
  EXPECT_FALSE(IsWindowEnabled(deleteButton)) << "Delete is enabled without a rotospline";

  // Two rotosplines: two rows, each visible (its eye on).
  ClickButton(newButton);
  ASSERT_TRUE(WaitForRows(palette, 1)) << "New made no row";
  ClickButton(newButton);
  ASSERT_TRUE(WaitForRows(palette, 2)) << "the second New made no second row";
  std::vector<RowToggle> toggles = Toggles(palette);
  ASSERT_EQ(toggles.size(), 4u) << "the two rows' eyes and locks are not on the screen";
  EXPECT_TRUE(ToggleDrawn(toggles[0]));
  EXPECT_TRUE(ToggleDrawn(toggles[2]));
  Shot("1-two-rows");

  // The first row's name clicked: it alone is selected; its eye hides it.
  SteadyClick(OnPalette(palette, kNameX, kListTop + kRowHeight / 2));
  ClickToggle(palette, toggles[0]);
  EXPECT_NE(WaitFor([&] { return !ToggleDrawn(toggles[0]) ? palette : nullptr; }, 5000), nullptr)
      << "the eye did not turn off";
  EXPECT_TRUE(ToggleDrawn(toggles[2])) << "the other eye changed";
  Shot("2-first-hidden");

  // Delete takes the selected first curve; undo brings it back, hidden as it was.
  ClickButton(deleteButton);
  ASSERT_TRUE(WaitForRows(palette, 1)) << "Delete left " << Rows(palette) << " rows";
  ASSERT_EQ(Toggles(palette).size(), 2u) << "the row's eye and lock are not on the screen";
  EXPECT_TRUE(ToggleDrawn(Toggles(palette)[0])) << "the visible curve is the one left";
  Shot("3-deleted");
  // Ctrl+Z once more only when the first never arrived (the row count still one a while later).
  bool undone = false;
  for (int tries = 0; tries < 2 && !undone; ++tries) {
    if (tries > 0) std::printf("Ctrl+Z brought no row back; pressing it again\n");
    // The composition window's caption: the keys go to it, and its layer stays selected.
    RECT caption{};
    GetWindowRect(window, &caption);
    SteadyClick(POINT{(caption.left + caption.right) / 2, caption.top + 8});
    Chord({VK_CONTROL, 'Z'});
    undone = WaitForRows(palette, 2);
  }
  ASSERT_TRUE(undone) << "undo did not bring the deleted row back";
  toggles = Toggles(palette);
  ASSERT_EQ(toggles.size(), 4u) << "the two rows' eyes and locks are not on the screen";
  EXPECT_FALSE(ToggleDrawn(toggles[0]));
  Shot("4-undone");

  // The second row's colour button, held: its pop-up of curve colours opens over it, and the
  // release on the fifth cell (yellow) makes the curve yellow; Ctrl+Z gives it its blue back.
  const POINT swatch = OnPalette(palette, kListLeft + kSwatchLeft + 6, kListTop + kRowHeight + 10);
  auto swatchColour = [&] {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, swatch.x, swatch.y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  EXPECT_EQ(swatchColour(), RGB(0, 0, 255)) << "the second curve's colour";
  const POINT yellowCell{swatch.x - 6 + 4 * 17 + 8, swatch.y - 6 + 8};
  ArriveAt(swatch);
  MouseAt(swatch, MOUSEEVENTF_LEFTDOWN);
  // The popup follows the held button in a loop that answers messages between its polls.
  WaitForWindowToTake(palette);
  MouseAt(POINT{swatch.x + 20, swatch.y + 4});
  WaitForWindowToTake(palette);
  MouseAt(yellowCell);
  WaitForWindowToTake(palette);
  Shot("4b-colour-popup");
  MouseAt(yellowCell, MOUSEEVENTF_LEFTUP);
  EXPECT_NE(WaitFor([&] { return swatchColour() == RGB(255, 255, 0) ? palette : nullptr; }, 5000),
            nullptr)
      << "the colour button shows " << std::hex << swatchColour() << ", not yellow";
  Shot("4c-coloured");
  bool recoloured = false;
  for (int tries = 0; tries < 2 && !recoloured; ++tries) {
    RECT caption{};
    GetWindowRect(window, &caption);
    SteadyClick(POINT{(caption.left + caption.right) / 2, caption.top + 8});
    Chord({VK_CONTROL, 'Z'});
    recoloured = WaitFor([&] { return swatchColour() == RGB(0, 0, 255) ? palette : nullptr; },
                         5000) != nullptr;
  }
  Shot("4d-colour-undone");
  EXPECT_TRUE(recoloured) << "Ctrl+Z left the colour " << std::hex << swatchColour();

  // Save All Paths... (the third item from the end) into a file of the two curves.
  PathMenu(palette, 3);
  ASSERT_TRUE(AnswerFileDialog(SplineFile())) << "no save dialog closed";
  HANDLE file = INVALID_HANDLE_VALUE;
  WaitFor(
      [&] {
        file = CreateFileA(SplineFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
        return file != INVALID_HANDLE_VALUE ? palette : nullptr;
      },
      5000);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "no spline file " << SplineFile();
  const DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  EXPECT_GT(size, 47u) << "the file holds no curve";

  // Both deleted (the first row selected, the second Shift-clicked), then the file loaded back.
  // The frame takes the keys again after the file dialog, so the program sees Shift.
  Focus();
  SteadyClick(OnPalette(palette, kNameX, kListTop + kRowHeight / 2));
  // Shift goes down once the pointer rests there: a pointer move under Wine reads the modifier
  // keys afresh from the display, which never saw the key.
  SteadyClick(OnPalette(palette, kNameX, kListTop + kRowHeight + kRowHeight / 2), true);
  WaitForWindowToShow(palette);
  Shot("5-both-selected");
  ClickButton(deleteButton);
  ASSERT_TRUE(WaitForRows(palette, 0)) << "Delete left " << Rows(palette) << " rows";
  PathMenu(palette, 2);  // Load All Paths...
  const bool opened = AnswerFileDialog(SplineFile());
  if (!opened) Shot("no-open-dialog");
  ASSERT_TRUE(opened) << "no open dialog closed";
  ASSERT_TRUE(WaitForRows(palette, 2)) << "the load made " << Rows(palette) << " rows, not 2";
  toggles = Toggles(palette);
  ASSERT_EQ(toggles.size(), 4u) << "the two rows' eyes and locks are not on the screen";
  EXPECT_FALSE(ToggleDrawn(toggles[0])) << "the hidden one";
  EXPECT_TRUE(ToggleDrawn(toggles[2]));
  Shot("6-loaded");

  // The file made to say it was drawn on a clip twice this size: Append All Paths... asks how to
  // fit its curves (Path Resize), and OK appends them fitted.
  {
    HANDLE spline = CreateFileA(SplineFile().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(spline, INVALID_HANDLE_VALUE);
    UInt8 rect[8] = {};
    DWORD done = 0;
    SetFilePointer(spline, 8, nullptr, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(spline, rect, sizeof rect, &done, nullptr) && done == sizeof rect);
    for (int edge = 2; edge < 4; ++edge) {  // bottom and right, big-endian
      const int doubled = ((rect[edge * 2] << 8) | rect[edge * 2 + 1]) * 2;
      rect[edge * 2] = UInt8(doubled >> 8);
      rect[edge * 2 + 1] = UInt8(doubled);
    }
    SetFilePointer(spline, 8, nullptr, FILE_BEGIN);
    ASSERT_TRUE(WriteFile(spline, rect, sizeof rect, &done, nullptr) && done == sizeof rect);
    CloseHandle(spline);
  }
  Focus();
  PathMenu(palette, 1);  // Append All Paths...
  ASSERT_TRUE(AnswerFileDialog(SplineFile())) << "no open dialog closed for the append";
  HWND resize =
      WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Path Resize"); }, 10000);
  ASSERT_NE(resize, nullptr) << "no Path Resize question for curves of another size";
  WaitForWindowToShow(resize);
  Shot("7-path-resize");
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(resize) ? nullptr : palette; }, 5000), nullptr)
      << "Return left Path Resize open";
  EXPECT_TRUE(WaitForRows(palette, 4)) << "the append made " << Rows(palette) << " rows, not 4";
  Shot("8-appended-fitted");
}

class RotoPaletteKeysUnderWine : public RotoPaletteUnderWine {
 protected:
  SInt32 Frames() const override { return 10; }
  // A key's marker on the strip: 194 pixels over the ten frames, from 5 pixels in.
  POINT KeyAt(HWND palette, double frame) const {
    const int x = kStripLeft + int(std::floor(frame * (kStripWidth - 10) / 10.0 + 5 + 0.5));
    return OnPalette(palette, x, kStripTop + 6);
  }
  // Filled (selected) markers are black in their middle; outlined ones and the bare strip are not.
  static bool Filled(POINT at) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return c == RGB(0, 0, 0);
  }
  // Waits for the strip to show markers filled as listed at the frames given.
  bool StripShows(HWND palette, const std::vector<std::pair<double, bool>>& keys) const {
    return WaitFor(
               [&] {
                 for (auto [frame, filled] : keys)
                   if (Filled(KeyAt(palette, frame)) != filled) return HWND(nullptr);
                 return palette;
               },
               5000) != nullptr;
  }
  std::string StripReads(HWND palette) const {
    std::string s;
    for (int frame = 1; frame <= 10; ++frame) s += Filled(KeyAt(palette, frame)) ? '#' : '.';
    return s;
  }
};

// The Path menu's Motion Blur Settings... opens the layer's settings; a shutter angle typed and
// taken with OK is what the dialog shows when it opens again.
TEST_F(RotoPaletteUnderWine, MotionBlurSettingsKeepAnAngleTakenWithOK) {
  HWND palette = OpenPaletteOfLayer();
  ASSERT_NE(palette, nullptr);
  auto openDialog = [&]() -> HWND {
    PathMenu(palette, 10);  // Motion Blur Settings..., the tenth item from the end
    return WaitFor(
        [&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Motion Blur Settings"); },
        10000);
  };
  auto angleField = [](HWND dialog) -> HWND {
    const std::vector<HWND> edits = VisibleChildren(dialog, "Edit");
    return edits.empty() ? nullptr : edits.front();  // the shutter angle comes first
  };
  HWND dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << "the Path menu opened no Motion Blur Settings";
  WaitFor(
      [&] {
        return angleField(dialog) && !FieldText(angleField(dialog)).empty() ? dialog : nullptr;
      },
      3000);
  HWND angle = angleField(dialog);
  ASSERT_NE(angle, nullptr) << FieldTexts(dialog);
  EXPECT_EQ(FieldText(angle), "180");
  ClickButton(angle);
  Chord({VK_HOME});
  Chord({VK_SHIFT, VK_END});
  TypeDigits("90");
  Shot("motion-blur-settings");
  HWND ok = VisibleChildTitled(dialog, "OK");
  ASSERT_NE(ok, nullptr) << FieldTexts(dialog);
  ClickButton(ok);
  ASSERT_NE(WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : palette; }, 5000), nullptr)
      << "OK left the dialog open";

  dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << "the dialog did not open again";
  // The fields are filled once the window shows.
  WaitFor(
      [&] {
        return angleField(dialog) && !FieldText(angleField(dialog)).empty() ? dialog : nullptr;
      },
      3000);
  angle = angleField(dialog);
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(FieldText(angle), "90")
      << "the angle taken with OK is not kept: " << FieldTexts(dialog);
  Chord({VK_ESCAPE});
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : palette; }, 5000), nullptr)
      << "Escape left the dialog open";
}

TEST_F(RotoPaletteKeysUnderWine, MarqueeDragCopyAndPasteOfKeys) {
  HWND palette = OpenPaletteOfLayer();
  ASSERT_NE(palette, nullptr);
  ASSERT_TRUE(StripShows(palette, {{2, false}, {4, false}, {8, false}}))
      << "the keys at 2, 4 and 8 unselected: " << StripReads(palette);

  // A marquee from frame 1 to frame 5 takes the keys at 2 and 4.
  DragAt(KeyAt(palette, 1.2), KeyAt(palette, 5.3));
  EXPECT_TRUE(StripShows(palette, {{2, true}, {4, true}, {8, false}}))
      << "after the marquee: " << StripReads(palette);

  // The key at 4 dragged two frames on: both selected keys move to 4 and 6.
  DragAt(KeyAt(palette, 4), KeyAt(palette, 6));
  EXPECT_TRUE(StripShows(palette, {{2, false}, {4, true}, {6, true}, {8, false}}))
      << "after the drag: " << StripReads(palette);

  // The key at 8 alone, copied and pasted: it lands on the first frame, unselected.
  SteadyClick(KeyAt(palette, 8));
  ASSERT_TRUE(StripShows(palette, {{4, false}, {6, false}, {8, true}}))
      << "the click on 8: " << StripReads(palette);
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(113, 0), 0);
  WaitForWindowToTake(mFrame);  // the copy taken before the paste
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(114, 0), 0);
  EXPECT_NE(WaitFor(
                [&] {
                  // Pasted keys are unselected: an outlined marker has black edges at 1.
                  const POINT edge = KeyAt(palette, 1);
                  HDC screen = GetDC(nullptr);
                  const COLORREF c = GetPixel(screen, edge.x - 3, edge.y);
                  ReleaseDC(nullptr, screen);
                  return c == RGB(0, 0, 0) ? palette : nullptr;
                },
                5000),
            nullptr)
      << "no key pasted at frame 1: " << StripReads(palette);
  RECT r{};
  GetWindowRect(palette, &r);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitForWindowToShow(palette);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/rotopalette-keys.png", r));
}

// '+' zooms the strips in twice about their centre: a frame is 39.8 pixels and the strips show
// the zoomed image from 102, so the selected key at 4 moves to 62 and the frame readout reads 4
// with the mouse over it. The expand toggle widens the palette to 578 (the key at 4 then at 349 of
// the 562-pixel strip) and back (build/rotopalette-zoom.png).
TEST_F(RotoPaletteKeysUnderWine, ZoomButtonFrameReadoutAndExpandToggle) {
  HWND palette = OpenPaletteOfLayer();
  ASSERT_NE(palette, nullptr);
  // Room on the desktop for the widened palette.
  SetWindowPos(palette, nullptr, 600, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitForWindowToShow(palette);
  SteadyClick(KeyAt(palette, 4));
  ASSERT_TRUE(StripShows(palette, {{2, false}, {4, true}, {8, false}})) << StripReads(palette);
  HWND zoomIn = VisibleChildTitled(palette, "+");
  ASSERT_NE(zoomIn, nullptr) << ChildTexts(palette);
  ClickButton(zoomIn);
  // Filled at x and not black beside it, where no key is (the strip is grey while it takes the
  // Edit commands).
  auto keyFourAt = [&](int x) {
    const POINT at = OnPalette(palette, kStripLeft + x, kStripTop + 6);
    const POINT beside = OnPalette(palette, kStripLeft + x + 12, kStripTop + 6);
    return WaitFor(
               [&] {
                 HDC screen = GetDC(nullptr);
                 const COLORREF c = GetPixel(screen, beside.x, beside.y);
                 ReleaseDC(nullptr, screen);
                 return Filled(at) && c != RGB(0, 0, 0) ? palette : nullptr;
               },
               5000) != nullptr;
  };
  EXPECT_TRUE(keyFourAt(62)) << "'+' did not zoom the strip about its centre";
  EXPECT_FALSE(Filled(KeyAt(palette, 4))) << "the key at 4 still where it was before the zoom";
  ArriveAt(OnPalette(palette, kStripLeft + 60, kStripTop + 8), 300);
  ArriveAt(OnPalette(palette, kStripLeft + 62, kStripTop + 8), 300);
  EXPECT_NE(WaitFor([&] { return VisibleChildTitled(palette, "4"); }, 5000), nullptr)
      << "the frame readout does not read 4: " << ChildTexts(palette);

  auto clientWidth = [&] {
    RECT r{};
    GetClientRect(palette, &r);
    return int(r.right - r.left);
  };
  // The toggle right of the zoom buttons, beside the scroll bar; it moves with the palette's edge.
  constexpr int kToggleX = kStripLeft + 187 + 8, kToggleY = 56 + 132 + 8;
  SteadyClick(OnPalette(palette, kToggleX, kToggleY));
  EXPECT_NE(WaitFor([&] { return clientWidth() == 578 ? palette : nullptr; }, 5000), nullptr)
      << "the expand toggle left the palette " << clientWidth() << " wide";
  EXPECT_TRUE(keyFourAt(349)) << "the widened strip does not show the key at 4 at 349";
  RECT r{};
  GetWindowRect(palette, &r);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitForWindowToShow(palette);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/rotopalette-zoom.png", r));
  SteadyClick(OnPalette(palette, kToggleX + 578 - 220, kToggleY));
  EXPECT_NE(WaitFor([&] { return clientWidth() == 220 ? palette : nullptr; }, 5000), nullptr)
      << "the toggle did not bring the palette back to 220: " << clientWidth();
  EXPECT_TRUE(keyFourAt(62)) << "collapsed, the strip lost its zoom";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
