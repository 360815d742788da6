// Until the window layer under the class library is part of the build, the least of it that the
// program entry and the application object use: the shared globals, the frame window procedure
// (MDI client, commands, menu status, the second instance's WM_COPYDATA, quit on close) and a
// plain procedure for the class-library window classes. The build uses this file only while the
// layer's own library is missing.
#include <windows.h>

#include <cstring>

#include "LApplication.h"
#include "LCommander.h"
#include "WindowProcs_win32.h"

const char kLWindowClassName[] = "LWindowClass";
const char kLDialogClassName[] = "LDialogClass";
const char kLFloaterClassName[] = "LFloaterClass";

HWND gFrameWindow = nullptr;
HWND gMDIClientWindow = nullptr;
bool gMDILayout = false;
HMENU gWindowsMenu = nullptr;
HACCEL gAcceleratorTable = nullptr;
bool gLargeFonts = false;
HFONT gUIFont = nullptr;
bool gCommandStatusDirty = false;
bool gApplicationActive = false;

namespace {

Win32AppHooks* gHooks = nullptr;
EventRecord gCurrentEvent{};

constexpr int kCommandMapResource = 128;
constexpr SInt32 kFirstMappedCommand = 256;
constexpr SInt32 kLastMappedCommand = 274;
constexpr UInt16 kCheckMark = 18;

UInt16 ModifiersNow() {
  UInt16 modifiers = 0;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= shiftKey;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= cmdKey;
  if (GetKeyState(VK_MENU) < 0) modifiers |= optionKey;
  if (GetKeyState(VK_CAPITAL) & 1) modifiers |= alphaLock;
  return modifiers;
}

LCommander* CommandTarget() {
  if (LCommander* target = LCommander::GetTarget()) return target;
  return gHooks != nullptr ? gHooks->TopCommander() : nullptr;
}

void ObeyMenuCommand(SInt32 id) {
  LCommander* target = CommandTarget();
  if (target == nullptr) return;
  try {
    target->ProcessCommand(MapMenuCommandNumber(id), nullptr);
  } catch (...) {
    // What escapes a command is dropped, as the event loop drops it.
  }
  gCommandStatusDirty = true;
  LCommander::SetUpdateCommandStatus(true);
}

// The menu-enabling pass for one drop-down menu, just before it opens.
void EnableMenuItems(HMENU menu) {
  LCommander* target = CommandTarget();
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id == UINT(-1) || id == 0) continue;  // a submenu or a separator
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    if (target != nullptr) {
      try {
        target->ProcessCommandStatus(MapMenuCommandNumber(SInt32(id)), enabled, usesMark, mark, name);
      } catch (...) {
        enabled = false;
      }
    }
    EnableMenuItem(menu, UINT(i), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    if (usesMark) CheckMenuItem(menu, UINT(i), MF_BYPOSITION | (mark == kCheckMark ? MF_CHECKED : MF_UNCHECKED));
    if (name[0] != 0) {
      char text[256];
      std::memcpy(text, name + 1, name[0]);
      text[name[0]] = '\0';
      ModifyMenuA(menu, UINT(i), MF_BYPOSITION | MF_STRING, id, text);
    }
  }
}

}  // namespace

void SetWin32AppHooks(Win32AppHooks* hooks) { gHooks = hooks; }
Win32AppHooks* GetWin32AppHooks() { return gHooks; }

HFONT Win32ControlFont() {
  return gUIFont != nullptr ? gUIFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

EventRecord& CurrentEventRecord() { return gCurrentEvent; }

void FillEventRecordFromMSG(const MSG& msg, EventRecord& outEvent) {
  outEvent = EventRecord{};
  outEvent.what = nullEvent;
  outEvent.message = UInt32(msg.wParam);
  outEvent.when = UInt32(msg.time / 16);
  outEvent.where.h = SInt16(msg.pt.x);
  outEvent.where.v = SInt16(msg.pt.y);
  outEvent.modifiers = ModifiersNow();
}

SInt32 MapMenuCommandNumber(SInt32 menuId) {
  if (menuId < kFirstMappedCommand || menuId > kLastMappedCommand) return menuId;
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(kCommandMapResource), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (found == nullptr) return menuId;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const DWORD size = SizeofResource(nullptr, found);
  const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
  if (bytes == nullptr) return menuId;
  // Pairs of little-endian 32-bit values, ended by a zero first value or by the resource's end.
  for (DWORD at = 0; at + 8 <= size; at += 8) {
    SInt32 id, command;
    std::memcpy(&id, bytes + at, 4);
    std::memcpy(&command, bytes + at + 4, 4);
    if (id == 0) break;
    if (id == menuId) return command;
  }
  return menuId;
}

LRESULT CALLBACK FrameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      CLIENTCREATESTRUCT client{};
      client.hWindowMenu = gWindowsMenu;
      client.idFirstChild = 50000;
      const CREATESTRUCTA* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      gMDIClientWindow = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                         WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0,
                                         0, 0, window, nullptr, create->hInstance, &client);
      return 0;
    }
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data != nullptr && data->dwData == kSecondInstanceCopyData) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (GetWindowPlacement(window, &placement) && (placement.showCmd & 2) != 0) ShowWindow(window, SW_RESTORE);
        if (gHooks != nullptr) gHooks->OpenFromSecondInstance(data->lpData, data->cbData);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (lParam == 0) {
        ObeyMenuCommand(SInt32(LOWORD(wParam)));
        return 0;
      }
      break;
    case WM_INITMENUPOPUP:
      if (!HIWORD(lParam)) EnableMenuItems(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_ACTIVATEAPP:
      gApplicationActive = wParam != 0;
      if (gHooks != nullptr && gHooks->IsApplicationRunning()) {
        if (wParam != 0) {
          gHooks->ResumeApplication(gCurrentEvent);
        } else {
          gHooks->SuspendApplication(gCurrentEvent);
        }
      }
      break;
    case WM_CLOSE:
      ObeyMenuCommand(LApplication::cmd_Quit);
      return 0;
    default:
      break;
  }
  return DefFrameProcA(window, gMDIClientWindow, message, wParam, lParam);
}

LRESULT CALLBACK ClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (gMDILayout && GetParent(window) == gMDIClientWindow) return DefMDIChildProcA(window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}
