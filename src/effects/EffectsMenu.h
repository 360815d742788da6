// The Effects menu of the menu bar as the scan's adder fills it: one submenu per category appended
// to the menu that holds "Repeat Effect", each installed in the menu bar so the menu-enabling pass
// and command lookup see its items.
#pragma once

#include "effects/EffectKinds.h"
#include "platform/classlib/LMenuBar.h"

enum : CommandT { kRepeatEffectCommand = 13410 };

class MenuBarEffectsMenu : public EffectsMenuBuilder {
 public:
  MenuBarEffectsMenu(LMenuBar& bar, LMenu& effects) : mBar(bar), mEffects(effects) {}

  void AppendSubmenu(const std::string& title) override;
  void AppendItem(const std::string& title, SInt32 command) override;

 private:
  LMenuBar& mBar;
  LMenu& mEffects;
  LMenu* mLast = nullptr;  // the submenu made last; the bar owns it
};

// The installed menu with the "Repeat Effect" item, or null.
LMenu* FindEffectsMenu(const LMenuBar& bar);
