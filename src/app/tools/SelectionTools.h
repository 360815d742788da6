// The selection tools' clicks on the paint canvas: the marquee (rectangle or oval), the lasso and
// the magic wand. Each makes a mask of the frame's size (0 selected, 255 outside) from its shape
// and gives it to the canvas as the selection:
//
//   marquee, lasso  a drag from outside the selection draws a new one; a drag from inside it moves
//                   it (lifted; Alt keeps the source); with Shift the shape is added to the
//                   selection, with Ctrl taken away from it. The shape is feathered by the tool's
//                   feather radius (three box blurs of that radius) before it is combined.
//                   Ctrl+Alt while a selection floats writes its pixels where they lie (a stamp).
//   magic wand      the region around the clicked pixel within the wand's tolerances (the seed
//                   fill), in place of the selection, or added with Shift, taken away with Ctrl.
//
// Adding and taking away work on selection strengths (255 - value), clamped: CombineMasks.
#pragma once

#include "app/tools/ToolRegistry.h"
#include "graphics/GraphicPort.h"
#include "viewers/clip/FloatingMoves.h"

class MultiCurves;
class ToolOptions;

// The options of the selection tools' panes, from the tool-option values.
struct MagicWandOptions {
  bool rgb = true;  // per-channel tolerances, else hue, saturation and value
  bool antialias = false;
  SInt16 red = 0, green = 0, blue = 0;  // or hue degrees, saturation and value percent
};
MagicWandOptions GetMagicWandOptions(const ToolOptions& options);
SInt32 GetMarqueeFeather(const ToolOptions& options);  // 0 to 255 pixels
SInt32 GetLassoFeather(const ToolOptions& options);    // 0 to 255 pixels
bool IsMarqueeOval(const ToolOptions& options);
// The marquee's style pop-up ("Normal", "Constrained Aspect Ratio", "Fixed Size") with its width
// and height fields; a style the pop-up does not hold (a fresh record's 0) is Normal.
MarqueeStyle GetMarqueeStyle(const ToolOptions& options);

// The mask softened by three box blurs of the radius in place (0: left hard-edged); the radius
// is held to the blur's 100.
void FeatherSelectionMask(const GrPortPtr& mask, SInt32 radius);

// The wand's selection mask at a pixel of a 32-bit frame: the seed fill's region (within the
// tolerances, soft-edged with antialias) as selected. displayChannel: what the canvas shows (1
// alpha, 2 red, 3 green, 4 blue: that channel alone is matched; others the colour).
GrPortPtr MagicWandSelectionMask(const GrPortPtr& frame, Point seed, SInt32 displayChannel,
                                 const MagicWandOptions& options);

// A fresh selection mask merged with the one before it: added (Shift) or taken away (Ctrl, when
// Shift is up); without either, or without an old mask, the fresh one stands as it is.
void CombineWithPrevious(const GrPortPtr& previous, const GrPortPtr& fresh, bool shift, bool ctrl);

// The click handler the registry's selection tools run (ToolRegistryServices::selectionClick).
// "Path to selection": the pixel selection replaced by what the set's visible, selected, closed
// curves cover at the canvas's frame (a floating selection dropped first), feathered by the
// marquee's radius. False, changing nothing, when no curve qualifies; 'nilP' for a frame
// without pixels.
bool SelectFromRotosplines(FilmClass& canvas, MultiCurves& set);

void RunSelectionTool(FilmClass& canvas, ToolId tool, const SMouseDownEvent& event);
