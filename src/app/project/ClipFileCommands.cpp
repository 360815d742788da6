/*
 * Maps the film window's file command numbers to calls on a clip's bin item; the result tells
 * whether the number was recognised, not whether the save or revert succeeded.
 */
#include "app/project/ClipFileCommands.h"

#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "clip/Clip.h"

bool RunClipFileCommand(BinItem* item, CommandT command) {
  const FSSpec none{};
  switch (command) {
    case 105:
      if (item == nullptr) return true;
      if (item->IsFileSpecified())
        item->DoSave();
      else
        item->DoSaveAs(none);
      return true;
    case 106:
      if (item != nullptr) item->DoSaveAs(none);
      return true;
    case 118:
      if (item != nullptr) item->DoSaveCopyAs(none);
      return true;
    case 107:
      // An item without a file ignores Revert, yet the command still counts as handled.
      if (item != nullptr && item->IsFileSpecified()) item->DoRevert();
      return true;
    default:
      return false;
  }
}

void RunClipFileCommand(const Clip& clip, CommandT command) {
  Project* project = CurrentProject();
  if (project == nullptr) return;
  // A clip without an item gives null here, which the other overload accepts.
  RunClipFileCommand(project->GetRootBin().FindClipItem(clip.GetObjectID()), command);
}
