// Context menus: a MenuContextAttachment on a view opens, on a context click (the Control flag,
// which a right-button press sets), one popup built from the contexts that apply to what lies
// under the click; the chosen command goes back to the contexts, and the one it belongs to sends
// it with its object to the view's commander. A context click consumes the click (the host never
// sees it) once the view has any context for it; a plain click passes through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LAttachment.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LPane.h"

// A popup's items, as the contexts build it; positions count from 1.
struct SContextMenu {
  struct Item {
    CommandT command = 0;  // 0 for a separator or a submenu
    std::string text;
    bool separator = false;
    bool checked = false;
    bool enabled = true;  // a disabled item shows greyed and cannot be chosen
    std::shared_ptr<SContextMenu> submenu;
  };
  std::vector<Item> items;
};

// Shows a popup at a global point and answers the chosen command (0: cancelled). The Windows
// platform lends one over TrackPopupMenuEx up the commander chain; without one every popup is
// cancelled.
class ContextMenuTracker {
 public:
  virtual ~ContextMenuTracker() = default;
  virtual CommandT Track(const SContextMenu& menu, Point globalPoint) = 0;
};
// The tracker lent up the commander's chain, or up the chain of the pane's window; null for none.
// An attachment looks up its commander's chain, then its view's window's, then the target's.
ContextMenuTracker* FindContextMenuTracker(const LCommander* commander);
ContextMenuTracker* FindContextMenuTracker(const LPane& pane);
#ifdef _WIN32
// The system's popup menus, owned by the frame window.
std::unique_ptr<ContextMenuTracker> MakeWin32ContextMenuTracker();
#endif

class MenuContext {
 public:
  virtual ~MenuContext() = default;
  virtual void AddItems(SContextMenu& menu) = 0;
  // True when the command was this context's (sent, stop asking).
  virtual bool HandleCommand(LCommander& commander, CommandT command) = 0;

  static SInt32 CountMenuItems(const SContextMenu& menu) { return SInt32(menu.items.size()); }
  // After 1-based position `after`, clamped to the menu's size.
  static void AddCommand(SContextMenu& menu, SInt32 after, CommandT command, const char* text);
  static void AddSeparator(SContextMenu& menu, SInt32 after);
  static void AddSubmenu(SContextMenu& menu, SInt32 after, std::shared_ptr<SContextMenu> submenu,
                         const char* title);
  static void CheckItem(SContextMenu& menu, SInt32 position);
  static void DisableItem(SContextMenu& menu, SInt32 position);
};

class MenuContextAttachment : public LAttachment {
 public:
  explicit MenuContextAttachment(LCommander* commander);
  ~MenuContextAttachment() override;

  virtual bool IsContextClick(const EventRecord& event) const {
    return (event.modifiers & controlKey) != 0;
  }
  virtual bool AcceptsContextClick(const EventRecord&) const { return true; }
  // Whether an item's command can be carried out now; the others show greyed. Here every one.
  virtual bool CommandIsEnabled(CommandT) { return true; }
  // Appends the contexts for the clicked point.
  virtual void BuildContexts(const SMouseDownEvent& event) = 0;
  // True when a popup was shown (the click is consumed), also when it was cancelled.
  bool ShowContextMenu(const SMouseDownEvent& event);

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;
  void AddContext(std::unique_ptr<MenuContext> context) { mContexts.push_back(std::move(context)); }

 private:
  LCommander* mCommander;
  std::vector<std::unique_ptr<MenuContext>> mContexts;
};

// The bin's own items: "New Clip..." (102) and "Import..." (1285), sent without an object.
class BinContext : public MenuContext {
 public:
  void AddItems(SContextMenu& menu) override;
  bool HandleCommand(LCommander& commander, CommandT command) override;
};

// A composition's: "Composite Settings..." (7010) and "Render Composite..." (7060), sent with the
// composition, so that they act on this one among several.
class CompContext : public MenuContext {
 public:
  explicit CompContext(void* composition) : mComposition(composition) {}
  void AddItems(SContextMenu& menu) override;
  bool HandleCommand(LCommander& commander, CommandT command) override;

 private:
  void* mComposition;  // not owned
};
