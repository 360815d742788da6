/*
 * Ties class-library windows to native ones: a property marks the native window, its user data
 * leads to the LWindow, and the LWindow holds the handle. Creation reads a 'WIND' template, picks
 * class and styles from its kind, places the window, then binds both sides and adds a port;
 * destruction undoes the binding before the native window goes. Showing, ordering and activating
 * treat children of the MDI client apart from top-level windows. The event calls take one message
 * at a time and answer some dialog keys themselves. The free functions near the end hand
 * window-layer work to UWindowLayers, with the single backend where it is needed.
 */
#include "win32/NativeWindows_win32.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/UWindowLayers.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"
#include "win32/CalvetGDI_win32.h"
#include "win32/DropAreaBridge_win32.h"
#include "win32/WindowProcs_win32.h"

namespace {

// Serves as mark and value at once: its presence tells WindowOfNative that the window is one of
// the layer's, and its content gives WindowKindOf the kind.
const char kKindProperty[] = "pdwindowkind";
constexpr ResID kMDIChildFloaterTemplate = 5025;

// The 'WIND' template as stored (big-endian).
struct WindowTemplate {
  Rect bounds;
  SInt16 kind;
  bool visible;
  bool closeBox;
  SInt32 refCon;
  Str255 title;
  SInt16 position;
};

// Decodes a template byte by byte, whatever the byte order of the machine. It returns false when
// the resource is missing or ends before its title does; out may then be partly filled and must
// not be used.
bool ReadWindowTemplate(ResID id, WindowTemplate& out) {
  Handle h = GetResource('WIND', id);
  if (h == nullptr || *h == nullptr) return false;
  const auto* p = reinterpret_cast<const UInt8*>(*h);
  const size_t size = size_t(GetHandleSize(h));
  // The cast to SInt16 keeps the sign: the bytes FF F6 give -10, as a window left of the main
  // screen needs.
  auto u16 = [p](size_t at) { return SInt16(UInt16(p[at] << 8 | p[at + 1])); };
  constexpr size_t kFixed = 18;  // bounds, kind, visible, close box, reference constant
  // The extra byte is the title's length, which is read below before the title itself is checked.
  if (size < kFixed + 1) return false;
  out.bounds = Rect{u16(0), u16(2), u16(4), u16(6)};
  out.kind = u16(8);
  out.visible = u16(10) != 0;
  out.closeBox = u16(12) != 0;
  out.refCon = SInt32(UInt32(p[14]) << 24 | UInt32(p[15]) << 16 | UInt32(p[16]) << 8 | p[17]);
  const size_t titleLength = p[kFixed];
  size_t at = kFixed + 1 + titleLength;
  if (at > size) return false;
  // Copies the length byte along with the characters, so the title stays a length-prefixed string.
  std::memcpy(out.title, p + kFixed, titleLength + 1);
  // The position code lies on an even offset. A 4-character title ends at 18 + 1 + 4 = 23, so the
  // code is read at 24 if the template has at least 26 bytes; a shorter one gets 0.
  if (at % 2 != 0) ++at;
  out.position = at + 2 <= size ? u16(at) : 0;
  return true;
}

// Exact match of length and bytes, so "Hint" is not "hint".
bool IsTitled(ConstStr255Param title, const char* text) {
  const size_t length = std::strlen(text);
  return title[0] == length && std::memcmp(title + 1, text, length) == 0;
}

HWND FrontHWND(LWindow* window) { return window != nullptr ? NativeWindowOf(*window) : nullptr; }

// The frame (or screen) point where auto-positioned windows centre.
void PlaceByCode(SInt16 code, SInt32 width, SInt32 height, SInt32& ioLeft, SInt32& ioTop,
                 bool& outStagger) {
  // Codes not listed below leave the caller's left and top as they are, so the template's own
  // bounds then decide the place.
  const SInt32 screenWidth = ScreenWidth();
  const SInt32 screenHeight = ScreenHeight();
  const SInt32 centreH = screenWidth / 2;
  const SInt32 centreV = (screenHeight + GetSystemMetrics(SM_CYCAPTION)) / 2;
  outStagger = false;
  // Codes above 32767 arrive as negative SInt16 values; the cast makes them match the labels
  // again.
  switch (UInt16(code)) {
    case 10250:
    case 26634:
    case 43018:
      ioLeft = centreH - width / 2;
      ioTop = std::max<SInt32>(40, centreV - height / 2);
      break;
    case 12298:
    case 2560:
    case 28682:
    case 45066:
      ioLeft = centreH - width / 2;
      // Centres the window on the line a third of the way down, but no higher than 40. With a
      // screen height of 900, a window 200 high gets top 200, while one 600 high would get 0 and
      // is put at 40.
      ioTop = std::max<SInt32>(40, screenHeight / 3 - height / 2);
      break;
    case 14346:
    case 30730:
    case 47114:
      // CreateNativeWindow acts on this for MDI children, which Windows then places itself. A
      // top-level window keeps the template's position.
      outStagger = true;
      break;
    default:
      break;
  }
}

// Gathers class-library windows in z-order, front first.
void CollectFrom(HWND first, std::vector<LWindow*>& out) {
  const DWORD thread = GetCurrentThreadId();
  for (HWND hwnd = first; hwnd != nullptr; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    // The top-level list holds windows of every program on the desktop; those of other threads are
    // passed over before their properties are looked at.
    if (GetWindowThreadProcessId(hwnd, nullptr) != thread) continue;
    if (LWindow* window = WindowOfNative(hwnd)) out.push_back(window);
  }
}

}  // namespace

