// Native menus behind LMenu and LMenuBar: Win32 popup menus whose item ids are command numbers.
#pragma once

#include <windows.h>

#include "platform/classlib/LMenuBar.h"

class Win32MenuBackend : public MenuBackend {
 public:
  static Win32MenuBackend& Get();
  // Installs this backend, whose command map (MapMenuCommandNumber) serves the menu-enabling pass.
  static void Install();

  SInt32 CommandOfItemID(SInt32 menuID) override;
  MenuRef CreatePopup() override;
  void DestroyMenu(MenuRef menu) override;
  SInt16 CountItems(MenuRef menu) override;
  void InsertItem(MenuRef menu, SInt16 position, ConstStr255Param title, bool separator) override;
  void InsertSubMenu(MenuRef menu, SInt16 position, ConstStr255Param title,
                     MenuRef submenu) override;
  void DeleteItem(MenuRef menu, SInt16 position) override;
  SInt32 GetItemID(MenuRef menu, SInt16 position) override;
  void SetItemID(MenuRef menu, SInt16 position, SInt32 id) override;
  MenuRef GetSubMenu(MenuRef menu, SInt16 position) override;
  void SetItemEnabled(MenuRef menu, SInt16 position, bool enabled) override;
  bool IsItemEnabled(MenuRef menu, SInt16 position) override;
  void SetItemChecked(MenuRef menu, SInt16 position, bool checked) override;
  bool IsItemChecked(MenuRef menu, SInt16 position) override;
  void SetItemText(MenuRef menu, SInt16 position, ConstStr255Param text) override;
  void GetItemText(MenuRef menu, SInt16 position, Str255 outText) override;
};

// The answer to WM_MENUCHAR: an enabled item whose changed text lost the letter it kept (as
// "Redo Brush" on the Undo item) is chosen by that letter still.
LRESULT KeptLetterMenuChar(HMENU menu, char key);
