// Process entry: one instance at a time, the platform services everything else needs, the frame
// window with its menu bar, then the main routine, which builds and runs the application object.
//
// The named mutex serialises the start-up of instances: it is held from the first step until the
// frame window exists, so a second start either finds a complete first instance (and hands its
// command line over) or waits. A wait that runs out after 10 s ends the start silently.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppWin32.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/RecoveryCopy.h"
#include "app/core/StartupServices.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/FloatingWindowCommander.h"
#include "app/shell/ScreenPalette.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StartupGeometry.h"
#include "app/shell/StartupPreferences.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "graphics/GraphicPort.h"
#include "graphics/ResourceSwappers.h"
#include "pixel/common/RowBands.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LMenuBar.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/FilesHost.h"
#include "platform/toolbox/Resources.h"
#include "ui/buttons/PictureButtons.h"
#include "viewers/clip/CanvasClipboard.h"
#include "viewers/clip/ClipWindow.h"
#include "win32/Menus_win32.h"
#include "win32/MouseSource_win32.h"
#include "win32/NativeWindows_win32.h"
#include "win32/ParameterDialog_win32.h"
#include "win32/PopMenu_win32.h"
#include "win32/PortBridge_win32.h"
#include "win32/StandardFile_win32.h"
#include "win32/VideoOutputWindow_win32.h"
#include "win32/WindowProcs_win32.h"

namespace {

constexpr SInt32 kRequiredQuickTimeVersion = 0x04006010;
constexpr char kQuickTimeMessage[] = "Sorry, this application requires QuickTime 4.0 or later";
constexpr char kResourceFileMissing[] =
    "The resource file appended to the program could not be opened.";
constexpr int kProgramIcon = 128;
constexpr int kSmallIcon = 150;

HINSTANCE gModule = nullptr;
std::string gProgramFolder;  // ends with a backslash

// The fault no guard contains (on a thread a plug-in started, in the program's own code): before
// the program ends, the open project goes into a recovery copy that the next start offers. The
// windows' thread is held still first when another thread faulted, so the project does not change
// under the copy. Then the program ends at once, with no system box that would wait for the user.
HANDLE gWindowsThread = nullptr;
DWORD gWindowsThreadId = 0;
volatile LONG gFaulted = 0;

LONG WINAPI OnUncontainedFault(EXCEPTION_POINTERS* info) {
  const DWORD code = info != nullptr && info->ExceptionRecord != nullptr
                         ? info->ExceptionRecord->ExceptionCode
                         : DWORD(EXCEPTION_NONCONTINUABLE_EXCEPTION);
  if (InterlockedExchange(&gFaulted, 1) == 0) {
    if (GetCurrentThreadId() != gWindowsThreadId && gWindowsThread != nullptr)
      SuspendThread(gWindowsThread);
    if (ProjectDoc* doc = ProjectDocument()) WriteRecoveryCopy(*doc, gProgramFolder);
  }
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}
std::string gProgramBaseName;
SInt16 gResourceFile = kResFileNotOpened;
std::string gCommandLine;
HMENU gMenuBar = nullptr;

// The class library's menu bar over the native one, for the menu-enabling pass, and the front
// document window for the palettes' commander.
LMenuBar* gClassMenuBar = nullptr;

void UpdateClassMenus() {
  if (LMenuBar* bar = LMenuBar::GetCurrentMenuBar()) bar->UpdateMenus();
}

LCommander* FrontDocumentWindow() { return FrontRegularWindow(); }

void MakeClassMenuBar() {
  FloatingWindowCommander::SetFrontRegularWindowQuery(FrontDocumentWindow);
  if (gMenuBar == nullptr) return;
  Win32MenuBackend::Install();
  gClassMenuBar = new LMenuBar(gMenuBar);
  LApplication::SetMenuUpdater(UpdateClassMenus);
}

void DeleteClassMenuBar() {
  FloatingWindowCommander::SetFrontRegularWindowQuery(nullptr);
  LApplication::SetMenuUpdater(nullptr);
  delete gClassMenuBar;
  gClassMenuBar = nullptr;
}

MutexWaitResult WaitForInstanceMutex(HANDLE mutex) {
  switch (WaitForSingleObject(mutex, kInstanceMutexWaitMs)) {
    case WAIT_OBJECT_0:
      return MutexWaitResult::Acquired;
    case WAIT_ABANDONED:
      return MutexWaitResult::Abandoned;
    case WAIT_TIMEOUT:
      return MutexWaitResult::TimedOut;
    default:
      return MutexWaitResult::Failed;
  }
}

// Hands the command line to the running instance and brings it forward.
void ForwardToFirstInstance(HWND first, const char* commandLine) {
  std::vector<char> copy = MakeForwardedCommandLine(commandLine);
  COPYDATASTRUCT data{};
  data.dwData = kForwardDataKind;
  data.cbData = DWORD(copy.size());
  data.lpData = copy.data();
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                      kForwardSendTimeoutMs, &answer);
  SetForegroundWindow(first);
  if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
}

