// The brushes section's brush sets in the real program under Wine, on a desktop of its own: with
// the brush tool chosen, a Shift-click stores the brush control's brush in the empty cell after
// the built-in ones, "Save..." of the section's pop-up writes the set through the file dialog,
// Ctrl-clicks delete brushes, "Load..." brings the saved set back in place of what is left and
// "Append..." adds it after it again, and after a restart the preferences give the list back. Each
// step is checked by the cells' pixels on the screen. A set copied off a Mac, its fork in an
// AppleDouble companion, loads and appends through the same commands.
// Screenshots: build/brushsets-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/tools/ControlBrushPrefs_win32.h"
#include "tests/app/tools/PaintProject_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelBrushSets";
constexpr char kDesktopSize[] = "1280x1024";
// The three sections closed (a fresh start): the brushes' title strip at 78 of the palette's
// client area, the cells 18 below it, six of 36 pixels to a row from x 8.
constexpr int kBrushesTitleY = 78, kCellsY = kBrushesTitleY + 18, kCellsX = 8;
constexpr int kBuiltIn = 24;

std::string WorkFolder() { return FullPath(kShotFolder + "/brushsets"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }
std::string SetFile() { return WorkFolder() + "\\mine.bsh"; }

std::vector<UInt8> GreyFrame(int width, int height, int) {
  return std::vector<UInt8>(size_t(width) * height * 4, 128);
}

class BrushSetsUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    ASSERT_TRUE(WriteControlBrushPrefs(WorkFolder()));
    DeleteFileA(SetFile().c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    ASSERT_TRUE(clipproject::WriteClipProject(WorkFolder() + "\\projects", "brushes.cpj",
                                              "shot.vraw", 160, 120, 1, GreyFrame));
    Start();
  }
  // Vistrel on the project, with its Tools and Tool Options palettes where the test wants them.
  void Start() {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\brushes.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    HWND client = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(client, nullptr);
    ASSERT_NE(WaitFor([&] { return FindChildTitled(client, "shot.vraw"); }, 20000), nullptr)
        << "no clip window; box: " << ChildTexts(FindDialogOf(mVistrel));
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1790, 0), 0);  // Window > Tools
    mTools =
        WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools"); }, 10000);
    ASSERT_NE(mTools, nullptr) << "no Tools palette";
    SetWindowPos(mTools, nullptr, 1100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    mOptions = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options");
    if (mOptions == nullptr) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1791, 0), 0);  // Window > Tool Options
      mOptions = WaitFor(
          [&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options"); }, 10000);
    }
    ASSERT_NE(mOptions, nullptr) << "no Tool Options palette";
    SetWindowPos(mOptions, nullptr, 640, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(mOptions);
  }
  void TearDown() override { Quit(); }
  // File > Quit, saving nothing; the preferences are written.
  void Quit() {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindDialogOf(mVistrel)) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int question = 0; question < 4; ++question) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
      }
      const DWORD code = mVistrel.WaitForExit(kStartTimeoutMs);
      if (code == STILL_ACTIVE) Shot("left-running");
      EXPECT_EQ(code, 0u) << ChildTexts(FindDialogOf(mVistrel));
    }
  }
  // A press and release where the pointer rests, with a modifier key held (0: none). The key goes
  // down once the pointer is there: a pointer move under Wine reads the modifiers afresh from the
  // display, which never saw the key. It ends once the program has taken the key's release.
  static void ClickAt(POINT at, WORD modifier = 0) {
    ArriveAt(at, 300);
    const InputTaker taker = TakerAt(at);
    std::optional<HeldKey> held;
    if (modifier != 0) {
      held.emplace(modifier);
      WaitForInputTaken(taker, 150);  // the key taken: the program reads it at the press
    }
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof input);
    Sleep(80);  // the press held as a hand holds it
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    WaitForInputTaken(taker, 300);  // the click taken with the key still down
    held.reset();
    WaitForInputTaken(taker, 200);
  }
  POINT InOptions(int x, int y) const {
    POINT p{x, y};
    ClientToScreen(mOptions, &p);
    return p;
  }
  POINT Cell(int index) const {
    return InOptions(kCellsX + (index % 6) * 36 + 17, kCellsY + (index / 6) * 36 + 17);
  }
  // The palette forward, by a click on the bar's empty right-hand part.
  void FocusOptions() { ClickAt(InOptions(330, kBrushesTitleY + 40)); }
  // Dark pixels of every visible cell, as the screen shows them.
  std::vector<int> CellDarkness() const {
    std::vector<int> dark(36, 0);
    HDC screen = GetDC(nullptr);
    for (int cell = 0; cell < 36; ++cell) {
      const POINT corner = InOptions(kCellsX + (cell % 6) * 36, kCellsY + (cell / 6) * 36);
      for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 35; ++x)
          if (GetRValue(GetPixel(screen, corner.x + x, corner.y + y)) < 64) ++dark[size_t(cell)];
    }
    ReleaseDC(nullptr, screen);
    return dark;
  }
  // Waits until the cells show `want`.
  bool CellsBecome(const std::vector<int>& want, DWORD timeoutMs = 15000) const {
    return WaitFor([&] { return CellDarkness() == want ? mOptions : nullptr; }, timeoutMs) !=
           nullptr;
  }
  static std::string Text(const std::vector<int>& cells) {
    std::string s;
    for (int v : cells) s += std::to_string(v) + " ";
    return s;
  }
  void OpenBrushesSection() {
    RECT before;
    GetWindowRect(mOptions, &before);
    RECT now = before;
    for (int attempt = 0; attempt < 3 && now.bottom - before.bottom < 200; ++attempt) {
      ClickAt(InOptions(10, kBrushesTitleY + 8));  // on its triangle
      for (int i = 0; i < 20 && now.bottom - before.bottom < 200; ++i) {
        Sleep(100);  // a polling step
        GetWindowRect(mOptions, &now);
      }
    }
    ASSERT_GE(now.bottom - before.bottom, 200) << "the brushes section did not open";
  }
  // An item of the brushes' pop-up on their title strip, counted from its end (the last is 1).
  void BrushesMenu(int fromEnd) {
    HWND menuButton = nullptr;
    for (HWND w : VisibleChildren(mOptions, "PopMenu")) {
      RECT r{};
      GetWindowRect(w, &r);
      POINT top{r.left, r.top};
      ScreenToClient(mOptions, &top);
      if (top.y >= kBrushesTitleY - 2 && top.y <= kBrushesTitleY + 4) menuButton = w;
    }
    ASSERT_NE(menuButton, nullptr) << "no pop-up on the brushes' title strip";
    auto menuOpen = [] {
      HWND menu = FindWindowA("#32768", nullptr);
      return menu != nullptr && IsWindowVisible(menu);
    };
    bool open = false;
    for (int tries = 0; tries < 3 && !open; ++tries) {
      RECT r{};
      GetWindowRect(menuButton, &r);
      ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      open = WaitFor([&] { return menuOpen() ? mOptions : nullptr; }, 3000) != nullptr;
    }
    ASSERT_TRUE(open) << "the brushes' pop-up did not open";
    Shot("menu-open");
    for (int i = 0; i < fromEnd; ++i) Chord({VK_UP});
    Chord({VK_RETURN});
  }
  // The system's file dialog: the path typed into its name field, Enter; true once it closed.
  bool AnswerFileDialog(const std::string& path) {
    HWND dialog = WaitForQuestion(mVistrel, 10000);
    if (dialog == nullptr) return false;
    WaitForWindowToShow(dialog);
    Shot("file-dialog");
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
  void Shot(const std::string& name) {
    // Asked to paint, not made to: RDW_UPDATENOW would wait for ever on any window that does not
    // answer.
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    WaitForForegroundToShow(5000);
    RECT r;
    GetWindowRect(GetDesktopWindow(), &r);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/brushsets-" + name + ".png", r)) << name;
  }

  Process mVistrel;
  HWND mFrame = nullptr, mTools = nullptr, mOptions = nullptr;
};

