#include "imageops/frameops/Fill.h"

#include <algorithm>

#include <memory>

#include "clip/PaintChannel.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/masks/MaskOps.h"
#include "paint/tools/MaskFill.h"
#include "platform/classlib/LException.h"

namespace {

Rect Intersection(const Rect& a, const Rect& b) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
         std::min(a.right, b.right)};
  if (r.left >= r.right || r.top >= r.bottom) r = Rect{0, 0, 0, 0};
  return r;
}

bool IsEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// The engine's undo: what the pass may change saved into the frame's step first, kept to the
// selected area (the coverage is 0 elsewhere, so nothing else changes).
class SelectedAreaUndo : public StrokeUndo {
 public:
  SelectedAreaUndo(FramePaintUndo* undo, const GrPortPtr& frame, const Rect& area)
      : mUndo(undo), mFrame(frame), mArea(area) {}
  void BackupDabRect(const Rect& rect) override {
    const Rect r = Intersection(rect, mArea);
    if (mUndo != nullptr && !IsEmpty(r)) mUndo->BackupRect(mFrame, r);
  }
  void BackupWholeFrame() override { BackupDabRect(mFrame->Bounds()); }

 private:
  FramePaintUndo* mUndo;
  GrPortPtr mFrame;
  Rect mArea;
};

// The engine paints where its coverage is 255: the matte inverted, on a copy, so that a failure
// never leaves the canvas's selection inverted.
GrPortPtr Coverage(const GrPortPtr& matte) {
  GrPortPtr coverage = NewGrPortLike(matte, kPixelFormatGrey);
  if (!coverage) ThrowLException(kNilPointerError, "fill: no memory for the coverage of the matte");
  StLockPxls from(matte, kLockRead, kLockWait), to(coverage, kLockWrite, kLockWait);
  const auto* src = reinterpret_cast<const UInt8*>(from.GetBaseAddr());
  auto* dst = reinterpret_cast<UInt8*>(to.GetBaseAddr());
  const size_t width = size_t(matte->GetWidth());
  for (SInt32 y = 0; y < matte->GetHeight(); ++y) {
    const UInt8* s = src + ptrdiff_t(y) * matte->GetRowBytes();
    UInt8* d = dst + ptrdiff_t(y) * coverage->GetRowBytes();
    for (size_t x = 0; x < width; ++x) d[x] = UInt8(255 - s[x]);
  }
  return coverage;
}

// Lays the colour through the matte with the stroke engine as the frame's paint undo step (posted
// also when nothing is selected); the changed area, empty when nothing is selected.
Rect LayColour(FilmCanvas& canvas, Clip& clip, const GrPortPtr& frame, const GrPortPtr& mask,
               const RGBColor& colour, SInt32 frameNumber, bool erase) {
  if (frame->GetPixelDepth() != 32 || mask->GetPixelDepth() != 8)
    ThrowLException(kGenericError,
                    "fill: a frame of {} bits through a matte of {} bits, 32 and 8 "
                    "needed",
                    frame->GetPixelDepth(), mask->GetPixelDepth());
  const Rect area = Intersection(GetMaskBounds(mask, 254), frame->Bounds());
  std::unique_ptr<FramePaintUndo> undo = canvas.NewPaintUndo(frameNumber);
  if (!IsEmpty(area)) {
    SelectedAreaUndo engineUndo(undo.get(), frame, area);
    FrameFill fill;
    fill.frame = frame;
    fill.coverage = Coverage(mask);
    fill.buffer = clip.GetStrokeScratchPort();
    if (!fill.buffer) ThrowLException(kNilPointerError, "fill: the clip has no stroke buffer");
    fill.colour = colour;
    fill.protectMask = PaintChannelMask(canvas.GetPaintChannel());
    fill.alphaFlag = canvas.ClipHasTransparency();
    fill.preserveTransparency = canvas.IsPreserveTransparencyOn();
    fill.erase = erase;
    fill.fieldMode = canvas.GetPaintTargetKind();
    fill.undo = &engineUndo;
    try {
      ApplyFrameFill(fill);
    } catch (...) {
      // What was changed before the failure stays undoable.
      if (undo) undo->Post();
      throw;
    }
  }
  if (undo) undo->Post();
  return area;
}

void Broadcast(Clip& clip, const Rect& r, SInt32 frame) {
  FramesChangedRecord record{r.left, r.top, r.right, r.bottom, frame, frame};
  clip.BroadcastMessage(msg_ClipFramesChanged, &record);
}

Clip& ClipOf(FilmCanvas& canvas) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "fill: the canvas has no clip");
  return *clip;
}

}  // namespace

bool FillBlockedByProxy(const Clip& clip) {
  return clip.IsProxyActive() &&
         (clip.GetProxyMode() == kProxyScale || clip.GetProxyMode() == kProxyFile);
}

void FillFrameThroughMask(FilmCanvas& canvas, const GrPortPtr& frame, const GrPortPtr& mask,
                          const RGBColor& colour, SInt32 frameNumber, bool erase) {
  if (!mask) ThrowLException(kNilPointerError, "fill: frame {} has no selection mask", frameNumber);
  Clip& clip = ClipOf(canvas);
  const Rect r = LayColour(canvas, clip, frame, mask, colour, frameNumber, erase);
  if (!IsEmpty(r)) Broadcast(clip, r, frameNumber);
}

void FillSelectionWithColor(FilmCanvas& canvas, const RGBColor& colour, SInt32 frameNumber,
                            bool erase) {
  Clip& clip = ClipOf(canvas);
  GrPortPtr frame = clip.GetFrame(frameNumber);
  if (!frame) ThrowLException(kNilPointerError, "fill: the clip has no frame {}", frameNumber);
  GrPortPtr matte = canvas.HasSelection() ? canvas.GetPaintMaskPort() : GrPortPtr();
  if (!matte) matte = canvas.GetSelectionPort();
  if (!matte) return;
  const Rect r = LayColour(canvas, clip, frame, matte, colour, frameNumber, erase);
  if (!IsEmpty(r)) {
    Rect proxy;
    clip.FullToProxyRect(r, proxy);
    Broadcast(clip, proxy, frameNumber);
  }
}

FillFilmIter::FillFilmIter(FilmCanvas* canvas, const RGBColor& colour)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(577) /* "Filling" */, true),
      mColour(colour) {}

SInt16 FillFilmIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber,
                                  const GrPortPtr& mask) {
  FillFrameThroughMask(*GetCanvas(), frame, mask, mColour, frameNumber, false);
  return 0;
}

EraseFilmIter::EraseFilmIter(FilmCanvas* canvas)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(581) /* "Erasing" */, true) {}

SInt16 EraseFilmIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber,
                                   const GrPortPtr& mask) {
  FillFrameThroughMask(*GetCanvas(), frame, mask, GetCanvas()->GetEraseColor(), frameNumber, true);
  return 0;
}

SInt16 FillRangeCommand(FilmCanvas& canvas, const RGBColor& colour) {
  if (FillBlockedByProxy(ClipOf(canvas))) return 0;
  FillFilmIter iter(&canvas, colour);
  return iter.Run();
}

SInt16 EraseRangeCommand(FilmCanvas& canvas) {
  if (FillBlockedByProxy(ClipOf(canvas))) return 0;
  EraseFilmIter iter(&canvas);
  return iter.Run();
}
