// The curve editor in the real program under Wine, on a desktop of its own, with real input: a
// project whose composition holds one layer with two opacity keys is written here with the
// program's own classes and opened by the program; Windows > Curve Editor (Ctrl+Shift+F8) shows
// the layer's opacity curve, fitted to its keys. The second key's marker, dragged up, raises the
// key's value by what the pixels stand for (the marker is drawn from the value, in a view that
// does not move while keys change); Ctrl+Z puts it back. Key 2 takes the add-keyframe tool, whose
// click on the curve adds a key there; a click and a Shift-click select the last two keys, which
// a drag of one moves together and Ctrl+Z puts back; the quit then asks to save the changed
// project. A right click on a key opens its menu, whose Delete All Keyframes Ctrl+Z undoes; the
// status caption under the pane names the opacity's layer, composition and node; with the
// timeline open, "s" fits the time axis to the frames it shows. The list's eye hides the curve,
// the magnify tool's button and click zoom in, Shift+F fits back, the magnifier's drag stretches
// its rectangle over the pane and R removes the curve and its row; saved with the editor open, the
// project opens it again where it was. A parameter row of the timeline dragged with the real mouse
// onto the editor's list adds its curve. The OpenGL preference turned on while the editor is open
// moves its pane onto OpenGL. Screenshots: build/curveed-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/anim/curveeditor/CurveEditorSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/timeline/TimelineExpand_win32.h"
#include "timeline/TimelineWindow_win32.h"

