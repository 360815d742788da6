// The rotospline tool in the real program under Wine, on a desktop of its own: a project whose
// composition holds one layer of an 80 x 60 red clip (on a 200 x 150 black frame) is written here
// with the program's own classes and opened by the program; the clip's window comes up from a
// double click on its row. With the tool chosen from the Tools palette, real clicks put four
// points on the canvas and a click on the first point closes the curve: the composition window
// then shows only the part of the layer inside the curve, until Ctrl+Z takes the closing back
// and Redo Step brings it again; undoing every click leaves the canvas without a curve. The
// editing modes, chosen by their digit keys, then change a drawn rectangle with real presses,
// drags and arrow keys, each change and its undo read from the composition's cut-out
// (build/rotospline-*.png). The palette's Stroke and Render buttons then paint along the curve and
// write its matte into the clip's alpha. On a five-frame clip a drag on another frame keys the
// curve, Shift+K and Shift+J step between its keys and the palette's key strip sets an easing.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/roto/RotosplineRowToggles_win32.h"
#include "tests/roto/RotosplineSession_win32.h"

namespace {

using namespace rotosession;

constexpr char kDesktopName[] = "VistrelRotospline";

// The pixels of the curve's outline (its colour, a deep blue) in the window.
int CountOutline(HWND window) {
  const Pixels p = ClientPixels(window);
  return int(std::count_if(p.at.begin(), p.at.end(), [](COLORREF c) {
    return GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) > 200;
  }));
}

// The screen box of the curve's outline and point marks in a window; empty when none is drawn.
RECT OutlineBox(HWND window) {
  const Pixels p = ClientPixels(window);
  RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const COLORREF c = p.at[size_t(y) * p.width + x];
      if (GetRValue(c) >= 40 || GetGValue(c) >= 40 || GetBValue(c) <= 200) continue;
      found.left = std::min<LONG>(found.left, p.origin.x + x);
      found.top = std::min<LONG>(found.top, p.origin.y + y);
      found.right = std::max<LONG>(found.right, p.origin.x + x + 1);
      found.bottom = std::max<LONG>(found.bottom, p.origin.y + y + 1);
    }
  if (found.left > found.right) return RECT{0, 0, 0, 0};
  return found;
}

