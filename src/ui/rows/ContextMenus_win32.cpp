/*
 * Shows an SContextMenu as a native Windows popup: the items are copied into a tree of HMENUs,
 * which is tracked until the user chooses or cancels and is then destroyed.
 */
#include <windows.h>

#include "ui/rows/ContextMenus.h"
#include "win32/WindowProcs_win32.h"

namespace {

HMENU BuildPopup(const SContextMenu& menu) {
  HMENU popup = CreatePopupMenu();
  for (const SContextMenu::Item& item : menu.items) {
    if (item.separator) {
      AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    } else if (item.submenu != nullptr) {
      // AppendMenu takes the submenu's handle in place of a command number, and destroying the
      // parent menu destroys it too.
      AppendMenuA(popup, MF_POPUP | MF_STRING,
                  reinterpret_cast<UINT_PTR>(BuildPopup(*item.submenu)), item.text.c_str());
    } else {
      AppendMenuA(popup,
                  MF_STRING | (item.checked ? MF_CHECKED : 0) | (item.enabled ? 0 : MF_GRAYED),
                  UINT_PTR(item.command), item.text.c_str());
    }
  }
  return popup;
}

// Return the command, send no notification, track the right button (0x182), owned by the frame.
class Win32PopupTracker : public ContextMenuTracker {
 public:
  CommandT Track(const SContextMenu& menu, Point where) override {
    POINT at{where.h, where.v};
    // A point of exactly 0, 0 is replaced by the mouse's position.
    if (at.x == 0 && at.y == 0) GetCursorPos(&at);
    HMENU popup = BuildPopup(menu);
    HWND owner = gFrameWindow != nullptr ? gFrameWindow : GetActiveWindow();
    // With TPM_RETURNCMD the result is the chosen item's number, or 0 when nothing was chosen.
    const BOOL chosen = TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                         at.x, at.y, owner, nullptr);
    DestroyMenu(popup);  // its submenus with it
    return CommandT(chosen);
  }
};

}  // namespace

std::unique_ptr<ContextMenuTracker> MakeWin32ContextMenuTracker() {
  return std::make_unique<Win32PopupTracker>();
}
