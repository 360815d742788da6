/*
 * Builds the category submenus under the menu it was given and fills them in order. Each new
 * submenu becomes the target for the items that follow, so a category's submenu must be appended
 * before its items. The lookup finds the parent menu by a command it holds, not by its title.
 */
#include "effects/EffectsMenu.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/classlib/LException.h"

namespace {
// A counted title of at most 255 characters.
void ToTitle(const std::string& text, Str255 out) {
  // The first byte holds the length, so a 300-character title keeps its first 255 characters and
  // out[0] is 255.
  const size_t n = std::min<size_t>(text.size(), 255);
  out[0] = UInt8(n);
  std::memcpy(out + 1, text.data(), n);
}
}  // namespace

void MenuBarEffectsMenu::AppendSubmenu(const std::string& title) {
  MenuBackend* backend = GetMenuBackend();
  if (backend == nullptr) ThrowLException(kNilPointerError);
  MenuRef native = backend->CreatePopup();
  if (native == nullptr) ThrowLException(kNilPointerError);
  Str255 text;
  ToTitle(title, text);
  const SInt16 position = mEffects.CountItems();
  backend->InsertSubMenu(mEffects.GetNativeMenu(), position, text, native);
  auto menu = std::make_unique<LMenu>(native, mEffects.GetNativeMenu(), position, mBar.NewMenuID());
  mBar.InstallMenu(menu.get());
  // Ownership is given up only after InstallMenu returns; a throw before that still deletes the
  // LMenu.
  mLast = menu.release();
}

void MenuBarEffectsMenu::AppendItem(const std::string& title, SInt32 command) {
  // An effect of a category that has no submenu of its own, before any other: nowhere to go.
  if (mLast == nullptr) return;
  Str255 text;
  ToTitle(title, text);
  mLast->InsertItem(text, mLast->CountItems(), command);
}

LMenu* FindEffectsMenu(const LMenuBar& bar) {
  LMenu* menu = nullptr;
  while (bar.FindNextMenu(menu))
    if (menu->IndexFromCommand(kRepeatEffectCommand) != 0) return menu;
  return nullptr;
}