// ---- binding

HWND NativeWindowOf(const LWindow& window) { return static_cast<HWND>(window.GetNativeWindow()); }

// Gives null for unmarked windows and also for one whose user data is not yet set or already
// cleared, so a caller must test the result even for a handle of this program.
LWindow* WindowOfNative(HWND hwnd) {
  if (hwnd == nullptr || GetPropA(hwnd, kKindProperty) == nullptr) return nullptr;
  // Another program built on this layer marks its windows the same way; their window data holds
  // addresses of that process. A window found by position (WindowFromPoint) may be one of them.
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != GetCurrentProcessId()) return nullptr;
  return reinterpret_cast<LWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// Undoes the plus one made when the property was stored: 1 gives kind 0. A window without the
// property gives -1.
SInt16 WindowKindOf(HWND window) {
  return SInt16(reinterpret_cast<INT_PTR>(GetPropA(window, kKindProperty)) - 1);
}

// Maps a template's kind to native class and styles, with title, refCon and template id deciding
// within some kinds. An unknown kind returns false, and CreateNativeWindow then throws.
bool ChooseNativeWindowKind(SInt16 kind, WindAttrT attributes, ResID templateID,
                            ConstStr255Param title, SInt32 refCon, NativeWindowKind& out) {
  const DWORD docEx = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
  const DWORD toolEx = WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
  const bool modal = (attributes & windAttr_Modal) != 0;
  out = NativeWindowKind{kLWindowClassName, 0, 0, false, false};
  switch (kind) {
    case 0:
      out = {kLWindowClassName, WS_CAPTION | WS_THICKFRAME, docEx, true, false};
      break;
    case 4:
      out = {kLDialogClassName, WS_CAPTION, docEx, true, false};
      break;
    case 8:
    case 12:
      // The class matters beyond looks: ModalDialogKeyCommand answers keys only while a window of
      // kLDialogClassName is active.
      if (kind == 8 && modal)
        out = {kLDialogClassName, WS_POPUP | WS_OVERLAPPEDWINDOW, 0, false, false};
      else
        out = {kLWindowClassName, WS_OVERLAPPEDWINDOW, docEx, true, false};
      break;
    case 1:
    case 2:
    case 3:
      // The title is tested first, so a window titled "hint" gets the thin border even if its
      // refCon is positive. Of the others, a positive refCon gives a plain dialog frame and the
      // rest get a caption.
      if (IsTitled(title, "hint"))
        out = {kLDialogClassName, WS_POPUP | WS_BORDER, 0, false, false};
      else if (refCon > 0)
        out = {kLDialogClassName, WS_POPUP | WS_DLGFRAME, 0, false, false};
      else
        out = {kLDialogClassName, WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, false, true};
      break;
    case 5:
      out = {kLDialogClassName, WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, false, false};
      break;
    case 1985:
    case 1993:
    case 2048:
    case 2064:
    case 2066:
    case 2050:
      // The template id goes before the kind here: this one template becomes a child window, while
      // the others of these kinds become floaters.
      if (templateID == kMDIChildFloaterTemplate)
        out = {kLWindowClassName, WS_CAPTION, WS_EX_MDICHILD | WS_EX_WINDOWEDGE, true, false};
      else if (kind == 2050)
        out = {kLFloaterClassName, WS_CAPTION | WS_THICKFRAME, toolEx, false, false};
      else
        out = {kLFloaterClassName, WS_CAPTION, toolEx, false, false};
      break;
    case 1987:
    case 1989:
    case 1991:
    case 1995:
    case 1997:
    case 1999:
      out = {kLFloaterClassName, WS_CAPTION | WS_THICKFRAME, WS_EX_TOPMOST | toolEx, false, false};
      break;
    default:
      return false;
  }
  // Applied after the switch, so these attributes add to whatever style the kind chose and take
  // nothing away.
  if (attributes & windAttr_Floating) out.exStyle |= WS_EX_TOPMOST | toolEx;
  if (attributes & windAttr_CloseBox) out.style |= WS_SYSMENU;
  return true;
}

