// Attachments: objects hung on a host (a commander, a pane) that see the host's
// messages first and say whether the host should still act. An attachment
// reacts to one message number, or to every message when its number is
// msg_AnyMessage; after reacting, its execute-host flag is the answer. The host
// asks all of them in order; it acts only when none said no.
#pragma once

#include <vector>

#include "platform/classlib/LBroadcaster.h"

enum : MessageT {
  msg_AnyMessage = -2,
};

class LAttachable;

class LAttachment {
 public:
  explicit LAttachment(MessageT message = msg_AnyMessage, bool executeHost = true);
  LAttachment(const LAttachment&) = delete;
  LAttachment& operator=(const LAttachment&) = delete;
  virtual ~LAttachment();  // leaves its host

  // Answers whether the host should still act: true when the message is not the
  // attachment's, else its execute-host flag after ExecuteSelf.
  virtual bool Execute(MessageT message, void* ioParam);

  LAttachable* GetOwnerHost() const { return mOwnerHost; }
  virtual void SetOwnerHost(LAttachable* host) { mOwnerHost = host; }
  MessageT GetMessage() const { return mMessage; }
  void SetMessage(MessageT message) { mMessage = message; }
  bool GetExecuteHost() const { return mExecuteHost; }
  void SetExecuteHost(bool executeHost) { mExecuteHost = executeHost; }

 protected:
  virtual void ExecuteSelf(MessageT message, void* ioParam) = 0;

  LAttachable* mOwnerHost = nullptr;
  MessageT mMessage;
  bool mExecuteHost;
};

class LAttachable {
 public:
  LAttachable() = default;
  LAttachable(const LAttachable&) = delete;
  LAttachable& operator=(const LAttachable&) = delete;
  // Deletes the attachments it owns and releases the others.
  virtual ~LAttachable();

  // Before `before` when it is attached, else at the end. An owned attachment
  // is deleted with the host; one already attached elsewhere leaves that host
  // first.
  void AddAttachment(LAttachment* attachment, LAttachment* before = nullptr, bool owned = true);
  // Releases without deleting; the caller owns it from then on.
  void RemoveAttachment(LAttachment* attachment);
  // Every attachment in order; true when the host should act (no attachment
  // said no).
  bool ExecuteAttachments(MessageT message, void* ioParam);
  size_t CountAttachments() const { return mAttachments.size(); }

 private:
  struct Entry {
    LAttachment* attachment;
    bool owned;
  };
  std::vector<Entry> mAttachments;
};