// The left button down or up at a point, the point in the event too.
void Button(POINT p, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((p.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((p.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags =
      MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  SendInput(1, &input, sizeof input);
  Sleep(50);  // a press and a release are events in time: the drag loop polls the button
}

// A press at `from` carried to `onto` in `steps` and released there, for the palettes' row drags.
// Their loop polls the pointer and takes no messages: the pauses are the hand's time, the press
// held before it moves, each step seen, the last move taken before the release.
void PolledDrag(POINT from, POINT onto, int steps) {
  MoveMouse(from.x + 1, from.y);
  MoveMouse(from.x, from.y);
  WaitForWindowAt(from, false);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  Sleep(300);  // the press held before the hand moves
  for (int i = 1; i <= steps; ++i) {
    MoveMouse(from.x + (onto.x - from.x) * i / steps, from.y + (onto.y - from.y) * i / steps);
    Sleep(50);  // each step apart, for the loop's poll to see it
  }
  MoveMouse(onto.x + 1, onto.y);
  MoveMouse(onto.x, onto.y);
  Sleep(800);  // the hand at rest before the release: the loop answers no message to wait on
  MouseAt(onto, MOUSEEVENTF_LEFTUP);
}

// The rotospline palette's rows' eyes as the screen shows them, top row first (from the list's
// left, 8, and the first row's top, 230; the lock beside each eye is skipped).
std::vector<RowToggle> RowEyes(HWND list) {
  POINT first{8, 230};
  ClientToScreen(list, &first);
  const std::vector<RowToggle> toggles = RowToggles(first, 20);
  std::vector<RowToggle> eyes;
  for (size_t i = 0; i < toggles.size(); i += 2) eyes.push_back(toggles[i]);
  return eyes;
}

// "1" for an eye drawn, "0" for one not, a row each.
std::string EyesText(const std::vector<RowToggle>& eyes) {
  std::string on;
  for (const RowToggle& eye : eyes) on += ToggleDrawn(eye) ? '1' : '0';
  return on;
}

// A press at the first point, held through the others, released at the last.
void Drag(const std::vector<POINT>& path) {
  ArriveAt(path.front(), 300);
  // A Ctrl or Alt an earlier program left down in Wine's server would make the press another
  // mode's (Ctrl in Move Point splits).
  for (WORD key : {VK_CONTROL, VK_MENU})
    if (GetAsyncKeyState(key) & 0x8000) SendKey(key, false);
  // The drag loop polls the pointer and answers messages between its polls: the press and each
  // step go on once it has answered, so it has started and seen every step.
  Button(path.front(), true);
  WaitForWindowAt(path.front(), false);
  for (const POINT& p : path) {
    MoveMouse(p.x, p.y);
    WaitForWindowAt(p, false);
  }
  // The last place held: the X server's late echo of an earlier move can put the pointer back
  // where that move had it; it is read back and moved again until it stays there.
  SettleAt(path.back());
  // The drag loop answers messages between its polls: a loaded program has then taken the last
  // move before the release ends the loop.
  WaitForWindowAt(path.back(), false);
  LetWineTakeTheMoves();
  Button(path.back(), false);
  WaitForWindowAt(path.back(), true);
}

class RotosplineUnderWine : public RotosplineSession {
 protected:
  // The layer selected in the composition window (with the Arrow, 'A'), so the rotospline
  // palette shows its curves, placed clear of the windows; null when it does not come.
  HWND ShowPaletteOfTheLayer(POINT inLayer = POINT{40, 30}) {
    auto palette = [this] {
      return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Rotosplines: red");
    };
    HWND list = nullptr;
    for (int attempt = 0; attempt < 3 && list == nullptr; ++attempt) {
      Activate(compWindow);
      Chord({'A'});
      SteadyClick(whole.left + inLayer.x, whole.top + inLayer.y);
      if (palette() == nullptr &&
          FindVisibleWindowOf(mVistrel, "LFloaterClass", "Rotosplines") == nullptr)
        PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1359, 0), 0);
      list = WaitFor(palette, 5000);
    }
    if (list == nullptr) return nullptr;
    SetWindowPos(list, nullptr, 900, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(list);
    return list;
  }
};

TEST_F(RotosplineUnderWine, FourClickedPointsClosedCutTheLayerOutUndoTakesItBack) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  // Four corners of a 40 x 30 rectangle in the clip's middle, then the first corner again.
  const POINT corners[4] = {{image.left + 20, image.top + 15},
                            {image.left + 60, image.top + 15},
                            {image.left + 60, image.top + 45},
                            {image.left + 20, image.top + 45}};
  for (const POINT& p : corners) SteadyClick(p.x, p.y);
  Png("1-open");
  EXPECT_GT(CountOutline(clipWindow), 60) << "the open curve is not drawn over the frame";
  EXPECT_EQ(Width(FindColour(compWindow, kRed)), kClipWidth) << "an open curve cut the layer";
  SteadyClick(corners[0].x, corners[0].y);

  // Closed: the composition shows the layer inside the curve only, the frame's black around it.
  const RECT cut = WaitForRed(compWindow, 40, 30);
  Png("2-closed");
  EXPECT_NEAR(Width(cut), 40, 1) << "the closed curve did not cut the layer out";
  EXPECT_NEAR(Height(cut), 30, 1);
  EXPECT_NEAR(cut.left - whole.left, 20, 1);
  EXPECT_NEAR(cut.top - whole.top, 15, 1);
  {
    const Pixels shown = ClientPixels(compWindow);
    EXPECT_EQ(shown.Get(whole.left + 40, whole.top + 30), kRed) << "inside the curve";
    for (POINT outside :
         {POINT{whole.left + 5, whole.top + 5}, POINT{whole.left + 70, whole.top + 30},
          POINT{whole.left + 40, whole.top + 55}})
      EXPECT_EQ(shown.Get(outside.x, outside.y), RGB(0, 0, 0)) << outside.x << " " << outside.y;
  }

  // Ctrl+Z takes the closing back: the layer whole again; Redo Step closes it again.
  Activate(compWindow);
  Chord({VK_CONTROL, 'Z'});
  const RECT reopened = WaitForRed(compWindow, kClipWidth, kClipHeight);
  Png("3-undone-closing");
  EXPECT_EQ(Width(reopened), kClipWidth) << "Ctrl+Z left the layer cut";
  Chord({VK_CONTROL, VK_SHIFT, 'Z'});
  const RECT recut = WaitForRed(compWindow, 40, 30);
  EXPECT_NEAR(Width(recut), 40, 1) << "Redo Step did not close the curve again";

  // Undo Step for the closing and each of the four clicks: no curve is left on the canvas.
  for (int i = 0; i < 5; ++i) {
    Chord({VK_CONTROL, VK_MENU, 'Z'});
    WaitForForegroundToShow();
  }
  EXPECT_EQ(Width(WaitForRed(compWindow, kClipWidth, kClipHeight)), kClipWidth);
  Activate(clipWindow);
  WaitForWindowToShow(clipWindow);
  Png("4-all-undone");
  EXPECT_EQ(CountOutline(clipWindow), 0) << "a curve is still drawn after every click was undone";
}

// A 40 x 20 rectangle about the clip's centre (40, 30), all its points selected by a rubber band,
// turned a quarter about the centre, then stretched by half, then nudged by the arrows: the
// composition's cut-out follows each edit and Ctrl+Z puts each back (build/rotospline-edit-*.png).
TEST_F(RotosplineUnderWine, RotateScaleAndArrowKeysMoveTheCutUndoPutsItBack) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  // The cut-out at its place in the layer, once it has the size.
  auto expectCut = [this](int left, int top, int width, int height, const char* what) {
    const RECT cut = WaitForRed(compWindow, width, height);
    EXPECT_NEAR(Width(cut), width, 1) << what;
    EXPECT_NEAR(Height(cut), height, 1) << what;
    EXPECT_NEAR(cut.left - whole.left, left, 1) << what;
    EXPECT_NEAR(cut.top - whole.top, top, 1) << what;
  };
  auto undo = [this] {
    Activate(compWindow);
    Chord({VK_CONTROL, 'Z'});
  };
  for (POINT p : {POINT{20, 20}, POINT{60, 20}, POINT{60, 40}, POINT{20, 40}}) {
    const POINT at = onClip(p.x, p.y);
    SteadyClick(at.x, at.y);
  }
  // F4 closes the open curve and turns the tool to Move Point.
  Chord({VK_F4});
  expectCut(20, 20, 40, 20, "the rectangle closed by F4");
  // Drawing left only the last point selected: a rubber band round the whole curve takes all.
  Drag({onClip(4, 4), onClip(30, 30), onClip(76, 56)});
  Png("edit-1-selected");
  EXPECT_GT(CountOutline(clipWindow), 100) << "the selected points' markers are not drawn";

  // Rotate ('7'): the pivot clicked at the centre, then a press right of it dragged round to
  // below it, a quarter turn clockwise.
  Chord({'7'});
  const POINT centre = onClip(40, 30);
  SteadyClick(centre.x, centre.y);
  std::vector<POINT> arc;
  for (int step = 0; step <= 6; ++step) {
    const double a = 3.14159265358979 / 2 * step / 6;
    arc.push_back(
        onClip(40 + int(std::lround(20 * std::cos(a))), 30 + int(std::lround(20 * std::sin(a)))));
  }
  Drag(arc);
  expectCut(30, 10, 20, 40, "turned a quarter about the centre");
  Png("edit-2-rotated");
  undo();
  expectCut(20, 20, 40, 20, "Ctrl+Z after the turn");

  // Scale ('8'): the pivot at the centre, a press 10 pixels down-right of it dragged to 15.
  Activate(clipWindow);
  Chord({'8'});
  SteadyClick(centre.x, centre.y);
  Drag({onClip(50, 40), onClip(52, 42), onClip(55, 45)});
  expectCut(10, 15, 60, 30, "stretched by half about the centre");
  Png("edit-3-scaled");
  undo();
  expectCut(20, 20, 40, 20, "Ctrl+Z after the stretch");

  // Move Point ('1'): Shift+Right moves ten pixels, Up one; each is one undo step.
  Activate(clipWindow);
  Chord({'1'});
  Chord({VK_SHIFT, VK_RIGHT});
  expectCut(30, 20, 40, 20, "Shift+Right");
  Chord({VK_UP});
  expectCut(30, 19, 40, 20, "Up");
  Png("edit-4-nudged");
  undo();
  expectCut(30, 20, 40, 20, "Ctrl+Z after Up");
  Chord({VK_CONTROL, VK_MENU, 'Z'});  // Undo Step: Ctrl+Z again would redo
  expectCut(20, 20, 40, 20, "Undo Step after Shift+Right");
  Png("edit-5-undone");
}

// Move Point on a 40 x 20 rectangle: a press on an unselected point selects it alone and drags
// only it; Shift-clicks add the other points and a drag of one moves them all; Shift on the
// outline deselects the curve (its point markers go) and a click on it selects it again.
TEST_F(RotosplineUnderWine, MovePointSelectsAndDragsPointsAndCurves) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  auto expectCut = [this](int left, int top, int width, int height, const char* what) {
    const RECT cut = WaitForRed(compWindow, width, height);
    EXPECT_NEAR(Width(cut), width, 1) << what;
    EXPECT_NEAR(Height(cut), height, 1) << what;
    EXPECT_NEAR(cut.left - whole.left, left, 1) << what;
    EXPECT_NEAR(cut.top - whole.top, top, 1) << what;
  };
  // Shift goes down after the pointer's moves: under Wine a move can bring the key state back to
  // what the X server has, without the Shift sent.
  auto clickClip = [&](int x, int y, bool shift) {
    const POINT at = onClip(x, y);
    ArriveAt(at, 300);
    WaitForProgramIdle(mVistrel, 2000);
    const int before = CountOutline(clipWindow);
    std::unique_ptr<HeldKey> held;
    if (shift) {
      held = std::make_unique<HeldKey>(VK_SHIFT);
      WaitForWindowToTake(clipWindow);  // the program reads the key's state at the press
      // A loaded program takes in the pointer's arrival late, and Wine then sets Shift back to
      // the X server's state: the press waits until a quiet moment passed with Shift kept down.
      for (int settle = 0; settle < 5; ++settle) {
        const LONG resent = held->Resent();
        WaitForProgramIdle(mVistrel, 1000);
        Sleep(150);  // the quiet moment itself: Shift kept down that long
        if (held->Resent() == resent) break;
      }
    }
    Button(at, true);
    Sleep(80);  // the press held as a hand holds it
    Button(at, false);
    // A loaded program takes the press late and reads the keys as they are then: Shift stays
    // down until the click shows (its point markers change), for at most 5 s.
    for (DWORD start = GetTickCount();
         GetTickCount() - start < 5000 && CountOutline(clipWindow) == before; Sleep(100)) {
    }
    Sleep(300);  // Shift held a moment past the click: how long a key is down is the input
    if (held) {
      held->Release();
      if (held->Resent() != 0) std::printf("Shift sent again %ld times\n", held->Resent());
      WaitForWindowToTake(clipWindow);  // a press that follows must not find Shift still down
    }
  };
  for (POINT p : {POINT{20, 20}, POINT{60, 20}, POINT{60, 40}, POINT{20, 40}, POINT{20, 20}})
    clickClip(p.x, p.y, false);
  expectCut(20, 20, 40, 20, "the drawn rectangle");

  // The top right point alone, 10 pixels further right: the cut widens, its left edge stays.
  Drag({onClip(60, 20), onClip(65, 20), onClip(70, 20)});
  expectCut(20, 20, 50, 20, "one point dragged");
  Png("move-1-point");
  // Backspace deletes the selected point: a triangle is left, the dragged corner's area gone;
  // Ctrl+Z brings the point back, and Undo Step the drag.
  auto redAt = [this](int x, int y, bool want) {
    bool red = !want;
    WaitUntil([&] {
      return (red = ClientPixels(compWindow).Get(whole.left + x, whole.top + y) == kRed) == want;
    });
    return red;
  };
  Chord({VK_BACK});
  EXPECT_FALSE(redAt(50, 24, false)) << "Backspace left the selected point";
  EXPECT_TRUE(redAt(24, 36, true)) << "Backspace took more than the selected point";
  Png("move-1b-point-deleted");
  Activate(compWindow);
  Chord({VK_CONTROL, 'Z'});
  expectCut(20, 20, 50, 20, "Ctrl+Z after Backspace");
  Chord({VK_CONTROL, VK_MENU, 'Z'});  // Undo Step: Ctrl+Z again would redo
  expectCut(20, 20, 40, 20, "Undo Step after the point's drag");

  // The other three points added with Shift; a drag of one corner moves the whole rectangle.
  // Under a loaded Wine a press can still reach the program without its Shift: it then selects
  // its corner alone, which shows as the marks of one selected point instead of one more, and
  // the adding goes on from that corner.
  Activate(clipWindow);
  WaitForProgramIdle(mVistrel, 2000);
  const int oneSelected = CountOutline(clipWindow);
  std::vector<POINT> chosen{POINT{60, 20}};
  auto isChosen = [&chosen](POINT p) {
    return std::any_of(chosen.begin(), chosen.end(),
                       [p](POINT c) { return c.x == p.x && c.y == p.y; });
  };
  for (int press = 0; press < 10 && chosen.size() < 4; ++press) {
    POINT next{};
    for (POINT p : {POINT{20, 20}, POINT{60, 20}, POINT{60, 40}, POINT{20, 40}})
      if (!isChosen(p)) {
        next = p;
        break;
      }
    const int before = CountOutline(clipWindow);
    clickClip(next.x, next.y, true);
    const int after = CountOutline(clipWindow);
    if (after >= before + 10) {
      chosen.push_back(next);
    } else if (std::abs(after - oneSelected) <= 8) {
      std::printf("the Shift-click at %ld,%ld came without Shift\n", next.x, next.y);
      chosen = {next};
    }
  }
  ASSERT_EQ(chosen.size(), 4u) << "Shift-clicks did not add the other corners";
  Drag({onClip(20, 20), onClip(23, 23), onClip(25, 25)});
  expectCut(25, 25, 40, 20, "every selected point dragged");
  Png("move-2-all-points");

  // Shift on the top edge deselects the curve: the markers of its points are no longer drawn.
  WaitForProgramIdle(mVistrel, 2000);
  const int selected = CountOutline(clipWindow);
  // Without its Shift the press on the selected outline changes nothing: it is pressed again.
  for (int press = 0; press < 3 && CountOutline(clipWindow) > selected - 40; ++press) {
    clickClip(45, 25, true);
    WaitUntil([&] { return CountOutline(clipWindow) <= selected - 40; }, 2000);
  }
  const int deselected = CountOutline(clipWindow);
  Png("move-3-curve-deselected");
  EXPECT_LT(deselected, selected - 40) << "Shift on the outline left the curve selected";
  clickClip(45, 25, false);
  WaitUntil([&] { return std::abs(CountOutline(clipWindow) - selected) <= 8; }, 5000);
  EXPECT_NEAR(CountOutline(clipWindow), selected, 8) << "a click on the outline did not select it";
  expectCut(25, 25, 40, 20, "selecting moved nothing");
}

