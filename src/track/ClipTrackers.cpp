#include "track/ClipTrackers.h"

#include <map>
#include <memory>

namespace {

// One clip's set and the listener that drops it when the clip dies.
class ClipTrackerEntry : public LListener {
 public:
  explicit ClipTrackerEntry(Clip& clip) : mSet(ClipRef(&clip), true), mClip(&clip) {
    clip.AddListener(this);
  }
  MultiTrackers& Set() { return mSet; }
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  MultiTrackers mSet;
  const Clip* mClip;
};

std::map<const Clip*, std::unique_ptr<ClipTrackerEntry>>& Entries() {
  // Never destroyed: clips still alive at exit would otherwise broadcast into a dead map.
  static auto* entries = new std::map<const Clip*, std::unique_ptr<ClipTrackerEntry>>;
  return *entries;
}

void ClipTrackerEntry::ListenToMessage(MessageT message, void* ioParam) {
  if (message != msg_ClipDying || ioParam != mClip) return;
  // Erasing deletes this listener; the broadcaster allows that during its broadcast.
  auto node = Entries().extract(mClip);
}

}  // namespace

MultiTrackers& GetClipTrackers(Clip& clip) {
  auto& entries = Entries();
  auto found = entries.find(&clip);
  if (found == entries.end())
    found = entries.emplace(&clip, std::make_unique<ClipTrackerEntry>(clip)).first;
  return found->second->Set();
}

MultiTrackers* FindClipTrackers(const Clip& clip) {
  auto& entries = Entries();
  const auto found = entries.find(&clip);
  return found == entries.end() ? nullptr : &found->second->Set();
}

SInt32 GetTrackerCount() {
  SInt32 n = 0;
  for (const auto& [clip, entry] : Entries()) n += entry->Set().GetCount();
  return n;
}