namespace {

using namespace curvesession;

constexpr char kDesktopName[] = "VistrelCurveEditor";

// The pane column of the current-time marker's red line (the most red pixels), or -1.
int MarkerColumn(HWND window) {
  const std::vector<UInt8> pixels = PanePixels(window);
  int best = -1, bestCount = 0;
  for (int x = 0; x < kPaneWidth; ++x) {
    int count = 0;
    for (int y = 0; y < kPaneHeight; ++y) {
      const UInt8* q = pixels.data() + (size_t(y) * kPaneWidth + x) * 4;
      if (q[2] > 200 && q[1] < 90 && q[0] < 90) ++count;
    }
    if (count > bestCount) {
      best = x;
      bestCount = count;
    }
  }
  return bestCount > kPaneHeight / 2 ? best : -1;
}

// A real drag: the pointer rests at `from`, the button goes down, the pointer moves in steps to
// `to`, rests, and the button goes up there.
void Drag(POINT from, POINT to) {
  // The press carries its point: a bare one on a loaded machine can land where the program last
  // saw the pointer.
  ArriveAt(from);
  // The drag loop polls the pointer and answers messages between its polls: answered after the
  // press, it has started; answered after the last step, it has seen the pointer at rest there.
  HWND under = WindowFromPoint(from);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  WaitForWindowToTake(under);
  INPUT input{};
  input.type = INPUT_MOUSE;
  for (int i = 1; i <= 8; ++i)
    MoveMouse(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
  WaitForWindowToTake(under);
  // Released where it rests, in the same input: Wine may take a late motion of an earlier step
  // as the pointer's last position.
  input.mi.dx = LONG((to.x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((to.y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
  WaitForWindowAt(to, true);
}

// A drag between windows as a person makes it, in many small steps: the program's drag loop
// follows the pointer from window to window, and the button goes up where it rests.
void DragWithRealMouse(POINT from, POINT to) {
  MoveMouse(from.x + 1, from.y);
  MoveMouse(from.x, from.y);
  WaitForWindowAt(from, false);
  // The drag loop polls the pointer and answers messages between its polls: each step goes once
  // it has answered, so it has started, seen every step and the pointer at rest before the
  // release (its thread owns both windows).
  HWND under = WindowFromPoint(from);
  MouseAt(from, MOUSEEVENTF_LEFTDOWN);
  WaitForWindowToTake(under);
  for (int i = 1; i <= 20; ++i) {
    MoveMouse(from.x + (to.x - from.x) * i / 20, from.y + (to.y - from.y) * i / 20);
    WaitForWindowToTake(under);
  }
  MoveMouse(to.x + 1, to.y);
  MoveMouse(to.x, to.y);
  WaitForWindowToTake(under);
  MouseAt(to, MOUSEEVENTF_LEFTUP);
  WaitForWindowAt(to, true);
}

POINT ClientOnScreen(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

class CurveEditorProgram : public CurveEditorSession {
 protected:
  // Undo by the frame's menu key, with the frame active (the curve editor one of its documents).
  void Undo() {
    FocusFrame();
    Chord({VK_CONTROL, 'Z'});
    WaitForWindowToShow(mFrame);
  }
};

TEST_F(CurveEditorProgram, DraggingTheSecondKeyUpRaisesItsValueUndoPutsItBack) {
  ASSERT_TRUE(WriteProject("keys.cpj"));
  Start("keys.cpj");
  ASSERT_NE(
      WaitFor([this] { return FindChildTitled(FindChildOfClass(mFrame, "MDICLIENT"), "keys.cpj"); },
              20000),
      nullptr)
      << "the project did not open";
  HWND editor = OpenCurveEditor(true);
  ASSERT_NE(editor, nullptr) << "Windows > Curve Editor opened no curve editor";
  // Its close box hides it; Ctrl+Shift+F8 brings it back.
  RECT outer{};
  GetWindowRect(editor, &outer);
  const int captionY = outer.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYSIZE) / 2;
  const int closeX = outer.right - GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXSIZE) / 2;
  for (int tries = 0; tries < 3 && IsWindowVisible(editor); ++tries) {
    MoveMouse(closeX, captionY);
    WaitForWindowAt(POINT{closeX, captionY}, false);
    Click(closeX, captionY);
    WaitFor([&] { return IsWindowVisible(editor) ? nullptr : editor; }, 3000);
  }
  EXPECT_FALSE(IsWindowVisible(editor)) << "the close box left the curve editor";
  editor = OpenCurveEditor(false);
  ASSERT_NE(editor, nullptr) << "Ctrl+Shift+F8 brought no curve editor";
  RECT client{};
  GetClientRect(editor, &client);
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);
  std::vector<POINT> keys = WaitForTwoKeys(editor);
  Shot("1-opened");
  ASSERT_EQ(keys.size(), 2u) << "the curve editor does not show the two keys";
  // The view is fitted to the keys with a tenth of their spans around them: the first (higher)
  // key a tenth of 1.2 spans below the top, the second as far above the bottom.
  const double band = kPaneHeight / 1.2 * 0.1;
  EXPECT_NEAR(keys[0].y, band, 2);
  EXPECT_NEAR(keys[1].y, kPaneHeight - band, 2);
  EXPECT_NEAR(keys[1].x - keys[0].x, kPaneWidth / 1.2, 2);

  const POINT second = keys[1];
  // Away from the keys, and from the one added half way between them below: a click of the
  // select tool selects the keys within 3 pixels of its column.
  const POINT empty{(keys[0].x * 3 + keys[1].x) / 4, kPaneHeight - 30};
  auto dragAndLook = [&](const char* shot) {
    Drag(OnScreen(editor, second), OnScreen(editor, POINT{second.x, second.y - kDragUp}));
    Shot(shot);
    if (HWND box = FindDialogOf(mVistrel))
      ADD_FAILURE() << "the drag brought up a box: " << WindowText(box) << " " << ChildTexts(box);
    // A click away from the keys selects none, so both show white again.
    const POINT away = OnScreen(editor, empty);
    MoveMouse(away.x, away.y);
    WaitForWindowAt(away, false);
    Click(away.x, away.y);
    WaitForWindowAt(away, true);
    return WaitForTwoKeys(editor);
  };
  std::vector<POINT> dragged = dragAndLook("2-dragged");
  ASSERT_EQ(dragged.size(), 2u);
  EXPECT_NEAR(dragged[1].y, second.y - kDragUp, 1) << "the key's marker did not follow the drag";
  EXPECT_NEAR(dragged[1].x, second.x, 1) << "a drag straight up moved the key in time";
  EXPECT_NEAR(dragged[0].y, keys[0].y, 1) << "the first key moved";

  // The undo brings back the keys as they were before the drag, the second one selected as
  // the press made it: a click away shows both white again.
  Undo();
  Shot("3-undone");
  std::vector<POINT> undone;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 8000; Sleep(200)) {
    const POINT away = OnScreen(editor, empty);
    Click(away.x, away.y);
    WaitForWindowAt(away, true);
    undone = WhiteKeys(editor);
    if (undone.size() == 2 && std::abs(undone[1].y - second.y) <= 1) break;
  }
  ASSERT_EQ(undone.size(), 2u);
  EXPECT_NEAR(undone[1].y, second.y, 1) << "Ctrl+Z did not put the key back";

  // Key 2 takes the add-keyframe tool: a click on the curve between the keys adds one there.
  // Key 1 takes the select tool back, whose click away leaves every key white.
  // Frame 11 starts half way between them; a click lands on the start of the frame it is in,
  // so it goes 2 pixels into that frame.
  const POINT middle{(keys[0].x + keys[1].x) / 2 + 2, (keys[0].y + keys[1].y) / 2};
  std::vector<POINT> three;
  for (int tries = 0; tries < 3 && three.size() != 3; ++tries) {
    const POINT away = OnScreen(editor, empty);
    Click(away.x, away.y);  // the editor has the keys
    WaitForWindowAt(away, true);
    Chord({'2'});
    const POINT on = OnScreen(editor, middle);
    MoveMouse(on.x, on.y);
    WaitForWindowAt(on, false);
    Click(on.x, on.y);
    WaitForWindowAt(on, true);
    Chord({'1'});
    Click(away.x, away.y);
    WaitForWindowAt(away, true);
    three = WhiteKeys(editor);
  }
  Shot("4-key-added");
  ASSERT_EQ(three.size(), 3u) << "the add-keyframe tool added no key on the curve";
  EXPECT_NEAR(three[1].x, middle.x - 2, 1);
  EXPECT_NEAR(three[1].y, middle.y, 2);

  // The select tool: a click selects the last key, Shift and a press on the middle one add it
  // (a selected key shows in the curve's colour, not white); the middle one dragged up takes the
  // last one with it, as one step that Ctrl+Z undoes. Shift goes down after the pointer rests
  // and that press carries no move: under Wine a move takes the keys from the X server, which
  // never saw this one.
  const POINT lastKey = OnScreen(editor, three[2]), middleKey = OnScreen(editor, three[1]);
  auto bare = [](DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof input);
    Sleep(100);  // a press held, a release apart from it, as a hand makes them
  };
  std::vector<POINT> white;
  for (int tries = 0; tries < 3 && white.size() != 1; ++tries) {
    const POINT away = OnScreen(editor, empty);
    Click(away.x, away.y);
    WaitForWindowAt(away, true);
    ArriveAt(lastKey);
    MouseAt(lastKey, MOUSEEVENTF_LEFTDOWN);
    MouseAt(lastKey, MOUSEEVENTF_LEFTUP);
    ArriveAt(middleKey);
    HeldKey shift(VK_SHIFT);
    Sleep(200);  // Shift held a moment before the press, as a hand holds it
    bare(MOUSEEVENTF_LEFTDOWN);
    bare(MOUSEEVENTF_LEFTUP);
    shift.Release();
    WaitForWindowAt(middleKey, true);
    white = WhiteKeys(editor);
  }
  Shot("4c-shift-selected");
  ASSERT_EQ(white.size(), 1u) << "a click and a Shift-click did not select the last two keys";
  EXPECT_NEAR(white[0].x, three[0].x, 1) << "the first key was selected";
  constexpr int kBothUp = 40;
  Drag(middleKey, POINT{middleKey.x, middleKey.y - kBothUp});
  Shot("4d-both-dragged");
  std::vector<POINT> both;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 8000 && both.size() != 3;
       Sleep(200)) {
    const POINT away = OnScreen(editor, empty);
    Click(away.x, away.y);
    WaitForWindowAt(away, true);
    both = WhiteKeys(editor);
  }
  ASSERT_EQ(both.size(), 3u);
  EXPECT_NEAR(both[1].y, three[1].y - kBothUp, 1) << "the dragged key did not follow";
  EXPECT_NEAR(both[2].y, three[2].y - kBothUp, 1) << "the other selected key did not move with it";
  EXPECT_NEAR(both[2].x, three[2].x, 1) << "a drag straight up moved a key in time";
  EXPECT_NEAR(both[0].y, three[0].y, 1) << "the unselected key moved";
  Undo();
  std::vector<POINT> back;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 8000; Sleep(200)) {
    const POINT away = OnScreen(editor, empty);
    Click(away.x, away.y);
    WaitForWindowAt(away, true);
    back = WhiteKeys(editor);
    if (back.size() == 3 && std::abs(back[2].y - three[2].y) <= 1) break;
  }
  Shot("4e-both-undone");
  ASSERT_EQ(back.size(), 3u);
  EXPECT_NEAR(back[1].y, three[1].y, 1) << "Ctrl+Z did not put the dragged key back";
  EXPECT_NEAR(back[2].y, three[2].y, 1) << "Ctrl+Z did not put the other key back";

