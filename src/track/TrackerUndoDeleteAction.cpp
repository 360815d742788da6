/*
 * Works from one list of entries that the first redo fills and nothing changes afterwards. Only
 * that first pass looks at the selection; a later redo matches positions, and undo reads both
 * positions and records. Tracker objects do not survive the cycle: undo makes new ones, so a
 * pointer kept from before the deletion is stale.
 */
#include "track/TrackerUndoDeleteAction.h"

#include <algorithm>

#include "platform/classlib/LStream.h"

TrackerUndoDeleteAction::TrackerUndoDeleteAction(MultiTrackers& set, std::function<void()> refresh)
    : LAction(150, 2, false), mSet(set), mRefresh(std::move(refresh)) {}

TrackerUndoDeleteAction::~TrackerUndoDeleteAction() = default;

void TrackerUndoDeleteAction::RedoSelf() {
  // Collected first and removed after the scan, because a removal shifts the positions behind it:
  // taking out 2 at once would turn 4 into 3.
  std::vector<Tracker*> doomed;
  const bool first = mDeleted == nullptr;
  if (first) mDeleted = std::make_unique<std::vector<Entry>>();
  // Positions count every tracker of the set before the deletion.
  for (SInt32 i = 1; i <= mSet.GetCount(); ++i) {
    Tracker* t = mSet.FetchItemAt(i);
    if (first) {
      if (!t->IsSelected()) continue;
      LHandleStream s;
      t->Write(s);
      Entry e{i, std::vector<UInt8>(size_t(s.GetLength()))};
      // Writing leaves the marker at the end, so it goes back to 0 before the bytes are read.
      s.SetMarker(0);
      if (!e.record.empty()) s.ReadBlock(e.record.data(), SInt32(e.record.size()));
      mDeleted->push_back(std::move(e));
      doomed.push_back(t);
    } else if (std::any_of(mDeleted->begin(), mDeleted->end(),
                           [i](const Entry& e) { return e.position == i; })) {
      doomed.push_back(t);
    }
  }
  // Out of the set first, then destroyed: each broadcasts 'TDlt' to its listeners as it goes.
  for (Tracker* t : doomed) {
    mSet.RemoveTracker(t);
    delete t;
  }
  if (mSet.GetCount() > 0) mSet.FetchItemAt(1)->SetSelected(true, false);
  if (mRefresh) mRefresh();
}

void TrackerUndoDeleteAction::UndoSelf() {
  if (mDeleted == nullptr) return;
  // Rising order makes each stored position right again: A C E takes B at 2, then D at 4, giving A
  // B C D E.
  for (const Entry& e : *mDeleted) {
    // The unique_ptr destroys the tracker if Read throws; release() hands it over to the set.
    auto t = std::make_unique<Tracker>(mSet.GetClipRef(), 0, 0, mSet.GetCount());
    LHandleStream s;
    if (!e.record.empty()) s.WriteBlock(e.record.data(), SInt32(e.record.size()));
    s.SetMarker(0);
    t->Read(s);
    mSet.InsertTracker(e.position, t.release());
  }
  if (mRefresh) mRefresh();
}
