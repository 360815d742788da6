// The window layer as the application object needs it: palettes are the class library's floating
// windows from their view hierarchies; the bin window is the project's own (view hierarchy 24010),
// an MDI child at the bottom left of the frame, titled with the project's name.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/binwindow/BinWindow.h"
#include "app/composition/CompositionWindows.h"
#include "app/core/AppWin32.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ClassPalettes.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/AboutBox.h"
#include "app/shell/FloatingWindowCommander.h"
#include "app/shell/Hints.h"
#include "app/shell/KeyState.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StartupGeometry.h"
#include "app/shell/WindowServices.h"
#include "effects/PlugInFiles_win32.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/tools/Tablet.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UWindowLayers.h"
#include "ui/color/ColorPaletteViews.h"
#include "ui/rows/ContextMenus.h"
#include "viewers/clip/ClipWindow.h"
#include "win32/DropAreaBridge_win32.h"
#include "win32/NativeWindows_win32.h"
#include "win32/WinTabTablet_win32.h"
#include "win32/WindowProcs_win32.h"

namespace {

// The bin window's size when it is made.
constexpr int kBinWidth = 273;
constexpr int kBinHeight = 350;
// Between a new bin window and a palette it moved past.
constexpr SInt32 kBinPaletteGap = 4;

// Whether the window is still one of the class library's: it goes with its document.
bool IsLiveWindow(const LWindow* window) {
  for (LWindow* live : Win32ViewBackend::Get().WindowsFrontToBack())
    if (live == window) return true;
  return false;
}

// The bin window's state for a save: its place is its client area in the frame's client
// coordinates.
bool CaptureBinState(LWindow* window, BinWindowState& out) {
  if (window == nullptr || !IsLiveWindow(window)) return false;
  HWND native = NativeWindowOf(*window);
  auto* bin = dynamic_cast<CB_Window*>(window);
  CB_RootView* root = bin != nullptr ? bin->GetRootView() : nullptr;
  if (native == nullptr || root == nullptr) return false;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(native, &placement);
  RECT client;
  GetClientRect(native, &client);
  MapWindowPoints(native, gMDIClientWindow, reinterpret_cast<POINT*>(&client), 2);
  if (IsZoomed(native) || IsIconic(native)) {
    // The place it comes back to: the normal frame less its borders.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrA(native, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrA(native, GWL_EXSTYLE)));
    const RECT& normal = placement.rcNormalPosition;
    client = RECT{normal.left - frame.left, normal.top - frame.top, normal.right - frame.right,
                  normal.bottom - frame.bottom};
  }
  out.SetPlace(
      Rect{SInt16(client.top), SInt16(client.left), SInt16(client.bottom), SInt16(client.right)},
      IsZoomed(native) != FALSE, IsWindowVisible(native) != FALSE);
  root->CaptureLayout(out);
  return true;
}

// A saved place, kept inside the frame's client area: the window keeps its size and moves back
// by what lies outside, its top-left corner shown first.
RECT SavedBinFrame(HWND native, const Rect& bounds) {
  RECT outer{bounds.left, bounds.top, bounds.right, bounds.bottom};
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(native, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrA(native, GWL_EXSTYLE)));
  RECT area{0, 0, 0, 0};
  if (gMDIClientWindow != nullptr) GetClientRect(gMDIClientWindow, &area);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const int left = std::max<int>(0, std::min<int>(outer.left, area.right - width));
  const int top = std::max<int>(0, std::min<int>(outer.top, area.bottom - height));
  return RECT{left, top, left + width, top + height};
}

// A new bin window's outer rectangle in the MDI client: at the bottom left, a frame's width in.
RECT DefaultBinFrame(DWORD style, DWORD exStyle) {
  RECT client{0, 0, 0, 0};
  if (gMDIClientWindow != nullptr) GetClientRect(gMDIClientWindow, &client);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  RECT outer{0, 0, kBinWidth, kBinHeight};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const int top = std::max<int>(0, client.bottom - frame - height);
  return RECT{frame, top, frame + width, top + height};
}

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
  void FlushTabletPackets() override {
    if (Tablet* tablet = mApp != nullptr ? mApp->FindService<Tablet>() : nullptr) tablet->Flush();
  }

  CZoetropeApp* mApp = nullptr;
};

