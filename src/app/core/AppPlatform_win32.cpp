// The least window layer the application object needs until the class library's windows are
// built from their view hierarchies: palettes are empty floating windows owned by the frame, and
// the bin window is a plain MDI child titled with the project's name.
#include <windows.h>

#include <utility>

#include "AppWin32.h"
#include "CZoetropeApp.h"
#include "LCommander.h"
#include "SingleInstance.h"
#include "WindowProcs_win32.h"

namespace {

constexpr char kPaletteClass[] = "VistrelPaletteWindow";
constexpr char kBinWindowClass[] = "VistrelBinWindow";
constexpr int kBinWidth = 280;
constexpr int kBinHeight = 288;

LRESULT CALLBACK PaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    ShowWindow(window, SW_HIDE);  // closing a palette hides it
    LCommander::SetUpdateCommandStatus(true);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK BinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // Closing the project window replaces the project by a new one.
    if (CZoetropeApp* app = GetZoetropeApp()) app->ProcessCommand(cmd_NewProject);
    return 0;
  }
  return DefMDIChildProcA(window, message, wParam, lParam);
}

void RegisterStandInClasses(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(128));
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(150));
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PaletteProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kPaletteClass;
  RegisterClassExA(&wc);
  wc.lpfnWndProc = BinWindowProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kBinWindowClass;
  RegisterClassExA(&wc);
}

class NativePalette : public PaletteWindow {
 public:
  explicit NativePalette(HWND window) : mWindow(window) {}
  ~NativePalette() override {
    if (mWindow != nullptr) DestroyWindow(mWindow);
  }
  bool IsVisible() const override { return IsWindowVisible(mWindow) != FALSE; }
  void Show() override { ShowWindow(mWindow, SW_SHOWNOACTIVATE); }
  void Hide() override { ShowWindow(mWindow, SW_HIDE); }

 private:
  HWND mWindow;
};

class AppHooks : public Win32AppHooks {
 public:
  void UpdateMenus() override {
    if (mApp != nullptr) mApp->UpdateMenus();
  }
  void ResumeApplication(const EventRecord& event) override {
    if (mApp != nullptr) mApp->EventResume(event);
  }
  void SuspendApplication(const EventRecord& event) override {
    if (mApp != nullptr) mApp->EventSuspend(event);
  }
  bool OpenFromSecondInstance(const void* data, size_t size) override {
    // Before the application object exists the message is answered and its paths are dropped.
    if (mApp == nullptr) return false;
    mApp->QueueForwardedCommandLine(ReceiveForwardedCommandLine(data, size));
    return true;
  }
  bool IsApplicationRunning() const override { return mApp != nullptr && mApp->IsRunning(); }
  LCommander* TopCommander() override { return mApp; }

  CZoetropeApp* mApp = nullptr;
};

AppHooks gHooks;

}  // namespace

void InstallAppHooks(CZoetropeApp* app) {
  gHooks.mApp = app;
  SetWin32AppHooks(app != nullptr ? &gHooks : nullptr);
}

Win32AppPlatform::Win32AppPlatform(HINSTANCE instance, std::string programFolder)
    : mInstance(instance), mProgramFolder(std::move(programFolder)) {
  RegisterStandInClasses(instance);
}

void* Win32AppPlatform::GetFrameWindow() const { return gFrameWindow; }

Win32AppPlatform::~Win32AppPlatform() {
  if (mBinWindow != nullptr && gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(mBinWindow), 0);
}

std::unique_ptr<PaletteWindow> Win32AppPlatform::MakePalette(SInt16, const char* title) {
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kPaletteClass, title, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                CW_USEDEFAULT, CW_USEDEFAULT, 200, 160, gFrameWindow, nullptr, mInstance, nullptr);
  if (window == nullptr) return nullptr;
  return std::make_unique<NativePalette>(window);
}

void Win32AppPlatform::SyncBinWindow(ProjectDoc* doc, const std::string& title) {
  if (mBinWindow != nullptr && (doc == nullptr || doc != mShownFor)) {
    if (gMDIClientWindow != nullptr) {
      SendMessageA(gMDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(mBinWindow), 0);
    } else {
      DestroyWindow(mBinWindow);
    }
    mBinWindow = nullptr;
  }
  mShownFor = doc;
  if (doc == nullptr) return;
  if (mBinWindow != nullptr) {
    SetWindowTextA(mBinWindow, title.c_str());
    return;
  }
  if (gMDIClientWindow == nullptr) return;
  RECT client;
  GetClientRect(gMDIClientWindow, &client);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  MDICREATESTRUCTA create{};
  create.szClass = kBinWindowClass;
  create.szTitle = title.c_str();
  create.hOwner = mInstance;
  create.x = frame;
  create.y = client.bottom - frame - kBinHeight;
  if (create.y < 0) create.y = 0;
  create.cx = kBinWidth;
  create.cy = kBinHeight;
  create.style = WS_VISIBLE | WS_OVERLAPPEDWINDOW;
  mBinWindow = reinterpret_cast<HWND>(SendMessageA(gMDIClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
}

void Win32AppPlatform::PlaceAndShowFrame() {
  if (gFrameWindow == nullptr) return;
  // No saved frame state yet: the frame stays where the entry made it.
  ShowWindow(gFrameWindow, SW_SHOWNORMAL);
  UpdateWindow(gFrameWindow);
}

void Win32AppPlatform::ShowAboutBox() {
  MessageBoxA(gFrameWindow, "Vistrel 3.0", kFrameWindowTitle, MB_OK);
}

bool Win32AppPlatform::IsInModalState() const {
  // Modal boxes and dialogs disable the frame for as long as they run.
  return gFrameWindow != nullptr && !IsWindowEnabled(gFrameWindow);
}