TEST_F(BrushSetsUnderWine, StoreSaveDeleteLoadAndAppend) {
  // The brush tool (column 1, row 3 of the Tools palette): the cells show the preset brushes.
  POINT brushTool{4 + 28 * 1 + 14, 4 + 28 * 3 + 14};
  ClientToScreen(mTools, &brushTool);
  ClickAt(brushTool);
  ClickAt(brushTool);
  OpenBrushesSection();
  if (HasFatalFailure()) return;
  FocusOptions();
  const std::vector<int> builtIn = CellDarkness();
  for (int cell = 0; cell < kBuiltIn; ++cell)
    EXPECT_GT(builtIn[size_t(cell)], 0) << "built-in cell " << cell << " shows no brush";
  for (int cell = kBuiltIn; cell < 36; ++cell)
    EXPECT_EQ(builtIn[size_t(cell)], 0) << "cell " << cell << " after the built-in brushes";

  // Shift-click on the empty cell after them: the control's round brush stored there.
  std::vector<int> stored;
  for (int tries = 0; tries < 3 && (stored.empty() || stored[kBuiltIn] == 0); ++tries) {
    ClickAt(Cell(kBuiltIn), VK_SHIFT);
    WaitFor([&] { return CellDarkness()[kBuiltIn] > 0 ? mOptions : nullptr; }, 3000);
    stored = CellDarkness();
  }
  Shot("1-stored");
  ASSERT_GT(stored[kBuiltIn], 20) << "the Shift-click stored no brush: " << Text(stored);
  for (int cell = 0; cell < kBuiltIn; ++cell)
    EXPECT_EQ(stored[size_t(cell)], builtIn[size_t(cell)]) << "cell " << cell << " changed";

  // "Save..." (fourth from the end) into a brush set of the 25 brushes.
  BrushesMenu(4);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(AnswerFileDialog(SetFile())) << "no save dialog closed";
  std::vector<UInt8> head(8);
  WaitFor(
      [&] {
        FILE* f = std::fopen(SetFile().c_str(), "rb");
        if (f == nullptr) return HWND(nullptr);
        const size_t got = std::fread(head.data(), 1, 8, f);
        std::fclose(f);
        return got == 8 ? mOptions : nullptr;
      },
      5000);
  EXPECT_EQ(head, (std::vector<UInt8>{0, 0, 0, 2, 0, 0, 0, kBuiltIn + 1}))
      << "the file's version and count";

  // Three Ctrl-clicks on the first cell: each takes the first brush, the rest move up.
  FocusOptions();
  std::vector<int> left = stored;
  for (int gone = 1; gone <= 3; ++gone) {
    std::vector<int> want(left.begin() + 1, left.end());
    want.push_back(0);
    bool deleted = false;
    for (int tries = 0; tries < 2 && !deleted; ++tries) {
      if (tries > 0) std::printf("a Ctrl-click deleted nothing; clicking again\n");
      ClickAt(Cell(0), VK_CONTROL);
      deleted = CellsBecome(want, 3000);
    }
    ASSERT_TRUE(deleted) << "Ctrl-click " << gone << " shows " << Text(CellDarkness()) << "\nnot "
                         << Text(want);
    left = want;
  }
  Shot("2-deleted");

  // "Load..." (third from the end): the saved 25 brushes in place of the 22 left.
  BrushesMenu(3);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(AnswerFileDialog(SetFile())) << "no open dialog closed";
  EXPECT_TRUE(CellsBecome(stored))
      << "after Load: " << Text(CellDarkness()) << "\nnot " << Text(stored);
  Shot("3-loaded");

  // "Append..." (second from the end): the set again after them; the visible cells go on with
  // its first eleven brushes.
  BrushesMenu(2);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(AnswerFileDialog(SetFile())) << "no open dialog closed";
  std::vector<int> appended(stored.begin(), stored.begin() + kBuiltIn + 1);
  appended.insert(appended.end(), stored.begin(), stored.begin() + (36 - kBuiltIn - 1));
  EXPECT_TRUE(CellsBecome(appended))
      << "after Append: " << Text(CellDarkness()) << "\nnot " << Text(appended);
  Shot("4-appended");

  // The list is kept in the preferences: after a restart the palette shows it again.
  Quit();
  ASSERT_EQ(mVistrel.WaitForExit(0), 0u) << "Vistrel did not quit";
  CloseHandle(mVistrel.info.hProcess);
  CloseHandle(mVistrel.info.hThread);
  mVistrel.info = PROCESS_INFORMATION{};
  Start();
  if (HasFatalFailure()) return;
  brushTool = POINT{4 + 28 * 1 + 14, 4 + 28 * 3 + 14};
  ClientToScreen(mTools, &brushTool);
  ClickAt(brushTool);
  ClickAt(brushTool);
  RECT now{};
  GetWindowRect(mOptions, &now);
  if (now.bottom - now.top < 300) OpenBrushesSection();
  if (HasFatalFailure()) return;
  FocusOptions();
  EXPECT_TRUE(CellsBecome(appended, 10000))
      << "after the restart: " << Text(CellDarkness()) << "\nnot " << Text(appended);
  Shot("5-restarted");
}

