/*
 * Keeps one tracker set per clip in a single map and ties it to the clip's life, its stream and
 * its frame edits. GetClipTrackers makes the entry, whose constructor subscribes to the clip, and
 * the clip's dying message takes the entry out again. Streaming and frame following reach the sets
 * through callbacks that the two Install functions register. Apart from GetClipTrackers and the
 * reading of a stream, the code looks sets up without making them, so a clip without trackers gets
 * no entry.
 */
#include "track/ClipTrackers.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "clip/ClipFramesAction.h"
#include "platform/classlib/LException.h"
#include "track/TrackerFiles.h"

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

// The extracted node holds the entry until the function ends, so the map no longer lists the clip
// by the time the entry and its set are destroyed.
void ClipTrackerEntry::ListenToMessage(MessageT message, void* ioParam) {
  if (message != msg_ClipDying || ioParam != mClip) return;
  // Erasing deletes this listener; the broadcaster allows that during its broadcast.
  auto node = Entries().extract(mClip);
}

// A clip without a set still writes a count of 0, because the reader expects the count first.
void WriteClipTrackers(const Clip& clip, LStream& s) {
  MultiTrackers* set = FindClipTrackers(clip);
  const SInt32 count = set != nullptr ? set->GetCount() : 0;
  s.WriteUInt32(UInt32(count));
  for (SInt32 i = 1; i <= count; ++i) set->FetchItemAt(i)->Write(s);
}

void ReadClipTrackers(Clip& clip, LStream& s) {
  const UInt32 count = s.ReadUInt32();
  // Widened to 64 bits before multiplying, as a damaged count near 4 billion would overflow 32
  // bits.
  const SInt64 atLeast = SInt64(count) * kMinTrackerRecordBytes;
  if (atLeast > s.GetBytesRemaining())
    ThrowLException(kGenericError, "clip stream: {} trackers of at least {} bytes, {} bytes left",
                    SInt64(count), SInt32(kMinTrackerRecordBytes), s.GetBytesRemaining());
  // A zero count makes no set, but a clip that already has one goes on, so its old trackers are
  // removed below.
  if (count == 0 && FindClipTrackers(clip) == nullptr) return;
  std::vector<std::unique_ptr<Tracker>> read;
  // One budget is passed to every Read, so the limit covers the trackers together and not each by
  // itself.
  SInt64 budget = kTrackerFileFrameBudget;
  for (UInt32 i = 0; i < count; ++i) {
    auto t = std::make_unique<Tracker>(ClipRef(&clip), 0, 0, SInt32(i));
    try {
      t->Read(s, &budget);
    } catch (const LException& e) {
      ThrowLException(kGenericError, "clip stream: tracker {} of {}: {}", i + 1, count, e.what());
    }
    read.push_back(std::move(t));
  }
  MultiTrackers& set = GetClipTrackers(clip);
  while (set.GetCount() > 0) {
    Tracker* old = set.FetchItemAt(set.GetCount());
    set.RemoveTracker(old);
    delete old;
  }
  for (auto& t : read) set.AddTracker(t.release());
}

}  // namespace

void InstallClipTrackerFrameFollowing() {
  using States = std::vector<Tracker::FrameState>;
  // Captured by value in the callbacks below, because they outlive this call.
  const auto each = [](Clip& clip, const std::function<void(Tracker&)>& act) {
    if (MultiTrackers* set = FindClipTrackers(clip))
      for (SInt32 i = 1; i <= set->GetCount(); ++i) act(*set->FetchItemAt(i));
  };
  ClipFrameFollowers followers;
  followers.snapshot = [each](Clip& clip) -> std::shared_ptr<const void> {
    auto states = std::make_shared<States>();
    each(clip, [&](Tracker& t) { states->push_back(t.GetFrameState()); });
    return states;
  };
  // Undo and redo come back to the set they left, tracker for tracker.
  followers.restore = [](Clip& clip, const std::shared_ptr<const void>& snapshot) {
    const auto* states = static_cast<const States*>(snapshot.get());
    MultiTrackers* set = FindClipTrackers(clip);
    // States are matched by position alone, so a differing count leaves the trackers as they are.
    if (states == nullptr || set == nullptr || size_t(set->GetCount()) != states->size()) return;
    for (SInt32 i = 1; i <= set->GetCount(); ++i)
      set->FetchItemAt(i)->SetFrameState((*states)[size_t(i - 1)]);
  };
  followers.inserted = [each](Clip& clip, SInt32 at, SInt32 count) {
    each(clip, [&](Tracker& t) { t.InsertFrames(at, count); });
  };
  followers.removed = [each](Clip& clip, SInt32 first, SInt32 last) {
    each(clip, [&](Tracker& t) { t.RemoveFrames(first, last); });
  };
  RegisterClipFrameFollowers(followers);
}

void InstallClipTrackerStreaming() {
  RegisterClipTrackerStreaming(WriteClipTrackers, ReadClipTrackers);
}

// The entry sits behind a unique_ptr, so the returned reference survives the adding of other clips
// and ends with this clip's entry.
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
