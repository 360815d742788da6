// The application core in the real program under Wine, on a 1024 x 768 desktop of its own:
// the Preferences dialog and its panels kept across a quit and a new start. Input is real
// (SendInput). Screenshots go to appcore-*.bmp in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/fxbrush/FXPreset.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/app/core/ScreenCapture_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kMediaData = VISTREL_MEDIA_DATA;
constexpr char kDesktopName[] = "VistrelAppCore";
constexpr char kDesktopSize[] = "1024x768";

// A folder of this test's own with its own copy of the program, whose preferences lie beside it.
std::string WorkFolder() { return FullPath(ShardFolder(kShotFolder + "/appcore-program")); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// The program and its help file, as they are shipped.
bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  const std::string builtFolder = kBuiltProgram.substr(0, kBuiltProgram.find_last_of("/\\") + 1);
  return CopyProgramFile(kBuiltProgram, Program()) &&
         CopyFileA((builtFolder + "Vistrel Help.chm").c_str(),
                   (WorkFolder() + "\\Vistrel Help.chm").c_str(), FALSE) != FALSE;
}

void Shot(const std::string& name) {
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  WaitForForegroundToShow();
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/appcore-" + name + ".bmp")) << name;
}

// What a field of the program holds: asked of the field itself, as another process's edit text
// is not among the window texts the system keeps.
std::string FieldText(HWND field) {
  char text[256] = {};
  SendMessageA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// Group boxes let clicks through to what they group, but a search from another process does not
// ask them and meets them first.
bool TakesClickAt(HWND control, POINT at) {
  HWND hit = WindowFromPoint(at);
  if (hit == control) return true;
  char name[32] = {};
  GetClassNameA(hit, name, sizeof name);
  const LONG style = GetWindowLongA(hit, GWL_STYLE);
  if (lstrcmpiA(name, "Button") != 0 || (style & BS_TYPEMASK) != BS_GROUPBOX) return false;
  RECT r{};
  GetWindowRect(control, &r);
  return PtInRect(&r, at) != FALSE;
}

// When ClickControl last clicked.
DWORD gLastClick = 0;

// Until the double-click time has passed since ClickControl's last click: a click nearer to it
// would make a double click of the two.
void AwayFromLastClick() {
  const DWORD gap = GetDoubleClickTime() + 100, since = GetTickCount() - gLastClick;
  if (since < gap) Sleep(gap - since);
}

// Clicks a control at the first point, row by row from its middle, where the system would hand
// the click to it.
void ClickControl(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  const int midY = (r.top + r.bottom) / 2;
  for (int dy = 0; dy <= (r.bottom - r.top) / 2; ++dy)
    for (int y : {midY - dy, midY + dy})
      for (int x = r.left + 6; x < r.right - 2; x += 8)
        if (TakesClickAt(control, POINT{x, y})) {
          Click(x, y);
          gLastClick = GetTickCount();
          return;
        }
  HWND hit = WindowFromPoint(POINT{(r.left + r.right) / 2, midY});
  char name[64] = {};
  GetClassNameA(hit, name, sizeof name);
  RECT h{};
  GetWindowRect(hit, &h);
  ADD_FAILURE() << "no point of \"" << WindowText(control) << "\" takes a click; " << name << " \""
                << WindowText(hit) << "\" at " << h.left << "," << h.top << "-" << h.right << ","
                << h.bottom << " covers " << r.left << "," << r.top << "-" << r.right << ","
                << r.bottom << (hit == GetAncestor(control, GA_ROOT) ? " (the dialog)" : "");
}

bool Checked(HWND box) { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::string ShownTexts(HWND dialog) {
  std::string texts;
  for (HWND w : VisibleChildren(dialog)) {
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    texts +=
        std::string("[") + name + ":" + WindowText(w) + (IsWindowEnabled(w) ? "" : " (off)") + "]";
  }
  return texts;
}

// A control only panel i shows.
const char* const kPanelMarks[] = {"Cache unmodified frames", "Show tool tips",
                                   "Transparent Checkerboard Colors",
                                   "Save new clips using default settings", "Web Stream"};

// A control is where the user sees it: shown and inside the dialog (the panels not shown are
// parked outside it).
bool InPlace(HWND dialog, HWND control) {
  RECT box{}, r{};
  GetWindowRect(dialog, &box);
  GetWindowRect(control, &r);
  return control != nullptr && IsWindowVisible(control) && r.left >= box.left &&
         r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom;
}

int ShownPanel(HWND dialog) {
  for (size_t i = 0; i < std::size(kPanelMarks); ++i)
    if (InPlace(dialog, VisibleChildTitled(dialog, kPanelMarks[i]))) return int(i);
  return -1;
}

// The dialog's "Preferences:" pop-up: the topmost of its pop-ups.
HWND PanelPopup(HWND dialog) {
  HWND top = nullptr;
  RECT best{};
  for (HWND p : VisibleChildren(dialog, "PopMenu")) {
    RECT r{};
    GetWindowRect(p, &r);
    if (top == nullptr || r.top < best.top) top = p, best = r;
  }
  return top;
}

const char* const kPanelNames[] = {"Disk/Cache", "Display", "Overlay Colors", "Import/Export",
                                   "Render Settings"};

// The dialog shows before it has made its five panels, which come up one after another; a click
// in that time is taken only after them. Ready: the last panel is made and the pop-up names the
// panel shown.
bool PanelsReady(HWND dialog) {
  bool lastMade = false;
  EnumChildWindows(
      dialog,
      [](HWND w, LPARAM made) CALLBACK -> BOOL {
        if (WindowText(w) != "Video mirror live paint updating") return TRUE;
        *reinterpret_cast<bool*>(made) = true;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&lastMade));
  const int shown = ShownPanel(dialog);
  HWND popup = PanelPopup(dialog);
  return lastMade && shown >= 0 && popup != nullptr && WindowText(popup) == kPanelNames[shown];
}

// The faces of the Tools palette's Arrow and Brush buttons as the screen shows them (28-pixel
// buttons inside a 4-pixel margin; the arrow's in the eighth row, third column, the brush's in
// the fourth row, second column), their inner 20 x 20 pixels.
struct ToolFaces {
  std::vector<uint32_t> arrow, brush;
};
std::vector<uint32_t> ScreenPixels(const RECT& r);
ToolFaces Faces(HWND tools) {
  auto face = [&](int column, int row) {
    POINT p{4 + 28 * column + 4, 4 + 28 * row + 4};
    ClientToScreen(tools, &p);
    return ScreenPixels(RECT{p.x, p.y, p.x + 20, p.y + 20});
  };
  return ToolFaces{face(2, 7), face(1, 3)};
}

class AppCoreProgram : public ::testing::Test {
 protected:
  void StartVistrel() {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), std::string(), WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    WaitForProgramIdle(mVistrel, 5000);  // done starting: its palettes up
  }
  // The Tool Options palette, shown by F5 (Tab shows the palettes when F5 hid them); null when
  // it does not show.
  HWND ShowToolOptions() {
    HWND options = nullptr;
    for (WORD key : {VK_F5, VK_TAB, VK_TAB}) {
      if ((options = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options")) != nullptr)
        break;
      Chord({key});
      options = WaitFor(
          [this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options"); }, 4000);
    }
    return options;
  }
  void Quit() {
    Chord({VK_CONTROL, 'Q'});
    EXPECT_EQ(mVistrel.WaitForExit(15000), 0u) << "Ctrl+Q did not quit";
    CloseHandle(mVistrel.info.hProcess);
    CloseHandle(mVistrel.info.hThread);
    mVistrel.info = PROCESS_INFORMATION{};
    mVistrel.ok = false;
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND prefs = FindWindowOf(mVistrel, "LDialogClass", "Preferences"))
        if (HWND cancel = VisibleChildTitled(prefs, "Cancel")) ClickWindow(cancel);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // Ctrl+; with the frame in front, as the File menu's item says.
  HWND OpenPreferences() {
    RECT frame{};
    GetWindowRect(mFrame, &frame);
    Click((frame.left + frame.right) / 2, frame.top + 12);
    Chord({VK_CONTROL, VK_OEM_1});
    HWND dialog = WaitFor(
        [this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Preferences"); }, 10000);
    if (dialog == nullptr) return nullptr;
    EXPECT_NE(WaitFor([&] { return PanelsReady(dialog) ? dialog : nullptr; }, 15000), nullptr)
        << "the Preferences panels were not made: " << ShownTexts(dialog);
    return dialog;
  }
  HWND Control(HWND dialog, const char* text) {
    HWND control = VisibleChildTitled(dialog, text);
    EXPECT_NE(control, nullptr) << "no visible \"" << text << "\"";
    return control;
  }
  // The shown panel's number field that reads `text`.
  HWND FieldReading(HWND dialog, const char* text) {
    for (HWND field : VisibleChildren(dialog, "Edit"))
      if (InPlace(dialog, field) && FieldText(field) == text) return field;
    ADD_FAILURE() << "no field reads " << text << ": " << ShownTexts(dialog);
    return nullptr;
  }

  // A new clip (Ctrl+N, OK) opened in its window by a double click on its row in the bin.
  HWND OpenNewClip() {
    Chord({VK_CONTROL, 'N'});
    HWND newClip =
        WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "New Clip"); }, 8000);
    EXPECT_NE(newClip, nullptr) << "Ctrl+N opened no New Clip dialog";
    if (newClip == nullptr) return nullptr;
    WaitForWindowToShow(newClip);
    for (int tries = 0; tries < 3 && IsWindowVisible(newClip); ++tries) {
      ClickWindow(VisibleChildTitled(newClip, "OK"));
      WaitFor([&] { return IsWindowVisible(newClip) ? nullptr : mFrame; }, 4000);
    }
    EXPECT_FALSE(IsWindowVisible(newClip)) << "OK left New Clip open";
    // The new clip's row: the bin's first, 20 high from 101 down its client.
    HWND client = FindChildOfClass(mFrame, "MDICLIENT");
    HWND bin = FindChildTitled(client, "Untitled Project-");
    EXPECT_NE(bin, nullptr);
    if (bin == nullptr) return nullptr;
    const POINT row = ScreenPointOf(bin, POINT{80, 111});
    HWND clip = nullptr;
    for (int tries = 0; tries < 3 && clip == nullptr; ++tries) {
      ArriveAt(row);
      DoubleClick(row.x, row.y);
      clip = WaitFor([&] { return FindChildTitled(client, "Untitled-1"); }, 6000);
    }
    EXPECT_NE(clip, nullptr) << "a double click on the new clip's row opened no clip window";
    if (clip != nullptr) WaitForWindowToShow(clip);
    return clip;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
};

// One change on each of the five panels, in the order Next walks them.
struct PanelChange {
  const char* shot;
  const char* checkBox;  // null: the number field showing `from` is set to `to` instead
  const char* from = nullptr;
  const char* to = nullptr;
};
const PanelChange kChanges[] = {
    {"prefs-disk", "Cache unmodified frames"},
    {"prefs-display", "Cursor matches brush"},
    {"prefs-overlay-colors", nullptr, "50", "30"},
    {"prefs-import-export", "Save new clips using default settings"},
    {"prefs-render", "Video mirror live paint updating"},
};

// Waits until `state` has kept one answer for `quietMs`, at most `timeoutMs`; the answer.
template <typename F>
auto Settled(F state, DWORD quietMs, DWORD timeoutMs) {
  auto last = state();
  DWORD since = GetTickCount();
  // A polling step: the quiet time itself is what is waited for.
  for (const DWORD start = since; GetTickCount() - start < timeoutMs; Sleep(100)) {
    const auto now = state();
    if (now != last) last = now, since = GetTickCount();
    if (GetTickCount() - since >= quietMs) break;
  }
  return last;
}

// Under Wine the dialog now and then takes a click seconds after it was sent, or not at all. So
// each click waits for what it should bring, then for the program to have taken its input and
// the dialog to stay as it is a while after, and the next is chosen from what is then shown.
constexpr DWORD kQuietMs = 400;

template <typename F>
auto SettledDialog(HWND dialog, F state) {
  WaitForWindowToTake(dialog);
  return Settled(state, kQuietMs, 10000);
}

// Clicks Next > (or < Prev when past it) until panel `target` shows.
void ShowPanel(HWND dialog, int target) {
  for (int tries = 0; tries < 8; ++tries) {
    const int now = SettledDialog(dialog, [&] { return ShownPanel(dialog); });
    if (now == target) return;
    const bool forward = now < 0 || (target - now + 5) % 5 <= 3;
    const int next = now < 0 ? -1 : (now + (forward ? 1 : 4)) % 5;
    HWND button = VisibleChildTitled(dialog, forward ? "Next >" : "< Prev");
    ASSERT_NE(button, nullptr);
    AwayFromLastClick();
    ClickControl(button);
    WaitFor([&] { return PanelsReady(dialog) && ShownPanel(dialog) == next ? dialog : nullptr; },
            6000);
  }
  EXPECT_EQ(ShownPanel(dialog), target) << ShownTexts(dialog);
}

// Clicks a check box until it stays turned over; only where it shows.
void ToggleBox(HWND box) {
  HWND dialog = GetAncestor(box, GA_ROOT);
  ASSERT_NE(WaitFor([&] { return InPlace(dialog, box) ? box : nullptr; }, 6000), nullptr)
      << "\"" << WindowText(box) << "\" is not in the dialog: " << ShownTexts(dialog);
  const bool before = Checked(box);
  for (int tries = 0; tries < 4; ++tries) {
    if (SettledDialog(dialog, [&] { return Checked(box); }) != before) return;
    AwayFromLastClick();
    ClickControl(box);
    WaitFor([&] { return Checked(box) != before ? box : nullptr; }, 4000);
  }
  EXPECT_NE(Checked(box), before) << WindowText(box);
}

// A change on each panel, made by clicks and typing, is in the preferences file after OK and
// shows again in the next run's dialog. A panel counts as shown only once its controls are inside
// the dialog, and each click waits for what it brought and for the dialog to settle.
TEST_F(AppCoreProgram, APreferenceChangedOnEachPanelIsKeptAfterQuitAndANewStart) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  // The brush chosen with its key before the quit is the tool of the next start, its button down.
  RECT frameRect{};
  GetWindowRect(mFrame, &frameRect);
  Click((frameRect.left + frameRect.right) / 2, frameRect.top + 12);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  auto tools = [this] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tools"); };
  for (int i = 0; i < 3 && tools() == nullptr; ++i) {
    Chord({VK_F5});
    WaitFor(tools, 4000);
  }
  ASSERT_NE(tools(), nullptr) << "F5 showed no Tools palette";
  WaitForWindowToShow(tools());
  const ToolFaces arrowStart = Faces(tools());
  for (int i = 0; i < 3 && Faces(tools()).brush == arrowStart.brush; ++i) {
    Chord({'B'});
    WaitFor([&] { return Faces(tools()).brush != arrowStart.brush ? HWND(1) : nullptr; }, 4000);
  }
  const ToolFaces brushChosen = Faces(tools());
  ASSERT_NE(brushChosen.brush, arrowStart.brush) << "B did not press the brush's button";
  EXPECT_NE(brushChosen.arrow, arrowStart.arrow) << "the Arrow's button stayed down";
  Shot("tools-brush-chosen");
  HWND dialog = OpenPreferences();
  ASSERT_NE(dialog, nullptr) << "Ctrl+; opened no Preferences dialog";
  bool before[5] = {};
  for (size_t i = 0; i < std::size(kChanges); ++i) {
    const PanelChange& c = kChanges[i];
    ShowPanel(dialog, int(i));
    Shot(c.shot);
    if (c.checkBox != nullptr) {
      HWND box = Control(dialog, c.checkBox);
      ASSERT_NE(box, nullptr);
      before[i] = Checked(box);
      ToggleBox(box);
    } else {
      ASSERT_NE(WaitFor(
                    [&]() -> HWND {
                      for (HWND f : VisibleChildren(dialog, "Edit"))
                        if (InPlace(dialog, f) && FieldText(f) == c.from) return f;
                      return nullptr;
                    },
                    6000),
                nullptr);
      HWND field = FieldReading(dialog, c.from);
      ASSERT_NE(field, nullptr);
      ClickWindow(field);
      Chord({VK_END});
      for (int k = 0; k < 4; ++k) Chord({VK_BACK});
      TypeDigits(c.to);
      EXPECT_EQ(FieldText(field), c.to);
      Chord({VK_TAB});
    }
  }
  ClickWindow(Control(dialog, "OK"));
  EXPECT_EQ(WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : mFrame; }, 5000), mFrame)
      << "OK did not close the dialog";
  Quit();

  StartVistrel();
  GetWindowRect(mFrame, &frameRect);
  Click((frameRect.left + frameRect.right) / 2, frameRect.top + 12);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  for (int i = 0; i < 3 && WaitFor(tools, 3000) == nullptr; ++i) Chord({VK_F5});
  ASSERT_NE(tools(), nullptr) << "F5 showed no Tools palette after the new start";
  WaitForWindowToShow(tools());
  const ToolFaces restarted = Faces(tools());
  Shot("tools-after-restart");
  EXPECT_EQ(restarted.brush, brushChosen.brush) << "the brush's button is not down at start";
  EXPECT_EQ(restarted.arrow, brushChosen.arrow) << "the Arrow's button is down at start";

  // "Cursor matches brush", switched on above, rings the pointer with the brush's outline over a
  // canvas under the brush: a new clip's window, the pointer over its middle and then away.
  HWND clip = OpenNewClip();
  ASSERT_NE(clip, nullptr);
  RECT inside{};
  GetClientRect(clip, &inside);
  POINT middle{(inside.left + inside.right) / 2, (inside.top + inside.bottom) / 2};
  ClientToScreen(clip, &middle);
  const RECT around{middle.x - 20, middle.y - 20, middle.x + 20, middle.y + 20};
  RECT clipRect{};
  GetWindowRect(clip, &clipRect);
  const POINT away{clipRect.right + 40, clipRect.bottom + 40};  // the frame's empty client
  auto differing = [&](const std::vector<uint32_t>& base) {
    const std::vector<uint32_t> now = ScreenPixels(around);
    int n = 0;
    for (size_t i = 0; i < now.size() && i < base.size(); ++i) n += now[i] != base[i];
    return n;
  };
  ArriveAt(away);
  WaitForWindowToShow(clip);
  const std::vector<uint32_t> plain = ScreenPixels(around);
  // The canvas's idle task draws it: waited for, then gone once the pointer has left.
  auto waitFor = [&](auto done) {
    int n = differing(plain);
    for (DWORD start = GetTickCount(); GetTickCount() - start < 6000 && !done(n);
         Sleep(200))  // a polling step
      n = differing(plain);
    return n;
  };
  ArriveAt(middle);
  const int ringed = waitFor([](int n) { return n >= 6; });
  Shot("brush-outline");
  EXPECT_GE(ringed, 6) << "no brush outline round the pointer";
  ArriveAt(away);
  EXPECT_EQ(waitFor([](int n) { return n == 0; }), 0)
      << "the outline stayed when the pointer left the canvas";
  dialog = OpenPreferences();
  ASSERT_NE(dialog, nullptr);
  for (size_t i = 0; i < std::size(kChanges); ++i) {
    const PanelChange& c = kChanges[i];
    ShowPanel(dialog, int(i));
    if (c.checkBox != nullptr) {
      HWND box = Control(dialog, c.checkBox);
      ASSERT_NE(box, nullptr);
      EXPECT_NE(Checked(box), before[i]) << c.checkBox << " was not kept";
    } else {
      EXPECT_NE(FieldReading(dialog, c.to), nullptr) << c.shot << ": the field was not kept";
    }
    if (i == 0) Shot("prefs-disk-after-restart");
  }
  ClickWindow(Control(dialog, "Cancel"));
  // The new clip leaves the project unsaved: its questions are answered No.
  Chord({VK_CONTROL, 'Q'});
  for (int i = 0; i < 4 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i)
    if (HWND question = WaitForQuestion(mVistrel, 5000))
      PostMessageA(question, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(mVistrel.WaitForExit(15000), 0u) << "the program did not quit";
}

// A panel chosen from the dialog's "Preferences:" pop-up shows inside the dialog, where the
// user clicks: the pop-up opened by a click, Up from none takes its last item, Render Settings.
TEST_F(AppCoreProgram, APanelChosenFromThePopupShowsInTheDialog) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  HWND dialog = OpenPreferences();
  ASSERT_NE(dialog, nullptr) << "Ctrl+; opened no Preferences dialog";
  ASSERT_NE(WaitFor([&] { return VisibleChildTitled(dialog, "Cache unmodified frames"); }, 5000),
            nullptr);
  const std::vector<HWND> popups = VisibleChildren(dialog, "PopMenu");
  ASSERT_FALSE(popups.empty());
  HWND panelPopup = popups[0];  // the topmost: "Preferences:"
  for (HWND p : popups) {
    RECT a{}, b{};
    GetWindowRect(p, &a);
    GetWindowRect(panelPopup, &b);
    if (a.top < b.top) panelPopup = p;
  }
  ASSERT_EQ(WindowText(panelPopup), "Disk/Cache");
  auto menuOpen = [] {
    HWND menu = FindWindowA("#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
  };
  for (int i = 0; i < 3 && menuOpen() == nullptr; ++i) {
    AwayFromLastClick();
    ClickControl(panelPopup);
    WaitFor(menuOpen, 3000);
  }
  ASSERT_NE(menuOpen(), nullptr) << "the pop-up did not open";
  Chord({VK_UP});
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([&] { return VisibleChildTitled(dialog, "Web Stream"); }, 6000), nullptr)
      << ShownTexts(dialog);
  EXPECT_EQ(WindowText(panelPopup), "Render Settings");
  Shot("prefs-popup-render");
  RECT box{}, shown{};
  GetWindowRect(dialog, &box);
  HWND mark = VisibleChildTitled(dialog, "Video mirror live paint updating");
  ASSERT_NE(mark, nullptr) << ShownTexts(dialog);
  GetWindowRect(mark, &shown);
  EXPECT_TRUE(shown.left >= box.left && shown.right <= box.right)
      << "the chosen panel lies at " << shown.left << ", out of the dialog at " << box.left << "-"
      << box.right;
  // It takes a click where it shows.
  const bool before = Checked(mark);
  ToggleBox(mark);
  EXPECT_NE(Checked(mark), before);
  HWND cancel = Control(dialog, "Cancel");
  for (int i = 0; i < 3 && IsWindowVisible(dialog); ++i) {
    ClickControl(cancel);
    WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : mFrame; }, 5000);
  }
  EXPECT_FALSE(IsWindowVisible(dialog)) << "Cancel did not close the dialog";
  Quit();
}

