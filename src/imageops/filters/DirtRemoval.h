// Dirt removal: specks of one colour repaired from the clean pixels around them, over a clip's
// in/out range. A pixel is dirt when its red, green and blue each lie within the tolerance of the
// dirt colour's; alpha is never read or written.
//
//   Blend     every dirt pixel becomes the mean of the clean pixels of its (2r + 1)² window, read
//             from an unchanged copy of the frame so that a repair never feeds its neighbours';
//             through the selection when there is one
//   Previous  only dirt that is new in this frame (the previous frame is clean at that place) is
//             repaired; dirt-coloured detail that persists stays; the selection is not used
//
// Pixels closer than r to an edge of the frame are never examined.
#pragma once

#include "graphics/GraphicPort.h"
#include "imageops/driver/ApplyChangeIter.h"

namespace imageops {

struct DirtColour {
  UInt16 red = 255, green = 255, blue = 255;  // 0..255 each
};

// Per component (0 red, 1 green, 2 blue) the inclusive bounds of the dirt colours.
struct DirtBox {
  UInt8 lo[3], hi[3];
};
DirtBox MakeDirtBox(const DirtColour& colour, SInt32 tolerance);
// A 'BGRA' pixel: bytes 2, 1, 0 against the box.
inline bool IsDirt(const UInt8* pixel, const DirtBox& box) {
  return pixel[2] >= box.lo[0] && pixel[2] <= box.hi[0] && pixel[1] >= box.lo[1] &&
         pixel[1] <= box.hi[1] && pixel[0] >= box.lo[2] && pixel[0] <= box.hi[2];
}

// The loops on 32-bit ports of one size (LException -1 otherwise), each read by its own row
// bytes. Only pixels of the area (the whole port when null) at least r from every edge of the port
// are examined. Blend: a dirt pixel of test is written into destination as the mean of second at
// the places of its window where test is clean (second's own pixel when there is none).
void RepairDirtBlend32(const GrPortPtr& test, const GrPortPtr& second, const GrPortPtr& destination,
                       SInt32 radius, SInt32 tolerance, const DirtColour& colour,
                       const Rect* area = nullptr);
// Previous: a dirt pixel of test whose place in second (the previous frame) is clean is written
// into destination as the mean of test's clean window pixels; left alone when there is none.
void RepairDirtPrevious32(const GrPortPtr& test, const GrPortPtr& second,
                          const GrPortPtr& destination, SInt32 radius, SInt32 tolerance,
                          const DirtColour& colour);

// Blend over the range, through the selection matte the driver passes.
class Specklelift2Iter : public ApplyChangeIter {
 public:
  // 'nilP' without a clip.
  Specklelift2Iter(FilmCanvas* canvas, SInt32 radius, SInt32 tolerance, const DirtColour& colour);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr& mask) override;

 private:
  SInt32 mRadius, mTolerance;
  DirtColour mColour;
  GrPortPtr mCopy, mRepaired;  // made on the first frame, kept for the run
};

// Previous over the range, frame by frame upwards: inside the range the previous frame is
// already repaired. The clip's first frame is its own previous one, so it keeps its dirt.
class Specklelift3Iter : public ApplyChangeIter {
 public:
  Specklelift3Iter(FilmCanvas* canvas, SInt32 radius, SInt32 tolerance, const DirtColour& colour);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr& mask) override;

 private:
  SInt32 mRadius, mTolerance;
  DirtColour mColour;
  GrPortPtr mCopy;
};

// After the dialog: radius 0 changes nothing and posts no undo step; otherwise posts the film
// undo step over the in/out range and runs the method. Only 32-bit clips are repaired; other
// depths throw LException -1 before anything changes.
SInt16 RunDirtRemovalCommand(FilmCanvas& canvas, SInt32 radius, SInt32 tolerance,
                             const DirtColour& colour, bool previous);

// The preview of the dialog: the frame repaired in place by the method (Previous against
// previousFrame, which may be the frame itself).
void ComputeDirtPreview(const GrPortPtr& frame, const GrPortPtr& previousFrame, SInt32 radius,
                        SInt32 tolerance, const DirtColour& colour, bool previous);

}  // namespace imageops
