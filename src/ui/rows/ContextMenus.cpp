/*
 * Turns a context click into one popup and sends the chosen command on. ExecuteSelf passes the
 * click to ShowContextMenu, which has the derived attachment fill mContexts, lets each context add
 * its items to a shared SContextMenu, greys what cannot be carried out and hands the menu to a
 * ContextMenuTracker. The number that comes back is offered to the contexts in the order they were
 * added, and the first to claim it sends it to the commander. mContexts serves one click and is
 * emptied before the command is sent.
 */
#include "ui/rows/ContextMenus.h"

#include <algorithm>

#include "platform/classlib/LWindow.h"

namespace {

constexpr MessageT kClickMessage = 812;

// Positions outside the menu move to its nearest end: with 3 items, 5 becomes 3 and appends, -1
// becomes 0 and inserts first.
SInt32 Clamped(const SContextMenu& menu, SInt32 after) {
  return std::clamp<SInt32>(after, 0, SInt32(menu.items.size()));
}

// Works down through submenus and only turns items off, so one that a context disabled itself
// stays disabled. Command 0 is not asked about, since it marks separators and submenu titles.
template <class Enabled>
void GreyDisabled(SContextMenu& menu, Enabled& enabled) {
  for (SContextMenu::Item& item : menu.items) {
    if (item.submenu != nullptr) GreyDisabled(*item.submenu, enabled);
    if (!item.separator && item.command != 0 && !enabled(item.command)) item.enabled = false;
  }
}

}  // namespace

ContextMenuTracker* FindContextMenuTracker(const LCommander* commander) {
  return commander != nullptr ? commander->FindService<ContextMenuTracker>() : nullptr;
}

ContextMenuTracker* FindContextMenuTracker(const LPane& pane) {
  return FindContextMenuTracker(pane.GetWindow());
}

// ---- MenuContext

void MenuContext::AddCommand(SContextMenu& menu, SInt32 after, CommandT command, const char* text) {
  SContextMenu::Item item;
  item.command = command;
  // Copied into a std::string, so text must not be null.
  item.text = text;
  menu.items.insert(menu.items.begin() + Clamped(menu, after), item);
}

void MenuContext::AddSeparator(SContextMenu& menu, SInt32 after) {
  SContextMenu::Item item;
  item.separator = true;
  menu.items.insert(menu.items.begin() + Clamped(menu, after), item);
}

void MenuContext::AddSubmenu(SContextMenu& menu, SInt32 after,
                             std::shared_ptr<SContextMenu> submenu, const char* title) {
  SContextMenu::Item item;
  item.text = title;
  item.submenu = std::move(submenu);
  menu.items.insert(menu.items.begin() + Clamped(menu, after), item);
}

// Position 1 is items[0]; a position outside the menu is ignored.
void MenuContext::CheckItem(SContextMenu& menu, SInt32 position) {
  if (position >= 1 && position <= CountMenuItems(menu))
    menu.items[size_t(position - 1)].checked = true;
}

void MenuContext::DisableItem(SContextMenu& menu, SInt32 position) {
  if (position >= 1 && position <= CountMenuItems(menu))
    menu.items[size_t(position - 1)].enabled = false;
}

// ---- MenuContextAttachment

MenuContextAttachment::MenuContextAttachment(LCommander* commander)
    : LAttachment(msg_AnyMessage, true), mCommander(commander) {}

MenuContextAttachment::~MenuContextAttachment() = default;

void MenuContextAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  // Set afresh for each message, or a click consumed earlier would keep the host from later ones.
  SetExecuteHost(true);
  if (message == kClickMessage && ioParam != nullptr &&
      ShowContextMenu(*static_cast<const SMouseDownEvent*>(ioParam)))
    SetExecuteHost(false);
}

bool MenuContextAttachment::ShowContextMenu(const SMouseDownEvent& event) {
  if (!IsContextClick(event.macEvent) || !AcceptsContextClick(event.macEvent)) return false;
  BuildContexts(event);
  if (mContexts.empty()) return false;
  SContextMenu popup;
  for (auto& context : mContexts) context->AddItems(popup);
  auto enabled = [this](CommandT command) { return CommandIsEnabled(command); };
  GreyDisabled(popup, enabled);
  // The commander may stand apart from the windows (a player's stand-in for its film's
  // document, a view's own chain of message commanders): then the tracker is the one lent to the
  // view's window, else up the target's chain.
  ContextMenuTracker* tracker = FindContextMenuTracker(mCommander);
  if (tracker == nullptr)
    if (const auto* view = dynamic_cast<const LPane*>(GetOwnerHost()))
      tracker = FindContextMenuTracker(*view);
  if (tracker == nullptr) tracker = FindContextMenuTracker(LCommander::GetTarget());
  const CommandT command =
      tracker != nullptr ? tracker->Track(popup, event.macEvent.where) : CommandT(0);
  // The contexts go whatever happens to the command.
  std::vector<std::unique_ptr<MenuContext>> contexts;
  // Emptied before the command runs, so that a context click during the command starts with no
  // leftovers, while the local list keeps the contexts alive until it is done.
  contexts.swap(mContexts);
  if (command != 0 && mCommander != nullptr)
    for (auto& context : contexts)
      if (context->HandleCommand(*mCommander, command)) break;
  return true;
}

// ---- the bin's and a composition's contexts

void BinContext::AddItems(SContextMenu& menu) {
  AddCommand(menu, CountMenuItems(menu), 102, "New Clip...");
  AddCommand(menu, CountMenuItems(menu), 1285, "Import...");
}

bool BinContext::HandleCommand(LCommander& commander, CommandT command) {
  // The numbers must match those in AddItems: a command that no context claims is dropped.
  if (command != 102 && command != 1285) return false;
  commander.ObeyCommand(command, nullptr);
  return true;
}

void CompContext::AddItems(SContextMenu& menu) {
  AddCommand(menu, CountMenuItems(menu), 7010, "Composite Settings...");
  AddCommand(menu, CountMenuItems(menu), 7060, "Render Composite...");
}

bool CompContext::HandleCommand(LCommander& commander, CommandT command) {
  if (command != 7010 && command != 7060) return false;
  // The composition must still exist here, after the popup has closed.
  commander.ObeyCommand(command, mComposition);
  return true;
}