AppHooks gHooks;

// The left button held between two rounds of the About box; the click it began is taken out of
// the queue so that no other window sees it.
bool TakeMouseDown() {
  if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0) return false;
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) {
  }
  while (PeekMessageA(&message, nullptr, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) {
  }
  return true;
}

void DesktopSize(SInt32& outWidth, SInt32& outHeight) {
  outWidth = DesktopWidth();
  outHeight = DesktopHeight();
}

// The area palettes are kept in: the work area, their tops no higher than the bottom of the
// frame's menu bar (the frame is placed already, shown or not).
void PaletteArea(RECT& work, SInt32& menuBottom) {
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  menuBottom = work.top;
  if (gFrameWindow != nullptr) {
    POINT clientTop{0, 0};
    ClientToScreen(gFrameWindow, &clientTop);
    menuBottom = clientTop.y;
  }
}

// A palette goes where it lies inside the work area and below the frame's menu bar, whatever
// screen its place was made for.
void KeepPaletteOnScreen(HWND palette) {
  RECT r, work;
  if (palette == nullptr || !GetWindowRect(palette, &r)) return;
  SInt32 menuBottom = 0;
  PaletteArea(work, menuBottom);
  const ScreenRect placed =
      PlacePaletteInWorkArea(ScreenRect{r.left, r.top, r.right, r.bottom},
                             ScreenRect{work.left, work.top, work.right, work.bottom}, menuBottom);
  if (placed.left != r.left || placed.top != r.top)
    SetWindowPos(palette, nullptr, placed.left, placed.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND NativePalette(const PaletteWindow& palette) {
  LWindow* window = palette.GetClassWindow();
  return window != nullptr ? NativeWindowOf(*window) : nullptr;
}

void MoveWindowTo(LWindow& window, Point topLeft) {
  // An MDI child's position is in the MDI client's coordinates, as the cascade is.
  if (HWND native = NativeWindowOf(window))
    SetWindowPos(native, nullptr, topLeft.h, topLeft.v, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// In MoveWindowTo's coordinates: the screen's for a top-level window, the MDI client's for a child.
bool WindowTopLeft(const LWindow& window, Point& outTopLeft) {
  HWND native = NativeWindowOf(window);
  RECT r{};
  if (native == nullptr || !GetWindowRect(native, &r)) return false;
  POINT at{r.left, r.top};
  if ((GetWindowLongPtrA(native, GWL_STYLE) & WS_CHILD) != 0)
    if (HWND parent = GetParent(native)) ScreenToClient(parent, &at);
  outTopLeft = Point{SInt16(at.y), SInt16(at.x)};
  return true;
}

// A colour button's pop-up palette: its content's corner on the button's, above the palettes.
void PlaceColorPopup(LWindow& popup, const LPane& button) {
  LWindow* owner = button.GetWindow();
  HWND native = NativeWindowOf(popup);
  if (owner == nullptr || native == nullptr || NativeWindowOf(*owner) == nullptr) return;
  const Rect frame = button.GetFrameRect();
  POINT at{frame.left, frame.top};
  ClientToScreen(NativeWindowOf(*owner), &at);
  RECT outer{0, 0, 0, 0};
  AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrA(native, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrA(native, GWL_EXSTYLE)));
  SetWindowPos(native, HWND_TOPMOST, at.x + outer.left, at.y + outer.top, 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

void UpdateWindowLayers() {
  if (gFrameWindow != nullptr) EnableWindow(gFrameWindow, TRUE);
  ViewBackend& backend = Win32ViewBackend::Get();
  // During a modal phase its own rules hold the windows where they are.
  if (UWindowLayers::IsInModalPhase()) return;
  for (LWindow* window : backend.WindowsFrontToBack())
    if (window->IsFloating() && backend.IsNativeVisible(*window))
      backend.SetNativeTopmost(*window, true);
  UWindowLayers::ActivateFrontWindows(backend);
}

void InstallAppHooks(CZoetropeApp* app) {
  gHooks.mApp = app;
  SetWin32AppHooks(app != nullptr ? &gHooks : nullptr);
}

namespace {
// The scan's files on Windows, with the splash's loading caption and the Shift key that stops it.
class AppPlugInFiles : public Win32PlugInFiles {
 public:
  bool HasSplashCaption() override { return GetSplashLoadingCaption() != nullptr; }
  void SetSplashCaption(const std::string& text) override {
    LCaption* caption = GetSplashLoadingCaption();
    if (caption == nullptr) return;
    Str255 title;
    const size_t n = std::min<size_t>(text.size(), 255);
    title[0] = UInt8(n);
    std::memcpy(title + 1, text.data(), n);
    caption->SetDescriptor(title);
  }
  void ForgetSplash() override {}
  bool IsShiftKeyDown() override { return ::IsShiftKeyDown(); }
  void OfferToBrushPresets(const std::string& path) override {
    FSSpec spec;
    if (path.size() <= 255 && FSMakeFSSpecFromPath(path.c_str(), &spec) == noErr)
      RegisterFXBrushFile(&spec);
  }
};
}  // namespace

Win32AppPlatform::Win32AppPlatform(HINSTANCE instance, std::string programFolder)
    : mInstance(instance),
      mProgramFolder(std::move(programFolder)),
      mPlugInFiles(std::make_unique<AppPlugInFiles>()),
      mClipWindows(std::make_unique<ClipWindowPlatform>(Win32ClipWindowPlatform())),
      mPlayer(Win32PlayerServices()),
      mColorPopups{PlaceColorPopup},
      mBinState(std::make_unique<BinWindowStateSource>()),
      mContextMenus(MakeWin32ContextMenuTracker()),
      mTablet(&WinTabTablet()) {
  // The bin window while it shows the document saved.
  mBinState->capture = [this](const ProjectDoc& doc, BinWindowState& out) {
    return &doc == mShownFor && CaptureBinState(mBinWindow, out);
  };
  mPlacement.desktopSize = DesktopSize;
  mPlacement.moveWindowTo = MoveWindowTo;
  mPlacement.windowTopLeft = WindowTopLeft;
  // Drops from the shell and drags between the program's windows; OLE is initialised by now.
  InstallOleDragAndDrop();
  mHintDisplay = MakeWin32HintDisplay();
  InstallDocumentQuestions(true);
}

void* Win32AppPlatform::GetFrameWindow() const { return gFrameWindow; }

std::unique_ptr<LHintMouseTracker> Win32AppPlatform::MakeHints() {
  // The timeline's strip draws its buttons itself: its tool tips come from its own finder.
  auto hints = std::make_unique<LHintMouseTracker>(mHintDisplay.get(),
                                                   Win32HintPaneFinder(TimelineStripHintPane));
  // Shown until the display preferences' "Show tool tips" switch says otherwise.
  hints->SetHintsEnabled(true);
  return hints;
}

void Win32AppPlatform::LendServices(ServiceSet& services) {
  services.Lend(mClipWindows.get());
  services.Lend(&mPlacement);
  services.Lend(&mPlayer);
  services.Lend(&mColorPopups);
  services.Lend(mBinState.get());
  services.Lend(mContextMenus.get());
  services.Lend(&mTablet);
}

Win32AppPlatform::~Win32AppPlatform() {
  // The context is opened on the frame by the application; the library goes with the platform.
  mTablet.Close();
  InstallDocumentQuestions(false);
  if (mBinWindow != nullptr && IsLiveWindow(mBinWindow)) delete mBinWindow;
}

HWND Win32AppPlatform::GetBinWindow() const {
  return mBinWindow != nullptr && IsLiveWindow(mBinWindow) ? NativeWindowOf(*mBinWindow) : nullptr;
}

bool Win32AppPlatform::IsBinWindowInFront() const {
  const HWND bin = GetBinWindow();
  if (bin == nullptr || gMDIClientWindow == nullptr || !IsWindowVisible(bin)) return false;
  return reinterpret_cast<HWND>(SendMessageA(gMDIClientWindow, WM_MDIGETACTIVE, 0, 0)) == bin;
}

std::unique_ptr<PaletteWindow> Win32AppPlatform::MakePalette(SInt16 ppob, const char*) {
  CZoetropeApp* app = GetZoetropeApp();
  std::unique_ptr<PaletteWindow> palette =
      MakeClassPalette(ppob, app != nullptr ? app->GetFloatingWindowCommander() : nullptr);
  if (palette != nullptr)
    if (LWindow* window = palette->GetClassWindow()) KeepPaletteOnScreen(NativeWindowOf(*window));
  return palette;
}

bool Win32AppPlatform::GetPaletteArea(ScreenRect& outArea, SInt32& outTopLimit) const {
  RECT work;
  PaletteArea(work, outTopLimit);
  outArea = ScreenRect{work.left, work.top, work.right, work.bottom};
  return true;
}

bool Win32AppPlatform::GetPaletteFrame(const PaletteWindow& palette, ScreenRect& outFrame) const {
  RECT r;
  HWND native = NativePalette(palette);
  if (native == nullptr || !GetWindowRect(native, &r)) return false;
  outFrame = ScreenRect{r.left, r.top, r.right, r.bottom};
  return true;
}

Point Win32AppPlatform::MovePalette(PaletteWindow& palette, Point topLeft) {
  HWND native = NativePalette(palette);
  RECT r;
  if (native == nullptr) return topLeft;
  SetWindowPos(native, nullptr, topLeft.h, topLeft.v, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  KeepPaletteOnScreen(native);
  if (!GetWindowRect(native, &r)) return topLeft;
  return Point{SInt16(r.top), SInt16(r.left)};
}

void Win32AppPlatform::SyncBinWindow(ProjectDoc* doc, const std::string& title) {
  if (mBinWindow != nullptr && !IsLiveWindow(mBinWindow)) mBinWindow = nullptr;
  if (mBinWindow != nullptr && (doc == nullptr || doc != mShownFor)) {
    delete mBinWindow;
    mBinWindow = nullptr;
  }
  mShownFor = doc;
  if (doc == nullptr) return;
  Str255 name;
  name[0] = UInt8(std::min<size_t>(title.size(), 255));
  std::memcpy(name + 1, title.data(), name[0]);
  if (mBinWindow != nullptr) {
    mBinWindow->SetDescriptor(name);
    return;
  }
  try {
    mBinWindow = MakeBinWindow(doc);
  } catch (const LException&) {
    return;  // a damaged resource: the project has no window, the program goes on
  }
  AttachDropTarget(mBinWindow);  // footage dropped from the desktop
  const BinWindowState& saved = doc->GetBinWindowState();
  if (auto* bin = dynamic_cast<CB_Window*>(mBinWindow); bin != nullptr && saved.HasLayout())
    if (CB_RootView* root = bin->GetRootView()) root->ApplyLayout(saved);
  HWND native = NativeWindowOf(*mBinWindow);
  const Rect& bounds = saved.GetBounds();
  if (native != nullptr && gMDIClientWindow != nullptr && saved.HasLayout() &&
      bounds.right > bounds.left && bounds.bottom > bounds.top) {
    const RECT frame = SavedBinFrame(native, bounds);
    SetWindowPos(native, nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (saved.GetZoomed() != 0) ShowWindow(native, SW_MAXIMIZE);
  } else if (native != nullptr && gMDIClientWindow != nullptr) {
    const DWORD style = DWORD(GetWindowLongPtrA(native, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrA(native, GWL_EXSTYLE));
    RECT frame = DefaultBinFrame(style, exStyle);
    // Moved right past the palettes over its caption: those shown, and those a start is still to
    // show (at a first start every palette where it was placed).
    std::vector<ScreenRect> palettes = mStartPaletteFrames;
    ViewBackend& backend = Win32ViewBackend::Get();
    for (LWindow* window : backend.WindowsFrontToBack()) {
      RECT r;
      HWND palette = NativeWindowOf(*window);
      if (window->IsFloating() && backend.IsNativeVisible(*window) && palette != nullptr &&
          GetWindowRect(palette, &r))
        palettes.push_back(ScreenRect{r.left, r.top, r.right, r.bottom});
    }
    RECT area;
    GetClientRect(gMDIClientWindow, &area);
    MapWindowPoints(gMDIClientWindow, nullptr, reinterpret_cast<POINT*>(&area), 2);
    MapWindowPoints(gMDIClientWindow, nullptr, reinterpret_cast<POINT*>(&frame), 2);
    RECT borders{0, 0, 0, 0};
    AdjustWindowRectEx(&borders, style, FALSE, exStyle);
    const ScreenRect clear = PlaceCaptionClear(
        ScreenRect{frame.left, frame.top, frame.right, frame.bottom}, -borders.top, palettes,
        ScreenRect{area.left, area.top, area.right, area.bottom}, kBinPaletteGap);
    POINT at{clear.left, clear.top};
    ScreenToClient(gMDIClientWindow, &at);
    SetWindowPos(native, nullptr, at.x, at.y, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  mBinWindow->Show();
  // Named once shown: a window found by the project's name is one that can be seen.
  mBinWindow->SetDescriptor(name);
}

void Win32AppPlatform::CaptureFrameState(WindowStateRecord& record) const {
  RECT r;
  if (gFrameWindow == nullptr || !GetWindowRect(gFrameWindow, &r)) return;
  record.visible = IsWindowVisible(gFrameWindow) != FALSE;
  record.zoomed = IsZoomed(gFrameWindow) != FALSE;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (IsIconic(gFrameWindow) && GetWindowPlacement(gFrameWindow, &placement)) {
    // Minimised, its rectangle is the icon's far off the screen: the place it comes back to is
    // kept instead, from work-area into screen coordinates.
    r = placement.rcNormalPosition;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY), &info))
      OffsetRect(&r, info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
    record.zoomed = (placement.flags & WPF_RESTORETOMAXIMIZED) != 0;
  }
  record.top = SInt16(r.top);
  record.left = SInt16(r.left);
  record.width = r.right - r.left;
  record.height = r.bottom - r.top;
}

void Win32AppPlatform::SelectBinWindow() {
  HWND bin = GetBinWindow();
  if (bin == nullptr) return;
  if (IsIconic(bin)) ShowWindow(bin, SW_RESTORE);
  mBinWindow->Show();
  mBinWindow->Select();
}

namespace {
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    const RECT& w = info.rcWork;
    reinterpret_cast<std::vector<ScreenRect>*>(areas)->push_back(
        ScreenRect{w.left, w.top, w.right, w.bottom});
  }
  return TRUE;
}
}  // namespace

void Win32AppPlatform::PlaceAndShowFrame() {
  if (gFrameWindow == nullptr) return;
  const WindowStateRecord& saved = LiveWindowState(WindowSlot::Main);
  if (saved.zoomed && !IsZoomed(gFrameWindow)) {
    ShowWindow(gFrameWindow, SW_SHOWMAXIMIZED);
  } else {
    // No saved size (the record of a file that never held one): the place the entry gave it.
    if (saved.width > 0 && saved.height > 0) {
      std::vector<ScreenRect> areas;
      EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
      const FramePlacement place =
          KeepFrameOnScreen(FramePlacement{saved.left, saved.top, saved.width, saved.height}, areas,
                            GetSystemMetrics(SM_CYCAPTION));
      SetWindowPos(gFrameWindow, nullptr, place.left, place.top, place.width, place.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(gFrameWindow, SW_SHOWNORMAL);
  }
  UpdateWindow(gFrameWindow);
}

void Win32AppPlatform::ShowAboutBox() { RunAboutBox(TakeMouseDown); }

bool Win32AppPlatform::IsInModalState() const {
  // Modal boxes and dialogs disable the frame for as long as they run.
  return gFrameWindow != nullptr && !IsWindowEnabled(gFrameWindow);
}
