// The clone tool's source: one for the program, shared by every clone stroke in every canvas for
// the run and never saved. Alt-click picks the source point; the first stroke after that fixes the
// offset from the brush to the source, which later strokes keep (relative positioning) or
// recompute from their own first point (absolute positioning: every stroke starts sampling at the
// source point).
//
//   no source     source point h = kNoClonePoint (whatever v holds)
//   source set    offset pending, not captured: the next click captures it
//   captured      strokes use the offset until the next Alt-click
#pragma once

#include "platform/toolbox/MacTypes.h"

// Marks both points unset (not -32768, which a 16-bit point can hold as a coordinate).
constexpr SInt16 kNoClonePoint = -32000;

class CloneBrush {
 public:
  // Sets the point and marks the offset pending.
  static void SetSourcePoint(Point source);
  static Point GetSourcePoint();
  static bool HasSource() { return GetSourcePoint().h != kNoClonePoint; }
  static void SetCloneOffset(Point offset);
  static Point GetCloneOffset();
  static bool IsOffsetPending();
  static void MarkOffsetSet();
  static void SetOffsetCaptured(bool captured);
  static bool IsOffsetCaptured();
  // Back to the start of the run: no source, no offset.
  static void Reset();

  // The clone tool's click at a pixel of the painted clip. Alt: the pixel becomes the source, the
  // offset is forgotten, and nothing is painted (kSourceSet). Without Alt and without a source:
  // kNoSource (the caller says so). Otherwise the offset is captured when pending (source minus
  // click, each 16-bit coordinate wrapping as the point's do) and the stroke runs (kStroke).
  enum class ClickResult { kSourceSet, kNoSource, kStroke };
  static ClickResult Click(Point pixel, bool alt);

  // The offset a stroke samples at (sample = frame pixel + offset): with absolute positioning the
  // source minus the stroke's first pixel, with relative positioning the captured offset.
  static Point StrokeOffset(Point firstPixel, bool absolute);
};
