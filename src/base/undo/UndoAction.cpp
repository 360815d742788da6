/*
 * Gives plain actions an empty stored body and lets a group run, add up and delete its
 * sub-actions.
 */
#include "base/undo/UndoAction.h"

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

UndoAction::~UndoAction() = default;

void UndoAction::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

void UndoAction::WriteData(LStream&, StreamWriter&) const {}

void UndoAction::ReadData(LStream&, UInt32, StreamReader&) {}

CompositeUndoAction::~CompositeUndoAction() {
  for (UndoAction* action : mActions) delete action;
}

void CompositeUndoAction::Redo() {
  for (UndoAction* action : mActions) action->Redo();
}

void CompositeUndoAction::Undo() {
  // With A added before B, B is undone first, so A meets the state it left behind.
  for (auto it = mActions.rbegin(); it != mActions.rend(); ++it) (*it)->Undo();
}

UInt32 CompositeUndoAction::GetMemoryCost() const {
  UInt32 sum = 0;
  for (const UndoAction* action : mActions) sum += action->GetMemoryCost();
  return sum;
}

void CompositeUndoAction::AddAction(UndoAction* action) {
  // Refused here because the loops above call through each pointer without a test.
  ThrowIfNil(action);
  mActions.push_back(action);
}
