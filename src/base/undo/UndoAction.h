// One undoable step, and a group of steps that counts as one.
//
// Redo performs the step (its first performance too, unless IsAlreadyDone says
// the change was made before posting); Undo reverses it. Actions keep object
// ids or clip references, never raw pointers to model objects, and find their
// objects again each time they run. They are StreamableObjects only so that
// they share the class registry's tags: they are never stored.
#pragma once

#include <string>
#include <vector>

#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"

class UndoAction : public StreamableObject {
 public:
  static constexpr OSType kDefaultTypeCode = 'unAC';
  static constexpr UInt32 kNoMemoryCost = 0xFFFFFFFF;

  ~UndoAction() override;

  OSType GetStreamTag() const override { return GetTypeCode(); }
  // The version 1 alone; nothing is read.
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  virtual OSType GetTypeCode() const { return kDefaultTypeCode; }
  virtual bool CanRedo() const = 0;
  virtual bool CanUndo() const = 0;
  virtual bool IsAlreadyDone() const = 0;
  virtual void Redo() = 0;
  virtual void Undo() = 0;
  // The step's name as the Edit menu shows it after "Undo" and "Redo".
  virtual void GetDescription(std::string& out) const = 0;
  // Bytes of snapshot data held; kNoMemoryCost when the action gives no size.
  virtual UInt32 GetMemoryCost() const { return kNoMemoryCost; }

 protected:
  UndoAction() = default;
};

// Sub-actions redo in the order they were added and undo in reverse.
class CompositeUndoAction : public UndoAction {
 public:
  static constexpr OSType kTypeCode = 'cmAC';

  CompositeUndoAction() = default;
  CompositeUndoAction(const CompositeUndoAction&) = delete;
  CompositeUndoAction& operator=(const CompositeUndoAction&) = delete;
  ~CompositeUndoAction() override;  // deletes the sub-actions in order

  OSType GetTypeCode() const override { return kTypeCode; }
  bool CanRedo() const override { return true; }
  bool CanUndo() const override { return true; }
  bool IsAlreadyDone() const override { return false; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = mDescription; }
  // The sum of the sub-actions' costs; 0 for an empty group.
  UInt32 GetMemoryCost() const override;

  virtual void SetDescription(const std::string& description) { mDescription = description; }
  // The group owns the action from now on; it is not performed here.
  virtual void AddAction(UndoAction* action);
  virtual SInt32 GetActionCount() const { return SInt32(mActions.size()); }

 private:
  std::string mDescription;
  std::vector<UndoAction*> mActions;
};
