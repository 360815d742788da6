/*
 * Wraps the subclass hooks RedoSelf and UndoSelf in the done flag, so that with the default tests
 * the two strictly alternate.
 */
#include "platform/classlib/LAction.h"

#include "platform/toolbox/Resources.h"

LAction::LAction(ResID stringListID, SInt16 stringIndex, bool alreadyDone)
    : mStringListID(stringListID), mStringIndex(stringIndex), mIsDone(alreadyDone) {}

LAction::~LAction() = default;

void LAction::Finalize() {}

void LAction::Redo() {
  if (!CanRedo()) return;
  RedoSelf();
  // Set only after RedoSelf returns: a step that throws still counts as not done.
  mIsDone = true;
}

void LAction::Undo() {
  if (!CanUndo()) return;
  UndoSelf();
  mIsDone = false;
}

void LAction::GetDescription(Str255 outRedoString, Str255 outUndoString) const {
  outRedoString[0] = 0;
  outUndoString[0] = 0;
  if (mStringListID == 0) return;
  GetIndString(outRedoString, mStringListID, mStringIndex);
  GetIndString(outUndoString, ResID(mStringListID + 1), mStringIndex);
}
