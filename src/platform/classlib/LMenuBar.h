// Menus. Every item is identified by a command number kept in its menu's command table; the
// native menus (Win32 popup menus, or the headless backend's records) sit behind MenuBackend.
// The menu-enabling pass asks the target commander about every item and applies the answers.
#pragma once

#include <vector>

#include "platform/classlib/LCommander.h"
#include "platform/toolbox/MacTypes.h"

using MenuRef = void*;  // a native menu, opaque here

class MenuBackend {
 public:
  virtual ~MenuBackend() = default;
  virtual MenuRef CreatePopup() = 0;
  virtual void DestroyMenu(MenuRef menu) = 0;
  virtual SInt16 CountItems(MenuRef menu) = 0;
  // Position from 0; at or past the end appends.
  virtual void InsertItem(MenuRef menu, SInt16 position, ConstStr255Param title,
                          bool separator) = 0;
  // An item holding `submenu`, which the item then owns; a backend without submenus inserts a
  // plain item.
  virtual void InsertSubMenu(MenuRef menu, SInt16 position, ConstStr255Param title,
                             MenuRef submenu) {
    (void)submenu;
    InsertItem(menu, position, title, false);
  }
  virtual void DeleteItem(MenuRef menu, SInt16 position) = 0;
  virtual SInt32 GetItemID(MenuRef menu, SInt16 position) = 0;  // -1 for none
  virtual void SetItemID(MenuRef menu, SInt16 position, SInt32 id) = 0;
  virtual MenuRef GetSubMenu(MenuRef menu, SInt16 position) = 0;  // null for a plain item
  virtual void SetItemEnabled(MenuRef menu, SInt16 position, bool enabled) = 0;
  virtual bool IsItemEnabled(MenuRef menu, SInt16 position) = 0;
  virtual void SetItemChecked(MenuRef menu, SInt16 position, bool checked) = 0;
  virtual bool IsItemChecked(MenuRef menu, SInt16 position) = 0;
  virtual void SetItemText(MenuRef menu, SInt16 position, ConstStr255Param text) = 0;
  virtual void GetItemText(MenuRef menu, SInt16 position, Str255 outText) = 0;
  // Menu item id to command number (the Windows layer's maps a few ids); identity by default.
  virtual SInt32 CommandOfItemID(SInt32 menuID) { return menuID; }
};

// Process-wide: the native menus of the one menu bar, which the Windows layer puts in at start.
MenuBackend* GetMenuBackend();
void SetMenuBackend(MenuBackend* backend);
// The backend's command of the menu item id; the id itself without a backend.
SInt32 MapMenuItemCommand(SInt32 menuID);

class LMenu {
 public:
  // A new empty popup menu.
  explicit LMenu(SInt16 menuID);
  // Wraps a native submenu found in the tree at `position` of `parent`; menuID comes from the
  // bar it goes into (LMenuBar::NewMenuID).
  LMenu(MenuRef native, MenuRef parent, SInt16 position, SInt16 menuID);
  ~LMenu();  // destroys the native menu
  LMenu(const LMenu&) = delete;
  LMenu& operator=(const LMenu&) = delete;

  SInt16 GetMenuID() const { return mMenuID; }
  MenuRef GetNativeMenu() const { return mNative; }
  MenuRef GetParentMenu() const { return mParent; }
  SInt16 GetParentPosition() const { return mParentPosition; }
  LMenu* GetNextMenu() const { return mNext; }
  bool IsInstalled() const { return mInstalled; }

  SInt16 CountItems() const;
  // After item `afterItem` (0 = first), clamped into 1..count + 1.
  void InsertItem(ConstStr255Param title, SInt16 afterItem, CommandT command);
  void RemoveItem(SInt16 item);  // 1..count, else nothing
  void SetCommand(SInt16 item, CommandT command);
  CommandT CommandFromIndex(SInt16 item) const;     // the table's entry, -1 when unset
  SInt16 IndexFromCommand(CommandT command) const;  // 0 when no item has it
  CommandT SyntheticCommand(SInt16 item) const { return -(SInt32(mMenuID) * 65536 + item); }
  // Next plain item after *ioIndex (a negative index starts at the first); submenu items are
  // enabled and skipped. False at the end.
  bool FindNextCommand(SInt16& ioIndex, CommandT& outCommand) const;
  void GetItemText(CommandT command, Str255 outText) const;
  void SetItemText(SInt16 item, ConstStr255Param text);
  bool IsItemEnabled(SInt16 item) const;
  void EnableItem(SInt16 item);   // 0 does nothing
  void DisableItem(SInt16 item);  // 0 greys every item
  void SetItemMark(SInt16 item, bool checked);
  bool HasEnabledItem() const { return mHasEnabledItem; }
  void SetHasEnabledItem(bool value) { mHasEnabledItem = value; }
  const std::vector<CommandT>& GetCommandTable() const { return mCommands; }

 private:
  friend class LMenuBar;
  MenuRef mParent = nullptr;
  SInt16 mParentPosition = 0;
  LMenu* mNext = nullptr;
  MenuRef mNative;
  SInt16 mMenuID;
  std::vector<CommandT> mCommands;
  bool mInstalled = false;
  bool mHasEnabledItem = false;
};

class LMenuBar {
 public:
  // Installs an LMenu for every submenu of the top-level items of `root`.
  explicit LMenuBar(MenuRef root);
  ~LMenuBar();  // removes and destroys every menu
  LMenuBar(const LMenuBar&) = delete;
  LMenuBar& operator=(const LMenuBar&) = delete;

  static LMenuBar* GetCurrentMenuBar() { return sMenuBar; }
  MenuRef GetRootMenu() const { return mRoot; }
  // At the head of the list, unless installed; its submenus after it, depth first.
  void InstallMenu(LMenu* menu);
  // The id of the next submenu wrapped for this bar: ids count up from 0, one bar's menus apart.
  SInt16 NewMenuID() { return mNextMenuID++; }
  LMenu* FetchMenu(SInt16 menuID) const;
  // Iterates the installed menus: null starts at the head; false past the end.
  bool FindNextMenu(LMenu*& ioMenu) const;
  // Continues over the items of the current menu, then the following menus.
  bool FindNextCommand(SInt16& ioIndex, LMenu*& ioMenu, CommandT& outCommand) const;
  static bool CouldBeKeyCommand(const EventRecord& event) {
    return (event.modifiers & cmdKey) != 0;
  }

  // The menu-enabling pass: every item asks the target commander for its status.
  void UpdateMenus();

 private:
  static LMenuBar* sMenuBar;
  MenuRef mRoot;
  LMenu* mFirst = nullptr;
  SInt16 mNextMenuID = 0;
};
