// The undo history of the open project: actions oldest first, a current
// position (the last done action, -1 when none is), a mark where the last
// RedoAll started, and a depth limit.
//
// Actions 0..current are done; current+1.. can be redone in order. RedoAll
// leaves the mark at the old current, so that UndoToMark takes back exactly
// what it brought back: that is what lets one key toggle between "everything
// undone" and "everything redone".
//
// Pushing performs the action first (unless it is already done) and only then
// discards the redo tail and trims to the depth: when the action's Redo throws,
// the stack is exactly as it was and the caller still owns the action.
#pragma once

#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

class UndoAction;

class UndoStack {
 public:
  static constexpr UInt32 kDefaultMaxDepth = 100;

  UndoStack() = default;
  UndoStack(const UndoStack&) = delete;
  UndoStack& operator=(const UndoStack&) = delete;
  virtual ~UndoStack();  // deletes every action

  virtual bool CanRedo() const;
  virtual bool CanUndo() const;
  // At least two actions lie above the current one.
  virtual bool CanRedoSeveral() const;
  virtual bool CanUndoToMark() const;
  virtual UInt32 GetMaxDepth() const { return mMaxDepth; }
  // Does not trim: the next push does.
  virtual void SetMaxDepth(UInt32 depth) { mMaxDepth = depth; }

  // Each throws LException -1, changing nothing, when its Can... is false. An
  // action that throws leaves the positions as they were; in RedoAll and
  // UndoToMark the actions already processed stay processed.
  virtual void Redo();
  virtual void Undo();
  virtual void RedoAll();
  virtual void UndoToMark();
  // Takes the action; a null action is ignored.
  virtual void PushAction(UndoAction* action);
  virtual void Clear();

  // `out` stays as it is when there is no such action.
  virtual void GetRedoDescription(std::string& out) const;
  virtual void GetUndoDescription(std::string& out) const;
  virtual SInt32 GetRedoPosition() const { return mCurrent + 1; }
  virtual SInt32 GetUndoPosition() const { return mCurrent; }
  virtual bool IsValidPosition(SInt32 position) const;
  // Deletes the actions from the last down to and including `position`.
  virtual void DeleteFrom(SInt32 position);

  SInt32 CountActions() const { return SInt32(mActions.size()); }
  SInt32 GetMarkPosition() const { return mMark; }
  const UndoAction* GetActionAt(SInt32 position) const;

 private:
  bool IsEmpty() const { return mActions.empty(); }
  void ClearMark() { mMark = SInt32(mActions.size()); }

  std::vector<UndoAction*> mActions;
  SInt32 mCurrent = -1;
  SInt32 mMark = 0;  // the size means no mark
  UInt32 mMaxDepth = kDefaultMaxDepth;
};
