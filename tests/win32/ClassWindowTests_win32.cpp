// Class-library windows as real Win32 windows, under Wine: an MDI frame with a document window, a
// floating palette and a modal dialog, all made from the view resources appended to this program.
// Everything reaches them as Windows messages through the window procedures.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LMenuBar.h"
#include "platform/classlib/LMultiPanelView.h"
#include "platform/classlib/LRadioGroupView.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/win32/ScreenBmp_win32.h"
#include "ui/text/EditFields.h"
#include "win32/EditSubclass_win32.h"
#include "win32/Menus_win32.h"
#include "win32/NativeWindows_win32.h"
#include "win32/WindowProcs_win32.h"
#include "win32/WindowUtilities_win32.h"

namespace {

constexpr CommandT kCmdDisabledThing = 2101;
constexpr CommandT kCmdEnabledThing = 2102;

void Pump() {
  MSG msg;
  for (int round = 0; round < 4; ++round) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      FillEventRecordFromMSG(msg, CurrentEventRecord());
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

// The top of the commander chain: answers the status of a few commands and records the rest.
class TestApp : public LCommander, public Win32AppHooks {
 public:
  std::vector<CommandT> commands;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark,
                         UInt16& outMark, StringPtr outName) override {
    outEnabled = command == cmd_Open || command == cmd_Quit || command == kCmdEnabledThing;
  }
  bool ObeyCommand(CommandT command, void*) override {
    commands.push_back(command);
    return true;
  }
  bool HandleKeyPress(const EventRecord&) override { return false; }

  void UpdateMenus() override {
    if (LMenuBar* bar = LMenuBar::GetCurrentMenuBar()) bar->UpdateMenus();
  }
  void ResumeApplication(const EventRecord&) override {}
  void SuspendApplication(const EventRecord&) override {}
  bool OpenFromSecondInstance(const void*, size_t) override { return false; }
  int tabletFlushes = 0;
  void FlushTabletPackets() override { ++tabletFlushes; }
  bool IsApplicationRunning() const override { return true; }
  LCommander* TopCommander() override { return this; }
};

// A document window that records its keys and what closing it asks for, without going away.
class RecordingWindow : public LWindow {
 public:
  using LWindow::LWindow;
  std::vector<UInt32> keys;
  std::vector<bool> altDown;  // what the program's Alt check said while each key was handled
  std::vector<CommandT> commands;
  HWND bottomBar = nullptr;
  std::vector<SInt32> notifications;
  void* GetNativeBottomBar() const override { return bottomBar; }
  std::intptr_t HandleNativeNotify(SInt32 code, void*) override {
    notifications.push_back(code);
    return 7;
  }
  bool HandleKeyPress(const EventRecord& event) override {
    keys.push_back(UInt32(event.message));
    altDown.push_back(IsVirtualKeyDown(VK_MENU));
    return true;
  }
  bool ObeyCommand(CommandT command, void* ioParam) override {
    commands.push_back(command);
    if (command == cmd_Close) return true;
    return LWindow::ObeyCommand(command, ioParam);
  }
};

// A pane that records the clicks it takes.
class RecordingPane : public LPane {
 public:
  using LPane::LPane;
  int clicks = 0;
  Point lastLocal{-1, -1};
  UInt16 lastModifiers = 0;
  void ClickSelf(const SMouseDownEvent& event) override {
    ++clicks;
    lastLocal = event.whereLocal;
    lastModifiers = event.macEvent.modifiers;
  }
};

class Ear : public LListener {
 public:
  std::vector<MessageT> heard;
  void ListenToMessage(MessageT message, void*) override {
    if (message != msg_BroadcasterDied) heard.push_back(message);
  }
};

LPane* MakeRecordingWindow(const SViewRecord& r, const SViewContext& c) {
  SWindowInfo info;
  info.templateID = ResID(r.value);
  info.attributes = r.flags & 0xFFFE0000u;
  info.width = r.width;
  info.height = r.height;
  info.paneID = r.paneID;
  return new RecordingWindow(info, c.superCommander);
}

LPane* MakeRecordingPane(const SViewRecord& r, const SViewContext& c) {
  return new RecordingPane(r.PaneInfo(c.superView));
}

LRESULT CALLBACK TestFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return FrameWindowProc(hwnd, message, wParam, lParam);
}

HMENU BuildMenuBar() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, cmd_Open, "&Open");
  AppendMenuA(file, MF_STRING, cmd_Close, "&Close");
  AppendMenuA(file, MF_STRING, cmd_Quit, "E&xit");
  HMENU edit = CreatePopupMenu();
  AppendMenuA(edit, MF_STRING, kCmdDisabledThing, "Disabled thing");
  AppendMenuA(edit, MF_STRING, kCmdEnabledThing, "Enabled thing");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
  return bar;
}

HWND NativeOf(LPane* pane) { return Win32ViewBackend::Get().NativeControlOf(*pane); }

RECT RectInParent(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Ends the process without the window teardown of a normal exit: under Xvfb, without a window
// manager, Wine waits two seconds for every top-level window it unmaps.
void EndWithoutWindowTeardown() {
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), ::testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
}

// Without a window manager nobody draws the captions of top-level windows, and the screenshot
// would show the frame and the dialog without theirs. Wine draws them itself for windows it does
// not hand to a window manager; this program asks for that before its first window, for itself
// alone (the setting is read when Wine's display driver starts in this process).
const bool gWineDrawsFrames = [] {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER,
                      "Software\\Wine\\AppDefaults\\win32_window_tests.exe\\X11 Driver", 0, nullptr,
                      0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG status =
      RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}();

class ClassWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path - 1);
    FSSpec self;
    ASSERT_EQ(FSMakeFSSpecFromPath(path, &self), noErr);
    sResFile = FSpOpenResFile(&self, fsRdPerm);
    ASSERT_NE(sResFile, kResFileNotOpened);

    // The classes and the frame are made once and left to the end of the process; a repeated run
    // makes its own document, palette and menu bar again in that frame.
    HMENU menu = BuildMenuBar();
    if (gFrameWindow == nullptr) {
      MakeFrame(menu);
      if (HasFatalFailure()) return;
    } else {
      SetWin32AppHooks(sApp);
      SetMenu(gFrameWindow, menu);
    }
    sMenuBar = new LMenuBar(menu);
    LCommander::SwitchTarget(sApp);

    sDocument = static_cast<RecordingWindow*>(UReanimator::ReadWindow(1000, sApp));
    sDocument->Show();
    // A repeated run's palette starts as its template too (its cases change its buttons).
    delete sPalette;
    sPalette = UReanimator::ReadWindow(1001, sApp);
    sPalette->Show();
    Pump();
  }

  static void MakeFrame(HMENU menu) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterClassLibraryWindowClasses(instance));
    WNDCLASSEXA frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    frameClass.lpfnWndProc = TestFrameProc;
    frameClass.hInstance = instance;
    frameClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frameClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frameClass.lpszClassName = "VistrelTestFrame";
    ASSERT_NE(RegisterClassExA(&frameClass), 0);

    std::atexit(EndWithoutWindowTeardown);
    SetMDILayout(true);
    sApp = new TestApp;
    SetWin32AppHooks(sApp);
    SetDefaultViewBackend(&Win32ViewBackend::Get());
    Win32MenuBackend::Install();
    URegistrar::RegisterStandardClasses();
    URegistrar::RegisterPaneClass('wind', MakeRecordingWindow);
    URegistrar::RegisterPaneClass('pane', MakeRecordingPane);

    HWND frame = CreateWindowExA(0, "VistrelTestFrame", "Vistrel test frame", WS_OVERLAPPEDWINDOW,
                                 0, 0, 760, 560, nullptr, menu, instance, nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(gFrameWindow, frame);
    ASSERT_NE(gMDIClientWindow, nullptr);
    RECT client;
    GetClientRect(frame, &client);
    MoveWindow(gMDIClientWindow, 0, 0, client.right, client.bottom, TRUE);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
  }

  // The palette and the frame are left to the end of the process (EndWithoutWindowTeardown); the
  // dialog test takes a top-level window through its whole life.
  static void TearDownTestSuite() {
    delete sDocument;
    sDocument = nullptr;
    delete sMenuBar;
    sMenuBar = nullptr;
    SetWin32AppHooks(nullptr);
    CloseResFile(sResFile);
  }

  static HWND DocHWND() { return NativeWindowOf(*sDocument); }

  static SInt16 sResFile;
  static TestApp* sApp;
  static LMenuBar* sMenuBar;
  static RecordingWindow* sDocument;
  static LWindow* sPalette;
};

SInt16 ClassWindows::sResFile = kResFileNotOpened;
TestApp* ClassWindows::sApp = nullptr;
LMenuBar* ClassWindows::sMenuBar = nullptr;
RecordingWindow* ClassWindows::sDocument = nullptr;
LWindow* ClassWindows::sPalette = nullptr;