  // With the composition's timeline open, "s" fits the editor's time axis to the frames the
  // timeline shows: frame 1 at the pane's left edge, closer than the fitted margin.
  FocusFrame();
  Chord({VK_MENU, 'W'});
  WaitFor(FrontPopup, 3000);
  Chord({'T'});
  const HWND timeline = WaitFor(
      [this] {
        return FindChildTitled(FindChildOfClass(mFrame, "MDICLIENT"), "Timeline: Composite 1");
      },
      10000);
  ASSERT_NE(timeline, nullptr) << "Windows > Timeline opened no timeline";
  {
    // Above the editor, a layout only: it opens at the frame's bottom, over the editor's pane.
    RECT placed{}, below{};
    GetWindowRect(timeline, &placed);
    GetWindowRect(editor, &below);
    POINT at{placed.left, below.top - (placed.bottom - placed.top) - 4};
    ScreenToClient(GetParent(timeline), &at);
    SetWindowPos(timeline, nullptr, at.x, std::max<LONG>(0, at.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    WaitForWindowToShow(editor);
  }
  std::vector<POINT> synced = three;
  for (int tries = 0; tries < 3 && !synced.empty() && synced[0].x > three[0].x - 20; ++tries) {
    const POINT away = OnScreen(editor, empty);
    Click(away.x, away.y);  // the editor has the keys
    WaitForWindowAt(away, true);
    Chord({'S'});
    WaitForWindowAt(away, true);
    synced = WhiteKeys(editor);
  }
  Shot("4b-synced");
  ASSERT_FALSE(synced.empty());
  EXPECT_LT(synced[0].x, three[0].x - 20) << "s did not fit the time axis to the timeline";

  // "Use OpenGL in Curve Editor", turned on in the Display panel of the Preferences while the
  // editor is open, moves its pane onto an OpenGL child window at once, and the window shows its
  // caption and list as before. (Under Wine a screen copy does not read an OpenGL child.)
  EXPECT_EQ(FindWindowExA(editor, nullptr, nullptr, "GLWindow"), nullptr);
  HWND prefs = nullptr;
  for (int tries = 0; tries < 3 && prefs == nullptr; ++tries) {
    FocusFrame();
    Chord({VK_CONTROL, VK_OEM_1});
    prefs = WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Preferences"); },
                    10000);
  }
  ASSERT_NE(prefs, nullptr) << "Ctrl+; opened no Preferences dialog";
  // The panels are parked outside the dialog until shown: Next > until the box is inside it.
  auto inDialog = [prefs](HWND control) {
    RECT box{}, r{};
    GetWindowRect(prefs, &box);
    GetWindowRect(control, &r);
    return control != nullptr && IsWindowVisible(control) && r.left >= box.left &&
           r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom;
  };
  // The dialog shows before it has made its five panels, and takes a click only after them:
  // the last panel's box made, then one Next > at a time, each waited for.
  auto made = [prefs](const char* text) {
    struct Search {
      const char* text;
      HWND found;
    } search{text, nullptr};
    EnumChildWindows(
        prefs,
        [](HWND w, LPARAM data) CALLBACK -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          if (WindowText(w) != s->text) return TRUE;
          s->found = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  };
  EXPECT_NE(WaitFor([&] { return made("Video mirror live paint updating"); }, 15000), nullptr)
      << "the Preferences panels were not made";
  WaitForWindowToShow(prefs);
  HWND openGL = nullptr;
  for (int tries = 0; tries < 6; ++tries) {
    openGL = WaitFor(
        [&] {
          HWND box = made("Use OpenGL in Curve Editor");
          return inDialog(box) ? box : nullptr;
        },
        tries == 0 ? 1000 : 6000);
    if (openGL != nullptr) break;
    if (HWND next = VisibleChildTitled(prefs, "Next >")) ClickWindow(next);
    Sleep(700);  // two clicks closer than the double-click time would make a double click
  }
  // A late Next > could still move the panel on: the box stays in place for 2.5 s first.
  for (DWORD since = GetTickCount(); openGL != nullptr && GetTickCount() - since < 2500; Sleep(100))
    if (!inDialog(openGL)) openGL = nullptr;
  ASSERT_NE(openGL, nullptr) << "the Display panel with its OpenGL box did not show";
  auto checked = [&] { return SendMessageA(openGL, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  ASSERT_FALSE(checked());
  mPrefsChanged = true;
  // Under Wine the dialog now and then takes a click seconds late: each try first waits for the
  // box to keep its state for 2.5 s, so that a late click is not undone by the next one.
  auto settled = [&] {
    bool last = checked();
    DWORD since = GetTickCount();
    for (const DWORD start = since; GetTickCount() - start < 10000; Sleep(100)) {
      if (checked() != last) last = checked(), since = GetTickCount();
      if (GetTickCount() - since >= 2500) break;
    }
    return last;
  };
  for (int tries = 0; tries < 4 && !settled(); ++tries) {
    RECT r{};
    GetWindowRect(openGL, &r);
    WaitForWindowToTake(prefs);
    Click(r.left + 7, (r.top + r.bottom) / 2);  // the box itself
    WaitFor([&] { return checked() ? openGL : nullptr; }, 4000);
  }
  ASSERT_TRUE(checked()) << "the OpenGL box did not turn on";
  Shot("4f-prefs-opengl");
  ClickWindow(VisibleChildTitled(prefs, "OK"));
  EXPECT_NE(WaitFor([&] { return FindWindowExA(editor, nullptr, nullptr, "GLWindow"); }, 8000),
            nullptr)
      << "the open editor's pane stayed off OpenGL after OK";
  Shot("4g-editor-on-opengl");

  // The edit is the project's: the quit asks whether to save it.
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  HWND box = WaitForQuestion(mVistrel, 10000);
  EXPECT_NE(box, nullptr) << "the quit asked nothing: the edit left the project unchanged";
  if (box != nullptr) PostMessageA(box, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
}

// A real right click on a key opens the menu of its kinds and its parameter's keys; Delete All
// Keyframes takes both keys away as one step, which Ctrl+Z undoes. A right click away from the
// curve opens nothing, and no right click acts as a tool's press.
// Ctrl+Alt held makes a press the splitter's: on the first key it turns the linear key smooth,
// which bends the curve out of it; Ctrl+Z makes it linear again. The keys go down after the pointer
// rests and the press carries no move: under Wine a move takes the keys from the X server, which
// never saw these.
TEST_F(CurveEditorProgram, CtrlAltClickOnAKeyMakesItSmoothAndCtrlZLinearAgain) {
  // The composition at frame 11, so that the time marker is clear of the first key.
  ASSERT_TRUE(WriteProject("split.cpj", false, 11));
  Start("split.cpj");
  ASSERT_NE(
      WaitFor(
          [this] { return FindChildTitled(FindChildOfClass(mFrame, "MDICLIENT"), "split.cpj"); },
          20000),
      nullptr)
      << "the project did not open";
  HWND editor = OpenCurveEditor(true);
  ASSERT_NE(editor, nullptr) << "Windows > Curve Editor opened no curve editor";
  const std::vector<POINT> keys = WaitForTwoKeys(editor);
  ASSERT_EQ(keys.size(), 2u) << "the curve editor does not show the two keys";
  WaitForWindowToShow(editor);
  const std::vector<UInt8> linear = PanePixels(editor);
  auto bare = [](DWORD flag) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof input);
    Sleep(100);  // a press held, a release apart from it, as a hand makes them
  };
  bool bent = false;
  for (int attempt = 0; attempt < 3 && !bent; ++attempt) {
    ArriveAt(OnScreen(editor, keys[0]));
    {
      HeldKey control(VK_CONTROL), alt(VK_MENU);
      Sleep(200);  // the keys held a moment before the press, as a hand holds them
      bare(MOUSEEVENTF_LEFTDOWN);
      bare(MOUSEEVENTF_LEFTUP);
      alt.Release();
    }
    bent =
        WaitFor([&] { return PanePixels(editor) != linear ? editor : nullptr; }, 3000) != nullptr;
  }
  WaitForWindowToShow(editor);
  Shot("16-smooth");
  ASSERT_TRUE(bent) << "Ctrl+Alt and a press on the key left the curve as it was";
  if (HWND box = FindDialogOf(mVistrel))
    ADD_FAILURE() << "the press brought up a box: " << ChildTexts(box);
  Undo();
  EXPECT_NE(WaitFor([&] { return PanePixels(editor) == linear ? editor : nullptr; }, 5000), nullptr)
      << "Ctrl+Z did not make the key linear again";
  Shot("17-linear-again");
}

TEST_F(CurveEditorProgram, RightClickOnAKeyOffersItsMenuWhoseItemIsOneUndoStep) {
  ASSERT_TRUE(WriteProject("menu.cpj"));
  Start("menu.cpj");
  ASSERT_NE(
      WaitFor([this] { return FindChildTitled(FindChildOfClass(mFrame, "MDICLIENT"), "menu.cpj"); },
              20000),
      nullptr)
      << "the project did not open";
  HWND editor = OpenCurveEditor(false);
  ASSERT_NE(editor, nullptr) << "Ctrl+Shift+F8 brought no curve editor";
  std::vector<POINT> keys = WaitForTwoKeys(editor);
  Shot("5-opened");
  ASSERT_EQ(keys.size(), 2u) << "the curve editor does not show the two keys";
  // The status caption names the curve's parameter, and still does after a press on its key.
  HWND caption = FindChildOfClass(editor, "Static");
  ASSERT_NE(caption, nullptr) << "the curve editor has no status caption";
  EXPECT_EQ(WindowText(caption), kOpacityCaption);
  RECT captionRect{};
  GetWindowRect(caption, &captionRect);
  EXPECT_GE(captionRect.top, OnScreen(editor, POINT{0, kPaneHeight}).y) << "it covers the pane";

  auto menuOpen = []() -> HWND {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  };
  auto rightClick = [](POINT at) {
    MoveMouse(at.x + 1, at.y);
    MoveMouse(at.x, at.y);
    WaitForWindowAt(at, false);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    SendInput(1, &input, sizeof input);
    Sleep(100);  // the press held as a hand holds it
    input.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(1, &input, sizeof input);
    // A menu the click opens is up once the program has taken the click: it answers from the
    // menu's loop.
    WaitForWindowAt(at, false);
  };

  // Away from the curve: no menu, and the keys stay as they are.
  rightClick(OnScreen(editor, POINT{(keys[0].x + keys[1].x) / 2, keys[1].y}));
  EXPECT_EQ(menuOpen(), nullptr) << "a right click away from the curve opened a menu";
  if (HWND stray = menuOpen()) {
    Chord({VK_ESCAPE});
    WaitFor([&] { return menuOpen() ? nullptr : stray; }, 3000);
  }
  EXPECT_EQ(WhiteKeys(editor).size(), 2u);

  HWND popup = nullptr;
  for (int tries = 0; tries < 3 && popup == nullptr; ++tries) {
    rightClick(OnScreen(editor, keys[1]));
    popup = WaitFor(menuOpen, 3000);
  }
  ASSERT_NE(popup, nullptr) << "a right click on a key opened no menu";
  WaitForWindowToShow(popup);
  Shot("6-menu");
  // The menu's items are the program's own (Wine keeps a menu to its process): the host tests
  // read them; here the menu opens where the pointer is (raised as far as the screen's bottom
  // edge needs).
  RECT shown{};
  GetWindowRect(popup, &shown);
  const POINT at = OnScreen(editor, keys[1]);
  EXPECT_LE(std::abs(shown.left - at.x), 2);
  EXPECT_TRUE(shown.top <= at.y + 2 && shown.bottom > at.y) << shown.top << " " << at.y;
  // Up from no item takes the last: Delete All Keyframes.
  Chord({VK_UP});
  WaitForWindowToTake(popup);
  Chord({VK_RETURN});
  WaitFor([&] { return menuOpen() ? nullptr : popup; }, 3000);
  std::vector<POINT> left;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(200)) {
    left = WhiteKeys(editor);
    if (left.empty()) break;
  }
  Shot("7-deleted");
  EXPECT_TRUE(left.empty()) << "Delete All Keyframes left " << left.size() << " keys";

  Undo();
  std::vector<POINT> back = WaitForTwoKeys(editor);
  Shot("8-undone");
  ASSERT_EQ(back.size(), 2u) << "Ctrl+Z did not bring the keys back";
  EXPECT_NEAR(back[0].y, keys[0].y, 1);
  EXPECT_NEAR(back[1].y, keys[1].y, 1);
  EXPECT_NEAR(back[1].x, keys[1].x, 1);
  EXPECT_EQ(WindowText(caption), kOpacityCaption);

  // The current-time marker stands at frame 1, the first key's column; dragged (away from the
  // curve) to half way, it moves the composition's time to the nearest frame, which the marker
  // then shows.
  const int startColumn = MarkerColumn(editor);
  EXPECT_NEAR(startColumn, keys[0].x, 1) << "no marker at frame 1";
  const POINT half{(keys[0].x + keys[1].x) / 2, kPaneHeight / 2};
  int column = startColumn;
  for (int tries = 0; tries < 3 && std::abs(column - half.x) > 12; ++tries) {
    Drag(OnScreen(editor, POINT{startColumn, kPaneHeight / 2 + 40}), OnScreen(editor, half));
    for (DWORD start = GetTickCount(); GetTickCount() - start < 3000; Sleep(200)) {
      column = MarkerColumn(editor);
      if (std::abs(column - half.x) <= 12) break;
    }
  }
  Shot("8b-marker");
  // Frames are about 20 pixels apart here: the marker is on a frame's start near the release.
  EXPECT_LE(std::abs(column - half.x), 12) << "the marker did not follow the drag";

  // The list's one row: its eye hides the curve and shows it again.
  constexpr int kRowTop = 29, kRowHeight = 22, kEyeX = 4 + 7;
  const POINT eye = ClientOnScreen(editor, POINT{kEyeX, kRowTop + kRowHeight / 2});
  auto clickAt = [](POINT at) {
    MoveMouse(at.x + 1, at.y);
    MoveMouse(at.x, at.y);
    WaitForWindowAt(at, false);
    Click(at.x, at.y);
    WaitForWindowAt(at, true);
  };
  std::vector<POINT> hidden = back;
  for (int tries = 0; tries < 3 && !hidden.empty(); ++tries) {
    clickAt(eye);
    hidden = WhiteKeys(editor);
  }
  Shot("9-hidden");
  EXPECT_TRUE(hidden.empty()) << "the eye left " << hidden.size() << " keys shown";
  std::vector<POINT> shownAgain;
  for (int tries = 0; tries < 3 && shownAgain.size() != 2; ++tries) {
    clickAt(eye);
    shownAgain = WaitForTwoKeys(editor);
  }
  ASSERT_EQ(shownAgain.size(), 2u) << "the eye did not show the curve again";

  // The magnify tool's button, then a click half way between the keys: twice as far apart.
  const POINT magnify = ClientOnScreen(editor, POINT{2 + 29 * 3 + 15, 14});
  // Beside the marker, which stands half way now and which any tool's press would drag.
  const POINT between = OnScreen(editor, POINT{(keys[0].x + keys[1].x) / 2 + 30, keys[1].y - 40});
  std::vector<POINT> zoomed = shownAgain;
  for (int tries = 0; tries < 3 && zoomed.size() != 0; ++tries) {
    clickAt(magnify);
    clickAt(between);
    zoomed = WhiteKeys(editor);
  }
  Shot("10-zoomed");
  // Both keys leave the pane: each was more than a quarter of its width from the click.
  EXPECT_TRUE(zoomed.empty()) << zoomed.size() << " keys still in the pane";
  // Shift+F fits both axes to the curve again.
  std::vector<POINT> fitted;
  for (int tries = 0; tries < 3 && fitted.size() != 2; ++tries) {
    Chord({'1'});
    Chord({VK_SHIFT, 'F'});
    fitted = WaitForTwoKeys(editor);
  }
  ASSERT_EQ(fitted.size(), 2u) << "Shift+F did not fit the curve";
  EXPECT_NEAR(fitted[0].x, keys[0].x, 2);
  EXPECT_NEAR(fitted[1].x, keys[1].x, 2);
  // The magnifier dragged over a rectangle left of the marker (from x 20 to 200, y 20 to 300 of
  // the pane) stretches it over the whole pane, each axis on its own: the first key moves to
  // (x - 20) x 485 / 180 and (y - 20) x 305 / 280, the second leaves the pane
  // (build/curveed-10b-rect-zoom.png).
  const POINT corner{20, 20}, opposite{200, 300};
  const POINT expected{(fitted[0].x - corner.x) * kPaneWidth / (opposite.x - corner.x),
                       (fitted[0].y - corner.y) * kPaneHeight / (opposite.y - corner.y)};
  std::vector<POINT> inRect = fitted;
  for (int tries = 0; tries < 3 && inRect.size() != 1; ++tries) {
    if (tries > 0) {
      std::printf("the magnifier's drag left %zu keys; fitting and dragging again\n",
                  inRect.size());
      Chord({'1'});
      Chord({VK_SHIFT, 'F'});
      WaitForTwoKeys(editor);
    }
    clickAt(magnify);
    DragWithRealMouse(OnScreen(editor, corner), OnScreen(editor, opposite));
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(200)) {
      inRect = WhiteKeys(editor);
      if (inRect.size() == 1 && std::abs(inRect[0].x - expected.x) <= 3) break;
    }
  }
  Shot("10b-rect-zoom");
  ASSERT_EQ(inRect.size(), 1u) << "the magnifier's rectangle did not fill the pane";
  EXPECT_NEAR(inRect[0].x, expected.x, 3);
  EXPECT_NEAR(inRect[0].y, expected.y, 3);
  std::vector<POINT> refitted;
  for (int tries = 0; tries < 3 && refitted.size() != 2; ++tries) {
    Chord({'1'});
    Chord({VK_SHIFT, 'F'});
    refitted = WaitForTwoKeys(editor);
  }
  ASSERT_EQ(refitted.size(), 2u) << "Shift+F did not fit the curve after the rectangle zoom";
  // R removes the selected curve and its row; the keys stay the parameter's.
  Chord({'R'});
  std::vector<POINT> removed = fitted;
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000 && !removed.empty(); Sleep(200))
    removed = WhiteKeys(editor);
  Shot("11-removed");
  EXPECT_TRUE(removed.empty()) << "R left the curve";
  EXPECT_EQ(WindowText(caption), "") << "the caption still names the removed curve";

