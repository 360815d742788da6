// The fast way of the sampled loops (clone-style, SourceDabLoop.cpp, and smudge,
// SmudgeDabLoop.cpp): the pixel-by-pixel rules of those loops run a chunk of a row at a time as
// stages, the colour dab's rows with the samples as the per-pixel colours between the loops' own:
//   coverage  the tip's weight under each frame pixel
//   gather    the sample under each pixel (found or not), into the chunk, bytes reversed for an
//             A, R, G, B sample; its colour bytes apart
//   paint     the stroke buffer's update by the weight (a pixel without a sample gets weight 0,
//             which leaves its buffer pixel as it is), the paint pixel and the weight
//   weigh     the weight by the sample's alpha (sampleFlag)
//   blend     the mode's rule over the base
//   store     into the destination, or the smudge's working port
//   alpha     the alpha from the sample's, where the channel asks
// after which the pixels without a sample get their old bytes back, and a smudge's painted rows
// are copied to the destination. A pixel's stages read only its own pixels, so stage order across
// a chunk gives the reference's bytes, with two exceptions the runner refuses (the loops then run
// their reference): a sample port that shares bytes with a frame the dab writes (a clone within
// the frame it paints reads pixels the dab has already changed), and frames that share bytes
// other than pixel for pixel.
#pragma once

#include <cstdint>

#include "pixel/dab/DabLoop.h"
#include "pixel/dab/DabRecord.h"
#include "pixel/dab/DabRows.h"

namespace dab {

// How a loop maps a frame pixel to its sample pixel (with b the sample inverse):
//   kFloor      floor(b00 x + b01 y + b02), floor(b10 x + b11 y + b12)   (clone-style, 'BGRA')
//   kTruncated  trunc-less((b00 x + b02) + b01 y), the row's from float((b10 x + b12) + b11 y)
//                                                                         (clone-style, ARGB)
//   kSmudge     trunc-less(b00 x + (b02 + b01 y)), the row's from float(b10 x + (b12 + b11 y))
enum class SampleRule { kFloor, kTruncated, kSmudge };

struct SampledPass {
  SampleRule rule = SampleRule::kFloor;
  bool reversed = false;  // an A, R, G, B sample
  // The tip's weight, inverted as the record asks: one of the two.
  const BgraTipSampler* bgraTip = nullptr;
  const SampledTipSampler* tip = nullptr;
  Matrix3x3d sampleInverse = {};
  ColourPaint paint = {};  // the opacity byte and the paint alpha; the colours are the samples
  bool weighBySample = false;
  bool alphaFromSample = false;
  BlendRowFn blend = nullptr;  // null for Normal
  // The smudge's working port and its bounds: it takes every row, the destination the painted
  // field's; null for the clone-style loops, which store into the destination.
  const DabSurface* work = nullptr;
  Rect workBounds = {0, 0, 0, 0};
};

// Runs the dab's pixels at the row set (not the reference); false, before any pixel, where the
// ports share bytes in a way the stages cannot follow.
bool RunSampledStages(DabRecord& record, const DabLoopSetup& s, const SampledPass& pass,
                      DabRowSet set);

}  // namespace dab
