// A layer's rotosplines on the frames of its clip: their matte at a frame in the frame's own
// pixels, the command that renders it into the alpha of every frame of the in/out range, and the
// one that plays the chosen curves as strokes there. Both run under the frame-range driver, so the
// whole range is one undo step and a range of more than 3 frames shows the progress.
#pragma once

#include <functional>
#include <vector>

#include "imageops/driver/ApplyChangeIter.h"

class CurveClass;
class MultiCurves;

// What the palette's Preview and Render hand their renderers: the dialogs write previewMode,
// motionBlur and confirmed; the other fields keep their start values for the renderers to come.
struct RotoRenderOptions {
  UInt8 firstFlag = 0;
  SInt32 firstNumber = 0;
  SInt32 previewMode = 0;  // kRotoPreviewHicon or kRotoPreviewMaskOverlay
  SInt16 numbers[3] = {0, -1, 0};
  SInt32 lastNumber = 1;
  bool confirmed = false;
  bool motionBlur = false;
};
enum : SInt32 { kRotoPreviewHicon = 0, kRotoPreviewMaskOverlay = 1 };

// The matte of the set's keyed, closed curves at the frame, as the composition cuts the
// layer with: one byte a pixel of the frame port (row after row, no padding), 255 inside. It is
// rendered at the clip's full size and each port pixel takes the full-size pixel it maps to, so
// a proxy frame gets the same matte scaled. Merge with Alpha starts the matte from the frame's
// alpha; Invert All turns the result over. False (out untouched) when no curve qualifies.
bool RotosplineFrameMatte(MultiCurves& set, const Clip& clip, SInt32 frame,
                          const GrPortPtr& framePort, std::vector<UInt8>& out,
                          bool motionBlur = false);

// The same of the curves that also pass the filter (MultiCurves' curve flags), without Merge
// with Alpha and Invert All: what the curves cover, for a selection made of them.
bool RotosplineShapeMatte(MultiCurves& set, const Clip& clip, SInt32 frame,
                          const GrPortPtr& framePort, UInt32 filter, std::vector<UInt8>& out);

// The palette's Preview of the frame: a new port of the frame's colours with the matte shown as
// the clip view's matte overlay does (the overlay colour at the opacity, in percent, laid on by
// the matte); empty when no curve qualifies or the frame is not 32-bit.
GrPortPtr RotosplineMattePreview(MultiCurves& set, const Clip& clip, SInt32 frame,
                                 const GrPortPtr& framePort, const RGBColor& overlay,
                                 SInt32 opacityPercent, bool motionBlur = false);
// The Hi-con preview: a new 'BGRA' port of the frame's bounds, the matte as its grey (white
// inside), opaque; empty when no curve qualifies.
GrPortPtr RotosplineHiconPreview(MultiCurves& set, const Clip& clip, SInt32 frame,
                                 const GrPortPtr& framePort, bool motionBlur = false);

class RotosplineAlphaIter : public ApplyChangeIter {
 public:
  RotosplineAlphaIter(FilmCanvas* canvas, MultiCurves& set, bool motionBlur = false);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override;

 private:
  MultiCurves& mSet;
  bool mMotionBlur;
};

// The palette's Render into the alpha channel: only a 32-bit clip (else the alert "Function
// won't work on an image that isn't millions of colors." and nothing else); nothing without a
// closed, keyed curve. One undo step for the in/out range.
SInt16 RenderRotosplinesToAlpha(FilmCanvas& canvas, MultiCurves& set, bool motionBlur = false);

// The palette's 'pmtP': the current curve's shape burnt into the alpha of every frame of the
// clip, first to last: 255 inside, 0 outside, hard-edged (a pixel is inside when the curve
// covers at least half of it). Only a 32-bit clip (else the alert, as Render's); nothing
// without a current curve that is closed and keyed. One undo step for the clip's frames.
SInt16 BurnCurrentRotosplineToAlpha(FilmCanvas& canvas, MultiCurves& set);

// The palette's Render to a new clip: makeClip(first, count) makes a 32-bit clip of the canvas's
// frame size whose frames are numbered as the in/out range's (its own undo step); each of its
// frames gets the matte of the same frame, as its grey and its alpha. A frame without a curve
// that qualifies is black (white with Invert All). Null from makeClip: nothing more.
using MakeMatteClip = std::function<FilmCanvas*(SInt32 first, SInt32 count)>;
SInt16 RenderRotosplinesToNewClip(FilmCanvas& canvas, MultiCurves& set, bool motionBlur,
                                  const MakeMatteClip& makeClip);

// The palette's Fill: the colour laid into the colour bytes of every frame of the clip (first to
// last), weighted by the matte of the closed, keyed curves passing the filter at that frame with
// their feather and motion blur (outside them with Invert All); alpha stays. A frame where no
// curve qualifies is left alone. Nothing (no undo step) when no curve qualifies at all; else one
// undo step for the clip's frames, the progress shown past 3 frames.
SInt16 FillRotosplines(FilmCanvas& canvas, MultiCurves& set, UInt32 filter, const RGBColor& colour);

// Plays one curve, in its shape at the frame, onto the frame's port.
using CurveStroke =
    std::function<void(const GrPortPtr& frame, SInt32 frameNumber, const CurveClass& curve)>;

class RotosplineStrokeIter : public ApplyChangeIter {
 public:
  // filter: CurveFilter bits; Keyed and ShownAtCurrentFrame are added.
  RotosplineStrokeIter(FilmCanvas* canvas, MultiCurves& set, UInt32 filter, CurveStroke stroke);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override;
  SInt32 GetCount() const { return mCount; }

 private:
  MultiCurves& mSet;
  UInt32 mFilter;
  SInt32 mCount = 0;
  CurveStroke mStroke;
};

// The palette's Stroke: each curve passing the filter stroked on every frame of the in/out range
// where it is shown, the current curve first. Nothing (no undo step) when no curve qualifies;
// else one undo step for the range.
SInt16 StrokeRotosplines(FilmCanvas& canvas, MultiCurves& set, UInt32 filter, CurveStroke stroke);
