/*
 * Keeps the link between a host and its attachments consistent from both ends: the host lists its
 * entries, and each attachment points back at its host. Either side may be destroyed first, and
 * messages pass through the list in order while it may be changing.
 */
#include "platform/classlib/LAttachment.h"

#include <algorithm>

LAttachment::LAttachment(MessageT message, bool executeHost)
    : mMessage(message), mExecuteHost(executeHost) {}

LAttachment::~LAttachment() {
  if (mOwnerHost != nullptr) mOwnerHost->RemoveAttachment(this);
}

bool LAttachment::Execute(MessageT message, void* ioParam) {
  if (mMessage != msg_AnyMessage && mMessage != message) return true;
  ExecuteSelf(message, ioParam);
  return mExecuteHost;
}

LAttachable::~LAttachable() {
  std::vector<Entry> entries;
  entries.swap(mAttachments);
  for (const Entry& entry : entries) {
    // Clearing the back pointer first keeps the attachment's destructor from calling into the host
    // that is being destroyed.
    entry.attachment->SetOwnerHost(nullptr);
    if (entry.owned) delete entry.attachment;
  }
}

void LAttachable::AddAttachment(LAttachment* attachment, LAttachment* before, bool owned) {
  if (attachment == nullptr) return;
  if (attachment->GetOwnerHost() != nullptr)
    attachment->GetOwnerHost()->RemoveAttachment(attachment);
  // The search comes after the removal above, because erasing from this same host's list would
  // invalidate the iterator. An attachment passed as its own `before` is no longer found and goes
  // to the end.
  auto at = std::find_if(mAttachments.begin(), mAttachments.end(),
                         [before](const Entry& e) { return e.attachment == before; });
  if (before == nullptr) at = mAttachments.end();
  mAttachments.insert(at, Entry{attachment, owned});
  attachment->SetOwnerHost(this);
}

void LAttachable::RemoveAttachment(LAttachment* attachment) {
  auto at = std::find_if(mAttachments.begin(), mAttachments.end(),
                         [attachment](const Entry& e) { return e.attachment == attachment; });
  if (at == mAttachments.end()) return;
  mAttachments.erase(at);
  attachment->SetOwnerHost(nullptr);
}

bool LAttachable::ExecuteAttachments(MessageT message, void* ioParam) {
  bool executeHost = true;
  // An attachment may remove itself while it runs: go by a snapshot, skipping
  // those gone.
  std::vector<Entry> entries = mAttachments;
  for (const Entry& entry : entries) {
    bool attached = std::any_of(mAttachments.begin(), mAttachments.end(), [&entry](const Entry& e) {
      return e.attachment == entry.attachment;
    });
    // Execute stands left of the && so that an earlier no does not keep later attachments from
    // seeing the message.
    if (attached) executeHost = entry.attachment->Execute(message, ioParam) && executeHost;
  }
  return executeHost;
}
