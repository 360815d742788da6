/*
 * Keeps a linked list of LMenu wrappers over native menus and brings their items into line with
 * what the target commander allows. The bar wraps each submenu it finds in the native tree, puts
 * it at the head of the list and deletes it at the end. UpdateMenus walks that list, asks about
 * each plain item, then passes the enabled flag up from submenus to their parents. Native calls go
 * through one process-wide backend, which must be set before a menu is made or used. Items count
 * from 1 here and positions from 0 in the backend.
 */
#include "platform/classlib/LMenuBar.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/LException.h"

namespace {
MenuBackend* gMenuBackend = nullptr;

MenuBackend& Backend() {
  // Turns use without a backend into an exception rather than a null dereference.
  if (gMenuBackend == nullptr) ThrowLException(kNilPointerError);
  return *gMenuBackend;
}
}  // namespace

MenuBackend* GetMenuBackend() { return gMenuBackend; }
void SetMenuBackend(MenuBackend* backend) { gMenuBackend = backend; }
SInt32 MapMenuItemCommand(SInt32 menuID) {
  return gMenuBackend != nullptr ? gMenuBackend->CommandOfItemID(menuID) : menuID;
}

// ---- LMenu

LMenu::LMenu(SInt16 menuID) : mNative(Backend().CreatePopup()), mMenuID(menuID) {
  if (mNative == nullptr) ThrowLException(kNilPointerError);
}

LMenu::LMenu(MenuRef native, MenuRef parent, SInt16 position, SInt16 menuID)
    : mParent(parent), mParentPosition(position), mNative(native), mMenuID(menuID) {
  if (native == nullptr) ThrowLException(kNilPointerError);
}

LMenu::~LMenu() {
  // Tests the pointer directly instead of calling Backend(), because a throw out of a destructor
  // would end the program. mNative is null when the bar has already deleted the parent's item.
  if (mNative != nullptr && gMenuBackend != nullptr) gMenuBackend->DestroyMenu(mNative);
}

SInt16 LMenu::CountItems() const { return Backend().CountItems(mNative); }

void LMenu::InsertItem(ConstStr255Param title, SInt16 afterItem, CommandT command) {
  const SInt16 count = CountItems();
  // With 3 items, afterItem 10 gives item 4 (append) and afterItem -5 gives item 1.
  const SInt16 item = std::clamp<SInt16>(SInt16(afterItem + 1), 1, SInt16(count + 1));
  // A title of a single '-' is a separator line.
  const bool separator = title[0] >= 1 && title[1] == '-' && title[0] == 1;
  Backend().InsertItem(mNative, SInt16(item - 1), title, separator);
  // The table may be shorter than the menu. Entries from this item on move up by one to stay
  // beside their items; past the table's end there is nothing to move, and SetCommand grows it.
  if (item <= SInt16(mCommands.size())) mCommands.insert(mCommands.begin() + (item - 1), -1);
  SetCommand(item, command);
}

void LMenu::RemoveItem(SInt16 item) {
  if (item < 1 || item > CountItems()) return;
  Backend().DeleteItem(mNative, SInt16(item - 1));
  if (item <= SInt16(mCommands.size())) mCommands.erase(mCommands.begin() + (item - 1));
}

void LMenu::SetCommand(SInt16 item, CommandT command) {
  if (item < 1 || item > CountItems()) return;
  // Grows only as far as this item, filling skipped entries with -1. The command is then stored
  // twice, in the table and as the native id, and the two must agree.
  if (SInt16(mCommands.size()) < item) mCommands.resize(size_t(item), -1);
  mCommands[size_t(item - 1)] = command;
  Backend().SetItemID(mNative, SInt16(item - 1), command);
}

CommandT LMenu::CommandFromIndex(SInt16 item) const {
  if (item < 1 || item > SInt16(mCommands.size())) return -1;
  return mCommands[size_t(item - 1)];
}

