#include "imageops/frameops/Fill.h"

#include <algorithm>

#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/frameops/CombineOps.h"
#include "imageops/masks/MaskOps.h"
#include "pixel/imageops/ImageOpRows.h"
#include "platform/classlib/LException.h"

namespace {

constexpr SInt16 kFilmUndoFill = 18;

// The colour as a pixel in the frame's byte order, alpha opaque.
void ColourBytes(const GrPortPtr& frame, const RGBColor& c, uint8_t out[4]) {
  const ChannelOffsets* o = frame->GetChannelOffsets();
  const int a = o ? (*o)[0] : 0, r = o ? (*o)[1] : 1, g = o ? (*o)[2] : 2, b = o ? (*o)[3] : 3;
  out[a] = 255;
  out[r] = uint8_t(c.red >> 8);
  out[g] = uint8_t(c.green >> 8);
  out[b] = uint8_t(c.blue >> 8);
}

// Lays the colour through the matte over its bounds; the changed area, empty when nothing is
// selected.
Rect LayColour(FilmCanvas& canvas, const GrPortPtr& frame, const GrPortPtr& mask,
               const RGBColor& colour) {
  if (frame->GetPixelDepth() != 32 || mask->GetPixelDepth() != 8)
    ThrowLException(kGenericError,
                    "fill: a frame of {} bits through a matte of {} bits, 32 and 8 "
                    "needed",
                    frame->GetPixelDepth(), mask->GetPixelDepth());
  Rect r = GetMaskBounds(mask, 254);
  const Rect b = frame->Bounds();
  r.left = std::max(r.left, b.left), r.top = std::max(r.top, b.top);
  r.right = std::min(r.right, b.right), r.bottom = std::min(r.bottom, b.bottom);
  if (r.left >= r.right || r.top >= r.bottom) return Rect{0, 0, 0, 0};
  StLockPxls fl(frame, kLockWrite, kLockWait), ml(mask, kLockRead, kLockWait);
  imageops::ImageOpPlanes planes;
  planes.destination = reinterpret_cast<uint8_t*>(fl.GetBaseAddr()) +
                       ptrdiff_t(r.top) * frame->GetRowBytes() + ptrdiff_t(r.left) * 4;
  planes.destinationStride = frame->GetRowBytes();
  planes.source = planes.destination;  // read by no fill rule
  planes.sourceStride = planes.destinationStride;
  planes.matte = reinterpret_cast<const uint8_t*>(ml.GetBaseAddr()) +
                 ptrdiff_t(r.top) * mask->GetRowBytes() + r.left;
  planes.matteStride = mask->GetRowBytes();
  planes.width = SInt32(r.right) - r.left;
  imageops::ImageOpParams params;
  ColourBytes(frame, colour, params.colour);
  params.protect = ProtectMaskForPaintChannel(canvas.GetPaintChannel(), frame);
  imageops::RunImageOpRows(imageops::ImageOp::kFillMatte32, planes, 0, SInt32(r.bottom) - r.top,
                           params);
  return r;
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

void PostFrameUndo(Clip& clip, SInt32 frame) {
  PostPreparedUndoFilmAction(new UndoFilmAction(clip, frame, frame, kFilmUndoFill, false));
}

}  // namespace

bool FillBlockedByProxy(const Clip& clip) {
  return clip.IsProxyActive() &&
         (clip.GetProxyMode() == kProxyScale || clip.GetProxyMode() == kProxyFile);
}

void FillFrameThroughMask(FilmCanvas& canvas, const GrPortPtr& frame, const GrPortPtr& mask,
                          const RGBColor& colour, SInt32 frameNumber, bool /*erase*/) {
  if (!mask) ThrowLException(kNilPointerError, "fill: frame {} has no selection mask", frameNumber);
  Clip& clip = ClipOf(canvas);
  PostFrameUndo(clip, frameNumber);
  const Rect r = LayColour(canvas, frame, mask, colour);
  if (r.left < r.right && r.top < r.bottom) Broadcast(clip, r, frameNumber);
}

void FillSelectionWithColor(FilmCanvas& canvas, const RGBColor& colour, SInt32 frameNumber,
                            bool /*erase*/) {
  Clip& clip = ClipOf(canvas);
  GrPortPtr frame = clip.GetFrame(frameNumber);
  GrPortPtr matte = canvas.HasSelection() ? canvas.GetPaintMaskPort() : GrPortPtr();
  if (!matte) matte = canvas.GetSelectionPort();
  if (!matte) return;
  PostFrameUndo(clip, frameNumber);
  const Rect r = LayColour(canvas, frame, matte, colour);
  if (r.left < r.right && r.top < r.bottom) {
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