HWND ActiveDocument(HWND client) {
  return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
}

// The open menus on the screen (Windows' menu window class), left to right.
std::vector<HWND> OpenMenus() {
  std::vector<HWND> menus;
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w != nullptr;
       w = FindWindowExA(nullptr, w, "#32768", nullptr))
    if (IsWindowVisible(w)) menus.push_back(w);
  std::sort(menus.begin(), menus.end(), [](HWND a, HWND b) {
    RECT ra{}, rb{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.left < rb.left;
  });
  return menus;
}

// The rightmost open menu once it is on the screen and drawn; null when none opened in time.
HWND WaitForOpenMenu() {
  if (!WaitUntil([] { return !OpenMenus().empty(); }, 5000)) return nullptr;
  HWND menu = OpenMenus().back();
  WaitForWindowToTake(menu);
  RECT r{};
  if (GetWindowRect(menu, &r)) WaitForSettledScreen(r);
  return menu;
}

// Until no menu is open and the frame's thread has taken what closed them.
void WaitForMenusToClose(HWND frame) {
  WaitUntil([] { return OpenMenus().empty(); }, 5000);
  WaitForWindowToTake(frame);
}

// The items of an open menu as it shows them, top to bottom: true for an item drawn in the text
// colour (or in white on the highlight), false for one drawn greyed. A menu belongs to the
// program's process, whose menus another process cannot ask, so it is read from the screen;
// separators (a thin line across) are left out. `lines`, when given, gets each item's first and
// last row of ink.
std::vector<bool> ShownMenuItems(HWND menu, std::vector<std::pair<int, int>>* lines = nullptr) {
  RECT r{};
  GetWindowRect(menu, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const ScreenCapture shot = CaptureScreenArea(r);
  const uint32_t* px = shot.words.data();
  std::vector<bool> items;
  bool inLine = false, black = false, whiteOnBlue = false;
  int lineRows = 0;
  for (int y = 3; y < height - 3; ++y) {
    int ink = 0, grey = 0, dark = 0, blue = 0, white = 0, counted = 0;
    for (int x = 4; x < width - 4; ++x, ++counted) {
      const uint32_t c = px[y * width + x];
      const int b = c & 0xFF, g = (c >> 8) & 0xFF, rr = (c >> 16) & 0xFF;
      if (rr < 70 && g < 70 && b < 70)
        ++dark;
      else if (std::abs(rr - g) < 12 && std::abs(g - b) < 12 && rr > 90 && rr < 190)
        ++grey;
      else if (b > 180 && rr < 140)
        ++blue;
      else if (rr > 240 && g > 240 && b > 240)
        ++white;
    }
    const bool highlighted = blue > counted / 2;
    ink = dark + grey + (highlighted ? white : 0);
    const bool separator = grey > counted * 8 / 10;
    if (ink > 0 && !separator) {
      inLine = true;
      ++lineRows;
      black = black || dark > 0;
      whiteOnBlue = whiteOnBlue || (highlighted && white > 0);
    } else if (inLine) {
      if (lineRows >= 4) {
        items.push_back(black || whiteOnBlue);
        if (lines != nullptr) lines->emplace_back(y - lineRows, y - 1);
      }
      inLine = false;
      black = whiteOnBlue = false;
      lineRows = 0;
    }
  }
  return items;
}

struct MenuItemRow {
  const char* text;
  bool enabled;
};

void ExpectMenu(HWND menu, const char* name, const std::vector<MenuItemRow>& rows) {
  ASSERT_NE(menu, nullptr) << name << " did not open";
  // A loaded machine can show the menu's window a while before its items are painted.
  std::vector<bool> shown;
  WaitUntil(
      [&] {
        shown = ShownMenuItems(menu);
        return shown.size() == rows.size();
      },
      3000);
  ASSERT_EQ(shown.size(), rows.size()) << name << ": items read from the screen";
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(shown[i], rows[i].enabled) << name << " > " << rows[i].text;
}

// A rectangle of the screen, top row first, as 0xRRGGBB words.
std::vector<uint32_t> ScreenPixels(const RECT& r) {
  std::vector<uint32_t> pixels = CaptureScreenArea(r).words;
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

bool FarApart(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return d > 150;
}

// For each item line of an open menu, top to bottom, whether it shows a check mark: ink in the
// margin left of the items' text, against the line's own background (the highlight's on the
// selected item). Separators are left out.
std::vector<bool> CheckedMenuItems(HWND menu) {
  RECT r{};
  GetWindowRect(menu, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const std::vector<uint32_t> px = ScreenPixels(r);
  std::vector<bool> marks;
  if (px.empty()) return marks;
  constexpr int kMarginLeft = 3, kMarginRight = 16, kTextLeft = 18, kTextRight = 110;
  bool inLine = false;
  int markInk = 0, lineRows = 0;
  for (int y = 3; y < height - 3; ++y) {
    const uint32_t* row = &px[size_t(y) * width];
    const uint32_t background = row[width - 6];
    int text = 0, mark = 0;
    for (int x = kTextLeft; x < std::min(kTextRight, width - 6); ++x)
      text += FarApart(row[x], background);
    for (int x = kMarginLeft; x < kMarginRight; ++x) mark += FarApart(row[x], background);
    const bool separator = text > (kTextRight - kTextLeft) * 8 / 10;
    if (text > 0 && !separator) {
      inLine = true;
      ++lineRows;
      markInk += mark;
    } else if (inLine) {
      if (lineRows >= 4) marks.push_back(markInk > 4);
      inLine = false;
      markInk = lineRows = 0;
    }
  }
  return marks;
}

// An ink mask: where a pixel stands out from its background.
struct InkMask {
  int width = 0, height = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * width + x];
  }
};

InkMask Cropped(const InkMask& whole) {
  int left = whole.width, right = -1, top = whole.height, bottom = -1;
  for (int y = 0; y < whole.height; ++y)
    for (int x = 0; x < whole.width; ++x)
      if (whole.At(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  InkMask crop;
  if (right < 0) return crop;
  crop.width = right - left + 1;
  crop.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) crop.ink.push_back(whole.At(x, y));
  return crop;
}

// A menu label as the system draws it in the menus' font on the menus' colour, cropped to its
// ink: in the text colour, or greyed as the system greys an item (in grey over a white shadow a
// pixel down and right).
InkMask RenderedLabel(const std::string& label, bool greyed) {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectA(&metrics.lfMenuFont);
  constexpr int kWidth = 480, kHeight = 48;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  HGDIOBJ oldFont = SelectObject(memory, font);
  const COLORREF background = GetSysColor(COLOR_MENU);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  SetBkMode(memory, TRANSPARENT);
  constexpr UINT kFormat = DT_SINGLELINE | DT_LEFT | DT_TOP;
  if (greyed) {
    RECT shadow{9, 9, kWidth, kHeight};
    SetTextColor(memory, RGB(255, 255, 255));
    DrawTextA(memory, label.c_str(), -1, &shadow, kFormat);
  }
  SetTextColor(memory, greyed ? RGB(128, 128, 128) : GetSysColor(COLOR_MENUTEXT));
  RECT box{8, 8, kWidth, kHeight};
  DrawTextA(memory, label.c_str(), -1, &box, kFormat);
  GdiFlush();
  const auto* px = static_cast<const uint32_t*>(bits);
  // The DIB's words are 0xRRGGBB, a COLORREF 0xBBGGRR.
  const uint32_t ground = uint32_t(GetRValue(background)) << 16 |
                          uint32_t(GetGValue(background)) << 8 | GetBValue(background);
  InkMask whole;
  whole.width = kWidth;
  whole.height = kHeight;
  for (int i = 0; i < kWidth * kHeight; ++i)
    whole.ink.push_back(FarApart(px[i] & 0xFFFFFF, ground));
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteObject(font);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return Cropped(whole);
}

// The blank columns between two words of a menu label, ink to ink.
int WordGap() {
  static const int gap = RenderedLabel("l l", false).width - 2 * RenderedLabel("l", false).width;
  return gap;
}

// How far the label of an open menu's item (its text up to the shortcut) is from `text`: the
// share of the rendered label's ink that differs on the screen, the columns after it up into a
// next word included (so that "Undo" does not pass for "Undo Add Footage", nor "&Save" for
// "&Save Project"), at the best of a few one-pixel shifts. Near 0 when the item reads `text`; 1 or
// more when far from it or not found. The item must not be the highlighted one (a greyed item's
// shadow stands out on the highlight).
double LabelDistance(HWND menu, size_t item, const std::string& text) {
  std::vector<std::pair<int, int>> lines;
  const std::vector<bool> enabled = ShownMenuItems(menu, &lines);
  if (item >= lines.size()) return 9;
  RECT r{};
  GetWindowRect(menu, &r);
  const int width = r.right - r.left;
  const std::vector<uint32_t> px = ScreenPixels(r);
  if (px.empty()) return 9;
  // The line's ink against its own background, right of the check-mark margin.
  constexpr int kTextLeft = 16;
  const int blankAfter = WordGap() + 3;
  const int top = std::max(0, lines[item].first - 2), bottom = lines[item].second + 2;
  InkMask line;
  line.width = width - 6 - kTextLeft;
  line.height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y) {
    const uint32_t* row = &px[size_t(y) * width];
    for (int x = kTextLeft; x < width - 6; ++x)
      line.ink.push_back(FarApart(row[x], row[width - 6]));
  }
  const InkMask want = RenderedLabel(text.substr(0, text.find('\t')), !enabled[item]);
  if (want.width == 0) return 9;
  int left = -1;
  for (int x = 0; x < line.width && left < 0; ++x)
    for (int y = 0; y < line.height; ++y)
      if (line.At(x, y)) left = x;
  if (left < 0) return 9;
  // The label's top: its first row of ink over the columns the label takes.
  int labelTop = -1;
  for (int y = 0; y < line.height && labelTop < 0; ++y)
    for (int x = left; x < left + want.width; ++x)
      if (line.At(x, y)) labelTop = y;
  int wantInk = 0;
  for (bool b : want.ink) wantInk += b;
  int best = wantInk * 10;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int differ = 0;
      for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width + blankAfter; ++x)
          differ += want.At(x, y) != line.At(left + x + dx, labelTop + y + dy);
      best = std::min(best, differ);
    }
  return double(best) / std::max(1, wantInk);
}

