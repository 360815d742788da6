#include "effects/EffectKinds.h"

EffectKinds& GetEffectKinds() {
  static EffectKinds kinds;
  return kinds;
}

bool EffectKinds::IsEffectCommand(SInt32 command) const {
  const SInt64 index = SInt64(kFirstEffectCommand) - command;
  return index >= 0 && index < SInt64(list.size());
}

const AEEffectKind* EffectKinds::KindOfCommand(SInt32 command) const {
  return IsEffectCommand(command) ? list[size_t(SInt64(kFirstEffectCommand) - command)].get()
                                  : nullptr;
}

void EffectKinds::GetEffectMatchName(SInt32 command, std::string& out) const {
  if (const AEEffectKind* kind = KindOfCommand(command)) out = kind->GetMatchName();
}

SInt32 EffectKinds::FindEffectCommand(const std::string& matchName) const {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->GetMatchName() == matchName) return kFirstEffectCommand - SInt32(i);
  return 0;
}

AEEffectKind* EffectKinds::FindEffectKind(const std::string& matchName) const {
  auto found = byMatchName.find(matchName);
  return found == byMatchName.end() ? nullptr : found->second;
}

std::string MenuTitleText(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

void EffectsMenuAdder::BeginCategory(std::string category) {
  if (category == mNoSubmenu) return;
  mMenu.AppendSubmenu(MenuTitleText(category));
  mHasSubmenu = true;
}

void EffectsMenuAdder::AddEffect(const EffectPlugInRecord& effect) {
  mKinds.list.push_back(std::make_unique<AEEffectKind>(effect));
  AEEffectKind* kind = mKinds.list.back().get();
  mKinds.byMatchName[effect.matchName] = kind;
  // Effects of a category without a submenu, and before any, keep their command but no item.
  if (effect.matchName != mNoItem && mHasSubmenu)
    mMenu.AppendItem(effect.name.substr(0, 255), mNextCommand);
  --mNextCommand;
}
