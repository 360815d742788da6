// The difference matte on ports and its film command: the matte of the clean plate against each
// frame of the canvas's in/out range, into the frame's alpha.
#pragma once

#include <functional>

#include "graphics/GraphicPort.h"
#include "imageops/driver/ApplyChangeIter.h"

namespace imageops {

// The first port's bounds and row bytes serve both inputs; the destination (which may be the
// second port) advances by its own row bytes. 32-bit inputs, else LException -1.
void DifferenceMatte(const GrPortPtr& first, const GrPortPtr& second, const GrPortPtr& destination,
                     const UInt16 (&thresholds)[3], const UInt8 (&tables)[768], bool hsv);

// A clean plate's frame by frame number (a clip's own frame, a composition's render); empty when
// it has none.
using PlateFrames = std::function<GrPortPtr(SInt32 frame)>;

class DifferenceMatteIter : public ApplyChangeIter {
 public:
  DifferenceMatteIter(FilmCanvas* canvas, PlateFrames plate, const UInt16 (&thresholds)[3],
                      SInt32 softness, bool hsv);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override;

 private:
  PlateFrames mPlate;
  UInt16 mThresholds[3];
  UInt8 mTables[768];
  bool mHsv;
};

// After the dialog: posts the film undo step and writes the mattes. 'nilP' when the plate has no
// clip; LException -1 when the plate's clip lacks a frame of the range.
SInt16 DifferenceMatteCommand(FilmCanvas& canvas, FilmCanvas& plate, const UInt16 (&thresholds)[3],
                              SInt32 softness, bool hsv);
// The same against any plate; LException -1 for a frame it has not.
SInt16 DifferenceMatteCommand(FilmCanvas& canvas, const PlateFrames& plate,
                              const UInt16 (&thresholds)[3], SInt32 softness, bool hsv);

}  // namespace imageops