// The item reads `text`, nearer to it than to any of the texts it could read instead.
void ExpectItemText(HWND menu, const char* name, size_t item, const std::string& text,
                    const std::vector<std::string>& others) {
  if (menu == nullptr) return;
  // The highlight to the last item, off the ones read here.
  Chord({VK_END});
  WaitForWindowToTake(menu);
  RECT drawn{};
  if (GetWindowRect(menu, &drawn)) WaitForSettledScreen(drawn);
  const double distance = LabelDistance(menu, item, text);
  std::string seen = "\"" + text + "\" " + std::to_string(distance);
  bool nearest = distance < 0.25;
  for (const std::string& other : others) {
    const double d = LabelDistance(menu, item, other);
    seen += ", \"" + other + "\" " + std::to_string(d);
    nearest = nearest && distance < d;
  }
  EXPECT_TRUE(nearest) << name << ": item " << item << " does not read \"" << text
                       << "\"; distances: " << seen;
}

// The rows of a menu as `rows` has them but for `changes`, each naming a row of `rows` by its text.
std::vector<MenuItemRow> With(std::vector<MenuItemRow> rows,
                              std::initializer_list<MenuItemRow> changes) {
  for (const MenuItemRow& change : changes) {
    auto row = std::find_if(rows.begin(), rows.end(), [&](const MenuItemRow& r) {
      return std::strcmp(r.text, change.text) == 0;
    });
    if (row == rows.end())
      ADD_FAILURE() << "no row \"" << change.text << "\" to change";
    else
      row->enabled = change.enabled;
  }
  return rows;
}

