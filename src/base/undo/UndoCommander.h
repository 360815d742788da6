// How undoable steps reach the one UndoStack, and how the Edit menu drives it.
//
//   PostUndoAction(a)             from the target up the commander chain to the
//   first
//                                 CUndoCommander (else the fallback lent up
//                                 the chain: the project document)
//   CUndoCommander::PostAction    msg_PostUndoAction to its commander's
//   attachments; the
//                                 CUndoStackAttachment there pushes the action.
//                                 With none, the next CUndoCommander up; with
//                                 none at all, the step is performed and
//                                 deleted: it happened, but cannot be undone.
//
// The attachment also answers the Undo command (a toggle: redo everything
// undone, else undo one step or everything the last redo-all brought back),
// Undo Step and Redo Step, their menu status and texts, and class-library
// actions posted with msg_PostAction, which it wraps.
//
// A null action posted by either message is taken and changes nothing: the
// history stays.
#pragma once

#include <memory>
#include <string>

#include "base/undo/UndoAction.h"
#include "base/undo/UndoStack.h"
#include "platform/classlib/LAction.h"
#include "platform/classlib/LAttachment.h"
#include "platform/classlib/LCommander.h"

enum : CommandT {
  cmd_Undo = 111,
  cmd_UndoStep = 'undS',
  cmd_RedoStep = 'rdoS',
};

enum : MessageT {
  msg_PostUndoAction = 51013,  // argument: the UndoAction, or null
};

// Message strings of the Edit menu's texts.
enum : SInt32 {
  kMsgUndo = 1051,
  kMsgRedo = 1052,
  kMsgCantUndo = 1053,
  kMsgRedoAllSteps = 1054,
};

// A mix-in beside LCommander: this commander accepts undo actions.
class CUndoCommander {
 public:
  // 'nilP' for a null commander.
  explicit CUndoCommander(LCommander* commander);
  CUndoCommander(const CUndoCommander&) = delete;
  CUndoCommander& operator=(const CUndoCommander&) = delete;
  virtual ~CUndoCommander();

  virtual LCommander* GetCommander() const { return mCommander; }
  virtual void SetCommander(LCommander* commander);
  // Takes the action (see above). When it is performed without undo and its
  // Redo throws, it is deleted before the exception goes on.
  virtual void PostAction(UndoAction* action);

 private:
  LCommander* mCommander;
};

// Where undo actions go when the target chain holds no undo commander (the
// target is a palette or the application): lent up the commander chain; the
// application lends one that answers the open project's document.
class UndoFallback {
 public:
  virtual ~UndoFallback() = default;
  // Null while there is none.
  virtual CUndoCommander* GetUndoCommander() = 0;
};

// The undo commander an action posted now goes to: the nearest on the target
// chain, else the fallback lent up it; null for none.
CUndoCommander* FindUndoCommander();

// Hands the action to FindUndoCommander's and answers it; LException -1 when
// there is none (the action then stays the caller's).
CUndoCommander* PostUndoAction(UndoAction* action);

class CUndoStackAttachment : public LAttachment {
 public:
  CUndoStackAttachment();

  virtual UInt32 GetUndoDepth() const { return mStack.GetMaxDepth(); }
  virtual void SetUndoDepth(UInt32 depth) { mStack.SetMaxDepth(depth); }
  virtual void FindCommandStatus(SCommandStatus* status);
  // "Redo " / "Undo " + the step's description + "\tCtrl+Z", as a
  // length-prefixed string cut at 255 characters: both name Ctrl+Z because the
  // Undo command toggles between them.
  virtual void GetRedoMenuText(Str255 out) const;
  virtual void GetUndoMenuText(Str255 out) const;
  virtual void PostAction(UndoAction* action) { mStack.PushAction(action); }

  UndoStack& GetStack() { return mStack; }

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  void MakeMenuText(SInt32 wordNumber, const std::string& description, Str255 out) const;

  UndoStack mStack;
};

// A class-library action on the undo stack.
class WrappedPowerPlantAction : public UndoAction {
 public:
  static constexpr OSType kTypeCode = 'ppAC';

  // 'nilP' for a null action; takes ownership.
  explicit WrappedPowerPlantAction(LAction* action);
  ~WrappedPowerPlantAction() override;

  OSType GetTypeCode() const override { return kTypeCode; }
  bool CanRedo() const override { return mAction->CanRedo(); }
  bool CanUndo() const override { return mAction->CanUndo(); }
  // False, so that posting calls Redo; the wrapped action's own Redo then does
  // nothing when it was made as already done.
  bool IsAlreadyDone() const override { return false; }
  void Redo() override { mAction->Redo(); }
  void Undo() override { mAction->Undo(); }
  // The undo text without its first five characters ("Undo "); empty when
  // shorter.
  void GetDescription(std::string& out) const override;

  // Never stored: each throws LException -1 (Write after writing the version).
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  LAction* GetAction() const { return mAction.get(); }

 private:
  std::unique_ptr<LAction> mAction;
};
