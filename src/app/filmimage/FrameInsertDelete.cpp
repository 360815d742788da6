/*
 * Carries out the insert-frames and delete-frames commands on a canvas's clip. Each asks its
 * dialog first, then checks the answer against the clip's limits, and only then builds a
 * ClipFramesAction and hands it to Post, so a cancelled or refused command changes nothing.
 */
#include "app/filmimage/FrameInsertDelete.h"

#include <algorithm>

#include "app/shell/SmallDialogs.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "clip/ClipFramesAction.h"
#include "platform/classlib/LException.h"
#include "viewers/clip/ClipView.h"

namespace {

void RefuseWith(const std::string& what, const std::string& why) {
  Str255 text;
  StdStringToPStr(what + ": " + why + ".", text);
  ShowWarningBox(text);
}

void Post(ClipFramesAction* action) {
  // The action is applied and deleted here only when there is no undo commander; otherwise the
  // pointer goes to PostUndoAction and is not touched again.
  if (FindUndoCommander() == nullptr) {
    // No history to keep it in: the change is made and stays.
    action->Redo();
    delete action;
    return;
  }
  PostUndoAction(action);
}

}  // namespace

bool ObeyFrameInsertDeleteCommand(FilmClass& canvas, CommandT command) {
  // False means the command is not one of these two; a cancel or a refusal still returns true, as
  // handled.
  if (command != cmd_InsertFrames && command != cmd_DeleteFrames) return false;
  Clip& clip = canvas.GetClip();
  const bool insert = command == cmd_InsertFrames;
  const char* what = insert ? "Could not insert frames" : "Could not delete frames";
  const ClipFrameRange& frames = clip.GetFrameRange();
  const SInt32 start = canvas.GetCurrentFrame();
  if (insert) {
    SInt32 count = 1;
    if (!RunInsertFramesDialog(count)) return true;
    // Both ends are inclusive, hence the + 1; widening to SInt64 first keeps the sum from
    // overflowing.
    if (SInt64(frames.last) - frames.first + 1 + count > Clip::kMaxFrames) {
      RefuseWith(what, "a clip holds " + std::to_string(Clip::kMaxFrames) + " frames at most");
      return true;
    }
    Post(ClipFramesAction::Insert(clip, start, count));
  } else {
    SInt32 end = start;
    if (!RunDeleteFramesDialog(start, end)) return true;
    // The end may lie before the current frame: start 10 and end 4 delete 4 to 10.
    const SInt32 first = std::min(start, frames.Clamp(end));
    const SInt32 last = std::max(start, frames.Clamp(end));
    if (first == frames.first && last == frames.last) {
      RefuseWith(what, "frames " + std::to_string(first) + " to " + std::to_string(last) +
                           " are all the clip's frames, and one at least stays");
      return true;
    }
    Post(ClipFramesAction::Delete(clip, first, last));
  }
  return true;
}