// The menus with a new untitled project and no clip.
const std::vector<MenuItemRow> kFileRows = {{"New", true},
                                            {"Open", true},
                                            {"Import Footage...", true},
                                            {"Save", false},  // nothing changed
                                            {"Save As...", true},
                                            {"Save A Copy As...", true},
                                            {"Revert...", false},  // no clip changed
                                            {"Clip Settings...", false},
                                            {"Clip Proxy Settings...", false},
                                            {"Replace Footage...", false},
                                            {"Load Frames...", false},
                                            {"Video Mirror", false},  // no video output chosen
                                            {"Preferences...", true},
                                            {"Exit", true}};
const std::vector<MenuItemRow> kEditRows = {{"Undo", false},
                                            {"Undo Step", false},
                                            {"Redo Step", false},
                                            {"Cut", false},
                                            {"Copy", false},
                                            {"Paste", false},
                                            {"Clear", false},
                                            {"Paste Floater Range", false},
                                            {"Fill", false},
                                            {"Select All", false},
                                            {"Select None", false},
                                            {"Hide Selection", false},
                                            {"Invert Selection", false},
                                            {"Save Selection", false},
                                            {"Load Selection", false},
                                            {"Auto Load Selection", false},
                                            {"Onion Skin", false},
                                            {"Purge All Caches", true}};
// The film window's image commands, greyed without one, their submenus too.
const std::vector<MenuItemRow> kCalculateRows = {{"Invert Channel(s)", false},
                                                 {"Duplicate Channel(s)...", false},
                                                 {"Flip", false},
                                                 {"Rotate", false},
                                                 {"Histogram...", false},
                                                 {"Adjust", false},
                                                 {"Blur Filters", false},
                                                 {"Noise Filters", false},
                                                 {"Special Filters", false},
                                                 {"Fields", false},
                                                 {"Keys", false},
                                                 {"Composite...", false},
                                                 {"Math", false}};
// A project without a composition: one can be made, none rendered.
const std::vector<MenuItemRow> kCompositeRows = {
    {"New Composite", true},          {"Make Composite", false},  // no clip in front
    {"Composite Settings...", false}, {"Preview Selected", true},
    {"Preview Web", false},           {"Preview DV", false},
    {"Render Composite...", false}};
const std::vector<MenuItemRow> kWindowsRows = {
    {"Project", true},
    {"Timeline", false},
    {"Composite", false},
    {"Curve Editor", false},
    {"Effects Controls", true},  // its palette is there, showing no effect
    {"Toggle Timeline", false},
    {"Tools", true},
    {"Tool Options", true},
    {"Info", true},
    {"Player", true},
    {"Rotospline", true},
    {"Super Clone", true},
    {"Motion Tracker", true},
    {"Color", true},
    // The clip window's items, greyed without a clip window.
    {"Zoom in", false},
    {"Zoom out", false},
    {"Variable Zoom...", false},
    {"Zoom 100%", false},
    {"Minimize", false},
    {"Show Canvas", false},
    {"Hide Screen", false},
    {"Monitor LUT", true},  // its submenu: Enable LUT greyed, Set LUT... enabled
    {"RGB", false},
    {"Red", false},
    {"Green", false},
    {"Blue", false},
    {"Alpha", false},
    {"RGBA", false},
    {"Paint", true}};

// The texts the Undo item can read, its letter kept where the text has it.
const std::vector<std::string> kUndoTexts = {"Can't &Undo", "&Undo Add Footage",
                                             "Redo Add Footage"};

std::vector<std::string> Except(const std::vector<std::string>& texts, const std::string& text) {
  std::vector<std::string> others;
  for (const std::string& t : texts)
    if (t != text) others.push_back(t);
  return others;
}

