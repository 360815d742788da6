/*
 * Routes undo actions to a commander whose attachment keeps them on a stack, and runs the undo and
 * redo commands from that stack. A posted action is offered to the commander's own attachments,
 * then to the undo commanders above it; if nothing takes it, it is performed once and deleted. The
 * attachment reports through its execute-host flag whether a message is used up or goes on to the
 * host.
 */
#include "base/undo/UndoCommander.h"

#include <cstring>
#include <new>

#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

CUndoCommander::CUndoCommander(LCommander* commander) : mCommander(commander) {
  ThrowIfNil(commander);
}

CUndoCommander::~CUndoCommander() = default;

void CUndoCommander::SetCommander(LCommander* commander) {
  ThrowIfNil(commander);
  mCommander = commander;
}

void CUndoCommander::PostAction(UndoAction* action) {
  LCommander::SetUpdateCommandStatus(true);
  // False means an attachment took the message and the action with it, so the pointer is not
  // touched again here.
  if (!mCommander->ExecuteAttachments(msg_PostUndoAction, action)) return;
  for (LCommander* c = mCommander->GetSuperCommander(); c != nullptr; c = c->GetSuperCommander()) {
    if (auto* undoCommander = dynamic_cast<CUndoCommander*>(c)) {
      undoCommander->PostAction(action);
      return;
    }
  }
  if (action == nullptr) return;
  // Owned before Redo runs, so the action is deleted even when Redo throws.
  std::unique_ptr<UndoAction> owned(action);
  owned->Redo();
}

// The chain from the target upwards wins; the fallback service is asked only when no commander in
// it qualifies. Without a target the result is null.
CUndoCommander* FindUndoCommander() {
  LCommander* target = LCommander::GetTarget();
  for (LCommander* c = target; c != nullptr; c = c->GetSuperCommander())
    if (auto* taker = dynamic_cast<CUndoCommander*>(c)) return taker;
  UndoFallback* fallback = target != nullptr ? target->FindService<UndoFallback>() : nullptr;
  return fallback != nullptr ? fallback->GetUndoCommander() : nullptr;
}

CUndoCommander* PostUndoAction(UndoAction* action) {
  CUndoCommander* taker = FindUndoCommander();
  // Thrown before the action is handed on, so it still belongs to the caller.
  if (taker == nullptr) ThrowLException(kGenericError, "undo: no commander takes undo actions");
  taker->PostAction(action);
  return taker;
}

CUndoStackAttachment::CUndoStackAttachment() : LAttachment(msg_AnyMessage, true) {}

void CUndoStackAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  // The flag outlasts a call: without this reset, one used-up message would keep later ones from
  // the host.
  SetExecuteHost(true);
  switch (message) {
    case msg_PostUndoAction:
      if (ioParam != nullptr) mStack.PushAction(static_cast<UndoAction*>(ioParam));
      SetExecuteHost(false);
      break;
    case msg_PostAction:
      if (ioParam != nullptr) {
        auto* lAction = static_cast<LAction*>(ioParam);
        std::unique_ptr<WrappedPowerPlantAction> wrapped(new (std::nothrow)
                                                             WrappedPowerPlantAction(lAction));
        if (!wrapped) ThrowLException(kNilPointerError);
        // Released only once the push has returned; if the push throws, the wrapper is deleted
        // here.
        mStack.PushAction(wrapped.get());
        wrapped.release();
      }
      SetExecuteHost(false);
      break;
    case msg_CommandStatus:
      FindCommandStatus(static_cast<SCommandStatus*>(ioParam));
      break;
    case cmd_Undo:
      // Redo goes first, which makes this command a toggle: after three steps have been undone,
      // the next call redoes all three instead of undoing a fourth.
      if (mStack.CanRedo()) {
        mStack.RedoAll();
        SetExecuteHost(false);
      } else if (mStack.CanUndo()) {
        if (mStack.CanUndoToMark()) {
          mStack.UndoToMark();
        } else {
          mStack.Undo();
        }
        SetExecuteHost(false);
      }
      break;
    case cmd_UndoStep:
      if (mStack.CanUndo()) {
        mStack.Undo();
        SetExecuteHost(false);
      }
      break;
    case cmd_RedoStep:
      if (mStack.CanRedo()) {
        mStack.Redo();
        SetExecuteHost(false);
      }
      break;
    default:
      break;
  }
}

