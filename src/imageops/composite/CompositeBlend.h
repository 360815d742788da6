// The composite of a source over a comp-against (a clip frame or a flat colour) under the
// composite modes, through an optional 8-bit matte and with an opacity weight: the record the
// Composite dialog fills, its Composite step, and the blend loops over ports that it runs. The
// per-pixel rules are in pixel/imageops/CompositeBlend.h.
//
// The loops take three rectangles of one size (comp-against, matte, target; null for a port's
// bounds), each port's bounds taken to start at (0, 0). A rectangle wholly outside its port makes
// the call do nothing; otherwise the largest overhang of each side over the rectangles is cut from
// all of them, so a pixel of one port always meets its partners of the others.
#pragma once

#include <algorithm>
#include <functional>

#include "graphics/GraphicPort.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "pixel/imageops/CompositeBlendRules.h"

namespace imageops {

// The comp-against: 0 a clip, 1 the record's colour, 2 no clip chosen.
enum : SInt32 { kCompAgainstClip = 0, kCompAgainstColor = 1, kCompAgainstNone = 2 };

struct CompositeRecord {
  SInt32 matteSource = 3;
  SInt32 opacityPercent = 100;
  SInt32 mode = kCompositeNormal;
  RGBColor modeColor{0xFFFF, 0xFFFF, 0xFFFF};  // the key colour of Transparent
  RGBColor compColor{0xFFFF, 0, 0};
  SInt32 compKind = kCompAgainstNone;
  bool matteOn = false;
  bool matteInvert = false;
  SInt32 destination = 0;  // 0 Preview, 1 Flatten, 2 New Clip, 3 To Disk
  SInt32 keyTolerance = 50;
  // Kept and streamed for the dialog; the composite reads neither.
  SInt32 reserved = 0;
  SInt32 furtherValues[4] = {1, 1, 1, 1};
  // The application's background colour, which BG Color lays the source over; the caller fills
  // it in, this layer cannot see the colour settings.
  RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF};

  // On entry target holds the comp-against clip's pixels (unread in BG Color or against the
  // colour); on return the composite. The source is not changed, the matte is left as it came
  // (inverted in place for the loops unless matteInvert, and back). An empty source or target
  // throws 'nilP' before anything changes; a failure after that arrives as LException -1.
  void Composite(const GrPortPtr& source, const GrPortPtr& matte, const GrPortPtr& target,
                 const Rect* sourceRect, const Rect* matteRect, const Rect* targetRect,
                 UInt32 protect, UInt32 weight, bool refine) const;
};

// The seven loops of the common form: comp-against, matte (may be empty), target (read as S and
// written), the rectangles, the protect mask, the comp-against's weight o and the refine flag.
// 'nilP' for an empty comp-against or target.
#define VISTREL_COMPOSITE_LOOP(Name)                                                             \
  void Name(const GrPortPtr& comp, const GrPortPtr& matte, const GrPortPtr& target,              \
            const Rect* compRect, const Rect* matteRect, const Rect* targetRect, UInt32 protect, \
            UInt32 weight, bool refine);
VISTREL_COMPOSITE_LOOP(MathBlendNormal)
VISTREL_COMPOSITE_LOOP(MathBlendDarker)
VISTREL_COMPOSITE_LOOP(MathBlendLighter)
VISTREL_COMPOSITE_LOOP(MathBlendAdd)
VISTREL_COMPOSITE_LOOP(MathBlendSubtract)
VISTREL_COMPOSITE_LOOP(MathBlendDifference)
VISTREL_COMPOSITE_LOOP(MathBlendScreen)
#undef VISTREL_COMPOSITE_LOOP

// weight is the product's; no protect mask, no refine step.
void MathBlendMultiply(const GrPortPtr& comp, const GrPortPtr& matte, const GrPortPtr& target,
                       const Rect* compRect, const Rect* matteRect, const Rect* targetRect,
                       UInt32 weight);
// 32-bit comp-against and target, 8-bit matte, else LException -1.
void MathBlendKey(const GrPortPtr& comp, const GrPortPtr& matte, const GrPortPtr& target,
                  const Rect* compRect, const Rect* matteRect, const Rect* targetRect,
                  const KeyRange& key);

// Hard-threshold difference of two 32-bit ports over their common top-left area into the
// destination (which may be either input): 0 where every compared channel differs by less than
// its threshold (red by t0, green t1, blue t2), else 255. A 32-bit destination takes the value as
// its fourth byte and the first input's colour mixed towards the value by mix (0-255); another
// depth takes the value as the byte.
void BuildDifferenceMatte(const GrPortPtr& first, const GrPortPtr& second,
                          const GrPortPtr& destination, UInt32 t0, UInt32 t1, UInt32 t2,
                          UInt32 mix);

}  // namespace imageops

