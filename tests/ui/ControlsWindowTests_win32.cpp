// The program's own controls in a real window under Wine: a floating palette made from a view
// hierarchy with one of each control, driven with real mouse and key input (SendInput, from a
// second thread while this one runs the window's messages), the messages they broadcast checked,
// and a screenshot left in the build folder (controls.png); the multi-curve view in a window of
// its own, a key dragged with the mouse (curves.png).
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/PStrings.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/ui/ScreenPng_win32.h"
#include "ui/UIClasses.h"
#include "ui/buttons/BevelButton.h"
#include "ui/buttons/PictureButtons.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/curves/MultiCurveView.h"
#include "ui/rows/ContextMenus.h"
#include "ui/rows/RowTable.h"
#include "ui/text/Captions.h"
#include "ui/text/EditFields.h"
#include "ui/text/FrameRateView.h"
#include "ui/text/RubText.h"
#include "win32/MouseSource_win32.h"
#include "win32/NativeWindows_win32.h"
#include "win32/PortBridge_win32.h"
#include "win32/WindowProcs_win32.h"

namespace {

void Pump(int rounds = 4) {
  MSG msg;
  for (int round = 0; round < rounds; ++round) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      FillEventRecordFromMSG(msg, CurrentEventRecord());
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Rounds apart in time: what the sender queued reaches this thread through the Wine server,
    // and nothing here tells when it has.
    Sleep(10);
  }
}

// Runs `input` on a second thread and this thread's messages until it is done, then a little
// longer so the last input is taken.
void Drive(const std::function<void()>& input) {
  std::atomic<bool> done{false};
  std::thread sender([&] {
    input();
    done = true;
  });
  while (!done) Pump(1);
  sender.join();
  Pump(10);
}

void MoveMouse(int x, int y) {
  SetCursorPos(x, y);  // absolute, then a real move event so the window sees it
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &input, sizeof input);
  Sleep(40);  // a hand's pace between two moves
}

void Button(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
  Sleep(60);  // a press held, a release apart from the next press, as a hand makes them
}

void Key(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
  Sleep(30);  // a typing hand's pace
}

void Tap(WORD key) {
  Key(key, true);
  Key(key, false);
}

class TestApp : public LCommander, public Win32AppHooks {
 public:
  bool ObeyCommand(CommandT, void*) override { return true; }
  bool HandleKeyPress(const EventRecord&) override { return false; }
  void UpdateMenus() override {}
  void ResumeApplication(const EventRecord&) override {}
  void SuspendApplication(const EventRecord&) override {}
  bool OpenFromSecondInstance(const void*, size_t) override { return false; }
  bool IsApplicationRunning() const override { return true; }
  LCommander* TopCommander() override { return this; }
};

struct Heard {
  MessageT message;
  SInt32 value;
};

class Ear : public LListener {
 public:
  std::vector<Heard> heard;
  void ListenToMessage(MessageT message, void* param) override {
    if (message == msg_BroadcasterDied) return;
    SInt32 value = 0;
    // The value-carrying messages point to an integer (or a pair whose x comes first).
    if (param != nullptr && message != 'Sngl' && message != 'DBLc' && message != 'FltE' &&
        message != 'ValE')
      std::memcpy(&value, param, sizeof value);
    heard.push_back({message, value});
  }
  std::vector<SInt32> ValuesOf(MessageT m) const {
    std::vector<SInt32> v;
    for (const Heard& h : heard)
      if (h.message == m) v.push_back(h.value);
    return v;
  }
  size_t Count(MessageT m) const { return ValuesOf(m).size(); }
};

// A row that draws its name.
class NameRow : public CRowItem {
 public:
  explicit NameRow(const char* name) : mName(name) {}
  void DrawContents(const Rect& r) override {
    if (IsSelected()) {
      RGBColor blue{0x3000, 0x5000, 0xC000};
      RGBForeColor(&blue);
      PaintRect(&r);
      ForeColor(whiteColor);
    } else {
      ForeColor(blackColor);
    }
    MoveTo(SInt16(r.left + 4 + GetLevelOffset()), SInt16(r.bottom - 4));
    Str255 text;
    text[0] = UInt8(std::strlen(mName));
    std::memcpy(text + 1, mName, text[0]);
    DrawString(text);
    ForeColor(blackColor);
  }
  int singleClicks = 0;
  void SingleClick(const STableCell&, const SMouseDownEvent&) override { ++singleClicks; }

