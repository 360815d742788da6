// Effect kinds: the program's lasting description of each effect plug-in found at start-up, in
// the order they were made. A kind's place in the list is its Effects-menu command (-20000 for
// the first, then down by one); its match name is how saved actions find it again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/PlugInScan.h"

class AEEffectKind {
 public:
  explicit AEEffectKind(const EffectPlugInRecord& r)
      : mName(r.name), mMatchName(r.matchName), mSpec(r.spec), mEntryPoint(r.entryPoint) {}
  virtual ~AEEffectKind() = default;

  const std::string& GetName() const { return mName; }
  const std::string& GetMatchName() const { return mMatchName; }
  const FSSpec& GetSpec() const { return mSpec; }
  const std::string& GetEntryPoint() const { return mEntryPoint; }

 private:
  std::string mName, mMatchName;
  FSSpec mSpec;
  std::string mEntryPoint;
};

enum : SInt32 { kFirstEffectCommand = -20000 };

// The kinds of this run, and the later kind of each match name.
struct EffectKinds {
  std::vector<std::unique_ptr<AEEffectKind>> list;
  std::map<std::string, AEEffectKind*> byMatchName;

  bool IsEffectCommand(SInt32 command) const;
  // The kind's match name; `out` unchanged for a number that is no effect command.
  void GetEffectMatchName(SInt32 command, std::string& out) const;
  // The command of the first kind with the match name, or 0.
  SInt32 FindEffectCommand(const std::string& matchName) const;
  AEEffectKind* FindEffectKind(const std::string& matchName) const;
  const AEEffectKind* KindOfCommand(SInt32 command) const;
};
EffectKinds& GetEffectKinds();

// Where the adder puts the menu: one submenu per category at the end of the Effects menu, items
// in the submenu made last.
class EffectsMenuBuilder {
 public:
  virtual ~EffectsMenuBuilder() = default;
  virtual void AppendSubmenu(const std::string& title) = 0;
  virtual void AppendItem(const std::string& title, SInt32 command) = 0;
};

// Makes the kinds and the menu from the scan. The category without a submenu ("Geometrics") and
// the effect without an item ("viGeoProperties") are the program's message texts.
class EffectsMenuAdder : public PlugInAdder {
 public:
  EffectsMenuAdder(EffectsMenuBuilder& menu, EffectKinds& kinds, std::string noSubmenuCategory,
                   std::string noItemMatchName)
      : mMenu(menu),
        mKinds(kinds),
        mNoSubmenu(std::move(noSubmenuCategory)),
        mNoItem(std::move(noItemMatchName)) {}

  void BeginCategory(std::string category) override;
  void AddEffect(const EffectPlugInRecord& effect) override;

 private:
  EffectsMenuBuilder& mMenu;
  EffectKinds& mKinds;
  std::string mNoSubmenu, mNoItem;
  bool mHasSubmenu = false;
  SInt32 mNextCommand = kFirstEffectCommand;
};

// A menu title shows "&" as written only when it is doubled.
std::string MenuTitleText(const std::string& text);