// The point-editing modes on a 40 x 20 rectangle: Subtract Point ('5') on a corner leaves a
// triangle; Add Point ('4') on the bottom edge puts a point there, which Move Point then drags
// down; Splitter ('6') turns a drawn (smooth) point into a corner, and a second press makes it
// smooth again and pulls its handle up, bulging the top edge.
// Ctrl+Z takes each back.
TEST_F(RotosplineUnderWine, AddSubtractAndSplitterClicksChangeTheShape) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  auto clickClip = [&](int x, int y) {
    const POINT at = onClip(x, y);
    SteadyClick(at.x, at.y);
  };
  // Whether the layer shows at a point of the composition, once it does (or not) within 10 s.
  auto shows = [this](int x, int y, bool want) {
    bool red = !want;
    WaitUntil([&] {
      return (red = ClientPixels(compWindow).Get(whole.left + x, whole.top + y) == kRed) == want;
    });
    return red;
  };
  auto undo = [this] {
    Activate(compWindow);
    Chord({VK_CONTROL, 'Z'});
  };
  for (POINT p : {POINT{20, 20}, POINT{60, 20}, POINT{60, 40}, POINT{20, 40}, POINT{20, 20}})
    clickClip(p.x, p.y);
  ASSERT_TRUE(shows(56, 37, true)) << "the rectangle does not cut the layer";

  Chord({'5'});
  clickClip(60, 40);
  EXPECT_FALSE(shows(56, 37, false)) << "Subtract Point left the corner";
  EXPECT_TRUE(shows(23, 30, true)) << "Subtract Point took more than the corner";
  Png("points-1-subtracted");
  undo();
  EXPECT_TRUE(shows(56, 37, true)) << "Ctrl+Z did not bring the corner back";

  Activate(clipWindow);
  Chord({'4'});
  clickClip(40, 40);
  Chord({'1'});
  Drag({onClip(40, 40), onClip(40, 45), onClip(40, 50)});
  const RECT cut = WaitForRed(compWindow, 40, 30);
  EXPECT_NEAR(Height(cut), 30, 1) << "the added point did not drag the bottom edge down";
  EXPECT_TRUE(shows(40, 47, true));
  Png("points-2-added-and-dragged");
  undo();
  EXPECT_FALSE(shows(40, 47, false)) << "Ctrl+Z did not take the drag back";

  Activate(clipWindow);
  Chord({'6'});
  clickClip(20, 20);  // the drawn point is smooth with its handles on it: now a corner
  Drag({onClip(20, 20), onClip(20, 12), onClip(20, 4)});
  EXPECT_TRUE(shows(30, 17, true)) << "the Splitter's handle did not bulge the top edge";
  Png("points-3-split");
  undo();
  EXPECT_FALSE(shows(30, 17, false)) << "Ctrl+Z did not take the Splitter's edit back";
}