namespace imageops {

// The weight the composite gets from an opacity percent: percent x 2.55 truncated (100 gives 255,
// 50 gives 127, 1 gives 2), in integers so that every build agrees.
inline UInt32 CompositeWeight(SInt32 percent) {
  return UInt32(std::clamp<SInt32>(percent, 0, 100)) * 255u / 100u;
}

// The frame of a chosen clip that source frame n goes with. The pair the previews showed (the
// source's current frame and the chosen clip's) stays a pair, and the frames after it follow in
// time: the chosen clip's current frame plus the time from the source's current frame to n,
// counted in the chosen clip's frames (rounded down, so a slower clip holds each of its frames
// for several source frames), held at the chosen clip's first or last frame beyond its ends. A
// rate is time scale / frame duration; a rate with a part below 1 counts frame for frame.
struct ClipRate {
  SInt32 timeScale = 0, frameDuration = 0;
};
SInt32 PairedFrame(SInt32 n, SInt32 sourceCurrent, ClipRate sourceRate, SInt32 chosenCurrent,
                   ClipRate chosenRate, const ClipFrameRange& chosenFrames);

// The clips the comp-against and the matte are taken from, frame by frame (PairedFrame). A null
// clip: none chosen (the comp-against is then the source frame itself).
struct CompositeSources {
  Clip* comp = nullptr;
  SInt32 compCurrent = 0;
  Clip* matte = nullptr;
  SInt32 matteCurrent = 0;
  SInt32 sourceCurrent = 0;
  ClipRate sourceRate;
  // The clip's frame for source frame n; empty for a null clip or one without frames.
  GrPortPtr FrameFor(Clip* clip, SInt32 current, SInt32 n) const;
};

// Each frame of the range becomes the composite of itself (the source) over the comp-against:
// the inputs made for that frame (CompositeInputsOf), the comp-against copied onto the frame
// unless it is a colour. The matte (8-bit, may be empty) steers the mode as the dialog showed it.
class CompositeIter : public ApplyChangeIter {
 public:
  // Fixed inputs, the same for every frame.
  CompositeIter(FilmCanvas* canvas, const CompositeRecord& record, GrPortPtr comp, GrPortPtr matte);
  // Inputs taken frame by frame from the chosen clips.
  CompositeIter(FilmCanvas* canvas, const CompositeRecord& record, const CompositeSources& sources);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override;

 private:
  CompositeRecord mRecord;
  GrPortPtr mComp, mMatte;
  bool mPerFrame = false;
  CompositeSources mSources;
};

// The matte a frame gives the composite: 255 - its alpha for a 32-bit frame (an opaque pixel
// gives 0), its bytes for an 8-bit one, scaled to bounds; LException -1 for another depth.
GrPortPtr CompositeMatteOf(const GrPortPtr& frame, const Rect& bounds);

// The comp-against and the matte a composite over bounds reads, from the frames of the clips the
// dialog's pop-ups chose: the comp-against is the application's background colour in BG Color, the
// record's colour against a colour, else compFrame (empty: no clip chosen, the source frame) scaled
// to bounds; the matte, only when the record's matte is on, is CompositeMatteOf(matteFrame), and
// an empty matteFrame then throws 'nilP'.
struct CompositeInputs {
  GrPortPtr comp;   // 'BGRA', bounds
  GrPortPtr matte;  // 8-bit, bounds; empty with the matte off
};
CompositeInputs CompositeInputsOf(const CompositeRecord& record, const GrPortPtr& sourceFrame,
                                  const GrPortPtr& matteFrame, const GrPortPtr& compFrame,
                                  const Rect& bounds);

// The destinations of the dialog's Destination pop-up.
enum : SInt32 {
  kCompositeToPreview = 0,  // the frames of the range, in place
  kCompositeFlatten = 1,    // the same, the result made opaque
  kCompositeToNewClip = 2,
  kCompositeToDisk = 3,
};

// Source frame n composited in place: frame holds that frame on entry and the composite on return,
// its inputs from the chosen clips (CompositeSources::FrameFor). With the record's destination
// Flatten, a 32-bit result's fourth byte is made 255. 'nilP' naming the frame when the matte is
// on and the matte clip gives no frame.
void CompositeFrameInPlace(const CompositeRecord& record, const CompositeSources& sources,
                           const GrPortPtr& frame, SInt32 n);

// Destination New Clip: makeClip makes a 32-bit clip of count frames numbered from first (the
// in/out range's); each of its frames becomes the composite of the source's frame of that number.
// The source clip is not changed and no undo step is posted here. Null from makeClip: nothing
// more. 'nilP' without a clip; LException -1 for an empty in/out range.
using MakeCompositeClip = std::function<FilmCanvas*(SInt32 first, SInt32 count)>;
SInt16 CompositeToNewClip(FilmCanvas& canvas, const CompositeRecord& record,
                          const CompositeSources& sources, const MakeCompositeClip& makeClip);

// After the Composite dialog: posts the film undo step named after the mode and composites the
// in/out range. 'nilP' without a clip.
SInt16 CompositeCommand(FilmCanvas& canvas, const CompositeRecord& record, const GrPortPtr& comp,
                        const GrPortPtr& matte);
// The same with the inputs taken frame by frame from the chosen clips; 'nilP' naming the frame
// when the matte is on and the matte clip gives no frame.
SInt16 CompositeCommand(FilmCanvas& canvas, const CompositeRecord& record,
                        const CompositeSources& sources);

}  // namespace imageops