// Every item of the menu bar, each menu opened with its key as a user would (the program brings
// the items up to date when their menu opens), as the program goes through its states in one
// session: a new untitled project; a movie imported (one undoable change) with nothing selected
// in the bin; its clip selected; the import undone and redone; the clip's window in front; a
// composition made from it, its window in front, then its timeline.
TEST_F(AppCoreProgram, EveryMenuItemIsEnabledOrGreyedAsTheProgramStands) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  Click((frame.left + frame.right) / 2, frame.top + 12);
  auto close = [] {
    for (int i = 0; i < 3 && !OpenMenus().empty(); ++i) Chord({VK_ESCAPE});
    Chord({VK_ESCAPE});
  };
  // Opened again when it showed no items: in a run after other tests the program, still
  // settling after its start, has been seen to take the first menu down as it opened.
  auto open = [&close](WORD key) {
    HWND menu = nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) {
        std::printf("menu key '%c' showed no items; opening it again\n", char(key));
        close();
      }
      Chord({VK_MENU, key});
      WaitUntil([] { return !OpenMenus().empty(); }, 3000);
      WaitForForegroundToShow();
      const std::vector<HWND> menus = OpenMenus();
      menu = menus.empty() ? nullptr : menus.back();
      if (menu != nullptr && !ShownMenuItems(menu).empty()) break;
    }
    return menu;
  };
  auto expect = [&](WORD key, const std::string& state, const char* name,
                    const std::vector<MenuItemRow>& rows) {
    ExpectMenu(open(key), (state + ": " + name).c_str(), rows);
    close();
  };
  // The Edit menu, its Undo item's text checked too.
  auto expectEdit = [&](const std::string& state, const std::vector<MenuItemRow>& rows,
                        const std::string& undoText, const char* shot = nullptr) {
    HWND edit = open('E');
    ExpectMenu(edit, (state + ": Edit").c_str(), rows);
    ExpectItemText(edit, (state + ": Edit").c_str(), 0, undoText, Except(kUndoTexts, undoText));
    if (shot != nullptr) Shot(shot);
    close();
  };

  // A new untitled project, the bin window in front with nothing in it.
  const std::string fresh = "new project";
  HWND file = open('F');
  Shot("menu-file");
  ExpectMenu(file, "File", kFileRows);
  Chord({VK_RIGHT});
  WaitUntil([] { return OpenMenus().size() == 2; }, 3000);
  WaitForForegroundToShow();
  const std::vector<HWND> withNew = OpenMenus();
  ExpectMenu(withNew.size() == 2 ? withNew[1] : nullptr, "File > New",
             {{"New Clip...", true}, {"New Project", true}});
  Chord({VK_LEFT});
  WaitForForegroundToShow();
  ExpectItemText(file, "File", 3, "&Save Project", {"&Save", "&Save Clip"});
  close();
  expectEdit(fresh, kEditRows, "Can't &Undo");
  expect('A', fresh, "Calculate", kCalculateRows);
  expect('C', fresh, "Composite", kCompositeRows);
  HWND windows = open('W');
  Shot("menu-windows");
  // The bin window is the front document window: Project carries the check mark, the
  // composition's windows (there is none) do not.
  if (windows != nullptr) {
    const std::vector<bool> marks = CheckedMenuItems(windows);
    ASSERT_GE(marks.size(), 4u);
    EXPECT_TRUE(marks[0]) << "Windows > Project has no check mark with the bin in front";
    EXPECT_FALSE(marks[1]) << "Timeline";
    EXPECT_FALSE(marks[2]) << "Composite";
    EXPECT_FALSE(marks[3]) << "Curve Editor";
  }
  ExpectMenu(windows, "Windows", kWindowsRows);
  close();
  HWND help = open('H');
  Shot("menu-help");
  ExpectMenu(help, "Help",
             {{"Contents", true}, {"Search", true}, {"Index", true}, {"About Vistrel...", true}});
  close();

  // File > Import Footage... by its keys: the movie becomes the bin's first row, an undoable
  // change that leaves the project unsaved.
  Chord({VK_MENU, 'F'});
  WaitUntil([] { return !OpenMenus().empty(); }, 3000);
  Chord({'I'});
  HWND box = WaitForQuestion(mVistrel, 10000);
  ASSERT_NE(box, nullptr) << "Import Footage brought no dialog";
  ASSERT_TRUE(AnswerFileDialog(box, FullPath(kMediaData + "/footage/anim.mov")));
  WaitUntil([&] { return FindVisibleWindowOf(mVistrel, "#32770") == nullptr; }, 5000);
  WaitForProgramIdle(mVistrel, 10000);  // the footage read
  ASSERT_EQ(FindVisibleWindowOf(mVistrel, "#32770"), nullptr)
      << "after the import: " << ChildTexts(FindDialogOf(mVistrel));
  HWND bin = FindChildTitled(client, "Untitled Project-");
  ASSERT_NE(bin, nullptr);
  // The bin's rows: 20 high from 101 down its client area.
  auto binPoint = [bin](int row) {
    return ScreenPointOf(bin, POINT{80, 101 + (row - 1) * 20 + 10});
  };
  auto clickBin = [&](POINT p) {
    ArriveAt(p);
    MouseAt(p, MOUSEEVENTF_LEFTDOWN);
    MouseAt(p, MOUSEEVENTF_LEFTUP);
    WaitForWindowToShow(bin);
  };
  clickBin(binPoint(4));  // below the rows: nothing selected
  const std::string imported = "imported, nothing selected";
  const std::vector<MenuItemRow> modifiedFile = With(kFileRows, {{"Save", true}});
  expect('F', imported, "File", modifiedFile);
  const std::vector<MenuItemRow> undoable = With(kEditRows, {{"Undo", true}, {"Undo Step", true}});
  expectEdit(imported, undoable, "&Undo Add Footage", "menu-edit-undo");

  // The clip's row selected: the clip commands act on it; Make Composite makes a composition of
  // it, Clear removes it.
  clickBin(binPoint(1));
  const std::string selected = "clip selected in the bin";
  expect('F', selected, "File",
         With(modifiedFile, {{"Clip Settings...", true},
                             {"Clip Proxy Settings...", true},
                             {"Replace Footage...", true},
                             {"Load Frames...", true}}));
  expectEdit(selected, With(undoable, {{"Clear", true}, {"Select None", true}}),
             "&Undo Add Footage");
  expect('C', selected, "Composite", With(kCompositeRows, {{"Make Composite", true}}));

  // Undone, the clip is gone and the import can be redone; redone, it is back.
  Chord({VK_CONTROL, 'Z'});
  WaitForWindowToShow(mFrame);
  expectEdit("import undone", With(kEditRows, {{"Undo", true}, {"Redo Step", true}}),
             "Redo Add Footage");
  Chord({VK_CONTROL, VK_SHIFT, 'Z'});
  WaitForWindowToShow(mFrame);
  // The row comes back selected, as it was.
  expectEdit("import redone", With(undoable, {{"Clear", true}, {"Select None", true}}),
             "&Undo Add Footage");

  // The clip's window, opened by a double click on its row, in front.
  HWND clipWindow = nullptr;
  for (int attempt = 0; attempt < 3 && clipWindow == nullptr; ++attempt) {
    const POINT row = binPoint(1);
    ArriveAt(row);
    DoubleClick(row.x, row.y);
    clipWindow = WaitFor([&] { return FindChildTitled(client, "anim.mov"); }, 8000);
  }
  ASSERT_NE(clipWindow, nullptr) << "a double click on the clip's row opened no clip window";
  WaitForWindowToShow(clipWindow);
  const std::string inClip = "clip window in front";
  HWND clipFile = open('F');
  ExpectMenu(clipFile, (inClip + ": File").c_str(),
             With(kFileRows, {{"Save As...", true},
                              {"Clip Settings...", true},
                              {"Clip Proxy Settings...", true},
                              {"Replace Footage...", true},
                              {"Load Frames...", true}}));
  ExpectItemText(clipFile, "clip window: File", 3, "&Save Clip", {"&Save Project", "&Save"});
  Shot("menu-file-clip");
  close();
  expectEdit(inClip,
             With(undoable, {{"Cut", true},
                             {"Copy", true},
                             {"Clear", true},
                             {"Select All", true},
                             {"Save Selection", true},
                             {"Load Selection", true},
                             {"Auto Load Selection", true},
                             {"Onion Skin", true}}),
             "&Undo Add Footage");
  expect('A', inClip, "Calculate",
         With(kCalculateRows, {{"Invert Channel(s)", true},
                               {"Duplicate Channel(s)...", true},
                               {"Flip", true},
                               {"Rotate", true},
                               {"Histogram...", true},
                               {"Adjust", true},
                               {"Blur Filters", true},
                               {"Noise Filters", true},
                               {"Special Filters", true},
                               {"Fields", true},
                               {"Keys", true},
                               {"Composite...", true},
                               {"Math", true}}));
  expect('C', inClip, "Composite", With(kCompositeRows, {{"Make Composite", true}}));
  const std::vector<MenuItemRow> clipWindows = With(kWindowsRows, {{"Zoom in", true},
                                                                   {"Zoom out", true},
                                                                   {"Variable Zoom...", true},
                                                                   {"Zoom 100%", true},
                                                                   {"Minimize", true},
                                                                   {"Show Canvas", true},
                                                                   {"Hide Screen", true},
                                                                   {"RGB", true},
                                                                   {"Red", true},
                                                                   {"Green", true},
                                                                   {"Blue", true},
                                                                   {"Alpha", true},
                                                                   {"RGBA", true}});
  expect('W', inClip, "Windows", clipWindows);

  // Composite > Make Composite by its keys: the composition of the clip, its window in front.
  Chord({VK_CONTROL, VK_MENU, 'N'});
  HWND composition = WaitFor([&] { return FindChildTitled(client, "Composite"); }, 10000);
  ASSERT_NE(composition, nullptr) << "Make Composite opened no composition window";
  WaitFor([&] { return ActiveDocument(client) == composition ? composition : nullptr; }, 5000);
  WaitForWindowToShow(composition);
  const std::string inComposition = "composition window in front";
  expect('F', inComposition, "File", modifiedFile);
  expect('C', inComposition, "Composite",
         // The project holds several compositions: New Composite stays on.
         With(kCompositeRows, {{"Composite Settings...", true},
                               {"Preview Web", true},
                               {"Render Composite...", true}}));
  HWND compWindows = open('W');
  Shot("menu-windows-composition");
  ExpectMenu(compWindows, (inComposition + ": Windows").c_str(),
             With(clipWindows, {{"Timeline", true},
                                {"Composite", true},
                                {"Curve Editor", true},
                                {"Toggle Timeline", true}}));
  ExpectItemText(compWindows, "composition: Windows", 5, "Toggle Timeline", {"Toggle Composite"});
  close();
  // Ctrl+Return brings the timeline forward: the toggle now offers the composition window.
  auto timelineInFront = [&] {
    HWND front = ActiveDocument(client);
    return front != nullptr && front != composition && WindowText(front).rfind("Timeline", 0) == 0
               ? front
               : nullptr;
  };
  for (int i = 0; i < 3 && timelineInFront() == nullptr; ++i) {
    Chord({VK_CONTROL, VK_RETURN});
    WaitFor(timelineInFront, 4000);
  }
  ASSERT_NE(timelineInFront(), nullptr) << "Ctrl+Return brought no timeline forward; in front: \""
                                        << WindowText(ActiveDocument(client)) << "\"";
  WaitForWindowToShow(mFrame);
  HWND timelineWindows = open('W');
  if (timelineWindows != nullptr) {
    const std::vector<bool> marks = CheckedMenuItems(timelineWindows);
    ASSERT_GE(marks.size(), 4u);
    EXPECT_TRUE(marks[1]) << "Timeline not checked with its window in front";
    EXPECT_FALSE(marks[2]) << "Composite checked with the timeline in front";
  }
  ExpectItemText(timelineWindows, "timeline: Windows", 5, "Toggle Composite", {"Toggle Timeline"});
  close();

  // The project is unsaved: its question is answered No.
  Chord({VK_CONTROL, 'Q'});
  for (int i = 0; i < 4 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i)
    if (HWND question = WaitForQuestion(mVistrel, 5000))
      PostMessageA(question, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(mVistrel.WaitForExit(15000), 0u) << "the program did not quit";
}

// The planted library's marks: the paths it was loaded from, a line each.
std::string ReadMarks(const std::string& mark) {
  std::string lines;
  if (FILE* in = std::fopen(mark.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) lines.append(buffer, n);
    std::fclose(in);
  }
  return lines;
}

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
  return text;
}