// The undo branch tests redo before undo, as ExecuteSelf does, so the menu text names what the
// command will really do. Claiming the status even for a disabled item keeps the host from
// answering it too.
void CUndoStackAttachment::FindCommandStatus(SCommandStatus* status) {
  if (status == nullptr) return;
  switch (status->command) {
    case cmd_Undo:
      SetExecuteHost(false);
      *status->enabled = false;
      if (mStack.CanRedoSeveral()) {
        *status->enabled = true;
        PStrCopy(status->name, GetAppString(kMsgRedoAllSteps));
      } else if (mStack.CanRedo()) {
        *status->enabled = true;
        GetRedoMenuText(status->name);
      } else if (mStack.CanUndo()) {
        *status->enabled = true;
        GetUndoMenuText(status->name);
      } else {
        PStrCopy(status->name, GetAppString(kMsgCantUndo));
      }
      break;
    case cmd_UndoStep:
      SetExecuteHost(false);
      *status->enabled = mStack.CanUndo();
      break;
    case cmd_RedoStep:
      SetExecuteHost(false);
      *status->enabled = mStack.CanRedo();
      break;
    default:
      break;
  }
}

// If the word reads "Undo" and the description is "Move", the item becomes "Undo Move", a tab and
// "Ctrl+Z". Redo shows the same shortcut because the same command performs it.
void CUndoStackAttachment::MakeMenuText(SInt32 wordNumber, const std::string& description,
                                        Str255 out) const {
  std::string text = PStrToStdString(GetAppString(wordNumber));
  text += ' ';
  text += description;
  text += "\tCtrl+Z";
  StdStringToPStr(text, out);
}

void CUndoStackAttachment::GetRedoMenuText(Str255 out) const {
  std::string description;
  mStack.GetRedoDescription(description);
  MakeMenuText(kMsgRedo, description, out);
}

void CUndoStackAttachment::GetUndoMenuText(Str255 out) const {
  std::string description;
  mStack.GetUndoDescription(description);
  MakeMenuText(kMsgUndo, description, out);
}

WrappedPowerPlantAction::WrappedPowerPlantAction(LAction* action) : mAction(action) {
  ThrowIfNil(action);
}

WrappedPowerPlantAction::~WrappedPowerPlantAction() = default;

void WrappedPowerPlantAction::GetDescription(std::string& out) const {
  Str255 redoText, undoText;
  mAction->GetDescription(redoText, undoText);
  std::string undo(reinterpret_cast<const char*>(undoText + 1), undoText[0]);
  undo = undo.substr(0, undo.find('\0'));  // as a zero-terminated string
  // Drops a five-character lead such as "Undo ", since MakeMenuText puts its own word in front:
  // "Undo Typing" gives "Typing", while the bare "Undo", four characters long, gives an empty
  // description.
  out = undo.size() < 5 ? std::string() : undo.substr(5);
}

void WrappedPowerPlantAction::Write(LStream& stream, StreamWriter&) const {
  stream.WriteUInt32(1);
  ThrowLException(kGenericError, "undo: a class-library action cannot be written");
}

// Throws where a plain UndoAction would quietly store no fields.
void WrappedPowerPlantAction::WriteData(LStream&, StreamWriter&) const {
  ThrowLException(kGenericError, "undo: a class-library action cannot be written");
}

void WrappedPowerPlantAction::ReadData(LStream&, UInt32, StreamReader&) {
  ThrowLException(kGenericError, "undo: a class-library action cannot be read");
}