// A set copied off a Mac has an empty file and its fork in an AppleDouble companion: "Load..."
// finds it beside the file ("._roof.bsh"), "Append..." in the "__MACOSX" folder that an unpacked
// archive holds; each shows the set's two brushes (a 5-pixel disc and a 6 x 3 tip).
TEST_F(BrushSetsUnderWine, AMacSetWithItsForkInAnAppleDoubleCompanionLoads) {
  std::vector<UInt8> companion;
  {
    FILE* f = std::fopen(VISTREL_BRUSH_DATA "/apple-double-companion.bin", "rb");
    ASSERT_NE(f, nullptr) << VISTREL_BRUSH_DATA;
    UInt8 buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      companion.insert(companion.end(), buffer, buffer + got);
    std::fclose(f);
  }
  auto write = [](const std::string& path, const std::vector<UInt8>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool all = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && all;
  };
  for (const char* folder : {"\\mac", "\\unzipped", "\\unzipped\\set", "\\unzipped\\__MACOSX",
                             "\\unzipped\\__MACOSX\\set"})
    CreateDirectoryA((WorkFolder() + folder).c_str(), nullptr);
  const std::string beside = WorkFolder() + "\\mac\\roof.bsh";
  const std::string unpacked = WorkFolder() + "\\unzipped\\set\\zipped.bsh";
  ASSERT_TRUE(write(beside, {}));
  ASSERT_TRUE(write(WorkFolder() + "\\mac\\._roof.bsh", companion));
  ASSERT_TRUE(write(unpacked, {}));
  ASSERT_TRUE(write(WorkFolder() + "\\unzipped\\__MACOSX\\set\\._zipped.bsh", companion));

  POINT brushTool{4 + 28 * 1 + 14, 4 + 28 * 3 + 14};
  ClientToScreen(mTools, &brushTool);
  ClickAt(brushTool);
  ClickAt(brushTool);
  OpenBrushesSection();
  if (HasFatalFailure()) return;
  FocusOptions();
  // The first `brushes` cells show a brush, the rest none.
  auto showsBrushes = [](const std::vector<int>& cells, size_t brushes) {
    for (size_t cell = 0; cell < cells.size(); ++cell)
      if ((cells[cell] > 0) != (cell < brushes)) return false;
    return true;
  };
  ASSERT_TRUE(showsBrushes(CellDarkness(), kBuiltIn)) << Text(CellDarkness());

  // "Load..." (third from the end): the companion beside the file gives the set in place of the
  // built-in brushes.
  BrushesMenu(3);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(AnswerFileDialog(beside)) << "no open dialog closed";
  std::vector<int> loaded;
  WaitFor(
      [&] {
        loaded = CellDarkness();
        return showsBrushes(loaded, 2) ? mOptions : nullptr;
      },
      15000);
  Shot("6-companion-loaded");
  ASSERT_TRUE(showsBrushes(loaded, 2))
      << "after Load of a set with only its companion: " << Text(loaded)
      << "; box: " << ChildTexts(FindDialogOf(mVistrel));

  // "Append..." (second from the end): the companion in the unpacked archive's "__MACOSX" adds
  // the two again.
  BrushesMenu(2);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(AnswerFileDialog(unpacked)) << "no open dialog closed";
  std::vector<int> appended(loaded.begin(), loaded.begin() + 2);
  appended.insert(appended.end(), loaded.begin(), loaded.begin() + 2);
  appended.resize(36, 0);
  EXPECT_TRUE(CellsBecome(appended))
      << "after Append: " << Text(CellDarkness()) << "\nnot " << Text(appended)
      << "; box: " << ChildTexts(FindDialogOf(mVistrel));
  Shot("7-archive-companion-appended");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
