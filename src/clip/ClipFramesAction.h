// The undo step of frames inserted into a clip or deleted from it (Clip::InsertFrames,
// Clip::RemoveFrames): undo gives the clip back its frames, length, in/out and load ranges and
// current frame exactly, and tells the clip's views and the player.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/undo/UndoAction.h"
#include "clip/Clip.h"

// What else follows a clip's frame numbers (the trackers, kept in a layer above): renumbered with
// the frames, and a snapshot of it taken before and after so that undo and redo put it back
// exactly.
struct ClipFrameFollowers {
  std::function<std::shared_ptr<const void>(Clip&)> snapshot;
  std::function<void(Clip&, const std::shared_ptr<const void>&)> restore;
  std::function<void(Clip&, SInt32 at, SInt32 count)> inserted;
  std::function<void(Clip&, SInt32 first, SInt32 last)> removed;
};
void RegisterClipFrameFollowers(const ClipFrameFollowers& followers);

// Insert (count blank frames at `first`) or delete (frames first..last). Made not done; the first
// Redo performs it. The ports deleted frames leave are kept for undo, an insert's frames (painted
// since, perhaps) for the redo after an undo.
class ClipFramesAction : public UndoAction {
 public:
  static constexpr OSType kTypeCode = 'frIO';
  static ClipFramesAction* Insert(Clip& clip, SInt32 at, SInt32 count);
  static ClipFramesAction* Delete(Clip& clip, SInt32 first, SInt32 last);

  OSType GetTypeCode() const override { return kTypeCode; }
  bool CanRedo() const override { return mClip.HasClip() && !mDone; }
  bool CanUndo() const override { return mClip.HasClip() && mDone; }
  bool IsAlreadyDone() const override { return mDone; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override;

 private:
  struct Ranges {
    ClipFrameRange frames, inOut, load;
    SInt32 current = 0;
    std::vector<SInt32> footage;            // the frame map
    std::shared_ptr<const void> followers;  // their snapshot
  };
  ClipFramesAction(Clip& clip, bool insert, SInt32 first, SInt32 last);
  static Ranges Take(Clip& clip);
  static void Put(Clip& clip, const Ranges& ranges);
  static void Changed(Clip& clip);

  ClipRef mClip;
  bool mInsert;
  SInt32 mFirst, mLast;
  bool mDone = false;
  bool mTaken = false;  // the ranges before and after, from the first Redo
  Ranges mBefore, mAfter;
  std::vector<GrPortPtr> mPorts;  // frame mFirst + i at i while out of the clip
};
