/*
 * Undoes and redoes a frame change by swapping one kept pixel buffer with the live frame, so the
 * same buffer serves both directions. A step starts out done, which makes Undo the first call that
 * acts; a repeated Undo or Redo is ignored, because a second swap would bring back the wrong
 * pixels.
 */
#include "viewers/clip/CanvasSelectionAction.h"

#include <cstring>
#include <vector>

#include "base/undo/UndoCommander.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "viewers/clip/ClipView.h"

CanvasSelectionAction::CanvasSelectionAction(FilmClass& canvas, SInt32 frame,
                                             const std::string& description)
    : mCanvasToken(canvas.GetFilmToken()),
      mClip(&canvas.GetClip()),
      mFrame(frame),
      mDescription(description),
      mBefore(canvas.GetSelection().Clone()) {
  GrPortPtr port = canvas.GetClip().GetFrame(frame);
  ThrowIfNil(port.Get());
  mPixels = CopyOfPort(port);
}

void CanvasSelectionAction::Finish(const FilmClass& canvas) {
  mAfter = canvas.GetSelection().Clone();
}

UInt32 CanvasSelectionAction::GetMemoryCost() const {
  // Counts the pixel buffer alone, padding included: 2880 bytes per row and 486 rows give
  // 1,399,680. The two selections are left out.
  return mPixels ? UInt32(mPixels->GetRowBytes()) * UInt32(mPixels->GetHeight()) : 0;
}

void CanvasSelectionAction::Redo() {
  if (mDone) return;
  // The flag changes after the exchange, so a missing frame, which throws before any pixel moves,
  // leaves the step in its former state.
  Exchange(mAfter);
  mDone = true;
}

void CanvasSelectionAction::Undo() {
  if (!mDone) return;
  Exchange(mBefore);
  mDone = false;
}

void CanvasSelectionAction::Exchange(const CanvasSelection& state) {
  Clip* clip = mClip.GetClip();
  GrPortPtr frame = clip->GetFrame(mFrame);
  ThrowIfNil(frame.Get());
  {
    StLockPxls a(frame, kLockWrite, kLockWait), b(mPixels, kLockWrite, kLockWait);
    auto* pa = reinterpret_cast<UInt8*>(a.GetBaseAddr());
    auto* pb = reinterpret_cast<UInt8*>(b.GetBaseAddr());
    const size_t row = size_t(frame->GetWidth()) * size_t(frame->GetPixelDepth() / 8);
    // One row of scratch space is enough for the swap, which avoids allocating another whole
    // frame.
    std::vector<UInt8> swap(row);
    for (SInt32 v = 0; v < frame->GetHeight(); ++v) {
      UInt8* ra = pa + ptrdiff_t(v) * frame->GetRowBytes();
      UInt8* rb = pb + ptrdiff_t(v) * mPixels->GetRowBytes();
      std::memcpy(swap.data(), ra, row);
      std::memcpy(ra, rb, row);
      std::memcpy(rb, swap.data(), row);
    }
  }
  // The canvas may have closed since; the pixels are exchanged all the same. The selection is
  // cloned because this step needs its own again next time.
  if (FilmClass* canvas = FilmClass::FindByToken(mCanvasToken))
    canvas->RestoreSelection(state.Clone());
  Rect full;
  clip->ProxyToFullRect(frame->Bounds(), full);
  ClipChangedArea area{full.left, full.top, full.right, full.bottom, mFrame, mFrame};
  clip->BroadcastMessage(msg_ClipFramesChanged, &area);
}

void PostCanvasSelectionAction(UndoAction* action) {
  if (FindUndoCommander() == nullptr) {
    // The change is made and stays.
    delete action;
    return;
  }
  PostUndoAction(action);
}
