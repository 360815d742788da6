/*
 * Hands out a dialog's messages one round at a time: ListenToMessage stores what a control sends,
 * and the DoDialog calls return it and clear the slot. There is one slot, so a later message
 * replaces one not yet taken. The script queue is shared by all handlers and comes first; while it
 * holds anything, no events are processed.
 */
#include "platform/classlib/StDialogHandler.h"

#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/ViewBackend.h"
#include "platform/toolbox/Clock.h"

namespace {
constexpr int kMaxEventsPerPass = 500;

std::deque<MessageT>& Script() {
  static std::deque<MessageT> queue;
  return queue;
}
}  // namespace

StDialogHandler::StDialogHandler(ResID dialogID, LCommander* superCommander) {
  LWindow* window = UReanimator::ReadWindow(dialogID, superCommander);
  mDialog = dynamic_cast<LDialogBox*>(window);
  if (mDialog == nullptr) {
    // A constructor that throws never gets its destructor run, so the window is deleted here.
    delete window;
    ThrowLException(kAssertFailedError);
  }
  mDialog->AddListener(this);
  mDialog->Show();
}

StDialogHandler::~StDialogHandler() { delete mDialog; }

MessageT StDialogHandler::DoDialog() {
  if (!Script().empty()) {
    const MessageT scripted = Script().front();
    Script().pop_front();
    return scripted;
  }
  // A control may have spoken since the last round (a message sent straight to the dialog).
  if (mMessage == msg_Nothing)
    if (ViewBackend* backend = mDialog->GetWindowBackend()) backend->ProcessOneEvent();
  const MessageT message = mMessage;
  mMessage = msg_Nothing;
  return message;
}

MessageT StDialogHandler::DoDialogPending(UInt32 milliseconds) {
  if (!Script().empty()) return DoDialog();
  // The count bound holds against a clock that does not move.
  if (mMessage == msg_Nothing)
    if (ViewBackend* backend = mDialog->GetWindowBackend()) {
      // The time is checked after an event, so one is tried even with a limit of 0. The unsigned
      // difference stays right when the counter wraps.
      const UInt32 start = MillisecondCount();
      for (int handled = 0; handled < kMaxEventsPerPass && mMessage == msg_Nothing; ++handled)
        if (!backend->ProcessOneEventTakingCancelKeys() ||
            MillisecondCount() - start >= milliseconds)
          break;
    }
  const MessageT message = mMessage;
  mMessage = msg_Nothing;
  return message;
}

void StDialogHandler::ListenToMessage(MessageT message, void* /*ioParam*/) {
  // Not a control's message, so it must not become a round's answer.
  if (message == msg_BroadcasterDied) return;
  mMessage = message;
}

void StDialogHandler::QueueMessage(MessageT message) { Script().push_back(message); }
void StDialogHandler::ClearQueuedMessages() { Script().clear(); }