// Libraries named like the accelerator ("AEGlue.dll") and the tablet driver ("Wintab32.dll") in
// the folder the program starts from and in a folder on PATH are never loaded, even with Wine
// told to prefer a tablet driver of a file to its own; the accelerator in the "Plug-ins" folder
// beside the program is.
TEST_F(AppCoreProgram, LibrariesPlantedInTheStartFolderOrOnPathAreNeverLoaded) {
  ASSERT_TRUE(CopyProgram());
  const std::string start = WorkFolder() + "\\start", onPath = WorkFolder() + "\\on path",
                    plugIns = WorkFolder() + "\\Plug-ins", mark = WorkFolder() + "\\planted.txt";
  for (const std::string& folder : {start, onPath, plugIns})
    CreateDirectoryA(folder.c_str(), nullptr);
  DeleteFileA(mark.c_str());
  for (const std::string& folder : {start, onPath})
    for (const char* name : {"AEGlue.dll", "Wintab32.dll"})
      ASSERT_TRUE(CopyFileA(VISTREL_PLANTED_LIBRARY, (folder + "\\" + name).c_str(), FALSE))
          << folder << "\\" << name;
  const std::string beside = plugIns + "\\AEGlue.dll";
  ASSERT_TRUE(CopyFileA(VISTREL_PLANTED_LIBRARY, beside.c_str(), FALSE));
  constexpr char kOverrides[] = "Software\\Wine\\AppDefaults\\Vistrel.exe\\DllOverrides";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kOverrides, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const char kNative[] = "native,builtin";
  RegSetValueExA(key, "wintab32", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNative),
                 sizeof kNative);
  RegCloseKey(key);
  std::vector<char> path(32768);
  const DWORD pathLength = GetEnvironmentVariableA("PATH", path.data(), DWORD(path.size()));
  const std::string keptPath(path.data(), pathLength < path.size() ? pathLength : 0);
  SetEnvironmentVariableA("PATH", (onPath + ";" + keptPath).c_str());
  SetEnvironmentVariableA("VISTREL_PLANTED_MARK", mark.c_str());

  StartProgram(mVistrel, Program(), std::string(), start.c_str());
  SetEnvironmentVariableA("PATH", keptPath.c_str());
  SetEnvironmentVariableA("VISTREL_PLANTED_MARK", nullptr);
  RegDeleteKeyA(HKEY_CURRENT_USER, kOverrides);
  ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
  mFrame = WaitForFrame();
  ASSERT_NE(mFrame, nullptr);
  WaitForInputIdle(mVistrel.info.hProcess, kStartTimeoutMs);
  auto loaded = [&] { return LowerCase(ReadMarks(mark)); };
  // The start-up binds the accelerator and opens the tablet: the one beside the program marks it.
  EXPECT_NE(
      WaitFor([&] { return loaded().find("plug-ins") != std::string::npos ? HWND(1) : nullptr; },
              kStartTimeoutMs),
      nullptr)
      << "the accelerator in the Plug-ins folder was not loaded: " << loaded();
  const std::string lines = loaded();
  EXPECT_EQ(lines.find("\\start\\"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("\\on path\\"), std::string::npos) << lines;
  Quit();
  DeleteFileA(beside.c_str());
}

// Installed in a folder of 230 characters, the program takes the accelerator from its own
// "Plug-ins" folder and nothing from the folders above it: one cut at 200 characters named the
// folder above as the program's, where anyone who could write there planted libraries.
TEST_F(AppCoreProgram, InstalledUnderALongPathItLoadsOnlyItsOwnPlugIns) {
  ASSERT_TRUE(CopyProgram());
  const std::string work = WorkFolder(), mark = work + "\\planted-long.txt";
  ASSERT_LT(work.size() + 2, size_t(190)) << work;
  const std::string above = work + "\\" + std::string(190 - work.size(), 'a');
  const std::string folder = above + "\\" + std::string(230 - above.size() - 1, 'b');
  ASSERT_EQ(folder.size(), 230u);
  for (const std::string& f :
       {above, above + "\\Plug-ins", folder, folder + "\\Plug-ins", work + "\\Plug-ins"})
    CreateDirectoryA(f.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(Program().c_str(), (folder + "\\Vistrel.exe").c_str(), FALSE)) << folder;
  for (const std::string& f : {above, work, folder})
    ASSERT_TRUE(CopyFileA(VISTREL_PLANTED_LIBRARY, (f + "\\Plug-ins\\AEGlue.dll").c_str(), FALSE))
        << f;
  DeleteFileA(mark.c_str());
  SetEnvironmentVariableA("VISTREL_PLANTED_MARK", mark.c_str());
  StartProgram(mVistrel, folder + "\\Vistrel.exe", std::string(), work.c_str());
  SetEnvironmentVariableA("VISTREL_PLANTED_MARK", nullptr);
  ASSERT_TRUE(mVistrel.ok) << "error " << GetLastError();
  mFrame = WaitForFrame();
  ASSERT_NE(mFrame, nullptr);
  auto loaded = [&] { return LowerCase(ReadMarks(mark)); };
  const std::string own = LowerCase(folder + "\\Plug-ins\\AEGlue.dll");
  EXPECT_NE(WaitFor([&] { return loaded().find(own) != std::string::npos ? HWND(1) : nullptr; },
                    kStartTimeoutMs),
            nullptr)
      << "its own accelerator was not loaded: " << loaded();
  WaitForProgramIdle(mVistrel, 5000);
  const std::string lines = loaded();
  EXPECT_EQ(lines.find(LowerCase(above + "\\Plug-ins\\")), std::string::npos) << lines;
  EXPECT_EQ(lines.find(LowerCase(work + "\\Plug-ins\\")), std::string::npos) << lines;
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/../appcore-long-path.png", frame));
  Quit();
  for (const std::string& f : {above, work, folder})
    DeleteFileA((f + "\\Plug-ins\\AEGlue.dll").c_str());
}

TEST_F(AppCoreProgram, HelpContentsOpensTheHelpFile) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  Click((frame.left + frame.right) / 2, frame.top + 12);
  // Help > Contents through the menu bar's keys.
  Chord({VK_MENU, 'H'});
  WaitForOpenMenu();
  Shot("help-menu");
  Chord({'C'});
  HWND help = WaitFor([this] { return FindVisibleWindowOf(mVistrel, "HH Parent"); }, 15000);
  ASSERT_NE(help, nullptr) << "Help > Contents opened no help window";
  EXPECT_EQ(WindowText(help), "Vistrel Help");
  WaitForProgramToRest(mVistrel, help);  // the page read and drawn
  Shot("help-contents");
  // Escape typed in the viewer closes it.
  SetForegroundWindow(help);
  Chord({VK_ESCAPE});
  EXPECT_TRUE(WaitUntil([help] { return !IsWindow(help); }, 5000))
      << "Escape left the help viewer open";
  if (IsWindow(help)) PostMessageA(help, WM_CLOSE, 0, 0);
  Quit();
}

const char* const kPaletteTitles[] = {"Tools",        "Player",      "Info",           "Rotospline",
                                      "Tool Options", "Super Clone", "Motion Tracker", "Color"};

// The program's palettes that are on the screen.
int VisiblePalettes(const Process& process) {
  int n = 0;
  for (const char* title : kPaletteTitles)
    n += FindVisibleWindowOf(process, "LFloaterClass", title) != nullptr;
  return n;
}