  // Saved with the editor open, the project opens it again where it was in the frame's client
  // (the frame itself may open a few pixels off where it was, with its menu bar still coming).
  auto inClient = [this](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, FindChildOfClass(mFrame, "MDICLIENT"), reinterpret_cast<POINT*>(&r),
                    2);
    return r;
  };
  const RECT before = inClient(editor);
  FocusFrame();
  Chord({VK_CONTROL, 'S'});
  WaitForWindowToTake(mFrame);
  WaitForProgramIdle(mVistrel);
  PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
  if (HWND box = WaitForQuestion(mVistrel, 3000)) {
    ADD_FAILURE() << "the save left the project changed: " << ChildTexts(box);
    PostMessageA(box, WM_COMMAND, IDNO, 0);
  }
  ASSERT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
  Start("menu.cpj");
  HWND again = WaitFor([this] { return CurveEditor(); }, 20000);
  ASSERT_NE(again, nullptr) << "the project did not open the curve editor again";
  // Placed once the compositions' windows are open: looked for until it is in its place.
  RECT after = inClient(again);
  for (DWORD start = GetTickCount();
       GetTickCount() - start < 5000 && (after.left != before.left || after.top != before.top);
       Sleep(200))
    after = inClient(again);
  Shot("12-reopened");
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
}

