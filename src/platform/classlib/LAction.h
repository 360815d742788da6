// The class library's undoable step. An action knows whether it is done; Redo
// performs it (its first performance too) when CanRedo allows and marks it
// done, Undo reverses it when CanUndo allows and marks it not done. Its texts
// come from two string lists: item `index` of list `id` is the redo text ("Redo
// Cut"), item `index` of list `id` + 1 the undo text ("Undo Cut").
#pragma once

#include "platform/toolbox/MacTypes.h"

class LAction {
 public:
  // alreadyDone: the change was made before the action was posted.
  explicit LAction(ResID stringListID = 0, SInt16 stringIndex = 0, bool alreadyDone = false);
  LAction(const LAction&) = delete;
  LAction& operator=(const LAction&) = delete;
  virtual ~LAction();

  // Called once the action leaves the undo scheme for good (replaced or
  // dropped), before it is deleted; the place to let go of what only undo
  // needed.
  virtual void Finalize();

  virtual void Redo();
  virtual void Undo();
  virtual bool CanRedo() const { return !mIsDone; }
  virtual bool CanUndo() const { return mIsDone; }
  // Empty strings when the action names no string list.
  virtual void GetDescription(Str255 outRedoString, Str255 outUndoString) const;

  bool IsDone() const { return mIsDone; }
  ResID GetStringListID() const { return mStringListID; }
  SInt16 GetStringIndex() const { return mStringIndex; }

 protected:
  virtual void RedoSelf() {}
  virtual void UndoSelf() {}

 private:
  ResID mStringListID;
  SInt16 mStringIndex;
  bool mIsDone;
};