// The rotospline palette's Stroke, Preview and Render on a drawn 40 x 30 rectangle: with the layer
// selected in the composition and the brush chosen, Stroke paints the brush along the rectangle's
// outline on the clip's frame (inside and outside the outline stay red) and Ctrl+Z takes it back;
// with the brush's stroke again, the super clone with a source picked by Shift+Alt clones along
// the outline from below it (build/paint-path-retouch.png) and two Undo Steps take both back;
// F1 hides the curve's handles and shows them again, the Path menu's item following; Preview
// Options keeps Mask Overlay, with which Preview tints the frame by the matte until a click;
// Alt+F9 and Preview clicked with Alt held open the Motion Blur Settings; Render to a new clip
// makes a clip of the matte; Render to the alpha writes the rectangle's matte into the frame's
// alpha, so that with the curve hidden by its eye the composition still shows only the rectangle,
// until Undo Step takes the render back (build/rotospline-palette-*.png).
TEST_F(RotosplineUnderWine, PaletteStrokesTheCurveAndRendersItsMatteIntoAlpha) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  for (POINT p : {POINT{20, 15}, POINT{60, 15}, POINT{60, 45}, POINT{20, 45}, POINT{20, 15}}) {
    const POINT at = onClip(p.x, p.y);
    SteadyClick(at.x, at.y);
  }
  ASSERT_NEAR(Width(WaitForRed(compWindow, 40, 30)), 40, 1) << "the rectangle did not close";

  // The layer selected with the arrow in the composition: the palette lists its curves. Windows >
  // Rotosplines shows the palette when it is hidden (without a layer it has no more in its
  // title); the key and the click again when a loaded machine lost them.
  HWND list = ShowPaletteOfTheLayer();
  ASSERT_NE(list, nullptr) << "the palette does not show the selected layer";
  HWND stroke = VisibleChildTitled(list, "Stroke"), render = VisibleChildTitled(list, "Render");
  ASSERT_NE(stroke, nullptr) << ChildTexts(list);
  ASSERT_NE(render, nullptr) << ChildTexts(list);
  auto press = [](HWND button) {
    RECT r{};
    GetWindowRect(button, &r);
    SteadyClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // The Path menu's item 7, as its pop-up reads it.
  HWND pathMenu = nullptr;
  for (HWND w : VisibleChildren(list, "PopMenu")) pathMenu = w;
  ASSERT_NE(pathMenu, nullptr) << "the palette shows no Path menu";
  // The Path menu opened on its pop-up, once it shows.
  auto openPathMenu = [&] {
    bool open = false;
    for (int tries = 0; tries < 3 && !open; ++tries) {
      RECT r{};
      GetWindowRect(pathMenu, &r);
      SteadyClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      open = WaitFor(
                 [] {
                   HWND menu = FindWindowA("#32768", nullptr);
                   return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
                 },
                 3000) != nullptr;
    }
    EXPECT_TRUE(open) << "the Path menu did not open";
  };

  // F1 in the clip's window with the Curve tool hides the drawn curve's handles (its point marks
  // go, its outline stays) and the item offers to show them; F1 again brings them back.
  const int withHandles = CountOutline(clipWindow);
  Activate(clipWindow);
  Chord({'P'});  // the Curve tool again: 'A' in the composition chose the arrow
  Chord({VK_F1});
  EXPECT_NE(
      WaitFor([&] { return CountOutline(clipWindow) < withHandles ? clipWindow : nullptr; }, 5000),
      nullptr)
      << "F1 left the handles (" << withHandles << " outline pixels)";
  EXPECT_GT(CountOutline(clipWindow), 60) << "F1 hid the outline too";
  Png("palette-0-handles-hidden");
  // Its item 7 then reads "Show Handles" (the menu's items cannot be read from another process).
  openPathMenu();
  Png("palette-0a-path-menu-show-handles");
  Chord({VK_ESCAPE});
  WaitUntil([] { return FrontPopup() == nullptr; }, 3000);
  WaitForWindowToTake(clipWindow);
  Chord({VK_F1});
  EXPECT_NE(
      WaitFor([&] { return CountOutline(clipWindow) >= withHandles ? clipWindow : nullptr; }, 5000),
      nullptr)
      << "the second F1 did not show the handles";

  // Preview Options... (the Path menu's first item): Mask Overlay chosen and OK'd is what the
  // dialog shows the next time.
  auto previewOptions = [&] {
    openPathMenu();
    Chord({VK_DOWN});
    Chord({VK_RETURN});
    return WaitFor(
        [this] {
          return FindVisibleWindowOf(mVistrel, "LDialogClass", "Preview options for Splines");
        },
        10000);
  };
  auto radioOn = [](HWND dialog, const char* text) {
    HWND radio = VisibleChildTitled(dialog, text);
    return radio != nullptr && SendMessageA(radio, BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  HWND options = previewOptions();
  ASSERT_NE(options, nullptr) << "Preview Options... opened no dialog";
  EXPECT_TRUE(radioOn(options, "Hi-con"));
  EXPECT_FALSE(radioOn(options, "Mask Overlay"));
  {
    HWND overlay = VisibleChildTitled(options, "Mask Overlay");
    ASSERT_NE(overlay, nullptr) << ChildTexts(options);
    RECT r{};
    GetWindowRect(overlay, &r);
    SteadyClick(r.left + 8, (r.top + r.bottom) / 2);
  }
  Png("palette-0b-preview-options");
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(options) ? nullptr : list; }, 5000), nullptr)
      << "Return left Preview Options open";
  options = previewOptions();
  ASSERT_NE(options, nullptr) << "Preview Options... opened no dialog the second time";
  EXPECT_TRUE(radioOn(options, "Mask Overlay")) << "OK did not keep Mask Overlay";
  Chord({VK_ESCAPE});
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(options) ? nullptr : list; }, 5000), nullptr)
      << "Escape left Preview Options open";

  // Alt+F9 in the clip's window and a click on Preview with Alt held open the layer's Motion Blur
  // Settings instead of the preview (the key is handled after Alt may have gone up).
  auto motionBlur = [this] {
    return WaitFor(
        [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Motion Blur Settings"); },
        10000);
  };
  auto closeMotionBlur = [&](HWND dialog, const char* route) {
    Chord({VK_ESCAPE});
    EXPECT_NE(WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : list; }, 5000), nullptr)
        << "Escape left Motion Blur Settings open after " << route;
  };
  Activate(clipWindow);
  Chord({'P'});
  Chord({VK_MENU, VK_F9});
  if (HWND blur = motionBlur()) {
    Png("palette-0c-alt-f9-motion-blur");
    closeMotionBlur(blur, "Alt+F9");
  } else {
    ADD_FAILURE() << "Alt+F9 opened no Motion Blur Settings";
  }
  {
    HWND previewButton = VisibleChildTitled(list, "Preview");
    ASSERT_NE(previewButton, nullptr) << ChildTexts(list);
    RECT r{};
    GetWindowRect(previewButton, &r);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ArriveAt(at, 300);
    HWND blur = nullptr;
    {
      HeldKey alt(VK_MENU);
      Sleep(200);  // Alt held a moment before the press, as a hand holds it
      // Wine lets Alt go (the X server never held it) when the press gives a window the focus,
      // and the watcher may read its own stale copy of the keys: Alt goes down again between the
      // press and the release, on which the button speaks.
      MouseAt(at, MOUSEEVENTF_LEFTDOWN);
      Sleep(300);  // the press held, then Alt again, held, before the release
      SendKey(VK_MENU, true);
      Sleep(200);  // Alt held again a moment before the release, as a hand holds it
      MouseAt(at, MOUSEEVENTF_LEFTUP);
      blur = motionBlur();
    }
    if (blur != nullptr)
      closeMotionBlur(blur, "the Alt click on Preview");
    else
      ADD_FAILURE() << "Preview clicked with Alt held opened no Motion Blur Settings";
  }

  // The clip's pixel at a point of the clip, once it is (or is not) red.
  auto red = [this, &onClip](int x, int y, bool want) {
    const POINT at = onClip(x, y);
    bool is = !want;
    WaitUntil([&] { return (is = ClientPixels(clipWindow).Get(at.x, at.y) == kRed) == want; });
    return is;
  };

  // Stroke with the brush (10 pixels wide): 3 pixels inside the top and left edges it paints.
  Activate(clipWindow);
  Chord({'B'});
  press(stroke);
  EXPECT_FALSE(red(40, 18, false)) << "Stroke did not paint along the top edge";
  EXPECT_FALSE(red(23, 30, false)) << "Stroke did not paint along the left edge";
  Png("palette-1-stroked");
  EXPECT_TRUE(red(40, 30, true)) << "Stroke painted the rectangle's middle";
  EXPECT_TRUE(red(5, 5, true)) << "Stroke painted far outside the rectangle";
  Activate(clipWindow);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(red(40, 18, true)) << "Ctrl+Z left the stroke";
  EXPECT_TRUE(red(23, 30, true)) << "Ctrl+Z left the stroke";

  // The brush's stroke again, then the super clone chosen with its key and its source picked
  // with Shift+Alt 15 pixels below the outline's first point (the top-left corner): Stroke clones
  // along the outline from 15 pixels below, so the top edge takes the rectangle's red back while
  // the left edge copies the band of the bottom edge (build/paint-path-retouch.png).
  Activate(clipWindow);
  Chord({'B'});
  press(stroke);
  ASSERT_FALSE(red(40, 18, false)) << "Stroke with the brush again did not paint the top edge";
  Activate(clipWindow);
  Chord({'S'});
  {
    const POINT at = onClip(20, 30);
    ArriveAt(at, 300);
    WaitForProgramIdle(mVistrel, 2000);
    ShiftAltClickHere(mVistrel.info.dwThreadId);
  }
  press(stroke);
  // Red again along the top edge's middle, 3 pixels inside (the curve's outline lies on the edge),
  // most of its pixels (the corners take the sides').
  auto redAlongTop = [&] {
    const Pixels p = ClientPixels(clipWindow);
    int count = 0;
    for (int x = 30; x <= 50; ++x) {
      const POINT at = onClip(x, 18);
      count += p.Get(at.x, at.y) == kRed ? 1 : 0;
    }
    return count;
  };
  int along = 0;
  WaitUntil([&] { return (along = redAlongTop()) >= 17; });
  {
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    WaitForSettledScreen(screen);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/../paint-path-retouch.png", screen));
  }
  EXPECT_GE(along, 17) << "the super clone did not bring the red inside back along the top edge";
  EXPECT_FALSE(red(23, 30, false)) << "the super clone along the left edge copied red, not the "
                                      "bottom edge's band";
  // Two Undo Steps (Ctrl+Z alone would take the super clone back and then bring it again).
  Activate(clipWindow);
  Chord({VK_CONTROL, VK_MENU, 'Z'});
  EXPECT_FALSE(red(40, 18, false)) << "Undo Step took the brush's stroke with the super clone's";
  Activate(clipWindow);
  Chord({VK_CONTROL, VK_MENU, 'Z'});
  EXPECT_TRUE(red(40, 18, true)) << "the second Undo Step left the brush's stroke";
  EXPECT_TRUE(red(23, 30, true)) << "the second Undo Step left the brush's stroke";

  // The FX brush chosen with its key strokes the outline through its own engine; Ctrl+Z takes it
  // back.
  Activate(clipWindow);
  Chord({'F'});
  press(stroke);
  EXPECT_FALSE(red(40, 18, false)) << "Stroke with the FX brush did not paint along the top edge";
  Png("palette-1c-fx-stroked");
  EXPECT_TRUE(red(40, 30, true)) << "Stroke with the FX brush painted the rectangle's middle";
  Activate(clipWindow);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_TRUE(red(40, 18, true)) << "Ctrl+Z left the FX brush's stroke";

  // Preview: the frame tinted by the matte, so inside and outside the curve differ, until a click.
  HWND preview = VisibleChildTitled(list, "Preview");
  ASSERT_NE(preview, nullptr) << ChildTexts(list);
  press(preview);
  auto differ = [this, &onClip] {
    const Pixels p = ClientPixels(clipWindow);
    const POINT in = onClip(40, 30), out = onClip(5, 5);
    return p.Get(in.x, in.y) != p.Get(out.x, out.y) ? clipWindow : nullptr;
  };
  EXPECT_NE(WaitFor(differ, 10000), nullptr) << "Preview showed no matte";
  Png("palette-2-preview");
  // The preview polls the button, so the press is held long enough for a loaded program to see it.
  const POINT aside = onClip(5, 5);
  ArriveAt(aside, 300);
  ButtonHere(MOUSEEVENTF_LEFTDOWN);
  Sleep(400);  // the press held: the preview's loop polls the button and takes no messages
  ButtonHere(MOUSEEVENTF_LEFTUP);
  WaitForWindowToTake(clipWindow);
  EXPECT_TRUE(red(40, 30, true) && red(5, 5, true)) << "the click did not end the preview";

  // Render, New Clip (the Render Options' first choice) and Return: a new clip in the bin whose
  // window shows the rectangle's matte, white on black.
  auto renderOptions = [&] {
    press(render);
    return WaitFor(
        [this] {
          return FindVisibleWindowOf(mVistrel, "LDialogClass", "Render options for Splines");
        },
        10000);
  };
  HWND renderDialog = renderOptions();
  ASSERT_NE(renderDialog, nullptr) << "Render opened no Render Options";
  EXPECT_TRUE(radioOn(renderDialog, "New Clip"));
  Png("palette-2b-render-options");
  Chord({VK_RETURN});
  HWND matteWindow = WaitFor([this] { return FindChildTitled(mClient, "Untitled"); }, 15000);
  ASSERT_NE(matteWindow, nullptr) << "Render to New Clip opened no new clip's window";
  // Beside the clip's window, clear of the palette (the pixels are read from the screen).
  SetWindowPos(matteWindow, nullptr, 520, 10, 300, 240, SWP_NOZORDER);
  WaitForWindowToShow(matteWindow);
  // The boxes of black (the frame) and of white (the matte) in the window's image area, above its
  // status strip and left of its scroll bar.
  auto boxOf = [](const Pixels& p, COLORREF colour, const RECT& within) {
    RECT found{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (LONG y = within.top; y < within.bottom; ++y)
      for (LONG x = within.left; x < within.right; ++x) {
        if (p.Get(x, y) != colour) continue;
        found.left = std::min(found.left, x);
        found.top = std::min(found.top, y);
        found.right = std::max(found.right, x + 1);
        found.bottom = std::max(found.bottom, y + 1);
      }
    return found.left > found.right ? RECT{0, 0, 0, 0} : found;
  };
  RECT frame{0, 0, 0, 0}, matte{0, 0, 0, 0};
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(200)) {
    // Moved from another process, the window shows its new place only once it is redrawn.
    RedrawWindow(matteWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForWindowToShow(matteWindow);
    const Pixels p = ClientPixels(matteWindow);
    const RECT area{p.origin.x, p.origin.y, p.origin.x + p.width - 20, p.origin.y + p.height - 40};
    frame = boxOf(p, RGB(0, 0, 0), area);
    matte = boxOf(p, RGB(255, 255, 255), frame);
    if (std::abs(Width(matte) - 40) <= 1 && std::abs(Height(matte) - 30) <= 1) break;
  }
  Png("palette-2c-rendered-new-clip");
  EXPECT_NEAR(Width(frame), kClipWidth, 2) << "the new clip's frame is not the clip's size";
  EXPECT_NEAR(Height(frame), kClipHeight, 2);
  EXPECT_NEAR(Width(matte), 40, 1) << "the new clip does not show the rectangle's matte";
  EXPECT_NEAR(Height(matte), 30, 1);
  // The project window brought up clear of the others: its bin lists the new clip.
  if (HWND bin = FindChildTitled(mClient, "roto.cpj")) {
    SetWindowPos(bin, HWND_TOP, 640, 300, 250, 260, SWP_NOACTIVATE);
    WaitForWindowToShow(bin);
    Png("palette-2d-bin-with-new-clip");
  }

  // Render into the alpha (To Alpha of Current Clip), then the curve hidden by its eye (the list's
  // first row): the alpha still cuts.
  renderDialog = renderOptions();
  ASSERT_NE(renderDialog, nullptr) << "Render opened no Render Options the second time";
  {
    HWND toAlpha = VisibleChildTitled(renderDialog, "To Alpha of Current Clip");
    ASSERT_NE(toAlpha, nullptr) << ChildTexts(renderDialog);
    RECT r{};
    GetWindowRect(toAlpha, &r);
    SteadyClick(r.left + 8, (r.top + r.bottom) / 2);
  }
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(renderDialog) ? nullptr : list; }, 5000), nullptr)
      << "Return left Render Options open";
  const POINT eye = [&] {
    POINT p{8 + 9, 230 + 10};  // the path list below the path time
    ClientToScreen(list, &p);
    return p;
  }();
  SteadyClick(eye.x, eye.y);
  WaitFor([this] { return CountOutline(clipWindow) == 0 ? clipWindow : nullptr; }, 10000);
  EXPECT_EQ(CountOutline(clipWindow), 0) << "the eye did not hide the curve";
  WaitUntil([&] { return std::abs(Width(FindColour(compWindow, kRed)) - 40) <= 1; }, 5000);
  const RECT rendered = FindColour(compWindow, kRed);
  Png("palette-3-rendered-curve-hidden");
  EXPECT_NEAR(Width(rendered), 40, 1) << "the hidden curve's matte is not in the alpha";
  EXPECT_NEAR(Height(rendered), 30, 1);

  // Undo Step twice: the eye, then the render; hidden again, the curve cuts nothing.
  Activate(compWindow);
  for (int i = 0; i < 2; ++i) {
    Chord({VK_CONTROL, VK_MENU, 'Z'});
    WaitForForegroundToShow();
  }
  WaitFor([this] { return CountOutline(clipWindow) > 60 ? clipWindow : nullptr; }, 10000);
  SteadyClick(eye.x, eye.y);
  const RECT whole2 = WaitForRed(compWindow, kClipWidth, kClipHeight);
  Png("palette-4-render-undone");
  // The selected layer's outline lies on its edge.
  EXPECT_NEAR(Width(whole2), kClipWidth, 1) << "Undo Step left the rendered alpha";
  EXPECT_NEAR(Height(whole2), kClipHeight, 1);
}

