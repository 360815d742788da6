// Fill and erase of the selection: a colour laid on a frame through its selection matte (0 fully
// selected), on the current frame or on every frame of the in/out range.
//
// The colour goes on as one full-opacity pass of the stroke engine's frame fill with the inverted
// matte as its coverage, so a fill obeys what a brush obeys: the canvas's paint channel, Preserve
// Transparency, the clip's Transparent setting and the field shown. Erasing is the same pass with
// the eraser's stores (RGBA painting clears the alpha). Every frame filled is its own paint undo
// step, its tiles under the selected area saved before the pass; a range of n frames posts n.
#pragma once

#include "imageops/driver/ApplyChangeIter.h"

// One frame through a given matte; 'nilP' for an empty matte. Broadcasts the matte's bounds.
void FillFrameThroughMask(FilmCanvas& canvas, const GrPortPtr& frame, const GrPortPtr& mask,
                          const RGBColor& colour, SInt32 frameNumber, bool erase);
// The canvas's selection on one frame: the floating selection's paint mask, else the selection
// port; nothing without either. Posts the frame's undo step.
void FillSelectionWithColor(FilmCanvas& canvas, const RGBColor& colour, SInt32 frameNumber,
                            bool erase);

class FillFilmIter : public ApplyChangeIter {
 public:
  FillFilmIter(FilmCanvas* canvas, const RGBColor& colour);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr& mask) override;

 private:
  RGBColor mColour;
};

class EraseFilmIter : public ApplyChangeIter {
 public:
  explicit EraseFilmIter(FilmCanvas* canvas);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr& mask) override;
};

// Fill and the erase key do nothing while the clip shows a scaled proxy or a proxy file (the
// selection is not in the frame's pixels then).
bool FillBlockedByProxy(const Clip& clip);
// Fill Range and the erase key with Alt: every frame of the range through its mask. Nothing while
// the clip shows a scaled proxy or a proxy file.
SInt16 FillRangeCommand(FilmCanvas& canvas, const RGBColor& colour);
SInt16 EraseRangeCommand(FilmCanvas& canvas);