TEST_F(ClassWindows, WindowsComeFromTheirTemplatesInTheirLayers) {
  HWND doc = DocHWND();
  HWND palette = NativeWindowOf(*sPalette);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(palette, nullptr);
  char name[64];
  GetClassNameA(doc, name, sizeof name);
  EXPECT_STREQ(name, "LWindowClass");
  GetClassNameA(palette, name, sizeof name);
  EXPECT_STREQ(name, "LFloaterClass");
  EXPECT_EQ(GetParent(doc), gMDIClientWindow);  // documents are MDI children
  EXPECT_EQ(GetWindow(palette, GW_OWNER), gFrameWindow);
  EXPECT_NE(GetWindowLongPtrA(palette, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_NE(GetWindowLongPtrA(palette, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(WindowKindOf(doc), 8);
  EXPECT_EQ(WindowKindOf(palette), 1985);
  EXPECT_TRUE(IsMDIChildKind(doc));
  EXPECT_FALSE(IsMDIChildKind(palette));
  EXPECT_EQ(WindowOfNative(doc), sDocument);

  char title[64];
  GetWindowTextA(doc, title, sizeof title);
  EXPECT_STREQ(title, "Document");
  RECT client;
  GetClientRect(doc, &client);
  EXPECT_EQ(client.right, 360);
  EXPECT_EQ(client.bottom, 240);

  // The floating palette is listed in front of the document; the document is the front regular one.
  const std::vector<LWindow*> order = Win32ViewBackend::Get().WindowsFrontToBack();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], sPalette);
  EXPECT_EQ(order[1], sDocument);
  EXPECT_EQ(FrontRegularWindow(), sDocument);
  EXPECT_EQ(FrontFloatingWindow(), sPalette);
  EXPECT_TRUE(sDocument->IsWindowActive());
  EXPECT_TRUE(sDocument->IsOnDuty());
}

TEST_F(ClassWindows, PaneFramesAndWindowBoundsInOtherCoordinates) {
  LPane* nested = sDocument->FindPaneByID(11);
  ASSERT_NE(nested, nullptr);
  const Rect frame = nested->GetFrameRect();
  POINT expected{frame.left, frame.top};
  ClientToScreen(DocHWND(), &expected);
  ScreenToClient(gFrameWindow, &expected);
  Rect inFrame;
  GetPaneFrameInMainWindow(*nested, &inFrame);
  EXPECT_EQ(inFrame.left, expected.x);
  EXPECT_EQ(inFrame.top, expected.y);
  EXPECT_EQ(inFrame.right - inFrame.left, frame.right - frame.left);
  EXPECT_EQ(inFrame.bottom - inFrame.top, frame.bottom - frame.top);

  // A visible window's structure is its whole native window, caption included.
  // The window's Toolbox port is a window port (pixels at -1) bound to its native window.
  CGrafPtr port = WindowPortOf(*sDocument);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(GetNativeWindowPort(DocHWND()), port);
  EXPECT_EQ(GetPortNativeWindow(port), DocHWND());
  EXPECT_TRUE(IsWindowPort(port));
  Rect portRect;
  GetPortBounds(port, &portRect);
  EXPECT_EQ(portRect.right, 360);
  EXPECT_EQ(portRect.bottom, 240);
  RECT whole;
  GetWindowRect(DocHWND(), &whole);
  const Rect structure = WindowStructureBounds(port);
  EXPECT_EQ(structure.left, whole.left);
  EXPECT_EQ(structure.top, whole.top);
  EXPECT_EQ(structure.right, whole.right);
  EXPECT_EQ(structure.bottom, whole.bottom);
  const Rect client = ClientRectOnScreen(DocHWND());
  EXPECT_LT(structure.top, client.top);

  // An outline tracked with no button down ends where it started: offset 0 inside the slop
  // rectangle, the "outside" answer beyond it; the region stays put.
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(port, nullptr);
  RgnHandle region = NewRgn();
  const Rect box{10, 20, 30, 60};
  RectRgn(region, &box);
  const Rect inside{0, 0, 100, 100}, outside{200, 200, 220, 220};
  EXPECT_EQ(TrackRectOutline(region, Point{15, 25}, &inside, &inside, 0), 0);
  EXPECT_EQ(UInt32(TrackRectOutline(region, Point{15, 25}, &inside, &outside, 1)), 0x80008000u);
  Rect after;
  GetRegionBounds(region, &after);
  EXPECT_TRUE(MacEqualRect(&after, &box));
  DisposeRgn(region);
  SetGWorld(savedPort, savedDevice);
}

TEST_F(ClassWindows, ResizingKeepsTheBottomBarAtTheBottomAndToolBarNoticesReachTheWindow) {
  HWND doc = DocHWND();
  HWND bar = CreateWindowExA(0, "static", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 18, doc, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(bar, nullptr);
  sDocument->bottomBar = bar;
  SendMessageA(doc, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  const RECT r = RectInParent(bar);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 182);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  sDocument->bottomBar = nullptr;
  DestroyWindow(bar);
  RECT client;
  GetClientRect(doc, &client);
  SendMessageA(doc, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));

  // A real resize: the window's port takes the new client size, and drawing reaches past the
  // size the window was made with.
  RECT whole;
  GetWindowRect(doc, &whole);
  const int grow = 120;
  SetWindowPos(doc, nullptr, 0, 0, whole.right - whole.left + grow, whole.bottom - whole.top + grow,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT grown;
  GetClientRect(doc, &grown);
  ASSERT_GT(grown.right, client.right);
  ASSERT_GT(grown.bottom, client.bottom);
  CGrafPtr port = WindowPortOf(*sDocument);
  ASSERT_NE(port, nullptr);
  Rect portRect;
  GetPortBounds(port, &portRect);
  EXPECT_EQ(portRect.right - portRect.left, grown.right);
  EXPECT_EQ(portRect.bottom - portRect.top, grown.bottom);
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(port, nullptr);
  const Rect corner{SInt16(portRect.bottom - 4), SInt16(portRect.right - 4), portRect.bottom,
                    portRect.right};
  PaintRect(&corner);
  SetGWorld(savedPort, savedDevice);
  const auto* pixels = reinterpret_cast<const UInt8*>((**port->backing->portPixMap).baseAddr);
  const UInt32 rowBytes = QTGetPixMapHandleRowBytes(port->backing->portPixMap);
  EXPECT_EQ(pixels[(grown.bottom - 2) * rowBytes + (grown.right - 2) * 4 + 1], 0);  // painted black
  SetWindowPos(doc, nullptr, 0, 0, whole.right - whole.left, whole.bottom - whole.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetPortBounds(port, &portRect);
  EXPECT_EQ(portRect.right - portRect.left, client.right);

  sDocument->notifications.clear();
  for (const int code : {-520, -710, -700, -720, -100, -721}) {
    NMHDR header{bar, 0, UINT(code)};
    const LRESULT result = SendMessageA(doc, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    if (code == -520 || (code >= -720 && code <= -700)) {
      EXPECT_EQ(result, 7) << code;
    }
  }
  EXPECT_EQ(sDocument->notifications, (std::vector<SInt32>{-520, -710, -700, -720}));
}

TEST_F(ClassWindows, KeysArriveAsMacCharactersAndKeyCodes) {
  LCommander::SwitchTarget(sDocument);
  sDocument->keys.clear();
  HWND doc = DocHWND();
  SendMessageA(doc, WM_KEYDOWN, VK_F1, 1);
  SendMessageA(doc, WM_KEYDOWN, VK_LEFT, 1);
  SendMessageA(doc, WM_KEYDOWN, 'A', 1);  // a plain letter comes as WM_CHAR from TranslateMessage
  SendMessageA(doc, WM_SYSKEYDOWN, '1', LPARAM(1) | (LPARAM(1) << 29));  // Alt+1
  Pump();
  ASSERT_EQ(sDocument->keys.size(), 3u);
  EXPECT_EQ(sDocument->keys[0], 0x7A7Au << 8);
  EXPECT_EQ(sDocument->keys[1], 28u);
  EXPECT_EQ(sDocument->keys[2], 0xC1u);
  // Alt with a digit opens no menu.
  EXPECT_EQ(SendMessageA(gFrameWindow, WM_SYSCOMMAND, SC_KEYMENU, '1'), 0);
  EXPECT_EQ(SendMessageA(doc, WM_SYSCOMMAND, SC_KEYMENU, '2'), 0);
}

// A key pressed with Alt is handled after its message was posted on, when Alt may be up already
// (here it never went down on the keyboard): the key's handler still sees Alt, as Alt+F9 needs,
// and a key without Alt does not.
TEST_F(ClassWindows, AnAltKeyIsHandledWithAltDown) {
  LCommander::SwitchTarget(sDocument);
  sDocument->keys.clear();
  sDocument->altDown.clear();
  HWND doc = DocHWND();
  SendMessageA(doc, WM_SYSKEYDOWN, VK_F9, LPARAM(1) | (LPARAM(1) << 29));
  SendMessageA(doc, WM_KEYDOWN, VK_F9, 1);
  Pump();
  ASSERT_EQ(sDocument->keys.size(), 2u);
  EXPECT_EQ(sDocument->keys[0], sDocument->keys[1]) << "Alt+F9 is F9's key code";
  EXPECT_EQ(sDocument->altDown, (std::vector<bool>{true, false}));
  EXPECT_FALSE(IsVirtualKeyDown(VK_MENU)) << "after the key";
}

TEST_F(ClassWindows, ClicksReachTheDeepestPaneInItsOwnCoordinates) {
  auto* nested = dynamic_cast<RecordingPane*>(sDocument->FindPaneByID(11));
  auto* disabled = dynamic_cast<RecordingPane*>(sDocument->FindPaneByID(12));
  ASSERT_NE(nested, nullptr);
  ASSERT_NE(disabled, nullptr);
  HWND doc = DocHWND();
  struct Case {
    int x, y;
    UINT down, up;
    RecordingPane* pane;  // the one that takes it, or null
    Point local;
    bool controlBit;
  };
  // Pane 11 lies at (30, 40) in the window: view 10 at (20, 30), the pane 10 further in.
  const Case cases[] = {
      {35, 47, WM_LBUTTONDOWN, WM_LBUTTONUP, nested, {7, 5}, false},
      {30, 40, WM_LBUTTONDOWN, WM_LBUTTONUP, nested, {0, 0}, false},
      {109, 89, WM_RBUTTONDOWN, WM_RBUTTONUP, nested, {49, 79}, true},  // the right click sets
                                                                        // control
      {125, 45, WM_LBUTTONDOWN, WM_LBUTTONUP, nullptr, {0, 0}, false},  // pane 12 is disabled
  };
  for (const Case& c : cases) {
    const int nestedBefore = nested->clicks, disabledBefore = disabled->clicks;
    CurrentEventRecord().modifiers = 0;
    SendMessageA(doc, c.down, c.down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON,
                 MAKELPARAM(c.x, c.y));
    SendMessageA(doc, c.up, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(disabled->clicks, disabledBefore) << c.x << "," << c.y;
    if (c.pane == nullptr) {
      EXPECT_EQ(nested->clicks, nestedBefore) << c.x << "," << c.y;
      continue;
    }
    EXPECT_EQ(c.pane->clicks, nestedBefore + 1) << c.x << "," << c.y;
    EXPECT_EQ(c.pane->lastLocal.h, c.local.h);
    EXPECT_EQ(c.pane->lastLocal.v, c.local.v);
    EXPECT_EQ((c.pane->lastModifiers & controlKey) != 0, c.controlBit);
  }
  EXPECT_EQ(GetCapture(), nullptr);

  // The tablet's queue is dropped when the button goes up (once more when the window held the
  // capture) and on moves without a button down.
  struct Flush {
    HWND window;
    UINT message;
    WPARAM keys;
    bool capture;
    int flushes;
  };
  const Flush flushes[] = {
      {doc, WM_LBUTTONUP, 0, true, 2},           {doc, WM_LBUTTONUP, 0, false, 1},
      {doc, WM_MOUSEMOVE, 0, false, 1},          {doc, WM_MOUSEMOVE, MK_LBUTTON, false, 0},
      {gFrameWindow, WM_MOUSEMOVE, 0, false, 1}, {gFrameWindow, WM_MOUSEMOVE, MK_RBUTTON, false, 0},
  };
  for (const Flush& f : flushes) {
    if (f.capture) SetCapture(f.window);
    const int before = sApp->tabletFlushes;
    SendMessageA(f.window, f.message, f.keys, MAKELPARAM(300, 200));
    EXPECT_EQ(sApp->tabletFlushes - before, f.flushes) << f.message << " " << f.keys;
    if (GetCapture() != nullptr) ReleaseCapture();
  }
}

TEST_F(ClassWindows, NativeControlsMirrorTheClassLibrary) {
  auto* apply = dynamic_cast<LPushButton*>(sDocument->FindPaneByID(20));
  auto* preview = dynamic_cast<LCheckBox*>(sDocument->FindPaneByID(21));
  auto* bar = dynamic_cast<LScrollBar*>(sDocument->FindPaneByID(22));
  auto* edit = dynamic_cast<LEditText*>(sDocument->FindPaneByID(23));
  ASSERT_TRUE(apply && preview && bar && edit);
  Ear ear;
  apply->AddListener(&ear);
  preview->AddListener(&ear);
  HWND doc = DocHWND();

  // The native button and check box report through WM_COMMAND.
  HWND button = NativeOf(apply);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(IsWindowEnabled(button));
  EXPECT_TRUE(IsWindowVisible(button));
  EXPECT_EQ(GetDlgCtrlID(button), 4403);
  SendMessageA(doc, WM_COMMAND, MAKEWPARAM(4403, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  HWND box = NativeOf(preview);
  SendMessageA(doc, WM_COMMAND, MAKEWPARAM(4405, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  EXPECT_EQ(preview->GetValue(), 1);
  // A title's '&' is shown as written, not taken as an access key; an edit field's text as is.
  Str255 title;
  preview->GetDescriptor(title);
  const Str255 ampersand =
      "\x07"
      "A & B&&";
  preview->SetDescriptor(ampersand);
  char native[64] = {};
  GetWindowTextA(box, native, sizeof native);
  EXPECT_STREQ(native, "A && B&&&&");
  preview->SetDescriptor(title);
  Str255 typed;
  edit->GetDescriptor(typed);
  const Str255 plain =
      "\x05"
      "A & B";
  edit->SetDescriptor(plain);
  GetWindowTextA(NativeOf(edit), native, sizeof native);
  EXPECT_STREQ(native, "A & B");
  edit->SetDescriptor(typed);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(doc, WM_COMMAND, MAKEWPARAM(4405, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  EXPECT_EQ(preview->GetValue(), 0);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(ear.heard, (std::vector<MessageT>{2001, 2002, 2002}));

  // The default flag comes and goes without touching the button's other styles.
  const LONG_PTR before = GetWindowLongPtrA(button, GWL_STYLE);
  apply->SetDefaultButton(true);
  EXPECT_EQ(GetWindowLongPtrA(button, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
  apply->SetDefaultButton(false);
  EXPECT_EQ(GetWindowLongPtrA(button, GWL_STYLE), before);
  EXPECT_NE(before & WS_TABSTOP, 0);

  // 0..100000 is scaled into the native 16-bit range.
  HWND scroll = NativeOf(bar);
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(scroll, SB_CTL, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 32767);
  EXPECT_EQ(info.nPos, 16383);
  EXPECT_EQ(info.nPage, 10u);
  Ear scrollEar;
  bar->AddListener(&scrollEar);
  SendMessageA(doc, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(scroll));
  SendMessageA(doc, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(scroll));
  EXPECT_EQ(scrollEar.heard, (std::vector<MessageT>{msg_ScrollStart, msg_ScrollTrack,
                                                    msg_ScrollStart, msg_ScrollEnd}));

  // A framed edit field grows by its border: 100 x 16 at (20, 200) becomes 104 x 21 at (18, 197).
  HWND field = NativeOf(edit);
  const RECT r = RectInParent(field);
  EXPECT_EQ(r.left, 18);
  EXPECT_EQ(r.top, 197);
  EXPECT_EQ(r.right - r.left, 104);
  EXPECT_EQ(r.bottom - r.top, 21);
  Str255 text;
  edit->GetDescriptor(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "abc");
  apply->RemoveListener(&ear);
  preview->RemoveListener(&ear);
  bar->RemoveListener(&scrollEar);
}

TEST_F(ClassWindows, TypingInANativeEditGoesThroughTheFieldAndTheCommanderChain) {
  auto* edit = dynamic_cast<LEditText*>(sDocument->FindPaneByID(23));
  ASSERT_NE(edit, nullptr);
  HWND field = NativeOf(edit);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(field, GWLP_WNDPROC)), &EditSubclassProc);

  // The focus arriving in the native edit makes the field the target without a second SetFocus.
  LCommander::SwitchTarget(sDocument);
  SetFocus(field);
  EXPECT_EQ(LCommander::GetTarget(), edit);
  EXPECT_EQ(GetFocus(), field);

  Ear ear;
  edit->AddListener(&ear);
  sDocument->keys.clear();
  SendMessageA(field, EM_SETSEL, 3, 3);
  SendMessageA(field, WM_CHAR, 'x', 1);
  // Return is not the field's: it climbs to the window, and the edit never sees it.
  SendMessageA(field, WM_CHAR, 13, 1);
  Str255 text;
  edit->GetDescriptor(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "abcx");
  // Before the character goes in, and again for the native edit's change notice (EN_UPDATE).
  EXPECT_EQ(ear.heard, (std::vector<MessageT>{2004, 2004}));
  EXPECT_EQ(sDocument->keys, (std::vector<UInt32>{13}));

  // A character that reaches the field through the window's key path goes in once too.
  ear.heard.clear();
  SendMessageA(DocHWND(), WM_CHAR, 'y', 0);
  edit->GetDescriptor(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "abcxy");
  EXPECT_EQ(ear.heard, (std::vector<MessageT>{2004, 2004}));
  const UInt8 original[] = {3, 'a', 'b', 'c'};
  edit->SetDescriptor(original);
  edit->RemoveListener(&ear);
  LCommander::SwitchTarget(sDocument);
  SetFocus(DocHWND());
}

// Background colours of a field of its own, from the program's colour objects.
class TwoColours : public LEditDrawColors {
 public:
  RGBColor focused{0x1200, 0x3400, 0x5600}, unfocused{0xAB00, 0xCD00, 0xEF00};
  const RGBColor* FocusedColor() const override { return &focused; }
  const RGBColor* UnfocusedColor() const override { return &unfocused; }
};

TEST_F(ClassWindows, FieldsWithTheirOwnColoursAndOwnerDrawnCombosAreAnsweredByTheWindow) {
  auto* edit = dynamic_cast<LEditText*>(sDocument->FindPaneByID(23));
  ASSERT_NE(edit, nullptr);
  HWND field = NativeOf(edit);
  HWND doc = DocHWND();
  HDC dc = GetDC(field);
  // Without a colour object the edit keeps the system's colours (the default procedure's brush).
  const LRESULT plain = SendMessageA(doc, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                     reinterpret_cast<LPARAM>(field));
  TwoColours colours;
  edit->SetDrawColorObject(&colours);
  EXPECT_NE(GetPropA(field, kEditDrawColorProp), nullptr);
  SetFocus(doc);
  auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
      doc, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(field)));
  ASSERT_NE(brush, nullptr);
  EXPECT_NE(LRESULT(brush), plain);
  LOGBRUSH info{};
  GetObjectA(brush, sizeof info, &info);
  EXPECT_EQ(info.lbColor, RGB(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(GetBkColor(dc), RGB(0xAB, 0xCD, 0xEF));
  SetFocus(field);
  brush = reinterpret_cast<HBRUSH>(SendMessageA(doc, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                reinterpret_cast<LPARAM>(field)));
  GetObjectA(brush, sizeof info, &info);
  EXPECT_EQ(info.lbColor, RGB(0x12, 0x34, 0x56));
  edit->SetDrawColorObject(nullptr);
  EXPECT_EQ(GetPropA(field, kEditDrawColorProp), nullptr);
  ReleaseDC(field, dc);
  LCommander::SwitchTarget(sDocument);
  SetFocus(doc);

  const std::pair<UINT, UINT> heights[] = {{4400, 16}, {4401, 12}};
  for (const auto& [id, height] : heights) {
    MEASUREITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = id;
    EXPECT_EQ(SendMessageA(doc, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(item.itemHeight, height);
  }
}

// An in-place field made in code: the window paints its edit's background in the field's own
// colours, the focused one while the edit has the focus, read when it paints (a colour set after
// the field was made counts).
TEST_F(ClassWindows, AnInPlaceFieldIsPaintedInItsOwnFocusedAndUnfocusedColours) {
  SPaneInfo info{};
  info.paneID = 'cTxt';
  info.width = 60;
  info.height = 16;
  info.left = 10;
  info.top = 120;
  info.visible = true;
  info.enabled = true;
  info.superView = sDocument;
  auto field = std::make_unique<CEditText>(
      SEditFieldArgs{info, sDocument, reinterpret_cast<const UInt8*>("\0013"), 8});
  HWND edit = NativeOf(field.get());
  ASSERT_NE(edit, nullptr);
  EXPECT_NE(GetPropA(edit, kEditDrawColorProp), nullptr);
  field->SetFocusedBackColor(RGBColor{0xFF00, 0xEE00, 0x8800});
  field->SetUnfocusedBackColor(RGBColor{0x2200, 0x4400, 0xCC00});
  HWND doc = DocHWND();
  HDC dc = GetDC(edit);
  auto answer = [&] {
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        doc, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    LOGBRUSH info{};
    if (brush != nullptr) GetObjectA(brush, sizeof info, &info);
    return info.lbColor;
  };
  SetFocus(doc);
  EXPECT_EQ(answer(), RGB(0x22, 0x44, 0xCC));
  SetFocus(edit);
  EXPECT_EQ(answer(), RGB(0xFF, 0xEE, 0x88));
  ReleaseDC(edit, dc);
  LCommander::SwitchTarget(sDocument);
  SetFocus(doc);
  field.reset();
  Pump();
}

TEST_F(ClassWindows, PaletteRadioGroupAndPopupFollowNativeNotifications) {
  auto* group = dynamic_cast<LRadioGroupView*>(sPalette->FindPaneByID(31));
  auto* eraser = dynamic_cast<LRadioButton*>(sPalette->FindPaneByID(33));
  auto* popup = dynamic_cast<LPopupButton*>(sPalette->FindPaneByID(35));
  ASSERT_TRUE(group && eraser && popup);
  EXPECT_EQ(group->GetCurrentRadioID(), 32);
  HWND palette = NativeWindowOf(*sPalette);
  SendMessageA(palette, WM_COMMAND, MAKEWPARAM(4404, BN_CLICKED),
               reinterpret_cast<LPARAM>(NativeOf(eraser)));
  EXPECT_EQ(group->GetCurrentRadioID(), 33);
  EXPECT_EQ(SendMessageA(NativeOf(sPalette->FindPaneByID(32)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(NativeOf(eraser), BM_GETCHECK, 0, 0), BST_CHECKED);

  HWND combo = NativeOf(popup);
  char name[32];
  GetClassNameA(combo, name, sizeof name);
  EXPECT_STREQ(name, "PopMenu");
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
  SendMessageA(combo, CB_SETCURSEL, 3, 0);
  SendMessageA(palette, WM_COMMAND, MAKEWPARAM(4400, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(popup->GetValue(), 4);
  // A choice from its menu reaches the control through the palette's window procedure.
  SendMessageA(combo, WM_COMMAND, 1, 0);
  Pump();
  EXPECT_EQ(popup->GetValue(), 2);
  Str255 shown;
  char text[64] = {};
  GetWindowTextA(combo, text, sizeof text);
  popup->GetItemText(2, shown);
  EXPECT_EQ(std::string(text), std::string(reinterpret_cast<char*>(shown + 1), shown[0]));
}

TEST_F(ClassWindows, EnablingPassGreysWhatTheTargetDisables) {
  LCommander::SwitchTarget(sDocument);
  HMENU menu = GetMenu(gFrameWindow);
  EnableMenuItem(menu, kCmdDisabledThing, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(menu, kCmdEnabledThing, MF_BYCOMMAND | MF_GRAYED);
  gCommandStatusDirty = true;
  SendMessageA(DocHWND(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  EXPECT_NE(GetMenuState(menu, kCmdDisabledThing, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(menu, kCmdEnabledThing, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(menu, cmd_Open, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // The document has a close box: the window answers Close itself.
  EXPECT_EQ(GetMenuState(menu, cmd_Close, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(ClassWindows, ClosingBecomesCommandsAndTheFrameStays) {
  sDocument->commands.clear();
  sApp->commands.clear();
  EXPECT_EQ(SendMessageA(DocHWND(), WM_CLOSE, 0, 0), 0);
  EXPECT_EQ(sDocument->commands, (std::vector<CommandT>{cmd_Close}));
  EXPECT_TRUE(IsWindow(DocHWND()));

  LCommander::SwitchTarget(sApp);
  EXPECT_EQ(SendMessageA(gFrameWindow, WM_CLOSE, 0, 0), 0);
  Pump();
  EXPECT_TRUE(IsWindow(gFrameWindow));
  EXPECT_EQ(sApp->commands, (std::vector<CommandT>{cmd_Quit}));
  // A menu choice in the frame goes to the target as its command.
  SendMessageA(gFrameWindow, WM_COMMAND, MAKEWPARAM(kCmdEnabledThing, 0), 0);
  EXPECT_EQ(sApp->commands.back(), kCmdEnabledThing);
}

TEST_F(ClassWindows, ModalDialogHoldsEveryOtherWindowUntilItGoes) {
  StDialogHandler::ClearQueuedMessages();
  {
    StDialogHandler handler(1002, sApp);
    LDialogBox* dialog = handler.GetDialog();
    HWND native = NativeWindowOf(*dialog);
    Pump();
    char name[64];
    GetClassNameA(native, name, sizeof name);
    EXPECT_STREQ(name, "LDialogClass");
    EXPECT_TRUE(IsWindowVisible(native));
    EXPECT_TRUE(IsWindowEnabled(native));
    EXPECT_FALSE(IsWindowEnabled(DocHWND()));
    EXPECT_FALSE(IsWindowEnabled(NativeWindowOf(*sPalette)));
    EXPECT_FALSE(IsWindowEnabled(gFrameWindow));
    EXPECT_FALSE(sDocument->IsWindowActive());
    EXPECT_TRUE(dialog->IsWindowActive());
    EXPECT_TRUE(IsFrontWindowModal());
    EXPECT_EQ(WindowKindOf(native), 5);

    // Activating the document while the dialog is up does not make it active.
    SendMessageA(DocHWND(), WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_FALSE(sDocument->IsWindowActive());

    // The panel view made its first panel; the caption and the field are native.
    auto* panels = dynamic_cast<LMultiPanelView*>(dialog->FindPaneByID(42));
    ASSERT_NE(panels, nullptr);
    EXPECT_NE(panels->GetPanel(1), nullptr);
    EXPECT_NE(dialog->FindPaneByID(51), nullptr);
    panels->SwitchToPanel(2);
    EXPECT_NE(dialog->FindPaneByID(61), nullptr);
    EXPECT_FALSE(panels->GetPanel(1)->IsVisible());

    SaveScreenBmp(VIEWS_SCREENSHOT_PATH);

    // The frame-rate field takes digits only: its key filter runs for characters typed into it.
    auto* rate = dynamic_cast<LEditText*>(dialog->FindPaneByID(41));
    ASSERT_NE(rate, nullptr);
    HWND rateField = NativeOf(rate);
    // Its text traits say flush right; the document's field has none.
    EXPECT_TRUE(rate->IsRightJustified());
    EXPECT_NE(GetWindowLongPtrA(rateField, GWL_EXSTYLE) & WS_EX_RIGHT, 0);
    auto* plain = dynamic_cast<LEditText*>(sDocument->FindPaneByID(23));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GetWindowLongPtrA(NativeOf(plain), GWL_EXSTYLE) & WS_EX_RIGHT, 0);
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(rateField, WM_GETFONT, 0, 0));
    rate->SetTextTraits(0);
    EXPECT_EQ(rate->GetTextTraits(), 0);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(rateField, WM_GETFONT, 0, 0)), font);
    rate->SetTextTraits(130);
    SetFocus(rateField);
    SendMessageA(rateField, EM_SETSEL, 2, 2);
    SendMessageA(rateField, WM_CHAR, 'q', 1);
    SendMessageA(rateField, WM_CHAR, '7', 1);
    Str255 rateText;
    rate->GetDescriptor(rateText);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rateText + 1), rateText[0]), "257");

    // OK through the native default button: the dialog reports it.
    SendMessageA(native, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    MessageT message = msg_Nothing;
    for (int round = 0; round < 20 && message == msg_Nothing; ++round) message = handler.DoDialog();
    EXPECT_EQ(message, msg_OK);
    // Escape is Cancel.
    SendMessageA(native, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    message = msg_Nothing;
    for (int round = 0; round < 20 && message == msg_Nothing; ++round) message = handler.DoDialog();
    EXPECT_EQ(message, msg_Cancel);
    // Return typed into the field climbs to the dialog: OK.
    SetFocus(rateField);
    SendMessageA(rateField, WM_CHAR, 13, 1);
    message = msg_Nothing;
    for (int round = 0; round < 20 && message == msg_Nothing; ++round) message = handler.DoDialog();
    EXPECT_EQ(message, msg_OK);
  }
  Pump();
  EXPECT_TRUE(IsWindowEnabled(DocHWND()));
  EXPECT_TRUE(IsWindowEnabled(NativeWindowOf(*sPalette)));
  EXPECT_TRUE(IsWindowEnabled(gFrameWindow));
  EXPECT_TRUE(sDocument->IsWindowActive());
  EXPECT_FALSE(IsFrontWindowModal());
}

TEST_F(ClassWindows, ScreenshotOfTheWindowSetIsKept) {
  FILE* shot = std::fopen(VIEWS_SCREENSHOT_PATH, "rb");
  ASSERT_NE(shot, nullptr) << VIEWS_SCREENSHOT_PATH;
  char magic[2] = {};
  EXPECT_EQ(std::fread(magic, 1, 2, shot), 2u);
  std::fclose(shot);
  EXPECT_EQ(magic[0], 'B');
  EXPECT_EQ(magic[1], 'M');
}

TEST(NativeWindowKinds, TableChoosesClassStylesAndLayout) {
  struct Case {
    SInt16 kind;
    WindAttrT attributes;
    ResID templateID;
    const char* title;
    SInt32 refCon;
    const char* className;
    DWORD style, exStyle;
    bool mdi, frameTitle;
  };
  const DWORD docEx = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
  const DWORD toolEx = WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
  const Case cases[] = {
      {0, 0, 1, "", 0, "LWindowClass", WS_CAPTION | WS_THICKFRAME, docEx, true, false},
      {4, 0, 1, "", 0, "LDialogClass", WS_CAPTION, docEx, true, false},
      {8, 0, 1, "", 0, "LWindowClass", WS_OVERLAPPEDWINDOW, docEx, true, false},
      {8, windAttr_Modal, 1, "", 0, "LDialogClass", WS_POPUP | WS_OVERLAPPEDWINDOW, 0, false,
       false},
      {1, 0, 1, "hint", 0, "LDialogClass", WS_POPUP | WS_BORDER, 0, false, false},
      {2, 0, 1, "x", 7, "LDialogClass", WS_POPUP | WS_DLGFRAME, 0, false, false},
      {3, 0, 1, "", 0, "LDialogClass", WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, false, true},
      {5, windAttr_CloseBox, 1, "", 0, "LDialogClass", WS_POPUP | WS_CAPTION | WS_SYSMENU,
       WS_EX_DLGMODALFRAME, false, false},
      {1985, 0, 1, "", 0, "LFloaterClass", WS_CAPTION, toolEx, false, false},
      {2050, 0, 1, "", 0, "LFloaterClass", WS_CAPTION | WS_THICKFRAME, toolEx, false, false},
      {2048, 0, 5025, "", 0, "LWindowClass", WS_CAPTION, WS_EX_MDICHILD | WS_EX_WINDOWEDGE, true,
       false},
      {1991, 0, 1, "", 0, "LFloaterClass", WS_CAPTION | WS_THICKFRAME, WS_EX_TOPMOST | toolEx,
       false, false},
      {0, windAttr_Floating, 1, "", 0, "LWindowClass", WS_CAPTION | WS_THICKFRAME,
       docEx | WS_EX_TOPMOST | toolEx, true, false},
  };
  for (const Case& c : cases) {
    Str255 title;
    title[0] = UInt8(std::strlen(c.title));
    std::memcpy(title + 1, c.title, title[0]);
    NativeWindowKind kind;
    ASSERT_TRUE(ChooseNativeWindowKind(c.kind, c.attributes, c.templateID, title, c.refCon, kind))
        << c.kind;
    EXPECT_STREQ(kind.className, c.className) << c.kind;
    EXPECT_EQ(kind.style, c.style) << c.kind;
    EXPECT_EQ(kind.exStyle, c.exStyle) << c.kind;
    EXPECT_EQ(kind.mdiChild, c.mdi) << c.kind;
    EXPECT_EQ(kind.frameTitle, c.frameTitle) << c.kind;
  }
  NativeWindowKind kind;
  Str255 empty = {0};
  EXPECT_FALSE(ChooseNativeWindowKind(6, 0, 1, empty, 0, kind));
  EXPECT_FALSE(ChooseNativeWindowKind(2049, 0, 1, empty, 0, kind));
}

TEST(KeyTables, VirtualKeysAndAltKeysMapToMacCodes) {
  const std::pair<UInt32, UInt32> keys[] = {
      {VK_PRIOR, 11},  {VK_NEXT, 12},   {VK_END, 4},      {VK_HOME, 1},     {VK_LEFT, 28},
      {VK_UP, 30},     {VK_RIGHT, 29},  {VK_DOWN, 31},    {VK_DELETE, 8},   {VK_F1, 0x7A7A},
      {VK_F2, 0x7878}, {VK_F9, 0x6565}, {VK_F12, 0x6F6F}, {185, 58},        {VK_OEM_1, 59},
      {'A', 0},        {VK_RETURN, 0},  {VK_F13, 0},      {VK_F15, 0x7171}, {32, 0},
      {187, 0}};
  for (const auto& [key, code] : keys) EXPECT_EQ(MapVirtualKeyToMac(key), code) << key;
  const std::pair<UInt32, UInt32> alts[] = {
      {'1', 0xC1},   {'2', 0xAA},   {'3', 0xA3}, {'4', 0xA2}, {'5', 0xB0},
      {'6', 0xA4},   {'7', 0xA0},   {'O', 0xAF}, {'S', 0xA7}, {VK_F9, 0x6565},
      {VK_LEFT, 28}, {VK_DOWN, 31}, {'8', 0},    {VK_F1, 0}};
  for (const auto& [key, code] : alts) EXPECT_EQ(MapAltKeyToMac(key), code) << key;
  // Without a command map in this program every id is its own command.
  EXPECT_EQ(MapMenuCommandNumber(256), 256);
  EXPECT_EQ(MapMenuCommandNumber(104), 104);
  // WM_COMMAND's 16 bits of an item id: negative ids come back whole, the others as they are.
  const struct {
    WORD word;
    SInt32 id;
  } words[] = {{104, 104},       {0x7FFF, 0x7FFF}, {WORD(-20000), -20000}, {WORD(-20027), -20027},
               {0x8000, -32768}, {0xF000, 0xF000}, {0xFFFF, 0xFFFF}};
  for (const auto& w : words) EXPECT_EQ(MenuIdOfCommandWord(w.word), w.id) << w.word;
}

}  // namespace