// The palette's "Continuous" box on: one press starts the curve, and between the presses that add
// its corners the segment to come follows the mouse (build/paint-curve.png); a press on the first
// corner closes it, and the composition shows the layer cut to the rectangle.
TEST_F(RotosplineUnderWine, ContinuousDrawingFollowsTheMouseAndClosesOnTheFirstPoint) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  // The palette of the layer selected with the arrow in the composition (Windows > Rotosplines
  // when it is hidden), and its box; the key and the click again when a loaded machine lost them.
  HWND list = ShowPaletteOfTheLayer();
  ASSERT_NE(list, nullptr) << "the palette does not show the selected layer";
  HWND box = VisibleChildTitled(list, "Continuous");
  ASSERT_NE(box, nullptr) << ChildTexts(list);
  RECT r{};
  GetWindowRect(box, &r);
  SteadyClick(r.left + 8, (r.top + r.bottom) / 2);
  Activate(clipWindow);
  Chord({'P'});  // the Curve tool, in case the click on the palette changed the tool

  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  const POINT corners[4] = {onClip(20, 15), onClip(60, 15), onClip(60, 45), onClip(20, 45)};
  // Each press held long enough for the program's polling to see it.
  auto press = [](POINT p) {
    ArriveAt(p, 300);
    Button(p, true);
    Sleep(250);  // the press held for the drawing loop's poll of the button
    Button(p, false);
    Sleep(400);  // up as long as it was down, so the next poll reads the release
  };
  press(corners[0]);
  const int one = CountOutline(clipWindow);
  // The mouse on its way to the second corner: a segment follows it from the first.
  MoveMouse(corners[1].x - 10, corners[1].y + 8);
  Sleep(200);  // the hand's time between two moves: the drawing loop polls the pointer
  MoveMouse(corners[1].x - 8, corners[1].y + 8);
  const bool follows =
      WaitFor([&] { return CountOutline(clipWindow) > one + 20 ? clipWindow : nullptr; }, 5000) !=
      nullptr;
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  WaitForSettledScreen(screen);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/../paint-curve.png", screen));
  EXPECT_TRUE(follows) << "no segment follows the mouse (" << CountOutline(clipWindow)
                       << " outline pixels, " << one << " with the first point)";
  for (int i = 1; i < 4; ++i) press(corners[i]);
  // The selected layer's outline lies on its edge.
  EXPECT_NEAR(Width(FindColour(compWindow, kRed)), kClipWidth, 1) << "an open curve cut the layer";
  press(corners[0]);

  const RECT cut = WaitForRed(compWindow, 40, 30);
  Png("continuous-closed");
  EXPECT_NEAR(Width(cut), 40, 1) << "the first corner did not close the curve";
  EXPECT_NEAR(Height(cut), 30, 1);
  EXPECT_NEAR(cut.left - whole.left, 20, 1);
  EXPECT_NEAR(cut.top - whole.top, 15, 1);
}

// Keys on two frames of a five-frame clip. The rectangle drawn on frame 1; Page Down to frame 5,
// where a drag of its top right point 10 pixels right makes a key; frame 3 between the keys shows
// the point half-way; Shift+K and Shift+J go to the previous and the next key, frame 1 showing its
// shape unchanged; with the Global Keyframe Modifier a drag on frame 1 moves the point on both
// keys. In the palette's key strip the first key, clicked, takes Hold: frame 3 then shows frame
// 1's shape, until Ctrl+Z (build/rotospline-keys-*.png).
TEST_F(RotosplineUnderWine, ADragOnAnotherFrameKeysTheCurveAndShiftKJStepToTheKeys) {
  OpenWindowsWithTheCurveTool(5);
  if (HasFatalFailure()) return;
  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  for (POINT p : {POINT{20, 20}, POINT{60, 20}, POINT{60, 40}, POINT{20, 40}, POINT{20, 20}}) {
    const POINT at = onClip(p.x, p.y);
    SteadyClick(at.x, at.y);
  }
  ASSERT_NEAR(Width(WaitForRed(compWindow, 40, 20)), 40, 1) << "the rectangle did not close";
  const RECT keyed = OutlineBox(clipWindow);
  ASSERT_GT(Width(keyed), 40) << "no outline on the canvas";

  // The frame pane's number at the foot of the clip window, or -1.
  auto frameShown = [this] {
    for (HWND w : VisibleChildren(clipWindow, "Static")) {
      const std::string t = WindowText(w);
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
        return std::atoi(t.c_str());
    }
    return -1;
  };
  // A chord until the window shows the frame; the canvas pressed first when a loaded machine
  // lost the key (the press is beside the curve: it selects nothing).
  auto press = [&](std::initializer_list<WORD> chord, int want) {
    for (int attempt = 0; attempt < 3 && frameShown() != want; ++attempt) {
      if (attempt > 0) {
        const POINT aside = onClip(75, 55);
        SteadyClick(aside.x, aside.y);
      }
      Chord(chord);
      WaitFor([&] { return frameShown() == want ? clipWindow : nullptr; }, 4000);
    }
    return frameShown();
  };
  // The outline's right edge, once it lies there (within a pixel).
  auto rightEdge = [this](LONG want) {
    LONG right = 0;
    WaitUntil([&] { return std::abs((right = OutlineBox(clipWindow).right) - want) <= 1; }, 8000);
    return right;
  };
  Activate(clipWindow);
  for (int frame = 2; frame <= 5; ++frame)
    ASSERT_EQ(press({VK_NEXT}, frame), frame) << "Page Down did not show frame " << frame;
  EXPECT_NEAR(rightEdge(keyed.right), keyed.right, 1) << "frame 5 before the drag shows frame 1's";

  Drag({onClip(60, 20), onClip(65, 20), onClip(70, 20)});
  EXPECT_NEAR(rightEdge(keyed.right + 10), keyed.right + 10, 1) << "the drag on frame 5";
  Png("keys-1-dragged-on-frame-5");
  for (int frame : {4, 3})
    ASSERT_EQ(press({VK_PRIOR}, frame), frame) << "Page Up did not show frame " << frame;
  EXPECT_NEAR(rightEdge(keyed.right + 5), keyed.right + 5, 1)
      << "frame 3 is not half-way between the keys";
  Png("keys-2-frame-3-between");

  // Shift+K: the key before, frame 1, with the shape drawn there; Shift+J: the key after.
  EXPECT_EQ(press({VK_SHIFT, 'K'}, 1), 1) << "Shift+K did not go to the key on frame 1";
  EXPECT_NEAR(rightEdge(keyed.right), keyed.right, 1) << "the drag on frame 5 changed frame 1";
  Png("keys-3-shift-k-frame-1");
  EXPECT_EQ(press({VK_SHIFT, 'J'}, 5), 5) << "Shift+J did not go to the key on frame 5";
  EXPECT_NEAR(rightEdge(keyed.right + 10), keyed.right + 10, 1);
  Chord({VK_SHIFT, 'J'});
  WaitForForegroundToShow();  // a step it took would show by now
  EXPECT_EQ(frameShown(), 5) << "Shift+J past the last key moved";
  EXPECT_EQ(press({VK_SHIFT, 'K'}, 1), 1) << "Shift+K from frame 5";

  // Global Keyframe Modifier ('2'): the top right point dragged 4 pixels right on frame 1 moves
  // on the key on frame 5 too; Ctrl+Z takes the move back from both.
  Chord({'2'});
  Drag({onClip(60, 20), onClip(62, 20), onClip(64, 20)});
  EXPECT_NEAR(rightEdge(keyed.right + 4), keyed.right + 4, 1) << "the drag on frame 1";
  EXPECT_EQ(press({VK_SHIFT, 'J'}, 5), 5);
  EXPECT_NEAR(rightEdge(keyed.right + 14), keyed.right + 14, 1)
      << "Global Keyframe Modifier left the key on frame 5";
  Png("keys-4-every-key-moved");
  Activate(compWindow);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NEAR(rightEdge(keyed.right + 10), keyed.right + 10, 1) << "Ctrl+Z left frame 5 moved";
  Activate(clipWindow);
  Chord({'1'});
  EXPECT_EQ(press({VK_SHIFT, 'K'}, 1), 1);
  EXPECT_NEAR(rightEdge(keyed.right), keyed.right, 1) << "Ctrl+Z left frame 1 moved";

  // The palette shows the layer selected with the arrow in the composition; its key strip marks
  // frames 1 and 5 (its markers' left edges at 48 and 204 of the palette, 38.8 pixels a frame).
  HWND list = ShowPaletteOfTheLayer(POINT{75, 55});
  ASSERT_NE(list, nullptr) << "the palette does not show the selected layer";
  constexpr int kStripLeft = 8, kMarkerRow = 56 + 97 + 6;  // the strip under the timing graph
  auto dark = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(list, &p);
    const Pixels shown = ClientPixels(list);
    return GetRValue(shown.Get(p.x, p.y)) < 80;
  };
  auto marked = [&](int left) { return dark(left, kMarkerRow) || dark(left + 1, kMarkerRow); };
  Png("keys-5-palette-strip");
  EXPECT_TRUE(marked(kStripLeft + 40)) << "no mark of the key on frame 1";
  EXPECT_TRUE(marked(kStripLeft + 196)) << "no mark of the key on frame 5";
  EXPECT_FALSE(marked(kStripLeft + 118)) << "a mark on frame 3, which has no key";
  EXPECT_FALSE(dark(kStripLeft + 44, kMarkerRow)) << "the key on frame 1 is selected already";

  // The key on frame 1 clicked (its mark filled), then Hold.
  POINT key{kStripLeft + 44, kMarkerRow};
  ClientToScreen(list, &key);
  SteadyClick(key.x, key.y);
  EXPECT_NE(WaitFor([&] { return dark(kStripLeft + 44, kMarkerRow) ? list : nullptr; }, 5000),
            nullptr)
      << "the clicked key is not drawn selected";
  HWND hold = VisibleChildTitled(list, "Hold");
  ASSERT_NE(hold, nullptr) << ChildTexts(list);
  RECT r{};
  GetWindowRect(hold, &r);
  SteadyClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  WaitForProgramIdle(mVistrel);
  Png("keys-6-first-key-hold");

  // Frame 3 now shows frame 1's shape; Ctrl+Z brings the linear easing back.
  Activate(clipWindow);
  for (int frame : {2, 3})
    ASSERT_EQ(press({VK_NEXT}, frame), frame) << "Page Down did not show frame " << frame;
  EXPECT_NEAR(rightEdge(keyed.right), keyed.right, 1) << "Hold did not keep frame 1's shape";
  Png("keys-7-frame-3-held");
  Activate(compWindow);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NEAR(rightEdge(keyed.right + 5), keyed.right + 5, 1) << "Ctrl+Z left the Hold";
  // With the arrow tool Shift+K is not a key step.
  Activate(clipWindow);
  Chord({VK_SHIFT, 'K'});
  WaitForForegroundToShow();  // a step it took would show by now
  EXPECT_EQ(frameShown(), 3) << "Shift+K stepped without the Curve tool";
}

