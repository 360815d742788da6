// Runs one modal dialog: makes it from its view resource, shows it, and hands back the messages its
// controls send, one per DoDialog. Tests and scripted runs queue messages instead of clicking:
// a queued message is delivered by the next DoDialog as if a control had sent it.
#pragma once

#include <deque>

#include "platform/classlib/LDialogBox.h"

class StDialogHandler : public LListener {
 public:
  StDialogHandler(ResID dialogID, LCommander* superCommander);
  ~StDialogHandler() override;  // deletes the dialog
  StDialogHandler(const StDialogHandler&) = delete;
  StDialogHandler& operator=(const StDialogHandler&) = delete;

  LDialogBox* GetDialog() const { return mDialog; }
  // One round: the next queued message, else what a control said since the last round (one round
  // of the event loop first when none did); msg_Nothing when no control spoke.
  MessageT DoDialog();
  // The pending events for at most `milliseconds`, up to the first control message: for a
  // caller that works between passes (a progress window), which would otherwise see one paint or
  // mouse move per pass and a click on its Stop only after the backlog.
  MessageT DoDialogPending(UInt32 milliseconds);
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Script for tests: messages DoDialog returns before it asks the event loop.
  static void QueueMessage(MessageT message);
  static void ClearQueuedMessages();

 private:
  LDialogBox* mDialog = nullptr;
  MessageT mMessage = msg_Nothing;
};
