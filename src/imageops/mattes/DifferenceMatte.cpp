/*
 * Compares a clean plate with each frame of a canvas and writes the matte back into that frame.
 * The command that takes a plate canvas wraps its clip in a frame lookup and passes it to the
 * other overload, which posts the undo step and runs a DifferenceMatteIter. The iterator builds
 * its tables once, then fetches the matching plate frame on each call and hands both ports to
 * DifferenceMatte, which works row by row.
 */
#include "imageops/mattes/DifferenceMatte.h"

#include <algorithm>
#include <utility>

#include "clip/Clip.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "pixel/colour/DifferenceMatteRows.h"
#include "platform/classlib/LException.h"

namespace imageops {

namespace {
constexpr SInt32 kTitleDiffMatte = 128;  // "Diff Matte"
}

void DifferenceMatte(const GrPortPtr& first, const GrPortPtr& second, const GrPortPtr& destination,
                     const UInt16 (&thresholds)[3], const UInt8 (&tables)[768], bool hsv) {
  if (first->GetPixelDepth() != 32 || second->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "difference matte: ports of {} and {} bits, 32 needed",
                    first->GetPixelDepth(), second->GetPixelDepth());
  // The loop below runs over the first port's size without further checks, so the other two must
  // be at least as large; what they have beyond it is not processed.
  for (const GrPortPtr* port : {&second, &destination})
    if ((*port)->GetWidth() < first->GetWidth() || (*port)->GetHeight() < first->GetHeight())
      ThrowLException(
          kGenericError, "difference matte: a port of {} x {} against the first's {} x {}",
          (*port)->GetWidth(), (*port)->GetHeight(), first->GetWidth(), first->GetHeight());
  const SInt32 width = first->GetWidth(), height = first->GetHeight();
  const SInt32 rowBytes = first->GetRowBytes();
  // One row step serves both inputs, so unequal row bytes would make the second port's rows drift.
  if (second->GetRowBytes() != rowBytes)
    ThrowLException(kGenericError, "difference matte: row bytes {} and {}", rowBytes,
                    second->GetRowBytes());
  StLockPxls a(first, kLockRead, kLockWait), b(second, kLockRead, kLockWait);
  StLockPxls d(destination, kLockWrite, kLockWait);
  const UInt8* pa = reinterpret_cast<const UInt8*>(a.GetBaseAddr());
  const UInt8* pb = reinterpret_cast<const UInt8*>(b.GetBaseAddr());
  UInt8* pd = reinterpret_cast<UInt8*>(d.GetBaseAddr());
  const colour::DifferenceRow how{thresholds, tables, hsv};
  // Passed to the row function because the destination's depth is not restricted here, unlike that
  // of the inputs.
  const bool wide = destination->GetPixelDepth() == 32;
  for (SInt32 y = 0; y < height; ++y)
    colour::DifferenceMatteRow(pa + ptrdiff_t(y) * rowBytes, pb + ptrdiff_t(y) * rowBytes,
                               pd + ptrdiff_t(y) * destination->GetRowBytes(), wide, width, how);
}

DifferenceMatteIter::DifferenceMatteIter(FilmCanvas* canvas, PlateFrames plate,
                                         const UInt16 (&thresholds)[3], SInt32 softness, bool hsv)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, AppStringText(kTitleDiffMatte), false),
      mPlate(std::move(plate)),
      mHsv(hsv) {
  // The member is tested because the parameter has already been moved from.
  if (!mPlate) ThrowLException(kNilPointerError, "difference matte: no clean plate");
  for (int k = 0; k < 3; ++k) {
    mThresholds[k] = thresholds[k];
    // Each of the three thresholds gets its own 256 entries: k 2 fills mTables 512 to 767. The
    // cast gives the builder the array type it takes.
    colour::BuildDifferenceTable(*reinterpret_cast<UInt8(*)[256]>(mTables + 256 * k), thresholds[k],
                                 softness);
  }
}

SInt16 DifferenceMatteIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber,
                                         const GrPortPtr&) {
  // Plates are fetched by the canvas's own frame number as the run goes, so a gap in the plate
  // shows up when that frame is reached.
  const GrPortPtr plate = mPlate(frameNumber);
  if (!plate)
    ThrowLException(kGenericError, "difference matte: the clean plate has no frame {}",
                    frameNumber);
  // The plate goes first and so sets the size; the frame is both second input and destination.
  DifferenceMatte(plate, frame, frame, mThresholds, mTables, mHsv);
  return 0;
}

SInt16 DifferenceMatteCommand(FilmCanvas& canvas, FilmCanvas& plate, const UInt16 (&thresholds)[3],
                              SInt32 softness, bool hsv) {
  Clip* clip = plate.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "difference matte: the clean plate has no clip");
  return DifferenceMatteCommand(
      canvas,
      [clip](SInt32 frame) {
        // Frames outside the plate's range yield an empty port instead of a GetFrame call, and
        // ApplyToFrame turns that into the exception. The captured clip pointer has to stay valid
        // until the run ends.
        return clip->GetFrameRange().Contains(frame) ? clip->GetFrame(frame) : GrPortPtr();
      },
      thresholds, softness, hsv);
}

SInt16 DifferenceMatteCommand(FilmCanvas& canvas, const PlateFrames& plate,
                              const UInt16 (&thresholds)[3], SInt32 softness, bool hsv) {
  // The undo step has to be posted before Run, which is where the frames start to change.
  PostUndoFilmAction(canvas, kFilmUndoDiffMatte);
  DifferenceMatteIter iter(&canvas, plate, thresholds, softness, hsv);
  return iter.Run();
}

}  // namespace imageops