// The rectangle drawn on the clip, then set up in its palette row: the feather amount typed into
// its field and the feather mode clicked to "inside", which the composition's cut shows at once.
// Render to a new clip: its matte's row through the middle is the host renderer's row of the
// same rectangle with that feather, value for value, its ramp as wide. Fill lays the paint colour
// into the clip inside the curve (feathered edge between) and Ctrl+Z takes it back. With a second
// curve from New, hidden by its eye, its row's name dragged onto the first row makes it the first
// curve: the eyes of the rows swap (build/rotospline-row-*.png).
TEST_F(RotosplineUnderWine, PaletteRowFeathersTheMatteFillsAndReordersCurves) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  for (POINT p : {POINT{20, 15}, POINT{60, 15}, POINT{60, 45}, POINT{20, 45}, POINT{20, 15}}) {
    const POINT at = onClip(p.x, p.y);
    SteadyClick(at.x, at.y);
  }
  ASSERT_NEAR(Width(WaitForRed(compWindow, 40, 30)), 40, 1) << "the rectangle did not close";
  HWND list = ShowPaletteOfTheLayer();
  ASSERT_NE(list, nullptr) << "the palette does not show the selected layer";
  // The row's controls, from the list's left (8) and the first row's top (230).
  auto onRow = [&](int row, int x) {
    POINT p{8 + x, 230 + 20 * row + 10};
    ClientToScreen(list, &p);
    return p;
  };
  auto press = [](HWND button) {
    RECT r{};
    GetWindowRect(button, &r);
    SteadyClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };

  // Feather 3, typed into the row's field and taken with Return: the cut's fully red part
  // narrows (the soft edge lies across the outline).
  constexpr int kFeather = 3;
  HWND field = nullptr;
  for (HWND w : VisibleChildren(list, "Edit")) {
    RECT r{};
    GetWindowRect(w, &r);
    POINT top{r.left, r.top};
    ScreenToClient(list, &top);
    if (top.y >= 226 && top.y < 246) field = w;  // the field's border reaches above the row
  }
  Png("row-0-palette");
  ASSERT_NE(field, nullptr) << "the row shows no feather field: " << ChildTexts(list);
  press(field);
  Chord({VK_HOME});
  Chord({VK_SHIFT, VK_END});
  TypeDigits(std::to_string(kFeather));
  Chord({VK_RETURN});
  auto solidWidth = [this] {
    RedrawWindow(compWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return Width(FindColour(compWindow, kRed));
  };
  EXPECT_NE(WaitFor([&] { return solidWidth() < 39 ? compWindow : nullptr; }, 10000), nullptr)
      << "the feather left the cut " << solidWidth() << " wide";
  Png("row-1-feathered");
  // The feather mode clicked once: the ramp goes inside the outline, so the cut's reddened
  // part, which reached outside it, narrows to the outline.
  auto litWidth = [this] {
    RedrawWindow(compWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const Pixels p = ClientPixels(compWindow);
    int left = INT_MAX, right = INT_MIN;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const COLORREF c = p.at[size_t(y) * p.width + x];
        if (GetRValue(c) >= 16 && GetGValue(c) < 16 && GetBValue(c) < 16) {
          left = std::min(left, x);
          right = std::max(right, x + 1);
        }
      }
    return right > left ? right - left : 0;
  };
  const int spread = litWidth();
  EXPECT_GT(spread, 40) << "the centred feather reaches no further than the outline";
  const POINT featherMode = onRow(0, 170 + 8);
  SteadyClick(featherMode.x, featherMode.y);
  EXPECT_NE(WaitFor([&] { return litWidth() <= 40 ? compWindow : nullptr; }, 10000), nullptr)
      << "the feather mode left the reddened part " << litWidth() << " wide (" << spread
      << " centred)";
  Png("row-2-feather-inside");

  // The host renderer's matte of the same rectangle with the same feather, row 30.
  std::vector<int> expected;
  {
    struct Layer : RotoLayer, RotoLayerResolver {
      SInt32 GetInputCurrentFrame() override { return 1; }
      bool GetInputFrameRange(SInt32& f, SInt32& l) override {
        f = l = 1;
        return true;
      }
      SInt32 GetInputClipDepth() override { return 32; }
      float GetInputViewScale() override { return 1.0f; }
      RotosplineMotionBlurSettings GetRotoMotionBlur() override { return {}; }
      RotoLayer* FindLayer(const ObjectID&, const ObjectID&) override { return this; }
    } layer;
    MultiCurves set{ObjectID{1, 2}, ObjectID{1, 1}, &layer};
    auto* curve = new CurveClass;
    curve->SetSplineType(kSplineBezier);
    for (POINT p : {POINT{20, 15}, POINT{60, 15}, POINT{60, 45}, POINT{20, 45}})
      curve->AddPoint(1, float(p.x), float(p.y));
    curve->SetClosed(true);
    curve->SetFeather(kFeather);
    curve->SetFeatherMode(1);
    set.AddCurve(curve);
    std::vector<UInt8> bgra(size_t(kClipWidth) * kClipHeight * 4, 0);
    const bool drawn = set.RenderMatte(1, kMatteFormatBgra, Rect{0, 0, kClipHeight, kClipWidth},
                                       bgra.data(), kClipWidth * 4, false, 0);
    ASSERT_TRUE(drawn);
    for (int x = 0; x < kClipWidth; ++x)
      expected.push_back(bgra[(size_t(30) * kClipWidth + x) * 4 + 3]);
  }
  auto rampWidth = [](const std::vector<int>& row) {
    return std::count_if(row.begin(), row.end(), [](int v) { return v > 0 && v < 255; });
  };
  ASSERT_GT(rampWidth(expected), 4) << "the host's matte has no ramp";

  // Render, New Clip: the new clip's window shows the matte in grey.
  HWND render = VisibleChildTitled(list, "Render");
  ASSERT_NE(render, nullptr) << ChildTexts(list);
  press(render);
  HWND renderDialog = WaitFor(
      [this] {
        return FindVisibleWindowOf(mVistrel, "LDialogClass", "Render options for Splines");
      },
      10000);
  ASSERT_NE(renderDialog, nullptr) << "Render opened no Render Options";
  Chord({VK_RETURN});
  HWND matteWindow = WaitFor([this] { return FindChildTitled(mClient, "Untitled"); }, 15000);
  ASSERT_NE(matteWindow, nullptr) << "Render to New Clip opened no new clip's window";
  SetWindowPos(matteWindow, nullptr, 520, 10, 300, 240, SWP_NOZORDER);
  // The frame's box: black at its corners (the matte is clear there).
  std::vector<int> shown;
  RECT frame{0, 0, 0, 0};
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(200)) {
    RedrawWindow(matteWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForWindowToShow(matteWindow);
    const Pixels p = ClientPixels(matteWindow);
    frame = RECT{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int y = 0; y < p.height - 40; ++y)
      for (int x = 0; x < p.width - 20; ++x)
        if (p.at[size_t(y) * p.width + x] == RGB(0, 0, 0)) {
          frame.left = std::min<LONG>(frame.left, p.origin.x + x);
          frame.top = std::min<LONG>(frame.top, p.origin.y + y);
          frame.right = std::max<LONG>(frame.right, p.origin.x + x + 1);
          frame.bottom = std::max<LONG>(frame.bottom, p.origin.y + y + 1);
        }
    // The window frames the image with a black line.
    if (Width(frame) == kClipWidth + 2 && Height(frame) == kClipHeight + 2)
      frame = RECT{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    if (Width(frame) != kClipWidth || Height(frame) != kClipHeight) continue;
    shown.clear();
    for (int x = 0; x < kClipWidth; ++x)
      shown.push_back(GetRValue(p.Get(frame.left + x, frame.top + 30)));
    if (shown == expected) break;
  }
  Png("row-3-rendered-matte");
  ASSERT_EQ(Width(frame), kClipWidth) << "the new clip's frame is not the clip's size";
  auto text = [](const std::vector<int>& row) {
    std::string s;
    for (int v : row) s += std::to_string(v) + " ";
    return s;
  };
  EXPECT_EQ(rampWidth(shown), rampWidth(expected));
  EXPECT_EQ(shown, expected) << "rendered: " << text(shown) << "\nhost:     " << text(expected);

  // Fill with the paint colour: inside the rectangle the clip is no longer red, outside it is;
  // Ctrl+Z takes it back.
  auto clipPixel = [this, &onClip](int x, int y) {
    const POINT at = onClip(x, y);
    return ClientPixels(clipWindow).Get(at.x, at.y);
  };
  Activate(clipWindow);
  HWND fill = VisibleChildTitled(list, "Fill");
  ASSERT_NE(fill, nullptr) << ChildTexts(list);
  press(fill);
  EXPECT_NE(WaitFor([&] { return clipPixel(40, 30) != kRed ? clipWindow : nullptr; }, 10000),
            nullptr)
      << "Fill left the rectangle's middle red";
  const COLORREF paint = clipPixel(40, 30);
  EXPECT_EQ(clipPixel(5, 5), kRed) << "Fill painted outside the curve";
  EXPECT_NE(clipPixel(21, 30), paint) << "the feathered edge took the whole colour";
  Png("row-4-filled");
  Activate(clipWindow);
  Chord({VK_CONTROL, 'Z'});
  EXPECT_NE(WaitFor([&] { return clipPixel(40, 30) == kRed ? clipWindow : nullptr; }, 10000),
            nullptr)
      << "Ctrl+Z left the fill";

  // A second curve from New, hidden by its eye; its name dragged onto the first row.
  auto eyes = [&] {
    const std::vector<RowToggle> boxes = RowEyes(list);
    return std::make_pair(boxes, EyesText(boxes));
  };
  HWND newButton = VisibleChildTitled(list, "New");
  ASSERT_NE(newButton, nullptr) << ChildTexts(list);
  press(newButton);
  ASSERT_NE(WaitFor([&] { return eyes().second == "11" ? list : nullptr; }, 8000), nullptr)
      << "New made no second row: " << eyes().second;
  SteadyClick(eyes().first[1].Centre().x, eyes().first[1].Centre().y);
  {
    // Off the row: the eye's hint would lie over the rows' pictures.
    RECT r{};
    GetWindowRect(list, &r);
    MoveMouse((r.left + r.right) / 2, r.top + 6);
  }
  ASSERT_NE(WaitFor([&] { return eyes().second == "10" ? list : nullptr; }, 8000), nullptr)
      << "the second eye did not turn off: " << eyes().second;
  Png("row-5-two-rows");
  PolledDrag(onRow(1, 70), onRow(0, 70), 20);
  EXPECT_NE(WaitFor([&] { return eyes().second == "01" ? list : nullptr; }, 10000), nullptr)
      << "the drag left the rows' eyes " << eyes().second;
  Png("row-6-reordered");
  // The rectangle, now second, still cuts the layer.
  EXPECT_LT(Width(FindColour(compWindow, kRed)), kClipWidth) << "the reorder lost the cut";
}

// Three rotosplines on the layer, the middle one hidden (eyes on, off, on). Its row pressed in the
// rotospline palette makes it the current curve; a press on the Motion Tracker palette's list,
// beside its rows (the clip has no tracker), dragged onto the rotospline palette's first row
// carries that curve there as its row: it becomes the first curve, the eyes then off, on, on
// (build/rotospline-tracker-list-drag-*.png).
TEST_F(RotosplineUnderWine, APressDraggedFromTheTrackerListCarriesTheCurrentCurvesRow) {
  OpenWindowsWithTheCurveTool(1, kClipWidth, kClipHeight, RedFrame, [](MultiCurves& set) {
    for (bool visible : {true, false, true}) {
      auto* curve = new CurveClass();
      curve->SetVisible(visible);
      set.AddCurve(curve);
    }
  });
  if (HasFatalFailure()) return;
  HWND list = ShowPaletteOfTheLayer();
  ASSERT_NE(list, nullptr) << "the palette does not show the selected layer";
  // The row's controls, from the list's left (8) and the first row's top (230).
  auto onRow = [&](int row, int x) {
    POINT p{8 + x, 230 + 20 * row + 10};
    ClientToScreen(list, &p);
    return p;
  };
  auto eyes = [&] { return EyesText(RowEyes(list)); };
  ASSERT_NE(WaitFor([&] { return eyes() == "101" ? list : nullptr; }, 8000), nullptr)
      << "the rows' eyes: " << eyes();
  // The middle curve's name pressed: it is the current one.
  const POINT middle = onRow(1, 70);
  SteadyClick(middle.x, middle.y);

  // The clip's window in front: the Motion Tracker palette lists its trackers (none).
  Activate(clipWindow);
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1905, 0), 0);  // Windows > Motion Tracker
  HWND tracker = WaitFor(
      [&] {
        for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          if (pid == mVistrel.info.dwProcessId && IsWindowVisible(w) &&
              WindowText(w).rfind("Motion Tracker", 0) == 0)
            return w;
        }
        return HWND(nullptr);
      },
      10000);
  ASSERT_NE(tracker, nullptr) << "no Motion Tracker palette";
  SetWindowPos(tracker, nullptr, 560, 560, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitForWindowToShow(tracker);
  EXPECT_NE(
      WaitFor(
          [&] { return WindowText(tracker).find("red") != std::string::npos ? tracker : nullptr; },
          5000),
      nullptr)
      << "the Motion Tracker palette does not list the clip: " << WindowText(tracker);
  Png("tracker-list-drag-0-palettes");

  // A click on the list's empty top first, as a hand comes to the palette: the palette takes the
  // keys, and a click without a move drags nothing (the rows stay as they are).
  POINT from{60, 28 + 30};
  ClientToScreen(tracker, &from);
  SteadyClick(from.x, from.y);
  WaitForProgramIdle(mVistrel);
  EXPECT_EQ(eyes(), "101") << "a click on the tracker list moved a curve";
  // The press there dragged onto the rotospline palette's first row.
  PolledDrag(from, onRow(0, 70), 24);
  EXPECT_NE(WaitFor([&] { return eyes() == "011" ? list : nullptr; }, 10000), nullptr)
      << "the drop left the rows' eyes " << eyes();
  Png("tracker-list-drag-1-dropped");
}

