// The composition window with the Super Clone palette and with the Pen, in the real program under
// Wine on a desktop of its own, with real input (SendInput): started as a user starts it, the
// Super Clone palette shown by Ctrl+Alt+F6 over a composition window without a paint layer lists
// the composition's layers to clone from (not blank, disabled rows), and the keys hide it again;
// the Pen over the composition shows the cursor that says it is not allowed there, and a press
// with it moves no layer and tells where rotosplines are drawn (build/superclone-pen-*.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ShownCursor_win32.h"
#include "tests/roto/RotosplineSession_win32.h"

namespace {

using namespace rotosession;

constexpr char kDesktopName[] = "VistrelSuperClonePen";
// The Super Clone button of the Tools palette (pane 11: column 0, row 5 of 28-pixel buttons
// inside a 4-pixel margin), in the palette's client area.
constexpr POINT kSuperCloneButton{4 + 14, 4 + 140 + 14};

struct Child {
  std::string className, text;
  bool enabled = false;
};

// The palette's visible native controls, in the windows' order.
std::vector<Child> VisibleControls(HWND palette) {
  std::vector<Child> found;
  for (HWND child = GetWindow(palette, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    found.push_back(Child{name, WindowText(child), IsWindowEnabled(child) != FALSE});
  }
  return found;
}

class SuperClonePenUnderWine : public RotosplineSession {
 protected:
  void SetUp() override {
    SessionName() = "superclone-pen";
    RotosplineSession::SetUp();
  }
  void LeaveMenuMode() { ::LeaveMenuMode(mVistrel.info.dwThreadId, mFrame); }
  HWND SuperClonePalette() { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Super Clone"); }
};

// Started with the palettes a first start shows, the project's composition window opened from the
// Windows menu, the Super Clone tool chosen with a click on its button: Ctrl+Alt+F6 shows the
// palette, whose rows name the composition's one layer and can be used; Ctrl+Alt+F6 again hides
// it and Windows > Super Clone shows it once more.
TEST_F(SuperClonePenUnderWine, CtrlAltF6ShowsTheSuperClonePaletteWithTheCompositionsLayers) {
  ASSERT_TRUE(WriteProject("roto.cpj"));
  ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  StartProgram(mVistrel, Program(), "\"roto.cpj\"", WorkFolder().c_str(), StartPalettes::AsAUser);
  ASSERT_TRUE(mVistrel.ok);
  mFrame = WaitForFrame();
  ASSERT_NE(mFrame, nullptr);
  mClient = FindChildOfClass(mFrame, "MDICLIENT");
  HWND bin = WaitFor([this] { return FindChildTitled(mClient, "roto.cpj"); }, 20000);
  ASSERT_NE(bin, nullptr) << "no project window";
  WaitForProgramIdle(mVistrel);
  Activate(bin);
  Chord({VK_MENU, 'W'});
  WaitFor(FrontPopup, 3000);
  Chord({'C'});
  compWindow = WaitFor([this] { return FindChildTitled(mClient, "Composite 1"); }, 10000);
  ASSERT_NE(compWindow, nullptr) << "Windows > Composite opened no composition window";
  whole = WaitForRed(compWindow, kClipWidth, kClipHeight);
  ASSERT_EQ(Width(whole), kClipWidth) << "the composition does not show its layer";
  HWND tools =
      WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools"); }, 10000);
  ASSERT_NE(tools, nullptr) << "a first start shows no Tools palette";
  POINT button = kSuperCloneButton;
  ClientToScreen(tools, &button);
  SteadyClick(button.x, button.y);
  WaitForProgramIdle(mVistrel);
  ASSERT_EQ(SuperClonePalette(), nullptr) << "the Super Clone palette shows before its keys";

  Chord({VK_CONTROL, VK_MENU, VK_F6});
  LeaveMenuMode();
  HWND palette = WaitFor([this] { return SuperClonePalette(); }, 10000);
  ASSERT_NE(palette, nullptr) << "Ctrl+Alt+F6 showed no Super Clone palette";
  // Its rows follow the composition in front: each pop-up names the one layer (the project's
  // layer has no name of its own: " (Layer 1)") and takes a click; the caption names the
  // composition.
  std::vector<Child> controls;
  int layerRows = 0;
  WaitUntil(
      [&] {
        controls = VisibleControls(palette);
        layerRows = 0;
        for (const Child& c : controls)
          if (c.className == "PopMenu" && c.enabled && c.text.size() >= 9 &&
              c.text.compare(c.text.size() - 9, 9, "(Layer 1)") == 0)
            ++layerRows;
        return layerRows == 4;
      },
      5000);
  std::string seen;
  for (const Child& c : controls)
    seen += "[" + c.className + " '" + c.text + "'" + (c.enabled ? "" : " disabled") + "]";
  EXPECT_EQ(layerRows, 4) << "the rows do not name the composition's layer: " << seen;
  EXPECT_NE(seen.find("[Static 'Composite 1']"), std::string::npos) << seen;
  for (HWND order : {HWND_TOPMOST, HWND_NOTOPMOST})
    SetWindowPos(palette, order, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  WaitForWindowToShow(palette);
  Png("palette-over-composition");

  Chord({VK_CONTROL, VK_MENU, VK_F6});
  LeaveMenuMode();
  EXPECT_TRUE(WaitUntil([this] { return SuperClonePalette() == nullptr; }, 5000))
      << "Ctrl+Alt+F6 again left the Super Clone palette shown";

  // Windows > Super Clone shows it again ("&Show Canvas" shares the S: the first S only selects
  // the item, Return chooses it).
  Activate(compWindow);
  Chord({VK_MENU, 'W'});
  WaitFor(FrontPopup, 3000);
  Chord({'S'});
  if (FrontPopup() != nullptr) Chord({VK_RETURN});
  EXPECT_NE(WaitFor([this] { return SuperClonePalette(); }, 10000), nullptr)
      << "Windows > Super Clone showed no palette";
}

// The Pen over the composition window shows the cursor the marquee shows there (the tool is not
// allowed), another than over the layer's clip window; a press with it on the layer moves no
// layer and says where rotosplines are drawn, and the clip window takes the Pen's clicks still.
TEST_F(SuperClonePenUnderWine, ThePenInTheCompositionSaysWhereRotosplinesAreDrawn) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  const POINT onLayer{whole.left + 40, whole.top + 30};
  const HCURSOR overClip = CursorAt(POINT{image.left + 40, image.top + 30});
  Activate(compWindow);
  const HCURSOR penOverComp = CursorAt(onLayer);
  EXPECT_NE(penOverComp, overClip) << "the Pen shows the same cursor over the composition";
  Chord({'M'});
  const HCURSOR marqueeOverComp = CursorAt(onLayer);
  EXPECT_EQ(penOverComp, marqueeOverComp)
      << "over the composition the Pen shows not the cursor of a tool not allowed there";
  Chord({'P'});
  WaitForProgramIdle(mVistrel);

  // A press and a drag on the layer: no layer moves, a box says where to draw.
  DragAt(onLayer, POINT{onLayer.x + 30, onLayer.y + 20});
  HWND box = WaitForQuestion(mVistrel, 5000);
  ASSERT_NE(box, nullptr) << "a press with the Pen in the composition said nothing";
  const std::string said = ChildTexts(box);
  EXPECT_NE(said.find("clip window"), std::string::npos) << said;
  EXPECT_NE(said.find("Timeline"), std::string::npos) << said;
  Png("pen-in-composition");
  Chord({VK_RETURN});
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(box); }, 5000)) << "Return left the box";
  const RECT after = WaitForRed(compWindow, kClipWidth, kClipHeight);
  EXPECT_EQ(after.left, whole.left) << "the Pen's press moved the layer";
  EXPECT_EQ(after.top, whole.top) << "the Pen's press moved the layer";

  // In the clip window the Pen still draws: three corners, the curve's outline over the red.
  Activate(clipWindow);
  const auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  for (const POINT p : {onClip(20, 15), onClip(60, 15), onClip(60, 45)}) SteadyClick(p.x, p.y);
  EXPECT_EQ(FindDialogOf(mVistrel), nullptr) << ChildTexts(FindDialogOf(mVistrel));
  const Pixels clip = ClientPixels(clipWindow);
  int changed = 0;
  for (int x = 25; x < 55; ++x)
    if (clip.Get(image.left + x, image.top + 15) != kRed) ++changed;
  EXPECT_GT(changed, 20) << "the Pen drew no curve in the clip window";
  Png("pen-in-clip-window");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
