/*
 * Keeps done and undone actions in one vector and moves mCurrent over it, calling Redo or Undo on
 * the actions it passes. The stack owns the actions and deletes them itself. Positions change only
 * after the action's call has returned. Undo, UndoToMark and PushAction clear the mark, so it
 * holds only straight after RedoAll.
 */
#include "base/undo/UndoStack.h"

#include "base/undo/UndoAction.h"
#include "platform/classlib/LException.h"

UndoStack::~UndoStack() { DeleteFrom(0); }

bool UndoStack::CanRedo() const {
  // Only the next action is asked; later ones in the tail are not.
  return !IsEmpty() && IsValidPosition(mCurrent + 1) && mActions[size_t(mCurrent + 1)]->CanRedo();
}

bool UndoStack::CanUndo() const {
  return !IsEmpty() && IsValidPosition(mCurrent) && mActions[size_t(mCurrent)]->CanUndo();
}

bool UndoStack::CanRedoSeveral() const {
  return !IsEmpty() && mCurrent + 2 < SInt32(mActions.size());
}

bool UndoStack::CanUndoToMark() const { return CanUndo() && mMark >= -1 && mMark < mCurrent; }

void UndoStack::Redo() {
  if (!CanRedo()) ThrowLException(kGenericError, "undo: nothing to redo");
  mActions[size_t(mCurrent + 1)]->Redo();
  mCurrent += 1;
}

void UndoStack::Undo() {
  if (!CanUndo()) ThrowLException(kGenericError, "undo: nothing to undo");
  mActions[size_t(mCurrent)]->Undo();
  mCurrent -= 1;
  ClearMark();
}

void UndoStack::RedoAll() {
  if (!CanRedo()) ThrowLException(kGenericError, "undo: nothing to redo");
  SInt32 last = SInt32(mActions.size()) - 1;
  // With three actions and mCurrent -1, this redoes 0, 1 and 2, then leaves mMark -1 and mCurrent
  // 2. UndoToMark then undoes 2, 1 and 0, last first.
  for (SInt32 p = mCurrent + 1; p <= last; ++p) mActions[size_t(p)]->Redo();
  mMark = mCurrent;
  mCurrent = last;
}

void UndoStack::UndoToMark() {
  if (!CanUndoToMark()) ThrowLException(kGenericError, "undo: no mark to undo to");
  for (SInt32 p = mCurrent; p > mMark; --p) mActions[size_t(p)]->Undo();
  mCurrent = mMark;
  ClearMark();
}

void UndoStack::PushAction(UndoAction* action) {
  if (action == nullptr) return;
  // Asked before Redo runs, because Redo may change what the answer depends on.
  bool discardTail = CanRedo();
  if (!action->IsAlreadyDone()) action->Redo();
  if (discardTail) DeleteFrom(mCurrent + 1);
  mActions.push_back(action);
  if (mActions.size() > mMaxDepth) {
    size_t surplus = mActions.size() - mMaxDepth;
    // The oldest actions go first: with 101 actions and a depth of 100, action 0 is deleted.
    for (size_t i = 0; i < surplus; ++i) delete mActions[i];
    mActions.erase(mActions.begin(), mActions.begin() + ptrdiff_t(surplus));
  }
  mCurrent = SInt32(mActions.size()) - 1;
  ClearMark();
}

void UndoStack::Clear() {
  if (IsEmpty()) return;
  DeleteFrom(0);
}

void UndoStack::GetRedoDescription(std::string& out) const {
  if (IsValidPosition(GetRedoPosition())) mActions[size_t(GetRedoPosition())]->GetDescription(out);
}

void UndoStack::GetUndoDescription(std::string& out) const {
  if (IsValidPosition(GetUndoPosition())) mActions[size_t(GetUndoPosition())]->GetDescription(out);
}

bool UndoStack::IsValidPosition(SInt32 position) const {
  return position >= 0 && position < SInt32(mActions.size());
}

void UndoStack::DeleteFrom(SInt32 position) {
  if (position < 0) position = 0;
  while (SInt32(mActions.size()) > position) {
    UndoAction* action = mActions.back();
    mActions.pop_back();
    delete action;
  }
  // Pulls the current position back onto the last action left, or to -1 when none is.
  if (mCurrent >= SInt32(mActions.size())) mCurrent = SInt32(mActions.size()) - 1;
  if (mMark > SInt32(mActions.size())) ClearMark();
}

const UndoAction* UndoStack::GetActionAt(SInt32 position) const {
  return IsValidPosition(position) ? mActions[size_t(position)] : nullptr;
}
