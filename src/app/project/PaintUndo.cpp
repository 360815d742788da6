/*
 * Records the pixels a paint stroke is about to change and swaps them with the frame for undo and
 * redo. A stroke constructs the action, calls BackupRect or BackupDabRect before each change, then
 * FinishStroke. Until then the saved tiles sit in the clip's shared scratch port, which serves one
 * stroke at a time. The per-tile flags tell every later step which parts of the backup hold valid
 * pixels.
 */
#include "app/project/PaintUndo.h"

#include <algorithm>

#include "clip/Clip.h"
#include "graphics/PixelFormat.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"

namespace {

// Not owned: the action constructed last, or null once that one is destroyed.
NewUndoPaintAction* gCurrent = nullptr;
SInt32 gLiveCount = 0;

// Used in the initializer list, so a null clip throws before ClipAction is given a reference to
// it.
const Clip& Required(const Clip* clip) {
  ThrowIfNil(clip);
  return *clip;
}

// The comparisons are strict, so rectangles that merely share an edge do not intersect.
bool Intersect(const Rect& a, const Rect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

NewUndoPaintAction* NewUndoPaintAction::GetCurrent() { return gCurrent; }
SInt32 NewUndoPaintAction::GetLiveCount() { return gLiveCount; }

NewUndoPaintAction::NewUndoPaintAction(Clip* clip, SInt32 frame, SInt32 description,
                                       std::unique_ptr<RecordedStrokeListCopy> strokesBefore)
    : ClipAction(Required(clip)),
      mFrame(frame),
      mDescription(description == 0 ? kDefaultDescription : description),
      mStrokeList(std::move(strokesBefore)) {
  Clip& found = FindClip();
  GrPortPtr scratch = found.GetUndoScratchPort();
  ThrowIfNil(scratch.Get());
  ThrowIfNil(found.GetFrame(frame).Get());
  mFrameWidth = scratch->GetWidth();
  mFrameHeight = scratch->GetHeight();
  // A width of 100 gives 4 columns, the last 4 pixels wide. A width of 64 gives 3, the last one
  // empty; BackupRect skips such tiles.
  mTilesAcross = scratch->GetWidth() / kTileSize + 1;
  mTilesDown = scratch->GetHeight() / kTileSize + 1;
  mSaved.assign(size_t(mTilesAcross) * size_t(mTilesDown), 0);
  // Registered only after every check has passed: a constructor that throws runs no destructor,
  // which would leave the pointer and the count wrong.
  gCurrent = this;
  ++gLiveCount;
}

NewUndoPaintAction::~NewUndoPaintAction() {
  --gLiveCount;
  if (gCurrent == this) gCurrent = nullptr;
}

// Bytes of the action's own port, zero until FinishStroke makes it. A port of 640 by 480 at 32
// bits counts 1,228,800.
UInt32 NewUndoPaintAction::GetMemoryCost() const {
  if (!mBackup) return 0;
  return UInt32(mBackup->GetWidth()) * UInt32(mBackup->GetHeight()) *
         UInt32(PixelFormatDepth(mBackup->GetPixelFormat()) / 8);
}

Rect NewUndoPaintAction::TileRect(SInt32 tile) const {
  // The last column and row are cut at the frame's edge.
  const SInt32 left = (tile % mTilesAcross) * kTileSize;
  // Tiles are numbered row by row: with 4 across, tile 6 is column 2 of row 1, so left is 64 and
  // top is 32.
  const SInt32 top = (tile / mTilesAcross) * kTileSize;
  return Rect{SInt16(top), SInt16(left), SInt16(std::min(top + kTileSize, mFrameHeight)),
              SInt16(std::min(left + kTileSize, mFrameWidth))};
}

GrPortPtr NewUndoPaintAction::Backup(Clip& clip) const {
  GrPortPtr backup = mBackup ? mBackup : clip.GetUndoScratchPort();
  ThrowIfNil(backup.Get());
  return backup;
}

void NewUndoPaintAction::BackupRect(const GrPortPtr& source, const Rect& rect) {
  ThrowIfNil(source.Get());
  GrPortPtr backup;
  for (SInt32 tile = 0; tile < GetTileCount(); ++tile) {
    // A saved tile is never saved again; a second copy would replace the pixels from before the
    // stroke with painted ones.
    if (mSaved[size_t(tile)] != 0) continue;
    const Rect r = TileRect(tile);
    if (r.right <= r.left || r.bottom <= r.top || !Intersect(r, rect)) continue;
    if (!backup) backup = Backup(FindClip());
    source->CopyTo(backup, r, r, kCopyModeCopy, nullptr, TransformBlitEngine);
    mSaved[size_t(tile)] = 1;
  }
}

void NewUndoPaintAction::BackupDabRect(const GrPortPtr& source, const Rect& fullFrameRect) {
  Rect proxy;
  FindClip().FullToProxyRect(fullFrameRect, proxy);
  BackupRect(source, proxy);
}

void NewUndoPaintAction::FinishStroke() {
  Clip& clip = FindClip();
  if (std::none_of(mSaved.begin(), mSaved.end(), [](UInt32 f) { return f != 0; })) {
    mBackup = EmptyGrPortPtr();
    return;
  }
  GrPortPtr own = clip.NewFramePort(kPixelFormatBGRA);
  ThrowIfNil(own.Get());
  GrPortPtr scratch = clip.GetUndoScratchPort();
  ThrowIfNil(scratch.Get());
  // The whole scratch port is copied, including areas this stroke never saved, so readers must go
  // by mSaved. The copy is needed because the next stroke on the clip uses the same scratch port.
  scratch->CopyTo(own, scratch->Bounds(), own->Bounds(), kCopyModeCopy, nullptr,
                  TransformBlitEngine);
  mBackup = own;
}

GrPortPtr NewUndoPaintAction::GetBackupPortForFrame(SInt32 frame) const {
  return frame == mFrame ? mBackup : EmptyGrPortPtr();
}

GrPortPtr NewUndoPaintAction::FrameBefore(const Clip& clip, SInt32 frame,
                                          const GrPortPtr& now) const {
  if (mUndone || !mBackup || frame != mFrame || !(clip.GetObjectID() == GetClipID()) ||
      now.Get() == nullptr)
    return EmptyGrPortPtr();
  const Rect& b = now->Bounds();
  const Rect& saved = mBackup->Bounds();
  if (b.left != saved.left || b.top != saved.top || b.right != saved.right ||
      b.bottom != saved.bottom)
    return EmptyGrPortPtr();
  GrPortPtr before;
  GraphicPort::NewOffscreen(before, b, now->GetPixelFormat(), 0, 1);
  ThrowIfNil(before.Get());
  now->CopyTo(before, b, b, kCopyModeCopy, nullptr, TransformBlitEngine);
  // Tiles not saved keep the pixels of `now`, since the stroke did not touch them.
  for (SInt32 tile = 0; tile < GetTileCount(); ++tile) {
    if (mSaved[size_t(tile)] == 0) continue;
    const Rect r = TileRect(tile);
    mBackup->CopyTo(before, r, r, kCopyModeCopy, nullptr, TransformBlitEngine);
  }
  return before;
}

// One exchange undoes and the next redoes, because each leaves the replaced pixels in the backup.
void NewUndoPaintAction::Exchange() {
  mUndone = !mUndone;
  Clip& clip = FindClip();
  GrPortPtr backup = Backup(clip);
  if (!mSwapTile)
    GraphicPort::NewOffscreen(mSwapTile, Rect{0, 0, kTileSize, kTileSize}, kPixelFormatBGRA, 0, 0);
  GrPortPtr frame = clip.GetFrame(mFrame);
  ThrowIfNil(frame.Get());
  for (SInt32 tile = 0; tile < GetTileCount(); ++tile) {
    if (mSaved[size_t(tile)] == 0) continue;
    const Rect r = TileRect(tile);
    // The tile's size moved to the origin, so a cut edge tile uses only part of the 32 x 32 swap
    // port.
    const Rect swap{0, 0, SInt16(r.bottom - r.top), SInt16(r.right - r.left)};
    // The frame's pixels must be put aside first, as the next copy overwrites them.
    frame->CopyTo(mSwapTile, r, swap, kCopyModeCopy, nullptr, TransformBlitEngine);
    backup->CopyTo(frame, r, r, kCopyModeCopy, nullptr, TransformBlitEngine);
    mSwapTile->CopyTo(backup, swap, r, kCopyModeCopy, nullptr, TransformBlitEngine);
    Rect full;
    clip.ProxyToFullRect(r, full);
    ClipChangedArea area{full.left, full.top, full.right, full.bottom, mFrame, mFrame};
    clip.BroadcastMessage(msg_ClipFramesChanged, &area);
  }
  // The count goes up for undo as well as redo; it is not set back to its value before the stroke.
  frame->SetChangeCount(frame->GetChangeCount() + 1);
  // With recording off the list is the user's own again, and the step leaves it alone.
  if (mStrokeList != nullptr && mStrokeList->RecordingOn()) mStrokeList->ExchangeWithList();
}

// Also empty while the current stroke is still running, since the action has no port of its own
// before FinishStroke.
GrPortPtr GetCurrentPaintBackupPort(SInt32 frame) {
  NewUndoPaintAction* current = NewUndoPaintAction::GetCurrent();
  return current != nullptr ? current->GetBackupPortForFrame(frame) : EmptyGrPortPtr();
}
