// What the curve editor's keys and tool strip decide, apart from any window: the command a key
// press gives, the tool that acts for the tool that is on under the modifiers held, and the
// region of the graph a press falls in.
#pragma once

#include <functional>

#include "platform/toolbox/MacTypes.h"

// The tools of the strip, in its order; the splitter is hidden and acts only through modifiers.
enum CurveToolId : SInt32 {
  kCurveSelectTool = 0,
  kCurveAddKeyframeTool = 1,
  kCurveHandTool = 2,
  kCurveMagnifyTool = 3,
  kCurveSplitterTool = 4,
};

struct CurveModifiers {
  bool shift = false;
  bool option = false;   // the Alt key
  bool command = false;  // the Ctrl key
  bool blank = false;    // the space bar held (live key state)
};

CurveToolId CurveToolForModifiers(CurveToolId on, const CurveModifiers& held);

enum CurveKeyAction : SInt32 {
  kCurveKeyDefault = 0,  // not the editor's: default key handling
  kCurveKeySwallow,      // taken, nothing done
  kCurveKeyDeleteKeys,
  kCurveKeyZoomIn,   // by 2
  kCurveKeyZoomOut,  // by 0.5
  kCurveKeyTool,     // argument: the CurveToolId
  kCurveKeyToggleFrames,
  kCurveKeyToggleVelocity,
  kCurveKeyFit,     // argument: CurveView::FitAxes
  kCurveKeyRemove,  // argument: 1 for the selected curves only
  kCurveKeySync,
};

struct CurveKeyCommand {
  CurveKeyAction action = kCurveKeyDefault;
  SInt32 argument = 0;
};

// A magnifier press becomes a rectangle zoom once the pointer is more than 5 pixels from the
// press on either axis; released within them it is a click zoom.
constexpr float kMagnifierDragSlop = 5;
inline bool MagnifierDragsRect(float pressX, float pressY, float atX, float atY) {
  return atX - pressX > kMagnifierDragSlop || pressX - atX > kMagnifierDragSlop ||
         atY - pressY > kMagnifierDragSlop || pressY - atY > kMagnifierDragSlop;
}

// The character is the key event's low byte (8 Backspace, 127 Delete).
CurveKeyCommand CurveEditorKeyCommand(UInt8 character, const CurveModifiers& held);
// Shift fits both axes, else Option the time axis, else the value axis.
SInt32 CurveFitAxesFor(const CurveModifiers& held);

// Where a press lands in a graph of the given height (pixels, y up): the time axis line 18
// pixels above the bottom, the value axis line 36 pixels right of the left edge, each within 5
// pixels; elsewhere. A tool that takes curve hits gets "elsewhere" when a curve is under it.
// The current-time marker comes before the axes.
enum CurveRegion : SInt32 {
  kCurveRegionTimeAxis = 0,
  kCurveRegionValueAxis = 1,
  kCurveRegionTimeMarker = 2,
  kCurveRegionElsewhere = 3,
};
CurveRegion CurveRegionOf(float x, float y, bool onTimeMarker, bool toolTakesCurveHits,
                          bool curveUnderPointer);

// Where a dragged time marker goes for the pointer's time `seconds`: the start of its frame or
// of the neighbouring frame on its side when that start is strictly nearer, kept within the
// composition's span [first, last] and snapped to a frame start again.
double CurveMarkerTime(double seconds, const std::function<long(double)>& frameAt,
                       const std::function<double(long)>& frameStart, double first, double last);
bool CurveToolTakesCurveHits(CurveToolId tool);
// The cursor ('CURS' id) over the graph: on the axes the stretch arrows, on the time marker the
// arrow; elsewhere the acting tool's (the add-keyframe tool's says whether a press adds a key on
// the curve or deletes the key under it).
SInt16 CurveToolCursor(CurveToolId acting, CurveRegion region, bool option, bool overKey,
                       bool overCurve);