// The list's row `row` (from 0) in the window's client: its colour swatch's middle, which shows
// the row's colour, or the list's empty grey where there is no row.
POINT SwatchOfRow(int row) { return POINT{29 + 7, 29 + 22 * row + 11}; }

COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return c;
}

// A timeline parameter row's name, pressed and dragged with the real mouse onto the curve
// editor's list beside it, adds that parameter: a second row (the new one first and selected),
// its curve fitted into the graph, its name in the status caption. Dropped again it is not listed
// twice.
TEST_F(CurveEditorProgram, AParameterRowDraggedFromTheTimelineOntoTheListShowsItsCurve) {
  ASSERT_TRUE(WriteProject("drag.cpj", true));
  Start("drag.cpj");
  HWND client = nullptr;
  ASSERT_NE(WaitFor(
                [&] {
                  client = FindChildOfClass(mFrame, "MDICLIENT");
                  return FindChildTitled(client, "drag.cpj");
                },
                20000),
            nullptr)
      << "the project did not open";
  // The timeline, the layer's row opened (rows: Green, Mattes, Effects, Properties, Anchor
  // Point, Position, Scale, Rotation 8, Opacity 9), its opacity's row selected: the curve editor
  // then opens on the opacity alone.
  HWND timeline = nullptr;
  for (int tries = 0; tries < 3 && timeline == nullptr; ++tries) {
    FocusFrame();
    Chord({VK_MENU, 'W'});
    WaitFor(FrontPopup, 3000);
    Chord({'T'});
    timeline = WaitFor([&] { return FindChildTitled(client, "Timeline: Composite 1"); }, 8000);
  }
  ASSERT_NE(timeline, nullptr) << "Windows > Timeline opened no timeline";
  const auto middle = [&](int row) { return TimelineRowMiddle(timeline, row); };
  const auto rowName = [&](int row) { return ScreenPointOf(timeline, POINT{80, middle(row)}); };
  constexpr int kRotationRow = 8;
  ClickAt(ScreenPointOf(timeline, POINT{200, 250}));  // below the rows: the window comes forward
  ClickAt(ScreenPointOf(timeline, POINT{6, middle(1)}));
  ClickAt(rowName(9));
  // From the menu: the timeline in front keeps the frame's menu keys, not its accelerators.
  HWND editor = OpenCurveEditor(true);
  Shot("13-opened");
  ASSERT_NE(editor, nullptr) << "Windows > Curve Editor opened no curve editor";
  // Side by side: the editor above the timeline, in the frame's client.
  RECT timelineRect{};
  GetWindowRect(timeline, &timelineRect);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&timelineRect), 2);
  RECT editorRect{};
  GetWindowRect(editor, &editorRect);
  const int editorHeight = editorRect.bottom - editorRect.top;
  SetWindowPos(editor, nullptr, 10, std::max<int>(0, timelineRect.top - editorHeight - 4), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  WaitForWindowToShow(editor);
  ASSERT_EQ(WaitForTwoKeys(editor).size(), 2u) << "the editor does not show the opacity alone";
  HWND caption = FindChildOfClass(editor, "Static");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(WindowText(caption), kOpacityCaption);
  const COLORREF emptyList = ScreenPixel(ClientOnScreen(editor, SwatchOfRow(1)));
  Shot("13b-before-drag");

  // The rotation's row, dragged by its name onto the list under the opacity's row.
  const POINT onList = ClientOnScreen(editor, POINT{120, 29 + 22 * 3});
  const std::string rotationCaption = "Green (Composite 1, Layer-1)\\Properties\\Rotation";
  for (int tries = 0; tries < 3 && WindowText(caption) != rotationCaption; ++tries) {
    DragWithRealMouse(rowName(kRotationRow), onList);
    WaitFor([&] { return WindowText(caption) == rotationCaption ? caption : nullptr; }, 4000);
  }
  Shot("14-dropped");
  EXPECT_EQ(WindowText(caption), rotationCaption) << "the drop did not select the rotation";
  // Its row first, the opacity's second, with the opacity's colour; nothing under them.
  const COLORREF second = ScreenPixel(ClientOnScreen(editor, SwatchOfRow(1)));
  EXPECT_NE(second, emptyList) << "no second row in the list";
  EXPECT_EQ(ScreenPixel(ClientOnScreen(editor, SwatchOfRow(2))), emptyList);
  // The view fits the rotation's keys, 0 and 90 degrees from frame 1 to 21: its second key, the
  // highest of all, at the fitted margin (a tenth of 1.2 spans below the top), its first the
  // lowest, as far above the bottom; the opacity's keys lie between.
  std::vector<POINT> keys = WhiteKeys(editor);
  const double band = kPaneHeight / 1.2 * 0.1;
  ASSERT_GE(keys.size(), 2u) << "the rotation's curve shows no keys";
  const auto byHeight = [](const POINT& a, const POINT& b) { return a.y < b.y; };
  const POINT top = *std::min_element(keys.begin(), keys.end(), byHeight);
  const POINT bottom = *std::max_element(keys.begin(), keys.end(), byHeight);
  EXPECT_NEAR(top.y, band, 2) << "the rotation's 90 degrees are not at the top";
  EXPECT_NEAR(bottom.y, kPaneHeight - band, 3) << "its 0 degrees are not at the bottom";
  EXPECT_NEAR(top.x - bottom.x, kPaneWidth / 1.2, 3);

  // The opacity's row selected in the list, then the rotation dropped again: the drop selects
  // the rotation's row, and there are still two rows.
  for (int tries = 0; tries < 3 && WindowText(caption) != kOpacityCaption; ++tries) {
    ClickAt(ClientOnScreen(editor, POINT{100, 29 + 22 + 11}));
    WaitFor([&] { return WindowText(caption) == kOpacityCaption ? caption : nullptr; }, 3000);
  }
  ASSERT_EQ(WindowText(caption), kOpacityCaption) << "a click on the opacity's row";
  for (int tries = 0; tries < 3 && WindowText(caption) != rotationCaption; ++tries) {
    DragWithRealMouse(rowName(kRotationRow), onList);
    WaitFor([&] { return WindowText(caption) == rotationCaption ? caption : nullptr; }, 4000);
  }
  Shot("15-dropped-again");
  EXPECT_EQ(ScreenPixel(ClientOnScreen(editor, SwatchOfRow(2))), emptyList)
      << "the rotation is listed twice";
  EXPECT_EQ(WindowText(caption), rotationCaption);
  if (HWND box = FindDialogOf(mVistrel))
    ADD_FAILURE() << "the drags brought up a box: " << WindowText(box) << " " << ChildTexts(box);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
