// What the rotosplines family takes from the program, handed to its palette rather than looked
// up: the dialogs' super commander, the film image family's runs of the palette's Stroke, Fill,
// Render and burn over a clip's frames (they belong to the film canvas above this family), and
// the tracking family's context for Apply Tracker.
#pragma once

#include <functional>

#include "app/tracking/TrackingContext.h"
#include "platform/classlib/LCommander.h"
#include "platform/toolbox/MacTypes.h"

class FilmClass;
class MultiCurves;
struct RotoRenderOptions;

struct RotosplineContext {
  // The dialogs' super commander, asked as each opens; none without it.
  std::function<LCommander*()> superCommander;
  // Each one undo step over the canvas clip's frames, answering the driver's code; none answers
  // 0 and does nothing.
  std::function<SInt16(FilmClass& canvas, MultiCurves& set, UInt32 filter)> strokeOverRange;
  std::function<SInt16(FilmClass& canvas, MultiCurves& set, UInt32 filter, const RGBColor& colour)>
      fillOverClip;
  std::function<SInt16(FilmClass& canvas, MultiCurves& set)> burnCurrentIntoAlpha;
  std::function<SInt16(FilmClass& canvas, MultiCurves& set, bool motionBlur)> renderIntoAlpha;
  std::function<SInt16(FilmClass& canvas, MultiCurves& set, bool motionBlur)> renderIntoNewClip;
  std::function<SInt16(FilmClass& canvas, MultiCurves& set, const RotoRenderOptions& options)>
      saveMattes;
  // Apply Tracker's dialog.
  TrackingContext tracking;

  LCommander* SuperCommander() const { return superCommander ? superCommander() : nullptr; }
};
