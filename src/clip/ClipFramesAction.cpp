/*
 * Carries out and reverses one insertion or deletion of clip frames, with the frame ports moving
 * between the clip and the action. The first Redo snapshots the clip's ranges, changes the frames,
 * lets the registered followers renumber, then snapshots again. Later runs move the ports and put
 * back the matching snapshot, so Undo and Redo must alternate, which mDone enforces.
 */
#include "clip/ClipFramesAction.h"

#include "platform/classlib/LException.h"

namespace {

// A function-local static is built on first use, so registering during static initialisation works
// in any order.
ClipFrameFollowers& Followers() {
  static ClipFrameFollowers followers;
  return followers;
}

}  // namespace

void RegisterClipFrameFollowers(const ClipFrameFollowers& followers) { Followers() = followers; }

ClipFramesAction::ClipFramesAction(Clip& clip, bool insert, SInt32 first, SInt32 last)
    : mClip(&clip), mInsert(insert), mFirst(first), mLast(last) {
  if (last < first)
    ThrowLException(kGenericError, "clip frames step: frames {} to {}, the last before the first",
                    first, last);
}

ClipFramesAction* ClipFramesAction::Insert(Clip& clip, SInt32 at, SInt32 count) {
  if (count < 1)
    ThrowLException(kGenericError, "insert frames: {} frames, 1 or more allowed", count);
  // Inserting 3 frames at 10 gives last = 12. The sum is 64-bit so it cannot overflow; a result
  // too large for SInt32 wraps below `at` and the constructor refuses it.
  auto* action = new ClipFramesAction(clip, true, at, SInt32(SInt64(at) + count - 1));
  action->mPorts.resize(size_t(count));
  return action;
}

ClipFramesAction* ClipFramesAction::Delete(Clip& clip, SInt32 first, SInt32 last) {
  return new ClipFramesAction(clip, false, first, last);
}

ClipFramesAction::Ranges ClipFramesAction::Take(Clip& clip) {
  const ClipFrameFollowers& followers = Followers();
  // Without a snapshot hook this stays null, and Put still hands that null to a registered
  // restore.
  return Ranges{clip.GetFrameRange(),      clip.GetInOutRange(),
                clip.GetLoadRange(),       clip.GetCurrentFrame(),
                clip.GetFootageFrameMap(), followers.snapshot ? followers.snapshot(clip) : nullptr};
}

void ClipFramesAction::Put(Clip& clip, const Ranges& ranges) {
  clip.SetFrameRange(ranges.frames);
  clip.GetInOutRange() = ranges.inOut;
  clip.GetLoadRange() = ranges.load;
  clip.SetCurrentFrame(ranges.current);
  clip.SetFootageFrameMap(ranges.footage);
  if (Followers().restore) Followers().restore(clip, ranges.followers);
}

void ClipFramesAction::Changed(Clip& clip) {
  const Rect& full = clip.GetFullFrameRect();
  const ClipFrameRange& frames = clip.GetFrameRange();
  ClipChangedArea area{full.left, full.top, full.right, full.bottom, frames.first, frames.last};
  clip.BroadcastMessage(msg_ClipFramesChanged, &area);
  clip.GetViewers().UpdatePlayerClipInfo();
}

void ClipFramesAction::Redo() {
  if (mDone) return;
  Clip& clip = *mClip.GetClip();
  const bool first = !mTaken;
  if (first) mBefore = Take(clip);
  if (mInsert) {
    clip.InsertFrames(mFirst, mPorts);
    // The clip holds these ports now; the list keeps its length but drops the pointers.
    mPorts.assign(mPorts.size(), GrPortPtr());
  } else {
    mPorts = clip.RemoveFrames(mFirst, mLast);
  }
  if (first) {
    const ClipFrameFollowers& followers = Followers();
    if (mInsert && followers.inserted)
      followers.inserted(clip, mFirst, mLast - mFirst + 1);
    else if (!mInsert && followers.removed)
      followers.removed(clip, mFirst, mLast);
    // Must follow the renumbering, since later redos restore this snapshot instead of calling the
    // hooks again.
    mAfter = Take(clip);
    mTaken = true;
  } else {
    Put(clip, mAfter);
  }
  // Set before the broadcast, so listeners asking CanUndo see the finished state.
  mDone = true;
  Changed(clip);
}

void ClipFramesAction::Undo() {
  if (!mDone) return;
  Clip& clip = *mClip.GetClip();
  if (mInsert) {
    mPorts = clip.RemoveFrames(mFirst, mLast);
  } else {
    clip.InsertFrames(mFirst, mPorts);
    mPorts.clear();
  }
  // Comes after the frames move, so the saved ranges have the last word.
  Put(clip, mBefore);
  mDone = false;
  Changed(clip);
}

void ClipFramesAction::GetDescription(std::string& out) const {
  out = mInsert ? "Insert Frames" : "Delete Frames";
}