// ---- windows

Win32ViewBackend& Win32ViewBackend::Get() {
  static Win32ViewBackend backend;
  return backend;
}

// Creates the native window and binds it to the LWindow. A missing template, an unknown kind or a
// failed creation throws before SetNativeWindow is called, so the LWindow has no new handle then.
void Win32ViewBackend::CreateNativeWindow(LWindow& window, ResID templateID) {
  WindowTemplate wind;
  if (!ReadWindowTemplate(templateID, wind)) ThrowLException(kAssertFailedError);
  NativeWindowKind choice;
  if (!ChooseNativeWindowKind(wind.kind, window.GetAttributes(), templateID, wind.title,
                              wind.refCon, choice))
    ThrowLException(kAssertFailedError);
  // A kind meant as an MDI child becomes a top-level window when the MDI layout is off or there is
  // no client window yet.
  const bool mdiChild = choice.mdiChild && IsMDILayout() && gMDIClientWindow != nullptr;

  char title[256];
  std::memcpy(title, wind.title + 1, wind.title[0]);
  title[wind.title[0]] = 0;
  if (choice.frameTitle && title[0] == 0 && gFrameWindow != nullptr)
    GetWindowTextA(gFrameWindow, title, sizeof title);

  SInt32 width = wind.bounds.right - wind.bounds.left;
  SInt32 height = wind.bounds.bottom - wind.bounds.top;
  // The LWindow's own size replaces the template's only if both sides are set; 300 by 0 keeps the
  // template's width and height.
  if (window.GetWidth() > 0 && window.GetHeight() > 0) {
    width = window.GetWidth();
    height = window.GetHeight();
  }
  SInt32 left = wind.bounds.left, top = wind.bounds.top;
  bool stagger = false;
  PlaceByCode(wind.position, width, height, left, top, stagger);

  // This is the content area. AdjustWindowRectEx then grows it by caption and borders, so that the
  // content ends up with the wanted size.
  RECT rect{LONG(left), LONG(top), LONG(left + width), LONG(top + height)};
  const DWORD style = choice.style;
  // Outside the MDI layout, windows of these kinds with a positive refCon get the height of a menu
  // bar added to their outer size.
  const bool asIfMenu = !IsMDILayout() && wind.refCon > 0 &&
                        (wind.kind == 0 || wind.kind == 4 || wind.kind == 12 ||
                         (wind.kind == 8 && !window.IsModal()));
  AdjustWindowRectEx(&rect, style, asIfMenu, choice.exStyle);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND hwnd = nullptr;
  if (mdiChild) {
    MDICREATESTRUCTA create{};
    create.szClass = choice.className;
    create.szTitle = title;
    create.hOwner = instance;
    create.x = stagger ? CW_USEDEFAULT : rect.left;
    create.y = stagger ? CW_USEDEFAULT : rect.top;
    create.cx = rect.right - rect.left;
    create.cy = rect.bottom - rect.top;
    create.style = 1;
    hwnd = reinterpret_cast<HWND>(
        SendMessageA(gMDIClientWindow, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    if (hwnd != nullptr && templateID == kMDIChildFloaterTemplate) {
      // The MDI create structure has no field for an extended style, so it is set afterwards. Each
      // call replaces the whole style, which is why WS_CHILD has to be added again.
      SetWindowLongPtrA(hwnd, GWL_EXSTYLE, LONG_PTR(choice.exStyle));
      SetWindowLongPtrA(hwnd, GWL_STYLE, LONG_PTR(choice.style | WS_CHILD));
    }
  } else {
    // The frame is passed as owner, so Windows keeps these windows above it and destroys them with
    // it.
    hwnd = CreateWindowExA(choice.exStyle, choice.className, title, style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, gFrameWindow, nullptr,
                           instance, nullptr);
  }
  if (hwnd == nullptr) ThrowLException(kNilPointerError);

  RealizeAppPalette(hwnd, true);
  // Stored plus one, so that kind 0 is told apart from a window without the property.
  SetPropA(hwnd, kKindProperty, reinterpret_cast<HANDLE>(INT_PTR(wind.kind) + 1));
  // From here WindowOfNative finds the LWindow. Messages sent during creation came earlier and
  // found none, so the size is reported through NativeResized below.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&window));
  window.SetNativeWindow(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  // The window's Toolbox port (pixels at base address -1): drawing and copies find the native
  // window through it. Its visible region is left wide open; Windows clips.
  const Rect portBounds{0, 0, SInt16(std::max<LONG>(client.bottom, 1)),
                        SInt16(std::max<LONG>(client.right, 1))};
  if (CGrafPtr port = NewWindowPort(hwnd, &portBounds))
    MacSetRectRgn(port->visRgn, -32768, -32768, 32767, 32767);
  window.NativeResized(SInt16(client.right), SInt16(client.bottom));
  if (title[0] != 0) {
    Str255 pTitle;
    pTitle[0] = UInt8(std::strlen(title));
    std::memcpy(pTitle + 1, title, pTitle[0]);
    // The qualified call runs LWindow's own version even if a derived class overrides it. It also
    // gives the LWindow a title that was borrowed from the frame.
    window.LWindow::SetDescriptor(pTitle);
  }
  // This step can hide the window but does not show it; showing goes through ShowNative.
  if (!wind.visible) ShowWindow(hwnd, SW_HIDE);
}

namespace {
// Set on a document window once it was placed clear of the palettes, at its first showing.
constexpr char kPlacedProperty[] = "vistrelPlacedClear";
}  // namespace

void Win32ViewBackend::DestroyNativeWindow(LWindow& window) {
  HWND hwnd = NativeWindowOf(window);
  if (hwnd == nullptr) return;
  DetachDropTarget(&window);  // revoked while its window is still there
  // Cleared before the native window goes, so the messages Windows sends while destroying it no
  // longer lead to the LWindow. The later steps work from the local handle.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  RemovePropA(hwnd, kKindProperty);
  RemovePropA(hwnd, kPlacedProperty);
  window.SetNativeWindow(nullptr);
  if (CGrafPtr port = GetNativeWindowPort(hwnd)) {
    CGrafPtr current = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&current, &device);
    // A port that is still current must not be disposed of: drawing is switched to the window
    // manager's port first, or later calls would draw into a freed one.
    if (current == port) {
      CGrafPtr manager = nullptr;
      GetCWMgrPort(&manager);
      SetGWorld(manager, nullptr);
    }
    DisposeWindowPort(port);
  }
  // MDI children have to be destroyed by their client window, which keeps its own list of them.
  // The null test matters without an MDI client: GetParent gives null for an unowned window, and
  // null would equal null.
  if (GetParent(hwnd) == gMDIClientWindow && gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
  else
    DestroyWindow(hwnd);
}

// The title must not be null, as its length byte is read at once; 255 characters and the NUL fill
// the buffer exactly.
void Win32ViewBackend::SetNativeTitle(LWindow& window, ConstStr255Param title) {
  HWND hwnd = NativeWindowOf(window);
  if (hwnd == nullptr) return;
  char text[256];
  std::memcpy(text, title + 1, title[0]);
  text[title[0]] = 0;
  SetWindowTextA(hwnd, text);
}

// Takes the size of the content and sets the outer size. With 8-pixel borders and a 23-pixel
// caption, 300 by 200 becomes the rectangle -8, -31, 308, 208, that is 316 by 239; the differences
// are used because left and top turn negative.
void Win32ViewBackend::SetNativeContentSize(LWindow& window, SInt16 width, SInt16 height) {
  HWND hwnd = NativeWindowOf(window);
  if (hwnd == nullptr) return;
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32ViewBackend::InvalidatePortRect(LWindow& window, const Rect& r) {
  HWND hwnd = NativeWindowOf(window);
  if (hwnd == nullptr) return;
  RECT rect{r.left, r.top, r.right, r.bottom};
  InvalidateRect(hwnd, &rect, TRUE);
}

void Win32ViewBackend::SetNativeCaptionActive(LWindow& window, bool active) {
  if (HWND hwnd = NativeWindowOf(window))
    SendMessageA(hwnd, kMsgCaptionActivity, active ? 1 : 0, 0);
}

// Lists the top-level windows first and the MDI children after them, since the children lie inside
// the frame. Each group keeps its own z-order.
std::vector<LWindow*> Win32ViewBackend::WindowsFrontToBack() {
  std::vector<LWindow*> windows;
  CollectFrom(GetTopWindow(nullptr), windows);
  if (gMDIClientWindow != nullptr) CollectFrom(GetTopWindow(gMDIClientWindow), windows);
  return windows;
}

// Reads the window's own visible bit. IsWindowVisible would also ask its parents and report a
// shown child of a hidden frame as hidden.
bool Win32ViewBackend::IsNativeVisible(const LWindow& window) {
  HWND hwnd = NativeWindowOf(window);
  return hwnd != nullptr && (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

namespace {

BOOL CALLBACK CollectShownPalette(HWND w, LPARAM list) {
  char name[32] = {};
  if (IsWindowVisible(w) && GetClassNameA(w, name, sizeof name) &&
      std::strcmp(name, kLFloaterClassName) == 0) {
    RECT r{};
    GetWindowRect(w, &r);
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(r);
  }
  // TRUE keeps the enumeration going, so every palette is gathered.
  return TRUE;
}

// A document window about to show for the first time moves clear of the palettes shown over the
// frame: its title's left end and its client area's top-left corner, what a user reaches first,
// go to the right of a palette that covers them, or below it when the right leaves no room.
void PlaceClearOfPalettes(HWND child) {
  if (GetPropA(child, kPlacedProperty) != nullptr) return;
  // Marked before the palettes are looked for: the placing is tried once, and a window first shown
  // with no palette about is not moved at a later showing.
  SetPropA(child, kPlacedProperty, reinterpret_cast<HANDLE>(1));
  std::vector<RECT> palettes;
  EnumThreadWindows(GetCurrentThreadId(), CollectShownPalette, reinterpret_cast<LPARAM>(&palettes));
  if (palettes.empty()) return;
  RECT area{};
  GetClientRect(gMDIClientWindow, &area);
  MapWindowPoints(gMDIClientWindow, nullptr, reinterpret_cast<POINT*>(&area), 2);
  RECT r{};
  GetWindowRect(child, &r);
  POINT clientCorner{0, 0};
  ClientToScreen(child, &clientCorner);
  // The distance from the outer corner to the client corner stays the same while the window moves,
  // so the loop can test both points from r alone, without moving the real window.
  const POINT inset{clientCorner.x - r.left, clientCorner.y - r.top};
  const LONG width = r.right - r.left;
  bool moved = false;
  // Leaving one palette may bring the window under another, so the test is repeated. The limit of
  // 8 ends the search when palettes send it on again and again.
  for (int step = 0; step < 8; ++step) {
    const POINT reached[] = {{r.left + 30, r.top + 8}, {r.left + inset.x + 4, r.top + inset.y + 4}};
    const RECT* cover = nullptr;
    for (const RECT& p : palettes)
      for (const POINT& at : reached)
        if (PtInRect(&p, at)) cover = &p;
    if (cover == nullptr) break;
    // Going right needs room for the window or for 120 pixels of it, whichever is less. With a
    // palette ending at 200, a wide window moves to left 204 if the area reaches at least 324;
    // otherwise its top goes 4 pixels below the palette.
    if (cover->right + 4 + std::min<LONG>(width, 120) <= area.right)
      OffsetRect(&r, cover->right + 4 - r.left, 0);
    else
      OffsetRect(&r, 0, cover->bottom + 4 - r.top);
    moved = true;
  }
  if (!moved) return;
  POINT topLeft{r.left, r.top};
  // The position of a child window is given in its parent's client coordinates, while the work
  // above was done in screen coordinates.
  ScreenToClient(gMDIClientWindow, &topLeft);
  SetWindowPos(child, nullptr, topLeft.x, topLeft.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// A hidden MDI child is placed before it is shown, so it does not appear in one spot and then
// jump. Without activate it is shown and the active window stays as it is.
void Win32ViewBackend::ShowNative(LWindow& window, bool activate) {
  HWND hwnd = NativeWindowOf(window);
  if (hwnd == nullptr) return;
  if (gMDIClientWindow != nullptr && GetParent(hwnd) == gMDIClientWindow && !IsWindowVisible(hwnd))
    PlaceClearOfPalettes(hwnd);
  ShowWindow(hwnd, activate ? SW_SHOW : SW_SHOWNA);
  if (activate && GetParent(hwnd) == gMDIClientWindow && gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
}

void Win32ViewBackend::HideNative(LWindow& window) {
  HWND hwnd = NativeWindowOf(window);
  if (hwnd == nullptr) return;
  if (GetActiveWindow() == hwnd) {
    // The next visible window of ours behind takes activation first: a palette, else the frame
    // and through it the front document. Left to the system, the activation goes to whatever
    // window comes next: under Wine even the hint's popup, which never takes it, and the keys
    // then go to that popup once it hides.
    for (HWND next = GetWindow(hwnd, GW_HWNDNEXT); next != nullptr;
         next = GetWindow(next, GW_HWNDNEXT))
      if (IsWindowVisible(next) &&
          (WindowOfNative(next) != nullptr || (next == gFrameWindow && IsWindowEnabled(next)))) {
        SetActiveWindow(next);
        break;
      }
  }
  ShowWindow(hwnd, SW_HIDE);
}

// Puts the window just behind another one, or at the front when after is null or belongs to a
// different parent. For an MDI child, coming to the front also means activation; a top-level
// window is raised without it.
void Win32ViewBackend::PlaceNativeBehind(LWindow& window, LWindow* after) {
  HWND hwnd = NativeWindowOf(window);
  if (hwnd == nullptr) return;
  HWND afterHwnd = FrontHWND(after);
  // Only windows with the same parent share a z-order.
  if (afterHwnd != nullptr && GetParent(afterHwnd) != GetParent(hwnd)) afterHwnd = nullptr;
  if (GetParent(hwnd) == gMDIClientWindow && gMDIClientWindow != nullptr && afterHwnd == nullptr) {
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
    return;
  }
  SetWindowPos(hwnd, afterHwnd != nullptr ? afterHwnd : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32ViewBackend::EnableNative(LWindow& window, bool enable) {
  if (HWND hwnd = NativeWindowOf(window)) EnableWindow(hwnd, enable);
}

// Changes the topmost state, and with it the z-order, but leaves position, size and activation
// alone.
void Win32ViewBackend::SetNativeTopmost(LWindow& window, bool topmost) {
  if (HWND hwnd = NativeWindowOf(window))
    SetWindowPos(hwnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LWindow* Win32ViewBackend::ActiveNative() {
  HWND active = GetActiveWindow();
  if (LWindow* window = WindowOfNative(active)) return window;
  // Windows counts only top-level windows as active, so with an MDI child in use the answer is the
  // frame. The MDI client knows which child is meant.
  if (active == gFrameWindow && gMDIClientWindow != nullptr) {
    HWND child = reinterpret_cast<HWND>(SendMessageA(gMDIClientWindow, WM_MDIGETACTIVE, 0, 0));
    return WindowOfNative(child);
  }
  return nullptr;
}

// Null activates the frame.
void Win32ViewBackend::SetActiveNative(LWindow* window) {
  HWND hwnd = FrontHWND(window);
  if (hwnd == nullptr) {
    if (gFrameWindow != nullptr) SetActiveWindow(gFrameWindow);
    return;
  }
  if (GetParent(hwnd) == gMDIClientWindow && gMDIClientWindow != nullptr) {
    // The frame has to be active first: WM_MDIACTIVATE chooses among the client's children but
    // does not bring the frame itself forward.
    if (gFrameWindow != nullptr && GetActiveWindow() != gFrameWindow) SetActiveWindow(gFrameWindow);
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hwnd), 0);
  } else {
    SetActiveWindow(hwnd);
  }
}

void Win32ViewBackend::SetFrameEnabled(bool enable) {
  if (gFrameWindow != nullptr) EnableWindow(gFrameWindow, enable);
}

void Win32ViewBackend::SetFrameCaptionActive(bool active) {
  if (gFrameWindow != nullptr) SendMessageA(gFrameWindow, kMsgCaptionActivity, active ? 1 : 0, 0);
}

namespace {

// The command a key at a button of the active modal dialog stands for, which the button would
// ignore: IDCANCEL for a cancel key (Escape, Ctrl+.) at any button, IDOK for Return at a radio
// button or check box (a focused push button takes Return as its own press); else 0.
WORD ModalDialogKeyCommand(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.hwnd == nullptr) return 0;
  char controlClass[16];
  // Compared without regard to case, because Windows reports the class as "Button" while the
  // controls are created as "button".
  if (GetClassNameA(msg.hwnd, controlClass, sizeof controlClass) == 0 ||
      lstrcmpiA(controlClass, "Button") != 0)
    return 0;
  const bool ctrlPeriod = msg.wParam == VK_OEM_PERIOD && (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // The type is a number in the low bits and not a set of flags, so it is masked out and compared
  // whole.
  const LONG_PTR type = GetWindowLongPtrA(msg.hwnd, GWL_STYLE) & BS_TYPEMASK;
  const bool pushButton = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
  WORD command = 0;
  if (msg.wParam == VK_ESCAPE || ctrlPeriod)
    command = IDCANCEL;
  else if (msg.wParam == VK_RETURN && !pushButton)
    command = IDOK;
  if (command == 0) return 0;
  HWND active = GetActiveWindow();
  // With the frame active the key belongs to a document or to nothing, and it takes the normal
  // way.
  if (active == nullptr || active == gFrameWindow) return 0;
  if (msg.hwnd != active && !IsChild(active, msg.hwnd)) return 0;
  char className[32];
  if (GetClassNameA(active, className, sizeof className) == 0 ||
      lstrcmpA(className, kLDialogClassName) != 0)
    return 0;
  return command;
}

}  // namespace

// Handles at most one message. With an empty queue it waits up to 10 milliseconds for input and
// returns false, so a loop around it can do idle work without using the processor all the time.
bool Win32ViewBackend::ProcessOneEvent() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    return false;
  }
  // Return at a radio button or check box of a modal dialog is its OK, as in a field; a cancel
  // key at any of its buttons (one just clicked has the focus) is its Cancel.
  if (msg.message == WM_KEYDOWN)
    if (const WORD command = ModalDialogKeyCommand(msg)) {
      // The key ends here: it is neither translated nor dispatched, so no WM_CHAR follows and the
      // button does not see it.
      SendMessageA(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
      return true;
    }
  // Filled before the dispatch, because handlers such as the edit host read the time from this
  // record while the message is processed.
  FillEventRecordFromMSG(msg, CurrentEventRecord());
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return true;
}

// Looks at the next message without taking it. Unless it is a dialog key, it stays in the queue
// for ProcessOneEvent to fetch.
bool Win32ViewBackend::ProcessOneEventTakingCancelKeys() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return ProcessOneEvent();
  const WORD command = ModalDialogKeyCommand(msg);
  if (command == 0) return ProcessOneEvent();
  // The filter on window and message makes sure that what is removed is a key press for the same
  // control, even if something else has reached the queue since the first look.
  PeekMessageA(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
  SendMessageA(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return true;
}

// ---- the layer entry points

namespace {
bool gMDILayoutFlag = true;
ViewBackend& Layers() { return Win32ViewBackend::Get(); }
}  // namespace

void SetMDILayout(bool mdi) {
  gMDILayoutFlag = mdi;
  gMDILayout = mdi;
}
// Both flags must be set. SetMDILayout writes the two together, but clearing gMDILayout alone also
// turns the layout off.
bool IsMDILayout() { return gMDILayoutFlag && gMDILayout; }

void ShowWin32Window(LWindow* window) {
  if (window) UWindowLayers::ShowWindow(*window);
}
void HideWin32Window(LWindow* window) {
  if (window) UWindowLayers::HideWindow(*window);
}
void SelectWin32Window(LWindow* window) {
  if (window) UWindowLayers::SelectWindow(*window);
}
void ActivateWindowInLayer(LWindow* window) {
  if (window) UWindowLayers::ActivateWindowInLayer(*window);
}
bool IsWindowFrontInLayer(LWindow* window) {
  return window && UWindowLayers::IsWindowFrontInLayer(*window);
}
void SetNativeCaptionActive(LWindow* window, bool active) {
  if (window) Layers().SetNativeCaptionActive(*window, active);
}
void SuspendWin32Windows() { UWindowLayers::Suspend(Layers()); }
void ResumeWin32Windows() { UWindowLayers::Resume(Layers()); }

void BeginModalWin32Window(LWindow* window) {
  UWindowLayers::BeginModal(Layers(), window);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void EndModalWin32Window() {
  UWindowLayers::EndModal(Layers());
  // With nested dialogs, the one beneath comes to the foreground when the inner one ends; if none
  // is left, the foreground is not touched here.
  if (LWindow* modal = UWindowLayers::FrontModalWindow(Layers()))
    SetForegroundWindow(NativeWindowOf(*modal));
}

LWindow* FrontRegularWindow() { return UWindowLayers::FrontRegularWindow(Layers()); }
LWindow* FrontFloatingWindow() { return UWindowLayers::FrontFloatingWindow(Layers()); }
LWindow* ActiveModalWindow() { return UWindowLayers::ActiveModalWindow(Layers()); }
bool IsFrontWindowModal() { return UWindowLayers::IsFrontWindowModal(Layers()); }

// In the MDI layout the frame's client area counts as the desktop. A client rectangle starts at 0,
// so its right edge is the width; otherwise the width of the primary screen is given.
SInt32 DesktopWidth() {
  if (IsMDILayout() && gFrameWindow != nullptr) {
    RECT r;
    GetClientRect(gFrameWindow, &r);
    return r.right;
  }
  return GetSystemMetrics(SM_CXSCREEN);
}

SInt32 DesktopHeight() {
  if (IsMDILayout() && gFrameWindow != nullptr) {
    RECT r;
    GetClientRect(gFrameWindow, &r);
    return r.bottom;
  }
  return GetSystemMetrics(SM_CYSCREEN);
}

Rect ClientRectOnScreen(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
  ClientToScreen(window, &topLeft);
  ClientToScreen(window, &bottomRight);
  // The order is top, left, bottom, right, so the y values come first in each pair.
  return Rect{SInt16(topLeft.y), SInt16(topLeft.x), SInt16(bottomRight.y), SInt16(bottomRight.x)};
}

CGrafPtr WindowPortOf(const LWindow& window) {
  return GetNativeWindowPort(window.GetNativeWindow());
}

// A null port gives an empty rectangle, and a port without a native window gives its own bounds.
Rect WindowStructureBounds(CGrafPtr port) {
  Rect bounds{0, 0, 0, 0};
  if (port == nullptr) return bounds;
  GetPortBounds(port, &bounds);
  HWND hwnd = static_cast<HWND>(GetPortNativeWindow(port));
  if (hwnd == nullptr) return bounds;
  if (IsWindowVisible(hwnd)) {
    // The structure of a visible window is the whole native window, frame and caption included.
    RECT r;
    GetWindowRect(hwnd, &r);
    return Rect{SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)};
  }
  // Hidden: the port rectangle, whose top-left is the client area's, in global coordinates.
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  // With a client origin at x 100, y 50 and a port 300 wide and 200 high, the result is top 50,
  // left 100, bottom 250, right 400.
  return Rect{SInt16(origin.y), SInt16(origin.x), SInt16(origin.y + bounds.bottom - bounds.top),
              SInt16(origin.x + bounds.right - bounds.left)};
}
