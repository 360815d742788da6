// The undoable deletion of a clip's selected trackers. The first redo takes each selected tracker
// out of the set, keeping its 1-based position and its saved record; undo builds the trackers
// again from the records at their positions, in rising order, so the set is as before; a later
// redo deletes the trackers at the same positions again.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classlib/LAction.h"
#include "track/MultiTrackers.h"

class TrackerUndoDeleteAction : public LAction {
 public:
  // refresh: what redraws the tracker list and the clip's view after each change (none without).
  explicit TrackerUndoDeleteAction(MultiTrackers& set, std::function<void()> refresh = {});
  ~TrackerUndoDeleteAction() override;

  struct Entry {
    SInt32 position;
    std::vector<UInt8> record;
  };
  const std::vector<Entry>* GetDeleted() const { return mDeleted.get(); }

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  MultiTrackers& mSet;
  std::function<void()> mRefresh;
  std::unique_ptr<std::vector<Entry>> mDeleted;
};