// The application's keys typed in the program: Tab hides every palette and a second Tab shows
// them all; with a composition, F7 brings its timeline, Ctrl+Return goes between the timeline
// and the composition window, and the timeline's close box hides it until F7 brings it back.
TEST_F(AppCoreProgram, TabHidesAndShowsThePalettesAndF7AndCtrlReturnBringTheTimeline) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  Click((frame.left + frame.right) / 2, frame.top + 12);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);

  // A loaded machine can lose a key: each is pressed again until its effect shows.
  auto pressUntil = [](std::initializer_list<WORD> keys, const std::function<bool()>& done) {
    for (int i = 0; i < 3 && !done(); ++i) {
      Chord(keys);
      if (WaitFor([&] { return done() ? HWND(1) : nullptr; }, 4000) != nullptr) return true;
    }
    return done();
  };
  // The first start shows no palette: F5 brings the Tools.
  ASSERT_TRUE(pressUntil({VK_F5}, [this] { return VisiblePalettes(mVistrel) > 0; }))
      << "F5 showed no Tools palette";
  EXPECT_TRUE(pressUntil({VK_TAB}, [this] { return VisiblePalettes(mVistrel) == 0; }))
      << VisiblePalettes(mVistrel) << " palettes still shown after Tab";
  Shot("tab-hidden");
  EXPECT_TRUE(pressUntil(
      {VK_TAB}, [this] { return VisiblePalettes(mVistrel) == int(std::size(kPaletteTitles)); }))
      << VisiblePalettes(mVistrel) << " palettes shown after the second Tab";
  Shot("tab-shown");
  // Tab in a palette's field moves on from what was typed: the palettes stay.
  HWND options = FindVisibleWindowOf(mVistrel, "LFloaterClass", "Tool Options");
  ASSERT_NE(options, nullptr);
  const std::vector<HWND> fields = VisibleChildren(options, "Edit");
  ASSERT_FALSE(fields.empty());
  // A digit typed shows the field has the keys.
  const std::string typedBefore = FieldText(fields[0]);
  for (int i = 0; i < 3 && FieldText(fields[0]) == typedBefore; ++i) {
    ClickWindow(fields[0]);
    WaitForWindowToTake(options);
    Chord({VK_END});
    TypeDigits("1");
    WaitFor([&] { return FieldText(fields[0]) != typedBefore ? fields[0] : nullptr; }, 3000);
  }
  ASSERT_NE(FieldText(fields[0]), typedBefore) << "the Tool Options' field took no keys";
  Chord({VK_TAB});
  WaitForProgramToRest(mVistrel, mFrame);
  EXPECT_EQ(VisiblePalettes(mVistrel), int(std::size(kPaletteTitles)))
      << "Tab in the Tool Options' field hid palettes";
  // Return hands the keys back to the document; Tab hides them again, clear of the timeline's
  // close box.
  ClickWindow(fields[0]);
  WaitForWindowToTake(options);
  Chord({VK_RETURN});
  WaitForWindowToTake(options);
  // The field's hint shows as Tab hides the palettes: the keys still go back to the document, not
  // to the hint's popup, which Wine would activate as the next visible window. The pointer leaves
  // the field and comes back so that the hint shows again.
  RECT fieldRect{};
  GetWindowRect(fields[0], &fieldRect);
  ArriveAt(POINT{(frame.left + frame.right) / 2, frame.top + 12}, 0);
  ArriveAt(POINT{(fieldRect.left + fieldRect.right) / 2, (fieldRect.top + fieldRect.bottom) / 2},
           0);
  ASSERT_NE(WaitFor([this] { return FindVisibleWindowOf(mVistrel, "VistrelHint"); }, 10000),
            nullptr)
      << "no hint showed over the Tool Options' field";
  EXPECT_TRUE(pressUntil({VK_TAB}, [this] { return VisiblePalettes(mVistrel) == 0; }));
  Chord({VK_MENU, 'C'});
  WaitForOpenMenu();
  ASSERT_FALSE(OpenMenus().empty()) << "Alt+C opened no Composite menu";
  Chord({'N'});
  // New Composite asks for the settings first; Return takes them as they are.
  HWND settings = WaitFor(
      [&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Composite Settings"); }, 10000);
  ASSERT_NE(settings, nullptr) << "New Composite showed no Composite Settings";
  EXPECT_TRUE(pressUntil({VK_RETURN}, [&] {
    return FindVisibleWindowOf(mVistrel, "LDialogClass", "Composite Settings") == nullptr;
  })) << "Return did not close Composite Settings";
  HWND composition = WaitFor([&] { return FindChildTitled(client, "Composite 1"); }, 10000);
  ASSERT_NE(composition, nullptr) << "New Composite opened no window";
  WaitFor([&] { return ActiveDocument(client) == composition ? composition : nullptr; }, 5000);
  // Windows > Composite carries the check mark while the composition window is in front, and
  // Project no longer does.
  {
    // On a loaded machine the menu may open before the program has taken the new window in:
    // it is opened again until it shows the composition's items enabled.
    std::vector<bool> marks;
    for (int tries = 0; tries < 3; ++tries) {
      WaitForProgramToRest(mVistrel, mFrame);
      Chord({VK_MENU, 'W'});
      WaitForOpenMenu();
      const std::vector<HWND> menus = OpenMenus();
      ASSERT_FALSE(menus.empty()) << "Alt+W opened no Windows menu";
      const std::vector<bool> enabled = ShownMenuItems(menus.back());
      marks = CheckedMenuItems(menus.back());
      Shot("menu-windows-composite");
      for (int i = 0; i < 3 && !OpenMenus().empty(); ++i) Chord({VK_ESCAPE});
      Chord({VK_ESCAPE});
      WaitForMenusToClose(mFrame);
      if (enabled.size() > 2 && enabled[2]) break;
    }
    ASSERT_GE(marks.size(), 4u);
    EXPECT_FALSE(marks[0]) << "Project checked with the composition window in front";
    EXPECT_TRUE(marks[2]) << "Composite not checked with its window in front";
    EXPECT_FALSE(marks[3]) << "Curve Editor";
  }
  auto timeline = [&] {
    HWND w = FindChildTitled(client, "Timeline");
    return w != nullptr && IsWindowVisible(w) && ActiveDocument(client) == w ? w : nullptr;
  };
  EXPECT_TRUE(pressUntil({VK_F7}, [&] { return timeline() != nullptr; }))
      << "F7 brought no timeline in front";
  HWND shown = timeline();
  ASSERT_NE(shown, nullptr);
  Shot("f7-timeline");
  EXPECT_TRUE(pressUntil({VK_CONTROL, VK_RETURN}, [&] {
    return ActiveDocument(client) == composition;
  })) << "Ctrl+Return did not bring the composition window forward";
  EXPECT_TRUE(pressUntil({VK_CONTROL, VK_RETURN}, [&] { return timeline() != nullptr; }))
      << "a second Ctrl+Return did not bring the timeline back";

  // The close box at the right of the timeline's caption.
  RECT r{};
  GetWindowRect(shown, &r);
  const int border = GetSystemMetrics(SM_CXFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int x = r.right - border - GetSystemMetrics(SM_CXSIZE) / 2 - 1;
  const int y = r.top + border + caption / 2;
  for (int i = 0; i < 3 && IsWindowVisible(shown); ++i) {
    MoveMouse(x - 1, y);
    MoveMouse(x, y);
    WaitForWindowToTake(shown);
    Click(x, y);
    WaitFor([&] { return IsWindowVisible(shown) ? nullptr : HWND(1); }, 3000);
  }
  EXPECT_FALSE(IsWindowVisible(shown)) << "the close box left the timeline shown";
  EXPECT_TRUE(IsWindow(shown)) << "the close box destroyed the timeline";
  Shot("timeline-closed");
  EXPECT_TRUE(pressUntil({VK_F7}, [&] { return timeline() == shown; }))
      << "F7 did not bring the hidden timeline back";

  // The new composition makes the project unsaved: its question is answered No.
  Chord({VK_CONTROL, 'Q'});
  if (HWND box = WaitForQuestion(mVistrel, 5000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(mVistrel.WaitForExit(15000), 0u) << "the program did not quit";
}

// File > Open by its key: the system's file dialog, a project file's name typed, Enter; the
// project replaces the untitled one and the bin window takes its name.
// The Tool Options' first title strip with real input: a press on its triangle dragged off and
// let go there changes nothing; a press let go over it turns the section over, and the palette
// fits to what is open. The palette is left in build/popups.png.
TEST_F(AppCoreProgram, TheToolOptionsTriangleTurnsItsSectionOnlyOnAReleaseOverIt) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  Click((frame.left + frame.right) / 2, frame.top + 12);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  HWND options = ShowToolOptions();
  ASSERT_NE(options, nullptr) << "no Tool Options palette";
  const auto height = [&] {
    RECT r{};
    GetClientRect(options, &r);
    return r.bottom - r.top;
  };
  const int before = height();
  // The strip lies at the top of the options bar, 48 pixels down; its triangle 2 to 18 across.
  const POINT triangle = ScreenPointOf(options, POINT{10, 48 + 8});
  DragAt(triangle, POINT{triangle.x + 120, triangle.y});
  WaitForProgramToRest(mVistrel, options);
  EXPECT_EQ(height(), before) << "a release off the triangle folded or opened the section";
  ClickAt(triangle);
  EXPECT_NE(WaitFor([&] { return height() != before ? options : nullptr; }, 5000), nullptr)
      << "a release over the triangle left the palette " << height() << " high";
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForForegroundToShow(5000);
  RECT area{};
  GetWindowRect(options, &area);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/../popups.png", area));
}

// A press and release where the pointer already rests, with a modifier held: the key goes down
// only once the pointer is there, as a move under Wine reads the modifiers afresh from the display
// (which never saw the key), and the button events carry no move.
void ModifiedClickAt(POINT at, WORD modifier) {
  ArriveAt(at, 300);
  HWND target = WindowFromPoint(at);
  HeldKey held(modifier);
  WaitForWindowToTake(target);  // the key down before the press
  ButtonHere(MOUSEEVENTF_LEFTDOWN);
  ButtonHere(MOUSEEVENTF_LEFTUP);
  WaitForWindowToTake(target);  // the click taken with the key still down
}

// The FX brushes of the brushes palette with real input, from three presets of known sizes
// written beside the program: a click on a preset gives the brush control its size, a
// Shift-click saves the brush over a preset's file, a Ctrl-click deletes a preset and its file
// after the "Delete FX Brush" question. The question is left in build/fx-set-delete.png.
TEST_F(AppCoreProgram, TheFXSetAppliesSavesOverAndDeletesItsPresets) {
  ASSERT_TRUE(CopyProgram());
  const std::string plugIns = WorkFolder() + "\\Plug-ins";
  const std::string folder = plugIns + "\\FX Brushes\\";
  CreateDirectoryA(plugIns.c_str(), nullptr);
  CreateDirectoryA(folder.c_str(), nullptr);
  const char* const kNames[] = {"Alpha", "Beta", "Gamma"};
  const float kSizes[] = {40, 70, 25};
  // The other cases share the program's folder: they find no presets there, whatever happens.
  struct Presets {
    std::string plugIns, folder;
    const char* const* names;
    ~Presets() {
      for (int i = 0; i < 3; ++i) DeleteFileA((folder + names[i]).c_str());
      RemoveDirectoryA(folder.c_str());
      RemoveDirectoryA(plugIns.c_str());
    }
  } presets{plugIns, folder, kNames};
  ASSERT_EQ(FXEngineStartup(), 0);
  for (int i = 0; i < 3; ++i) {
    FXBrushSettings s;
    s.opacityA = s.opacityB = 100;
    s.sizeA = s.sizeB = kSizes[i];
    s.spacingA = s.spacingB = 10;
    s.featherType = kFXFeatherEdge;
    ApplyFXBrushSettings(s);
    ASSERT_EQ(FXEngineSavePreset((folder + kNames[i]).c_str(), 'pain', 'Prop'), 0)
        << FXEngineLastPresetError();
  }
  const auto savedSize = [&](const char* name) {
    return FXEngineLoadPreset((folder + name).c_str()) == 0 ? FXEngineGetSize(0) : -1.0;
  };
  StartVistrel();
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  Click((frame.left + frame.right) / 2, frame.top + 12);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  Chord({'F'});  // the FX brush
  HWND options = ShowToolOptions();
  ASSERT_NE(options, nullptr) << "no Tool Options palette";
  // The size field at 354, 4 of the palette.
  HWND size = nullptr;
  const POINT sizeAt = ScreenPointOf(options, POINT{354 + 10, 4 + 8});
  for (HWND w : VisibleChildren(options, "Edit")) {
    RECT r{};
    GetWindowRect(w, &r);
    if (PtInRect(&r, sizeAt)) size = w;
  }
  ASSERT_NE(size, nullptr) << "no size field in the Tool Options";
  // All three sections closed: the third title strip at 78; opened, its palette at 8, 96.
  RECT before{};
  GetClientRect(options, &before);
  ClickAt(ScreenPointOf(options, POINT{10, 78 + 8}));
  ASSERT_NE(WaitFor(
                [&] {
                  RECT now{};
                  GetClientRect(options, &now);
                  return now.bottom > before.bottom + 100 ? options : nullptr;
                },
                5000),
            nullptr)
      << "the Brushes section did not open";
  WaitForWindowToShow(options);
  const auto cell = [&](int n) { return ScreenPointOf(options, POINT{8 + 36 * n + 17, 96 + 17}); };
  const auto cellPixels = [&](int n) {
    const POINT c = cell(n);
    return ScreenPixels(RECT{c.x - 15, c.y - 15, c.x + 15, c.y + 15});
  };
  ASSERT_NE(cellPixels(2), cellPixels(3)) << "the third preset's cell shows nothing";

  for (int n : {1, 0}) {
    ClickAt(cell(n));
    const std::string want = std::to_string(int(kSizes[n]));
    EXPECT_NE(WaitFor([&] { return FieldText(size) == want ? size : nullptr; }, 4000), nullptr)
        << kNames[n] << " gave the size field " << FieldText(size) << ", not " << want;
  }

  // Alpha (40) is the brush: a Shift-click on Gamma's cell writes it there. A click whose Shift
  // Wine lost chose Gamma instead, so Alpha is chosen again before another try.
  bool saved = false;
  for (int tries = 0; tries < 3 && !saved; ++tries) {
    if (tries > 0) {
      std::printf("a Shift-click saved nothing; clicking again\n");
      ClickAt(cell(0));
      WaitFor([&] { return FieldText(size) == "40" ? size : nullptr; }, 4000);
    }
    ModifiedClickAt(cell(2), VK_SHIFT);
    saved = WaitFor([&] { return savedSize("Gamma") == 40 ? size : nullptr; }, 4000) != nullptr;
  }
  EXPECT_TRUE(saved) << "Gamma's file holds size " << savedSize("Gamma");

  HWND dialog = nullptr;
  for (int tries = 0; tries < 3 && dialog == nullptr; ++tries) {
    if (tries > 0) std::printf("a Ctrl-click asked nothing; clicking again\n");
    ModifiedClickAt(cell(0), VK_CONTROL);
    dialog = WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass"); }, 5000);
  }
  ASSERT_NE(dialog, nullptr) << "Ctrl-click on a preset asked nothing";
  EXPECT_EQ(WindowText(dialog), "Delete FX Brush");
  EXPECT_NE(VisibleChildTitled(dialog,
                               "Are you sure you want to permanently delete the brush \"Alpha?\""),
            nullptr)
      << ShownTexts(dialog);
  WaitForWindowToShow(dialog);
  RECT shot{}, box{};
  GetWindowRect(options, &shot);
  GetWindowRect(dialog, &box);
  UnionRect(&shot, &shot, &box);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForForegroundToShow(5000);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/../fx-set-delete.png", shot));
  HWND ok = VisibleChildTitled(dialog, "OK");
  ASSERT_NE(ok, nullptr) << ShownTexts(dialog);
  ClickControl(ok);
  EXPECT_NE(WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 4000),
            nullptr)
      << "OK left the question up";
  EXPECT_NE(WaitFor(
                [&] {
                  return GetFileAttributesA((folder + "Alpha").c_str()) == INVALID_FILE_ATTRIBUTES
                             ? HWND(1)
                             : nullptr;
                },
                4000),
            nullptr)
      << "Alpha's file is still there";
  // Two presets left: the third cell is as empty as the fourth.
  EXPECT_NE(WaitFor([&] { return cellPixels(2) == cellPixels(3) ? HWND(1) : nullptr; }, 4000),
            nullptr)
      << "the palette still shows three presets";
  FXEngineShutdown();
  Quit();
}

TEST_F(AppCoreProgram, OpenReplacesTheProjectByTheChosenProjectFile) {
  ASSERT_TRUE(CopyProgram());
  const std::string project = WorkFolder() + "\\opened.cpj";
  ASSERT_TRUE(CopyFileA((std::string(VISTREL_PROJECT_DATA) + "/known-v4.cpj").c_str(),
                        project.c_str(), FALSE));
  StartVistrel();
  HWND client = FindChildOfClass(mFrame, "MDICLIENT");
  ASSERT_NE(client, nullptr);
  ASSERT_NE(WaitFor([&] { return FindChildTitled(client, "Untitled Project-"); }, 10000), nullptr);
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  Click((frame.left + frame.right) / 2, frame.top + 12);
  HWND dialog = nullptr;
  for (int i = 0; i < 3 && dialog == nullptr; ++i) {
    Chord({VK_CONTROL, 'O'});
    dialog = WaitForQuestion(mVistrel, 8000);
  }
  ASSERT_NE(dialog, nullptr) << "Ctrl+O brought no file dialog";
  WaitForWindowToShow(dialog);
  Shot("open-dialog");
  Chord({VK_MENU, 'N'});
  Chord({VK_HOME});
  Chord({VK_SHIFT, VK_END});
  TypeText(project);
  Chord({VK_RETURN});
  EXPECT_NE(WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 15000),
            nullptr)
      << "the file dialog stayed";
  EXPECT_NE(WaitFor([&] { return FindChildTitled(client, "opened.cpj"); }, 15000), nullptr)
      << "no bin window of the opened project; box: " << ChildTexts(FindDialogOf(mVistrel));
  EXPECT_EQ(FindChildTitled(client, "Untitled Project-"), nullptr);
  Shot("opened");
  Quit();
}

TEST_F(AppCoreProgram, F9WithTheFXBrushOpensItsSettingsAndEscapeCancelsThem) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  RECT frame{};
  GetWindowRect(mFrame, &frame);
  Click((frame.left + frame.right) / 2, frame.top + 12);
  WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
  HWND dialog = nullptr;
  // F makes the FX brush current; F9 then asks for its options. A lost key is pressed again.
  for (int i = 0; i < 3 && dialog == nullptr; ++i) {
    Chord({'F'});
    WaitForWindowToTake(mFrame);
    Chord({VK_F9});
    dialog = WaitFor([this] { return FindVisibleWindowOf(mVistrel, "LDialogClass"); }, 5000);
  }
  ASSERT_NE(dialog, nullptr) << "F9 with the FX brush opened no dialog";
  char title[64] = {};
  GetWindowTextA(dialog, title, sizeof title);
  EXPECT_STREQ(title, "FX Brush Settings");
  WaitForWindowToShow(dialog);
  Shot("fx-brush-settings");
  // The try-out pad (192 x 160 at 319, 8 of the dialog): a real drag along one row paints it,
  // Clear makes it plain again.
  const POINT padLeft = ScreenPointOf(dialog, POINT{319, 8});
  const RECT row{padLeft.x + 30, padLeft.y + 80, padLeft.x + 160, padLeft.y + 81};
  const std::vector<uint32_t> plain = ScreenPixels(row);
  ASSERT_FALSE(plain.empty());
  auto differs = [&] {
    const std::vector<uint32_t> now = ScreenPixels(row);
    size_t changed = 0;
    for (size_t i = 0; i < now.size() && i < plain.size(); ++i) changed += now[i] != plain[i];
    return changed;
  };
  DragAt(POINT{row.left, row.top}, POINT{row.right - 1, row.top});
  EXPECT_NE(WaitFor([&] { return differs() > 40 ? HWND(1) : nullptr; }, 4000), nullptr)
      << "the drag left the scratch pad's row as it was (" << differs() << " pixels changed)";
  Shot("fx-brush-scratch-pad-painted");
  ClickAt(ScreenPointOf(dialog, POINT{458 + 26, 176 + 8}));
  EXPECT_NE(WaitFor([&] { return differs() == 0 ? HWND(1) : nullptr; }, 4000), nullptr)
      << "Clear left " << differs() << " pixels of the stroke";
  Shot("fx-brush-scratch-pad-cleared");
  for (int i = 0; i < 3 && IsWindowVisible(dialog); ++i) {
    Chord({VK_ESCAPE});
    WaitFor([dialog] { return IsWindowVisible(dialog) ? nullptr : HWND(1); }, 4000);
  }
  EXPECT_FALSE(IsWindowVisible(dialog)) << "Escape left the FX Brush Settings up";
  Quit();
}