 private:
  const char* mName;
};

// The bin's menu on the table: a composition's items, then the bin's.
class TableMenu : public MenuContextAttachment {
 public:
  using MenuContextAttachment::MenuContextAttachment;
  void BuildContexts(const SMouseDownEvent&) override {
    AddContext(std::make_unique<CompContext>(nullptr));
    AddContext(std::make_unique<BinContext>());
  }
};

class RecordingCommander : public LCommander {
 public:
  std::vector<CommandT> obeyed;
  bool ObeyCommand(CommandT command, void*) override {
    obeyed.push_back(command);
    return true;
  }
};

LPane* MakeTestTable(const SViewRecord& r, const SViewContext& c) {
  auto* table = new CRowTable(r.PaneInfo(c.superView), 18, 4);
  table->InsertCols(1, 0, r.width);
  CRowItem* after = nullptr;
  for (const char* name : {"Clip 1", "Clip 2", "Composition", "Footage"}) {
    auto* row = new NameRow(name);
    table->InsertItem(row, nullptr, after, false);
    after = row;
  }
  return table;
}

LRESULT CALLBACK TestFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return FrameWindowProc(hwnd, message, wParam, lParam);
}

void EndWithoutWindowTeardown() {
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), ::testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
}

const bool gWineDrawsFrames = [] {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER,
                      "Software\\Wine\\AppDefaults\\controls_window_tests.exe\\X11 Driver", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG status =
      RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}();

template <class T>
T* Find(LWindow& window, PaneIDT id) {
  auto* pane = dynamic_cast<T*>(window.FindPaneByID(id));
  EXPECT_NE(pane, nullptr) << "pane " << id;
  return pane;
}

class ControlsWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The windows are made once and kept to the process's end: a repeated run reuses them.
    if (sWindow != nullptr) return;
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path - 1);
    FSSpec self;
    ASSERT_EQ(FSMakeFSSpecFromPath(path, &self), noErr);
    sResFile = FSpOpenResFile(&self, fsRdPerm);
    ASSERT_NE(sResFile, kResFileNotOpened);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterClassLibraryWindowClasses(instance));
    WNDCLASSEXA frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.lpfnWndProc = TestFrameProc;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frameClass.lpszClassName = "VistrelControlsFrame";
    ASSERT_NE(RegisterClassExA(&frameClass), 0);

    std::atexit(EndWithoutWindowTeardown);
    InitPortSystem();
    InstallWin32PortBridge();
    InstallWin32MouseSource();
    SetMDILayout(true);
    sApp = new TestApp;
    // The popups track through the system's menus, lent as the program lends them.
    sContextMenus = MakeWin32ContextMenuTracker();
    sLent.Lend(sContextMenus.get());
    sApp->LendServices(&sLent);
    SetWin32AppHooks(sApp);
    SetDefaultViewBackend(&Win32ViewBackend::Get());
    URegistrar::RegisterStandardClasses();
    RegisterControlClasses();
    URegistrar::RegisterPaneClass('rowT', MakeTestTable);

    HWND frame = CreateWindowExA(0, "VistrelControlsFrame", "Vistrel controls", WS_OVERLAPPEDWINDOW,
                                 0, 0, 600, 440, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(frame, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    LCommander::SwitchTarget(sApp);

    sWindow = UReanimator::ReadWindow(1100, sApp);
    ASSERT_NE(sWindow, nullptr);
    sWindow->Show();
    Pump(20);
    auto* rub = Find<RubText>(*sWindow, 'RubS');
    rub->SetLinkedPane(Find<LPane>(*sWindow, 'SizE'));
    rub->SetDragMessage('RTch');
    rub->SetReleaseMessage('RTdn');
    rub->SetShowTrack(true);
    for (PaneIDT id : {PaneIDT('RubS'), PaneIDT('LimE'), PaneIDT('Clck'), PaneIDT('Pnt '),
                       PaneIDT('Play'), PaneIDT('Togl'), PaneIDT('FltE')})
      if (auto* b = dynamic_cast<LBroadcaster*>(sWindow->FindPaneByID(id))) b->AddListener(&sEar);
  }

  // A point of the palette's content, on the screen.
  static POINT ScreenOf(PaneIDT id, SInt16 dh, SInt16 dv) {
    const Rect frame = sWindow->FindPaneByID(id)->GetFrameRect();
    POINT p{frame.left + dh, frame.top + dv};
    ClientToScreen(NativeWindowOf(*sWindow), &p);
    return p;
  }
  static void ClickAt(PaneIDT id, SInt16 dh, SInt16 dv) {
    const POINT p = ScreenOf(id, dh, dv);
    Drive([p] {
      MoveMouse(p.x, p.y);
      Button(true);
      Button(false);
    });
  }
  // Cases share the one window: each puts back the text of the fields it reads, as the window came.
  static void SetTextOf(PaneIDT id, const std::string& text) {
    Str255 p;
    StdStringToPStr(text, p);
    sWindow->FindPaneByID(id)->SetDescriptor(p);
  }
  static std::string TextOf(PaneIDT id) {
    Str255 text;
    sWindow->FindPaneByID(id)->GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }

  static SInt16 sResFile;
  static TestApp* sApp;
  static ServiceSet sLent;
  static std::unique_ptr<ContextMenuTracker> sContextMenus;
  static LWindow* sWindow;
  static Ear sEar;
};

