#include "win32/Menus_win32.h"

#include <cctype>
#include <cstring>

#include "win32/WindowProcs_win32.h"

namespace {
HMENU H(MenuRef menu) { return static_cast<HMENU>(menu); }
}  // namespace

Win32MenuBackend& Win32MenuBackend::Get() {
  static Win32MenuBackend backend;
  return backend;
}

void Win32MenuBackend::Install() { SetMenuBackend(&Get()); }

SInt32 Win32MenuBackend::CommandOfItemID(SInt32 menuID) { return MapMenuCommandNumber(menuID); }

MenuRef Win32MenuBackend::CreatePopup() { return CreatePopupMenu(); }

void Win32MenuBackend::DestroyMenu(MenuRef menu) {
  if (menu != nullptr) ::DestroyMenu(H(menu));
}

SInt16 Win32MenuBackend::CountItems(MenuRef menu) {
  const int count = GetMenuItemCount(H(menu));
  return SInt16(count < 0 ? 0 : count);
}

void Win32MenuBackend::InsertItem(MenuRef menu, SInt16 position, ConstStr255Param title,
                                  bool separator) {
  char text[256];
  std::memcpy(text, title + 1, title[0]);
  text[title[0]] = 0;
  const UINT flags = separator ? MF_SEPARATOR : MF_STRING;
  if (position >= CountItems(menu))
    AppendMenuA(H(menu), flags, 0, text);
  else
    InsertMenuA(H(menu), UINT(position), MF_BYPOSITION | flags, 0, text);
}

void Win32MenuBackend::InsertSubMenu(MenuRef menu, SInt16 position, ConstStr255Param title,
                                     MenuRef submenu) {
  char text[256];
  std::memcpy(text, title + 1, title[0]);
  text[title[0]] = 0;
  const UINT_PTR sub = reinterpret_cast<UINT_PTR>(submenu);
  if (position >= CountItems(menu))
    AppendMenuA(H(menu), MF_POPUP | MF_STRING, sub, text);
  else
    InsertMenuA(H(menu), UINT(position), MF_BYPOSITION | MF_POPUP | MF_STRING, sub, text);
}

void Win32MenuBackend::DeleteItem(MenuRef menu, SInt16 position) {
  ::DeleteMenu(H(menu), UINT(position), MF_BYPOSITION);
}

SInt32 Win32MenuBackend::GetItemID(MenuRef menu, SInt16 position) {
  const UINT id = GetMenuItemID(H(menu), position);
  return id == UINT(-1) ? -1 : SInt32(id);
}

void Win32MenuBackend::SetItemID(MenuRef menu, SInt16 position, SInt32 id) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID;
  info.wID = UINT(id);
  SetMenuItemInfoA(H(menu), UINT(position), TRUE, &info);
}

MenuRef Win32MenuBackend::GetSubMenu(MenuRef menu, SInt16 position) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_SUBMENU;
  if (!GetMenuItemInfoA(H(menu), UINT(position), TRUE, &info)) return nullptr;
  return info.hSubMenu;
}

void Win32MenuBackend::SetItemEnabled(MenuRef menu, SInt16 position, bool enabled) {
  EnableMenuItem(H(menu), UINT(position), MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool Win32MenuBackend::IsItemEnabled(MenuRef menu, SInt16 position) {
  const UINT state = GetMenuState(H(menu), UINT(position), MF_BYPOSITION);
  return state != UINT(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

void Win32MenuBackend::SetItemChecked(MenuRef menu, SInt16 position, bool checked) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STATE;
  GetMenuItemInfoA(H(menu), UINT(position), TRUE, &info);
  info.fState = checked ? (info.fState | MFS_CHECKED) : (info.fState & ~UINT(MFS_CHECKED));
  SetMenuItemInfoA(H(menu), UINT(position), TRUE, &info);
}

bool Win32MenuBackend::IsItemChecked(MenuRef menu, SInt16 position) {
  const UINT state = GetMenuState(H(menu), UINT(position), MF_BYPOSITION);
  return state != UINT(-1) && (state & MF_CHECKED) != 0;
}

void Win32MenuBackend::SetItemText(MenuRef menu, SInt16 position, ConstStr255Param text) {
  char buffer[258];
  std::memcpy(buffer, text + 1, text[0]);
  buffer[text[0]] = 0;
  // A command's changing text ("Undo Brush\tCtrl+Z") carries no '&'; the item keeps the letter
  // its first text gave it, kept in the item's data, so that Alt+menu letter still reaches it.
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  GetMenuItemInfoA(H(menu), UINT(position), TRUE, &info);
  char letter = char(info.dwItemData);
  if (letter == 0) {
    char old[256] = {};
    GetMenuStringA(H(menu), UINT(position), old, sizeof old, MF_BYPOSITION);
    for (const char* c = old; *c != 0 && c[1] != 0; ++c) {
      if (*c != '&') continue;
      if (c[1] != '&') {
        letter = c[1];
        break;
      }
      ++c;
    }
  }
  if (letter != 0 && std::strchr(buffer, '&') == nullptr) {
    const char* end = std::strchr(buffer, '\t');
    const size_t shown = end != nullptr ? size_t(end - buffer) : std::strlen(buffer);
    for (size_t i = 0; i < shown; ++i) {
      if (std::tolower(UInt8(buffer[i])) != std::tolower(UInt8(letter))) continue;
      std::memmove(buffer + i + 1, buffer + i, std::strlen(buffer + i) + 1);
      buffer[i] = '&';
      break;
    }
  }
  info.fMask = MIIM_STRING | MIIM_DATA;
  info.dwItemData = ULONG_PTR(UInt8(letter));
  info.dwTypeData = buffer;
  SetMenuItemInfoA(H(menu), UINT(position), TRUE, &info);
}

void Win32MenuBackend::GetItemText(MenuRef menu, SInt16 position, Str255 outText) {
  char buffer[256] = {};
  const int length = GetMenuStringA(H(menu), UINT(position), buffer, sizeof buffer, MF_BYPOSITION);
  outText[0] = UInt8(length < 0 ? 0 : length > 255 ? 255 : length);
  std::memcpy(outText + 1, buffer, outText[0]);
}

LRESULT KeptLetterMenuChar(HMENU menu, char key) {
  // Windows asks here only when no item's text marks the key.
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_STATE;
    if (!GetMenuItemInfoA(menu, UINT(i), TRUE, &info) || info.dwItemData == 0 ||
        std::tolower(UInt8(info.dwItemData)) != std::tolower(UInt8(key)) ||
        (info.fState & MFS_DISABLED) != 0)
      continue;
    char text[256] = {};
    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (std::strchr(text, '&') == nullptr) return MAKELRESULT(i, MNC_EXECUTE);
  }
  return MAKELRESULT(0, MNC_IGNORE);
}
