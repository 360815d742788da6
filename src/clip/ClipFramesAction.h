// The undo step of frames inserted into a clip or deleted from it (Clip::InsertFrames,
// Clip::RemoveFrames): undo gives the clip back its frames, length, in/out and load ranges and
// current frame exactly, and tells the clip's views and the player.
#pragma once

#include <string>
#include <vector>

#include "base/undo/UndoAction.h"
#include "clip/Clip.h"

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
