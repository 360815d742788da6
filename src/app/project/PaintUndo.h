// The undoable step of one paint stroke or fill. The frame is cut into 32 x 32 tiles; each tile is
// saved once, just before the first dab that touches it (BackupRect), into the clip's undo
// scratch port while the stroke runs, and FinishStroke moves the saved tiles into a frame-sized
// port of the action's own. Undo and redo are the same exchange of the saved tiles with the
// frame's pixels, each tile announced through the clip (msg_ClipFramesChanged) so that its views
// redraw it.
#pragma once

#include <memory>

#include <string>
#include <vector>

#include "app/project/ProjectActions.h"
#include "graphics/GraphicPort.h"

// A copy of the program's recorded-stroke list that a paint step keeps, made by the list's owner
// (the stroke recorder, above this layer) for the tool that makes the step.
class RecordedStrokeListCopy {
 public:
  virtual ~RecordedStrokeListCopy() = default;
  // The copy and the program's list trade places; the recording strip redraws.
  virtual void ExchangeWithList() = 0;
  // Whether the recorder records now: with recording off the list is the user's own again.
  virtual bool RecordingOn() const = 0;
};

class NewUndoPaintAction : public ClipAction {
 public:
  enum : SInt32 { kTileSize = 32, kDefaultDescription = 986 };  // "Apply Paint"

  // The clip's scratch port and the frame's port must exist ('nilP'). Becomes the current paint
  // action. description 0 is "Apply Paint". strokesBefore, when the stroke goes into the
  // recorded-stroke list too: the list as it was before it, which undo and redo (while recording
  // is on) trade with the list, so the recorded stroke goes and comes back with its pixels.
  NewUndoPaintAction(Clip* clip, SInt32 frame, SInt32 description = 0,
                     std::unique_ptr<RecordedStrokeListCopy> strokesBefore = nullptr);
  ~NewUndoPaintAction() override;

  bool CanRedo() const override { return true; }
  bool CanUndo() const override { return true; }
  bool IsAlreadyDone() const override { return true; }
  void Redo() override { Exchange(); }
  void Undo() override { Exchange(); }
  void GetDescription(std::string& out) const override { DescribeWith(mDescription, out); }
  UInt32 GetMemoryCost() const override;

  // Saves, from the source port, each tile the rectangle touches that is not saved yet. The
  // rectangle is in frame-port coordinates (BackupDabRect: full-frame ones, mapped to the proxy).
  void BackupRect(const GrPortPtr& source, const Rect& rect);
  void BackupDabRect(const GrPortPtr& source, const Rect& fullFrameRect);
  // The stroke is over: the saved tiles go into the action's own port (none when no tile was
  // saved; its undo then changes no pixel).
  void FinishStroke();

  SInt32 GetFrame() const { return mFrame; }
  // Where the saved tiles are: the clip's scratch port while the stroke runs, the action's own
  // port after it. A stroke composites over it once a tile is saved.
  GrPortPtr GetTargetPort() const { return Backup(FindClip()); }
  // The saved pixels when frame is the action's, else empty.
  GrPortPtr GetBackupPortForFrame(SInt32 frame) const;
  // The frame as it was before the stroke: a copy of `now` (the frame's present pixels) with the
  // saved tiles put back. Empty when the action is of another clip or frame, saved nothing, is
  // undone (the frame is that state already) or `now` is not of the saved pixels' size. The copy
  // is in `now`'s pixel format (the saved tiles are BGRA).
  GrPortPtr FrameBefore(const Clip& clip, SInt32 frame, const GrPortPtr& now) const;
  bool IsTileSaved(SInt32 tile) const { return mSaved[size_t(tile)] != 0; }
  SInt32 GetTileCount() const { return SInt32(mSaved.size()); }

  static NewUndoPaintAction* GetCurrent();
  static SInt32 GetLiveCount();

 private:
  Rect TileRect(SInt32 tile) const;
  GrPortPtr Backup(Clip& clip) const;
  void Exchange();

  SInt32 mFrame;
  SInt32 mDescription;
  std::unique_ptr<RecordedStrokeListCopy> mStrokeList;  // the list before the stroke, or after
  GrPortPtr mBackup;                                    // empty until the stroke is finished
  GrPortPtr mSwapTile;
  SInt32 mFrameWidth = 0;
  SInt32 mFrameHeight = 0;
  SInt32 mTilesAcross = 0;
  SInt32 mTilesDown = 0;
  std::vector<UInt32> mSaved;  // 1: the tile is saved
  bool mUndone = false;        // the saved tiles hold the stroke's pixels, the frame the old ones
};

// The current paint action's saved pixels of a frame (what the undo brush paints from); empty
// without a current action.
GrPortPtr GetCurrentPaintBackupPort(SInt32 frame);