SInt16 ControlsWindow::sResFile = kResFileNotOpened;
TestApp* ControlsWindow::sApp = nullptr;
ServiceSet ControlsWindow::sLent;
std::unique_ptr<ContextMenuTracker> ControlsWindow::sContextMenus;
LWindow* ControlsWindow::sWindow = nullptr;
Ear ControlsWindow::sEar;

TEST_F(ControlsWindow, DraggingTheSizeCaptionWritesItsFieldOnEveryStep) {
  SetTextOf('SizE', "20");
  sEar.heard.clear();
  const POINT p = ScreenOf('RubS', 20, 8);
  Drive([p] {
    MoveMouse(p.x, p.y);
    Button(true);
    for (int dx = 2; dx <= 12; dx += 2) MoveMouse(p.x + dx, p.y);
    Button(false);
  });
  EXPECT_EQ(TextOf('SizE'), "26");  // 20 + 12 / 2
  const std::vector<SInt32> drags = sEar.ValuesOf('RTch');
  ASSERT_FALSE(drags.empty());
  EXPECT_EQ(drags.back(), 26);
  EXPECT_EQ(sEar.ValuesOf('RTdn'), std::vector<SInt32>{26});
}

TEST_F(ControlsWindow, TheLimitedFieldClampsWhatIsTyped) {
  SetTextOf('LimE', "5");
  sEar.heard.clear();
  ClickAt('LimE', 50, 10);
  Drive([] {
    Tap(VK_END);
    Tap(VK_BACK);  // "" reads as 0, below 1
  });
  EXPECT_EQ(TextOf('LimE'), "1");
  Drive([] {
    for (WORD k : {'9', '9', '9', '9', '9'}) Tap(k);
  });
  EXPECT_EQ(TextOf('LimE'), "32000");
  const std::vector<SInt32> values = sEar.ValuesOf('LimE');
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), 32000);
}

TEST_F(ControlsWindow, CaptionsAndButtonsReportTheirClicks) {
  auto* toggle = Find<CColorIconToggleButton>(*sWindow, 'Togl');
  toggle->SetValueQuietly(0);
  const SInt32 transitions = toggle->GetTransitionCount();
  sEar.heard.clear();
  const POINT caption = ScreenOf('Clck', 20, 8);
  Drive([caption] {
    MoveMouse(caption.x, caption.y);
    Button(true);
    Button(false);
    Button(true);
    Button(false);
  });
  EXPECT_EQ(sEar.Count('Sngl'), 1u);
  EXPECT_EQ(sEar.Count('DBLc'), 1u);

  Sleep(600);  // not a double click with what follows
  ClickAt('Play', 12, 12);
  EXPECT_EQ(sEar.Count('play'), 1u);
  ClickAt('Togl', 12, 12);
  EXPECT_EQ(sEar.ValuesOf('togl'), std::vector<SInt32>{1});
  EXPECT_EQ(toggle->GetTransitionCount(), transitions + 1);
}

