// The bin table's context menu: a right click on a clip row offers the clip's commands, on a
// composition row the composition's, anywhere else the bin's (ui/rows/ContextMenus.h). The click
// leaves the selection as it is: each context sends its commands with its own object, and items
// whose command the table's chain cannot carry out now show greyed.
#pragma once

#include "clip/Clip.h"
#include "ui/rows/ContextMenus.h"

class CB_RowTable;

enum : CommandT {
  cmd_ContextReplaceFootage = 1280,
  cmd_ContextRevertClip = 1281,
  cmd_ContextClipSettings = 1282,
  cmd_ContextClipProxySettings = 1283,
  cmd_ContextLoadFrames = 1286,
};

// A clip's items: "Load Frames...", "Import...", "Replace Footage...", "Revert Clip..." (only
// while the clip has frames changed since they were saved), a separator, "Clip Settings...",
// "Clip Proxy Settings...". All but "Import..." go with the address of the clip reference.
class ClipContext : public MenuContext {
 public:
  explicit ClipContext(const ClipRef& clip) : mClip(clip) {}
  // 'nilP' when the reference holds no clip.
  void AddItems(SContextMenu& menu) override;
  bool HandleCommand(LCommander& commander, CommandT command) override;

 private:
  ClipRef mClip;
};

class CB_RowTableCMAttachment : public MenuContextAttachment {
 public:
  explicit CB_RowTableCMAttachment(CB_RowTable& table);
  void BuildContexts(const SMouseDownEvent& event) override;
  // The table's command status, up its chain.
  bool CommandIsEnabled(CommandT command) override;

 private:
  CB_RowTable& mTable;
};