// Binds the program to its own module and to the resource file appended to it, after the version
// check of the movie services it stands on.
void CheckQuickTimeVersion(HINSTANCE instance) {
  gModule = instance;
  // At any length: a cut path would name an ancestor folder, and its "Plug-ins" would load.
  const std::string path = HostProgramPath();
  const size_t slash = path.rfind('\\');
  gProgramFolder.assign(path, 0, slash != std::string::npos ? slash + 1 : 0);
  gProgramBaseName = slash != std::string::npos ? path.substr(slash + 1) : path;
  const size_t dot = gProgramBaseName.find('.');
  if (dot != std::string::npos) gProgramBaseName.resize(dot);

  SInt32 version = 0;
  if (Gestalt('qtim', &version) != noErr || version < kRequiredQuickTimeVersion) {
    MessageBoxA(nullptr, kQuickTimeMessage, kFrameWindowTitle, MB_OK);
    ExitProcess(UINT(-1));
  }

  RegisterResourceSwappers();
  FSSpec fileSpec;
  if (!path.empty() && FSMakeFSSpecFromPath(path.c_str(), &fileSpec) == noErr)
    gResourceFile = FSpOpenResFile(&fileSpec, fsRdPerm);
}

void RegisterWindowClass(HINSTANCE instance, const char* name, UINT style, WNDPROC proc,
                         HBRUSH background) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kProgramIcon));
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(kSmallIcon));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