TEST_F(ControlsWindow, AToolButtonClickSelectsItAndDeselectsTheOther) {
  auto* brush = Find<TGroupButton>(*sWindow, 3);
  auto* line = Find<TGroupButton>(*sWindow, 4);
  brush->SelectInGroup(1);
  Ear ear;
  line->AddListener(&ear);
  Sleep(600);  // past the double-click time: not a double click with the last test's press
  ClickAt(4, 14, 14);
  EXPECT_EQ(line->GetValue(), 1);
  EXPECT_EQ(brush->GetValue(), 0);
  std::vector<MessageT> heard;
  for (const Heard& h : ear.heard) heard.push_back(h.message);
  EXPECT_EQ(heard, (std::vector<MessageT>{203, 50212}));
  // Both were drawn at once: the chosen one sunken (its face in the highlight colour).
  HDC screen = GetDC(nullptr);
  const POINT on = ScreenOf(4, 3, 3), off = ScreenOf(3, 3, 3);
  EXPECT_EQ(GetPixel(screen, on.x, on.y), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_NE(GetPixel(screen, off.x, off.y), GetSysColor(COLOR_BTNHIGHLIGHT));
  ReleaseDC(nullptr, screen);
}

TEST_F(ControlsWindow, ABevelButtonWithTheToggleBehaviourAlternates) {
  auto* bevel = Find<CBevelButton>(*sWindow, 'Bevl');
  bevel->SetBehavior(std::make_unique<CToggleBehavior>());
  Ear ear;
  bevel->AddListener(&ear);
  Sleep(600);  // past the double-click time: not a double click with the last test's press
  ClickAt('Bevl', 30, 12);
  EXPECT_EQ(bevel->GetValue(), 1);
  Sleep(600);  // the same: two clicks of their own, not a double click
  ClickAt('Bevl', 30, 12);
  EXPECT_EQ(bevel->GetValue(), 0);
  EXPECT_EQ(ear.Count('bevl'), 2u);
  EXPECT_EQ(ear.Count(203), 1u);
}

TEST_F(ControlsWindow, TheFrameRateCaptionDragsTheRate) {
  auto* rate = Find<CFrameRateView>(*sWindow, 'Rate');
  rate->SetRateFromScale(1000, 30000);  // as the settings panels do when they open
  const Rect frame = rate->GetCaption()->GetFrameRect();
  POINT p{frame.left + 30, frame.top + 8};
  ClientToScreen(NativeWindowOf(*sWindow), &p);
  Drive([p] {
    MoveMouse(p.x, p.y);
    Button(true);
    for (int dx = 1; dx <= 5; ++dx) MoveMouse(p.x - dx, p.y);
    Button(false);
  });
  EXPECT_EQ(TextOf('FpsE'), "25.00");
  EXPECT_EQ(rate->GetPopup()->GetValue(), 2);
  SInt32 scale = 0, value = 0;
  rate->GetRate(scale, value);
  EXPECT_EQ(value, 25000);
}

TEST_F(ControlsWindow, ARightClickOnTheTableOpensItsMenuAndSendsTheChoice) {
  auto* table = Find<CRowTable>(*sWindow, 'Tabl');
  RecordingCommander commander;
  auto* menu = new TableMenu(&commander);
  table->AddAttachment(menu);
  const POINT p = ScreenOf('Tabl', 60, 80);
  Drive([p] {
    MoveMouse(p.x, p.y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    SendInput(1, &input, sizeof input);
    Sleep(60);  // the right press held as a hand holds it
    input.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(1, &input, sizeof input);
    Sleep(500);  // the popup is up: the third item is "New Clip..."
    for (int i = 0; i < 3; ++i) Tap(VK_DOWN);
    Tap(VK_RETURN);
  });
  EXPECT_EQ(commander.obeyed, std::vector<CommandT>{102});
  table->RemoveAttachment(menu);
  delete menu;
}

// Three curves in the multi-curve view: blue and orange drawn, the green one hidden; the current
// (blue) curve shows its key boxes. Its middle key dragged down with the mouse takes the lower
// value, the line follows it, and the orange curve keeps its keys.
TEST_F(ControlsWindow, TheMultiCurveViewDrawsItsCurvesAndTheMouseDragsTheCurrentOnesKey) {
  LWindow* window = UReanimator::ReadWindow(1101, sApp);
  ASSERT_NE(window, nullptr);
  auto* view = Find<MultiCurveView>(*window, 'Crvs');
  ASSERT_NE(view, nullptr);
  struct K {
    SInt32 frame;
    float value, tangent, handleHeight;
  };
  static HermiteKeyList curves[3];
  const std::vector<K> keys[3] = {{{1, 0, 0, 0}, {40, 80, 20, 10}, {100, 20, 0, 0}},
                                  {{1, 60, 0, 0}, {50, 10, 0, 0}, {100, 90, 0, 0}},
                                  {{1, 50, 0, 0}, {100, 50, 0, 0}}};
  const RGBColor colours[3] = {{0, 0, 0xFFFF}, {0xFFFF, 0x8000, 0}, {0, 0xFFFF, 0}};
  for (int c = 0; c < 3; ++c) {
    curves[c] = HermiteKeyList{};  // the keys of a repeated run's first go
    for (const K& k : keys[c]) {
      HermiteKey key;
      key.frame = k.frame;
      key.value = k.value;
      key.tangent = k.tangent;
      key.handleHeight = k.handleHeight;
      curves[c].AddItem(key);
    }
    view->AddCurve(&curves[c]);
    view->SetCurveColor(c + 1, colours[c]);
  }
  view->SetCurveVisible(3, false);
  view->SetFrameCount(100);
  view->FitToData();
  window->Show();
  Pump(20);
  view->SetCurrentFrame(70);  // the frame mark, drawn at once
  Pump(10);
  HWND native = NativeWindowOf(*window);
  const auto screenOf = [&](float frame, float value) {
    const CurveViewPoint p = view->MapToView(frame, value);
    const Rect f = view->GetFrameRect();
    POINT s{LONG(f.left + SInt16(p.h)), LONG(f.top + SInt16(p.v))};
    ClientToScreen(native, &s);
    return s;
  };
  const auto count = [&](uint32_t word) {
    const Rect f = view->GetFrameRect();
    POINT a{f.left, f.top}, b{f.right, f.bottom};
    ClientToScreen(native, &a);
    ClientToScreen(native, &b);
    const ScreenCapture shot = CaptureScreenArea(RECT{a.x, a.y, b.x, b.y});
    int n = 0;
    for (uint32_t w : shot.words) n += (w & 0xFFFFFF) == word ? 1 : 0;
    return n;
  };
  EXPECT_GT(count(0x0000FF), 150) << "the blue curve";
  EXPECT_GT(count(0xFF8000), 150) << "the orange curve";
  EXPECT_EQ(count(0x00FF00), 0) << "the hidden curve";
  EXPECT_GT(count(0xFF0000), 100) << "the frame mark";

  // The middle key, pressed on its box and dragged 30 pixels down: it goes where the mouse is
  // let go, on the whole frame and the value of that point.
  const POINT key = screenOf(40, 80);
  const CurveViewPoint pressed = view->MapToView(40, 80);
  const CurveViewPosition released =
      view->MapFromView(float(SInt16(pressed.h)), float(SInt16(pressed.v) + 30));
  Drive([key] {
    MoveMouse(key.x, key.y);
    Button(true);
    for (int dy = 3; dy <= 30; dy += 3) MoveMouse(key.x, key.y + dy);
    Button(false);
  });
  EXPECT_NEAR(curves[0][2].value, released.value, 0.001f);
  EXPECT_LT(curves[0][2].value, 80.0f - 25.0f / view->GetVerticalScale());
  EXPECT_EQ(curves[0][2].frame, SInt32(released.frame));
  EXPECT_EQ(curves[1][2].value, 10.0f) << "the orange curve is not the current one";
  Pump(10);
  const POINT moved = screenOf(40, curves[0][2].value);
  {
    const ScreenCapture shot =
        CaptureScreenArea(RECT{moved.x - 6, moved.y - 6, moved.x + 7, moved.y + 7});
    int blue = 0;
    for (uint32_t w : shot.words) blue += (w & 0xFFFFFF) == 0x0000FF ? 1 : 0;
    EXPECT_GT(blue, 2) << "the line does not pass the key's new place";
  }
  RECT area;
  GetWindowRect(native, &area);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(CURVES_SCREENSHOT_PATH, area));
  delete window;
  Pump(4);
}

TEST_F(ControlsWindow, ARowClickSelectsOnlyItAndTheWindowIsShown) {
  auto* table = Find<CRowTable>(*sWindow, 'Tabl');
  ClickAt('Tabl', 40, 18 + 9);  // the second row
  std::vector<CRowItem*> selected;
  table->GetSelectedItems(selected);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], table->GetItemAt(2));

  Find<FastCaption>(*sWindow, 'Fast')->SetValue(1234);
  InvalidateRect(NativeWindowOf(*sWindow), nullptr, TRUE);
  Pump(20);
  RECT area;
  GetWindowRect(NativeWindowOf(*sWindow), &area);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(CONTROLS_SCREENSHOT_PATH, area));
}

}  // namespace