// "Use native drawing methods (more compatible)" steers only copies onto the screen's own pixels;
// windows are drawn the same either way. Ticked and OK'd, a clip window redrawn shows what it
// showed, and the box stays ticked for the rest of the run.
TEST_F(AppCoreProgram, NativeDrawingTickedKeepsTheClipWindowsDrawing) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  HWND clip = OpenNewClip();
  ASSERT_NE(clip, nullptr);
  RECT inside{};
  GetClientRect(clip, &inside);
  POINT corner{0, 0};
  ClientToScreen(clip, &corner);
  OffsetRect(&inside, corner.x, corner.y);
  auto redrawn = [&] {
    RedrawWindow(clip, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    WaitForWindowToShow(clip);
    WaitForSettledScreen(inside);
    return ScreenPixels(inside);
  };
  // A brush stroke across the canvas, so that the window holds more than its backdrop.
  const std::vector<uint32_t> blank = redrawn();
  const POINT middle{(inside.left + inside.right) / 2, (inside.top + inside.bottom) / 2};
  Chord({'B'});
  WaitForWindowToTake(mFrame);
  DragAt(POINT{middle.x - 120, middle.y - 40}, POINT{middle.x + 120, middle.y + 40});
  WaitForWindowToShow(clip);
  const std::vector<uint32_t> before = redrawn();
  ASSERT_NE(before, blank) << "the brush stroke left the clip window as it was";
  Shot("native-drawing-before");

  const char kBox[] = "Use native drawing methods (more compatible)";
  HWND dialog = OpenPreferences();
  ASSERT_NE(dialog, nullptr) << "Ctrl+; opened no Preferences dialog";
  ShowPanel(dialog, 1);
  HWND box = Control(dialog, kBox);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(Checked(box)) << "native drawing is on at the first start";
  ToggleBox(box);
  ASSERT_TRUE(Checked(box));
  Shot("native-drawing-ticked");
  ClickWindow(Control(dialog, "OK"));
  ASSERT_EQ(WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : mFrame; }, 5000), mFrame)
      << "OK did not close the dialog";

  const std::vector<uint32_t> after = redrawn();
  Shot("native-drawing-after");
  ASSERT_EQ(after.size(), before.size());
  size_t differing = 0;
  for (size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
  EXPECT_EQ(differing, 0u) << "of " << after.size() << " pixels of the clip window";

  dialog = OpenPreferences();
  ASSERT_NE(dialog, nullptr);
  ShowPanel(dialog, 1);
  box = Control(dialog, kBox);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(Checked(box)) << "the choice was not kept after OK";
  ClickWindow(Control(dialog, "Cancel"));
  WaitFor([&] { return IsWindowVisible(dialog) ? nullptr : mFrame; }, 5000);
  // The new clip leaves the project unsaved: its questions are answered No.
  Chord({VK_CONTROL, 'Q'});
  for (int i = 0; i < 4 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i)
    if (HWND question = WaitForQuestion(mVistrel, 5000))
      PostMessageA(question, WM_COMMAND, IDNO, 0);
  EXPECT_EQ(mVistrel.WaitForExit(15000), 0u) << "the program did not quit";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