// A checkered square moving (6, 3) a frame over a red clip of six frames; a rectangle drawn
// inside it on frame 1. A tracker from the Motion Tracker palette's New, dragged onto the square
// and tracked with Track; then the rotospline palette's Track (Apply Tracker) with Apply Tracker
// Data's defaults: on frame 6 the curve's outline lies where the square took it, within a pixel,
// and on frame 1 where it was drawn (build/rotospline-apply-tracker-*.png).
TEST_F(RotosplineUnderWine, ApplyTrackerMakesTheCurveFollowATrackedSquare) {
  constexpr int kW = 160, kH = 120, kFrames = 6, kSquare = 24, kStartX = 30, kStartY = 30,
                kStepX = 6, kStepY = 3;
  const FramePixels square = [](int width, int height, int frame) {
    std::vector<UInt8> pixels = RedFrame(width, height, frame);
    const int left = kStartX + kStepX * (frame - 1), top = kStartY + kStepY * (frame - 1);
    for (int y = top; y < top + kSquare; ++y)
      for (int x = left; x < left + kSquare; ++x) {
        const UInt8 v = (((x - left) / 4 + (y - top) / 4) & 1) ? 250 : 170;
        UInt8* p = &pixels[(size_t(y) * width + x) * 4];
        p[0] = p[1] = p[2] = v;
      }
    return pixels;
  };
  OpenWindowsWithTheCurveTool(kFrames, kW, kH, square);
  if (HasFatalFailure()) return;
  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  for (POINT p : {POINT{36, 36}, POINT{48, 36}, POINT{48, 48}, POINT{36, 48}, POINT{36, 36}}) {
    const POINT at = onClip(p.x, p.y);
    SteadyClick(at.x, at.y);
  }
  // Closed, the curve leaves only the square's inside: no red in the composition.
  EXPECT_NE(WaitFor([&] { return Width(FindColour(compWindow, kRed)) == 0 ? compWindow : nullptr; },
                    10000),
            nullptr)
      << "the rectangle did not close";
  const RECT drawn = OutlineBox(clipWindow);
  ASSERT_NEAR(Width(drawn), 12, 8) << "no outline on the canvas";

  auto frameShown = [this] {
    for (HWND w : VisibleChildren(clipWindow, "Static")) {
      const std::string t = WindowText(w);
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
        return std::atoi(t.c_str());
    }
    return -1;
  };
  // A visible top-level window of the program whose title starts so (is so, with `exact`).
  auto titled = [this](const char* title, bool exact = true) {
    struct Search {
      DWORD pid;
      const char* title;
      bool exact;
      HWND found;
    } search{mVistrel.info.dwProcessId, title, exact, nullptr};
    EnumWindows(
        [](HWND w, LPARAM data) CALLBACK -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          const std::string text = WindowText(w);
          if (pid == s->pid && IsWindowVisible(w) &&
              (s->exact ? text == s->title : text.rfind(s->title, 0) == 0)) {
            s->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  };
  auto press = [](HWND button) {
    RECT r{};
    GetWindowRect(button, &r);
    SteadyClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };

  // The tracker: New in the Motion Tracker palette, its pattern dragged from the middle of the
  // clip onto the square, tracked with Track and the options' defaults.
  Activate(clipWindow);
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(1905, 0), 0);  // Windows > Motion Tracker
  HWND tracker = WaitFor([&] { return titled("Motion Tracker", false); }, 10000);
  ASSERT_NE(tracker, nullptr) << "no Motion Tracker palette";
  SetWindowPos(tracker, nullptr, 560, 560, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitForWindowToShow(tracker);
  HWND newTracker = WaitFor([&] { return VisibleChildTitled(tracker, "New"); }, 5000);
  HWND track = VisibleChildTitled(tracker, "Track");
  ASSERT_NE(newTracker, nullptr) << ChildTexts(tracker);
  ASSERT_NE(track, nullptr) << ChildTexts(tracker);
  WaitFor([&] { return IsWindowEnabled(newTracker) ? newTracker : nullptr; }, 5000);
  press(newTracker);
  ASSERT_NE(WaitFor([&] { return IsWindowEnabled(track) ? track : nullptr; }, 5000), nullptr)
      << "New made no tracker";
  Drag({onClip(kW / 2, kH / 2), onClip(kW / 2 - 10, kH / 2 - 6), onClip(60, 50),
        onClip(kStartX + kSquare / 2, kStartY + kSquare / 2)});
  Png("apply-tracker-0-placed");
  press(track);
  HWND options = WaitFor([&] { return titled("Motion Tracking"); }, 10000);
  ASSERT_NE(options, nullptr) << "Track opened no Motion Tracking dialog";
  WaitForWindowToShow(options);
  Chord({VK_RETURN});
  const HWND tracked = WaitFor(
      [&] {
        if (HWND box = FindVisibleWindowOf(mVistrel, "#32770")) {
          ADD_FAILURE() << "a message during the track: " << ChildTexts(box);
          PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        return frameShown() == kFrames && titled("Tracking") == nullptr &&
                       titled("Motion Tracking") == nullptr
                   ? clipWindow
                   : nullptr;
      },
      30000);
  ASSERT_NE(tracked, nullptr) << "the track did not end on frame " << kFrames << ": frame "
                              << frameShown();
  Png("apply-tracker-1-tracked");

  // The layer selected in the composition: the rotospline palette lists its curve.
  HWND list = ShowPaletteOfTheLayer(POINT{42, 42});
  ASSERT_NE(list, nullptr) << "the palette does not show the selected layer";
  HWND apply = VisibleChildTitled(list, "Track");
  ASSERT_NE(apply, nullptr) << ChildTexts(list);
  press(apply);
  HWND dialog = WaitFor(
      [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Apply Tracker Data"); },
      10000);
  ASSERT_NE(dialog, nullptr) << "Track in the rotospline palette opened no Apply Tracker Data";
  WaitForWindowToShow(dialog);
  Png("apply-tracker-2-dialog");
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : list; }, 5000), nullptr)
      << "Return left Apply Tracker Data open";

  // On frame 6 the outline lies where the square went; on frame 1 where it was drawn.
  auto outlineAt = [&](LONG left, LONG top) {
    RECT box{};
    for (DWORD start = GetTickCount(); GetTickCount() - start < 8000; Sleep(200)) {
      RedrawWindow(clipWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      box = OutlineBox(clipWindow);
      if (std::abs(box.left - left) <= 1 && std::abs(box.top - top) <= 1) break;
    }
    return box;
  };
  const LONG dx = kStepX * (kFrames - 1), dy = kStepY * (kFrames - 1);
  Activate(clipWindow);
  const RECT moved = outlineAt(drawn.left + dx, drawn.top + dy);
  Png("apply-tracker-3-frame-6");
  EXPECT_NEAR(moved.left - drawn.left, dx, 1) << "frame " << frameShown();
  EXPECT_NEAR(moved.top - drawn.top, dy, 1) << "frame " << frameShown();
  EXPECT_NEAR(Width(moved), Width(drawn), 1);
  for (int attempt = 0; attempt < 3 && frameShown() != 1; ++attempt) {
    Chord({VK_HOME});
    WaitFor([&] { return frameShown() == 1 ? clipWindow : nullptr; }, 4000);
  }
  ASSERT_EQ(frameShown(), 1) << "Home did not show frame 1";
  const RECT first = outlineAt(drawn.left, drawn.top);
  Png("apply-tracker-4-frame-1");
  EXPECT_NEAR(first.left, drawn.left, 1) << "the in point's key moved";
  EXPECT_NEAR(first.top, drawn.top, 1);
}

// A hidden rectangle keyed on frames 1 and 10 of a ten-frame clip, 90 pixels apart: shown with
// its row's eye and given motion blur with its row's button, then rendered to a new clip with
// Render Options' Motion Blur. Frame 5 of the new clip is the host renderer's motion-blurred
// matte of the same curve, value for value along its middle row (build/rotospline-blur-*.png).
TEST_F(RotosplineUnderWine, PaletteRowMotionBlurRendersAsTheRendererBlurs) {
  constexpr int kW = 160, kH = 120, kFrames = 10, kRow = 50;
  auto keyed = [](bool blur) {
    auto* curve = new CurveClass;
    curve->SetSplineType(kSplineBezier);
    for (SInt32 frame : {1, 10}) {
      const float shift = frame == 1 ? 0.0f : 90.0f;
      CurveKeyFrame key = CurveKeyFrame::At(frame);
      key.points =
          new CurvePointList{CurvePoint::At(20 + shift, 30), CurvePoint::At(60 + shift, 30),
                             CurvePoint::At(60 + shift, 70), CurvePoint::At(20 + shift, 70)};
      curve->InsertKey(key);
    }
    curve->SetClosed(true);
    curve->SetMotionBlur(blur);
    return curve;
  };
  OpenWindowsWithTheCurveTool(kFrames, kW, kH, RedFrame, [&](MultiCurves& set) {
    CurveClass* curve = keyed(false);
    curve->SetVisible(false);
    set.AddCurve(curve);
    set.SetCurrentCurve(curve);
  });
  if (HasFatalFailure()) return;
  HWND list = ShowPaletteOfTheLayer();
  ASSERT_NE(list, nullptr) << "the palette does not show the selected layer";
  auto onRow = [&](int x) {
    POINT p{8 + x, 230 + 10};
    ClientToScreen(list, &p);
    return p;
  };
  // The eye: the composition shows only the rectangle of frame 1.
  const POINT eye = onRow(9);
  SteadyClick(eye.x, eye.y);
  EXPECT_NE(WaitFor(
                [&] {
                  RedrawWindow(compWindow, nullptr, nullptr,
                               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                  return std::abs(Width(FindColour(compWindow, kRed)) - 40) <= 1 ? compWindow
                                                                                 : nullptr;
                },
                10000),
            nullptr)
      << "the eye did not show the curve: " << Width(FindColour(compWindow, kRed)) << " wide";
  const POINT blurButton = onRow(154 + 8);
  SteadyClick(blurButton.x, blurButton.y);
  Png("blur-1-row");

  // The host's matte of frame 5 with the layer's default motion-blur record.
  std::vector<int> expected;
  {
    struct Layer : RotoLayer, RotoLayerResolver {
      SInt32 GetInputCurrentFrame() override { return 5; }
      bool GetInputFrameRange(SInt32& f, SInt32& l) override {
        f = 1, l = kFrames;
        return true;
      }
      SInt32 GetInputClipDepth() override { return 32; }
      float GetInputViewScale() override { return 1.0f; }
      RotosplineMotionBlurSettings GetRotoMotionBlur() override { return {}; }
      RotoLayer* FindLayer(const ObjectID&, const ObjectID&) override { return this; }
    } layer;
    MultiCurves set{ObjectID{1, 2}, ObjectID{1, 1}, &layer};
    set.AddCurve(keyed(true));
    std::vector<UInt8> bgra(size_t(kW) * kH * 4, 0);
    const bool drawn =
        set.RenderMatte(5, kMatteFormatBgra, Rect{0, 0, kH, kW}, bgra.data(), kW * 4, true, 0);
    ASSERT_TRUE(drawn);
    for (int x = 0; x < kW; ++x) expected.push_back(bgra[(size_t(kRow) * kW + x) * 4 + 3]);
  }
  const auto ramp =
      std::count_if(expected.begin(), expected.end(), [](int v) { return v > 0 && v < 255; });
  ASSERT_GT(ramp, 4) << "the host's frame 5 is not blurred";

  // Render, Motion Blur checked, New Clip.
  HWND render = VisibleChildTitled(list, "Render");
  ASSERT_NE(render, nullptr) << ChildTexts(list);
  {
    RECT r{};
    GetWindowRect(render, &r);
    SteadyClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  HWND renderDialog = WaitFor(
      [this] {
        return FindVisibleWindowOf(mVistrel, "LDialogClass", "Render options for Splines");
      },
      10000);
  ASSERT_NE(renderDialog, nullptr) << "Render opened no Render Options";
  HWND blurBox = VisibleChildTitled(renderDialog, "Motion Blur");
  ASSERT_NE(blurBox, nullptr) << ChildTexts(renderDialog);
  {
    RECT r{};
    GetWindowRect(blurBox, &r);
    SteadyClick(r.left + 8, (r.top + r.bottom) / 2);
  }
  EXPECT_EQ(SendMessageA(blurBox, BM_GETCHECK, 0, 0), BST_CHECKED);
  Png("blur-2-render-options");
  Chord({VK_RETURN});
  HWND matteWindow = WaitFor([this] { return FindChildTitled(mClient, "Untitled"); }, 20000);
  ASSERT_NE(matteWindow, nullptr) << "Render to New Clip opened no new clip's window";
  SetWindowPos(matteWindow, nullptr, 520, 10, 300, 240, SWP_NOZORDER);
  auto frameOf = [](HWND window) {
    for (HWND w : VisibleChildren(window, "Static")) {
      const std::string t = WindowText(w);
      if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
        return std::atoi(t.c_str());
    }
    return -1;
  };
  Activate(matteWindow);
  for (int attempt = 0; attempt < 12 && frameOf(matteWindow) != 5; ++attempt) {
    Chord({frameOf(matteWindow) < 5 ? WORD(VK_NEXT) : WORD(VK_PRIOR)});
    WaitFor([&] { return frameOf(matteWindow) != -1 ? matteWindow : nullptr; }, 1000);
    WaitForWindowToShow(matteWindow);
  }
  ASSERT_EQ(frameOf(matteWindow), 5) << "the new clip's window does not show frame 5";
  std::vector<int> shown;
  RECT frame{0, 0, 0, 0};
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(200)) {
    RedrawWindow(matteWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitForWindowToShow(matteWindow);
    const Pixels p = ClientPixels(matteWindow);
    frame = RECT{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int y = 0; y < p.height - 40; ++y)
      for (int x = 0; x < p.width - 20; ++x)
        if (p.at[size_t(y) * p.width + x] == RGB(0, 0, 0)) {
          frame.left = std::min<LONG>(frame.left, p.origin.x + x);
          frame.top = std::min<LONG>(frame.top, p.origin.y + y);
          frame.right = std::max<LONG>(frame.right, p.origin.x + x + 1);
          frame.bottom = std::max<LONG>(frame.bottom, p.origin.y + y + 1);
        }
    if (Width(frame) == kW + 2 && Height(frame) == kH + 2)
      frame = RECT{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    if (Width(frame) != kW || Height(frame) != kH) continue;
    shown.clear();
    for (int x = 0; x < kW; ++x)
      shown.push_back(GetRValue(p.Get(frame.left + x, frame.top + kRow)));
    if (shown == expected) break;
  }
  Png("blur-3-frame-5");
  ASSERT_EQ(Width(frame), kW) << "the new clip's frame is not the clip's size";
  auto text = [](const std::vector<int>& row) {
    std::string s;
    for (int v : row) s += std::to_string(v) + " ";
    return s;
  };
  EXPECT_EQ(shown, expected) << "rendered: " << text(shown) << "\nhost:     " << text(expected);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