void RegisterWindowClasses(HINSTANCE instance) {
  RegisterWindowClass(instance, kFrameWindowClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                      FrameWindowProc, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
  RegisterWindowClass(instance, kLWindowClassName, CS_OWNDC, ClassWindowProc,
                      static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RegisterWindowClass(instance, kLDialogClassName, CS_OWNDC, ClassWindowProc,
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  RegisterWindowClass(instance, kLFloaterClassName, CS_OWNDC, ClassWindowProc,
                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

void CreateUIFont() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const SInt32 height = UIFontHeightForDpi(dpi);
  if (height == 0) return;
  gLargeFonts = true;
  gUIFont =
      CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
}

FramePlacement FrameRectangle() {
  const SInt32 width = GetSystemMetrics(SM_CXSCREEN);
  const SInt32 height = GetSystemMetrics(SM_CYSCREEN);
  HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  RECT bar;
  if (tray != nullptr && GetWindowRect(tray, &bar)) {
    const ScreenRect taskBar{bar.left, bar.top, bar.right, bar.bottom};
    return InitialFramePlacement(width, height, &taskBar);
  }
  return InitialFramePlacement(width, height, nullptr);
}

// The main routine: the port layer, the message strings, the application object, the command
// line's documents, the event loop; then everything down again in reverse.
void ProgramMain(HINSTANCE instance) {
  InitPortSystem();
  // The engines' row loops on every core (at most 16).
  pixel::SetRowThreads(pixel::ProcessorRowThreads());
  // Window copies go through GDI.
  InstallWin32PortBridge();
  InstallWin32MouseSource();
  InstallWin32StandardFile();
  InstallWin32VideoOutputWindow();
  InstallWin32ParameterDialog();
  try {
    LoadAppStrings();
  } catch (...) {
    // Missing strings show as "bad string id"; the program still runs.
  }
  SetAlertOwnerWindow(gFrameWindow);
  InstallCloneDabFunctions();
  StartFXBrushEngine();
  {
    // The class library's windows are native windows from here on.
    SetDefaultViewBackend(&Win32ViewBackend::Get());
    Win32AppPlatform platform(instance, gProgramFolder);
    Win32EventPump pump;
    LApplication::SetEventPump(&pump);
    MakeClassMenuBar();
    try {
      CZoetropeApp app(platform, PreferencesFilePath(gProgramFolder, gProgramBaseName));
      InstallAppHooks(&app);
      if (IsIconic(gFrameWindow)) OpenIcon(gFrameWindow);
      SetForegroundWindow(gFrameWindow);
      UpdateWindowLayers();
      DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &gWindowsThread,
                      0, FALSE, DUPLICATE_SAME_ACCESS);
      gWindowsThreadId = GetCurrentThreadId();
      SetUnhandledExceptionFilter(OnUncontainedFault);
      OfferRecoveryCopy(app, gProgramFolder);
      app.OpenCommandLineFiles(gCommandLine.c_str());
      app.Run();
      InstallAppHooks(nullptr);
    } catch (...) {
      // A failed start-up step ends the program without a message of its own.
      InstallAppHooks(nullptr);
    }
    DeleteClassMenuBar();
    LApplication::SetEventPump(nullptr);
  }
  SetDefaultViewBackend(nullptr);
  CButton::PurgeImageCache();  // its images are ports: gone before the port system
  ShutdownPortSystem();
  FreeAppStrings();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  // Before any library is loaded: a file named like one of ours in the folder the program starts
  // from (a downloaded project's folder, a share) is never looked at.
  SetDllDirectoryA("");
  HANDLE mutex = CreateMutexA(nullptr, FALSE, kInstanceMutexName);
  if (!StartGoesOnAfterMutexWait(WaitForInstanceMutex(mutex))) return 0;
  if (HWND first = FindWindowA(kFrameWindowClassName, nullptr)) {
    // The mutex goes with the process.
    ForwardToFirstInstance(first, commandLine);
    return 0;
  }

  gMDILayout = true;
  CheckQuickTimeVersion(instance);
  OleInitialize(nullptr);
  InitCommonControls();
  gCommandLine = commandLine != nullptr ? commandLine : "";
  if (gResourceFile == kResFileNotOpened) {
    MessageBoxA(nullptr, kResourceFileMissing, kFrameWindowTitle, MB_OK | MB_ICONSTOP);
    return 0;
  }

  RegisterWindowClasses(instance);
  NoteKeyMessagesTaken();
  KeepFloatingWindowsOverFocusChanges();
  CreateUIFont();
  RegisterPopMenuClass(instance);
  gAcceleratorTable = LoadAcceleratorsA(instance, "CVAccelerators");
  gMenuBar = LoadMenuA(instance, "CVMenus");
  // The Windows menu lists the open document windows.
  if (gMenuBar != nullptr) gWindowsMenu = GetSubMenu(gMenuBar, GetMenuItemCount(gMenuBar) - 2);

  const FramePlacement place = FrameRectangle();
  gFrameWindow =
      CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CLIENTEDGE, kFrameWindowClassName, kFrameWindowTitle,
                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.left, place.top, place.width,
                      place.height, nullptr, gMenuBar, instance, nullptr);
  SetUpScreenPalette(gFrameWindow, false);

  if (mutex != nullptr) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  // The platform's tablet: the application opens its context on the frame, loading the library.
  ProgramMain(instance);

  CloseResFile(gResourceFile);
  gResourceFile = kResFileNotOpened;
  OleUninitialize();
  return 0;
}