// Searches the native ids, not the table, so it also works for wrapped submenus, whose tables
// start empty. The first match wins.
SInt16 LMenu::IndexFromCommand(CommandT command) const {
  const SInt16 count = CountItems();
  for (SInt16 position = 0; position < count; ++position)
    if (Backend().GetItemID(mNative, position) == command) return SInt16(position + 1);
  return 0;
}

bool LMenu::FindNextCommand(SInt16& ioIndex, CommandT& outCommand) const {
  if (ioIndex < 0) ioIndex = 0;
  const SInt16 count = CountItems();
  while (ioIndex < count) {
    // The index moves on before the item is examined, so on return it is both the number of the
    // item found, from 1, and the position where the next call resumes.
    const SInt16 position = ioIndex++;
    if (Backend().GetSubMenu(mNative, position) != nullptr) {
      Backend().SetItemEnabled(mNative, position, true);
      continue;
    }
    outCommand = Backend().GetItemID(mNative, position);
    return true;
  }
  return false;
}

void LMenu::GetItemText(CommandT command, Str255 outText) const {
  outText[0] = 0;
  const SInt16 item = IndexFromCommand(command);
  if (item > 0) Backend().GetItemText(mNative, SInt16(item - 1), outText);
}

void LMenu::SetItemText(SInt16 item, ConstStr255Param text) {
  if (item >= 1 && item <= CountItems()) Backend().SetItemText(mNative, SInt16(item - 1), text);
}

bool LMenu::IsItemEnabled(SInt16 item) const {
  return item >= 1 && item <= CountItems() && Backend().IsItemEnabled(mNative, SInt16(item - 1)) &&
         !Backend().IsItemChecked(mNative, SInt16(item - 1));
}

void LMenu::EnableItem(SInt16 item) {
  if (item >= 1 && item <= CountItems()) Backend().SetItemEnabled(mNative, SInt16(item - 1), true);
}

void LMenu::DisableItem(SInt16 item) {
  if (item == 0) {
    const SInt16 count = CountItems();
    for (SInt16 position = 0; position < count; ++position)
      Backend().SetItemEnabled(mNative, position, false);
    return;
  }
  if (item >= 1 && item <= CountItems()) Backend().SetItemEnabled(mNative, SInt16(item - 1), false);
}

void LMenu::SetItemMark(SInt16 item, bool checked) {
  if (item >= 1 && item <= CountItems())
    Backend().SetItemChecked(mNative, SInt16(item - 1), checked);
}

// ---- LMenuBar

LMenuBar* LMenuBar::sMenuBar = nullptr;

LMenuBar::LMenuBar(MenuRef root) : mRoot(root) {
  // The newest bar becomes the current one; the destructor clears the pointer only if it still
  // refers to this bar.
  sMenuBar = this;
  const SInt16 count = root != nullptr ? Backend().CountItems(root) : 0;
  for (SInt16 position = 0; position < count; ++position) {
    MenuRef sub = Backend().GetSubMenu(root, position);
    if (sub != nullptr) InstallMenu(new LMenu(sub, root, position, NewMenuID()));
  }
}

LMenuBar::~LMenuBar() {
  if (sMenuBar == this) sMenuBar = nullptr;
  // Children were installed after their parents: going from the head removes them first, so each
  // parent position stays valid. Their native menus go with the parent's item.
  std::vector<LMenu*> menus;
  for (LMenu* menu = mFirst; menu != nullptr; menu = menu->mNext) menus.push_back(menu);
  // Siblings wrapped in one walk come highest position first, so deleting one item does not shift
  // those still to go.
  for (LMenu* menu : menus) {
    if (menu->mParent != nullptr && gMenuBackend != nullptr) {
      gMenuBackend->DeleteItem(menu->mParent, menu->mParentPosition);
      menu->mNative = nullptr;  // destroyed with its item
    }
    delete menu;
  }
}

// The bar takes ownership and later calls delete, so the menu must come from new. For a root with
// menus A and B, where B holds C, the ids are 0, 1 and 2 and the list runs C, B, A.
void LMenuBar::InstallMenu(LMenu* menu) {
  if (menu->mInstalled) return;
  menu->mNext = mFirst;
  mFirst = menu;
  menu->mInstalled = true;
  const SInt16 count = menu->CountItems();
  for (SInt16 position = 0; position < count; ++position) {
    MenuRef sub = Backend().GetSubMenu(menu->mNative, position);
    if (sub != nullptr) InstallMenu(new LMenu(sub, menu->mNative, position, NewMenuID()));
  }
}

LMenu* LMenuBar::FetchMenu(SInt16 menuID) const {
  for (LMenu* menu = mFirst; menu != nullptr; menu = menu->mNext)
    if (menu->mMenuID == menuID) return menu;
  return nullptr;
}

bool LMenuBar::FindNextMenu(LMenu*& ioMenu) const {
  ioMenu = ioMenu == nullptr ? mFirst : ioMenu->mNext;
  return ioMenu != nullptr;
}

// A null ioMenu starts at the first menu but keeps the caller's ioIndex; moving on to a further
// menu resets it to 0. At the end ioMenu is null again.
bool LMenuBar::FindNextCommand(SInt16& ioIndex, LMenu*& ioMenu, CommandT& outCommand) const {
  if (ioMenu == nullptr && !FindNextMenu(ioMenu)) return false;
  while (!ioMenu->FindNextCommand(ioIndex, outCommand)) {
    if (!FindNextMenu(ioMenu)) return false;
    ioIndex = 0;
  }
  return true;
}

void LMenuBar::UpdateMenus() {
  for (LMenu* menu = mFirst; menu != nullptr; menu = menu->mNext) {
    menu->mHasEnabledItem = false;
    SInt16 index = 0;
    CommandT id;
    while (menu->FindNextCommand(index, id)) {
      const SInt16 item = index;  // FindNextCommand left the index on the item's number
      // An item without an id is asked about by its place: menu 2, item 3 gives -(2 * 65536 + 3) =
      // -131075.
      const CommandT command = id == -1 ? menu->SyntheticCommand(item) : MapMenuItemCommand(id);
      Boolean enabled = false, usesMark = false;
      UInt16 mark = 0;
      Str255 name;
      name[0] = 0;
      // Without a target, enabled stays false and the item is greyed. Mark and text change only
      // when the commander supplies them.
      LCommander* target = LCommander::GetTarget();
      if (target != nullptr) target->ProcessCommandStatus(command, enabled, usesMark, mark, name);
      if (usesMark) menu->SetItemMark(item, mark != 0);
      if (name[0] != 0) menu->SetItemText(item, name);
      if (enabled) {
        menu->EnableItem(item);
        menu->mHasEnabledItem = true;
      } else {
        menu->DisableItem(item);
      }
    }
  }
  // A menu whose enabled items lie in its submenus (a menu of submenus only) stays open: the
  // flag goes up to every menu above such a submenu.
  for (bool raised = true; raised;) {
    // Repeats until a pass raises nothing, so the result does not depend on list order. It ends
    // because flags are only set here, never cleared.
    raised = false;
    for (LMenu* menu = mFirst; menu != nullptr; menu = menu->mNext) {
      if (!menu->mHasEnabledItem || menu->mParent == nullptr) continue;
      for (LMenu* parent = mFirst; parent != nullptr; parent = parent->mNext)
        if (parent->mNative == menu->mParent && !parent->mHasEnabledItem) {
          parent->mHasEnabledItem = true;
          raised = true;
        }
    }
  }
  for (LMenu* menu = mFirst; menu != nullptr; menu = menu->mNext) {
    Boolean ownEnabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name;
    name[0] = 0;
    if (LCommander* target = LCommander::GetTarget())
      target->ProcessCommandStatus(menu->SyntheticCommand(0), ownEnabled, usesMark, mark, name);
    // This also greys the submenu items that FindNextCommand enabled unasked, unless the commander
    // enables the menu itself through its item 0 command.
    if (!menu->mHasEnabledItem && !ownEnabled) menu->DisableItem(0);
  }
  LCommander::SetUpdateCommandStatus(false);
}
