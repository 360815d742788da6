/*
 * Turns key characters, modifiers and pointer positions into decisions, keeping no state between
 * calls. For a press, CurveToolForModifiers gives the acting tool, CurveToolTakesCurveHits says
 * whether that tool lets a curve hide the axes, and CurveRegionOf uses the answer. CurveToolCursor
 * takes the same tool and region, so the cursor shows what a press would do.
 */
#include "anim/curveeditor/CurveEditorKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "anim/curveeditor/CurveView.h"
#include "base/CursorIDs.h"

CurveToolId CurveToolForModifiers(CurveToolId on, const CurveModifiers& held) {
  switch (on) {
    case kCurveSelectTool:
      // Tested before command alone, so space with Ctrl gives the magnifier, not the add-keyframe
      // tool.
      if (held.blank) return held.command ? kCurveMagnifyTool : kCurveHandTool;
      if (held.command) return held.option ? kCurveSplitterTool : kCurveAddKeyframeTool;
      return kCurveSelectTool;
    case kCurveAddKeyframeTool:
      if (held.option) return kCurveSplitterTool;
      return held.command ? kCurveSelectTool : kCurveAddKeyframeTool;
    case kCurveHandTool:
      return held.command ? kCurveSelectTool : kCurveHandTool;
    case kCurveMagnifyTool:
    case kCurveSplitterTool:
      return on;
  }
  return on;
}

SInt32 CurveFitAxesFor(const CurveModifiers& held) {
  if (held.shift) return CurveView::kFitBoth;
  return held.option ? CurveView::kFitTime : CurveView::kFitValue;
}

CurveKeyCommand CurveEditorKeyCommand(UInt8 character, const CurveModifiers& held) {
  switch (character) {
    case 8:
    case 127:
      return {kCurveKeyDeleteKeys};
    case ' ':
      return {kCurveKeySwallow};
    case '=':
      return held.command ? CurveKeyCommand{kCurveKeyZoomIn} : CurveKeyCommand{};
    case '-':
      return held.command ? CurveKeyCommand{kCurveKeyZoomOut} : CurveKeyCommand{};
    case '1':
    case '2':
    case '3':
    case '4':
      // Relies on the digits following CurveToolId: '3' gives 2, the hand tool.
      return {kCurveKeyTool, SInt32(character - '1')};
    case 'D':
    case 'd':
      return {kCurveKeyToggleFrames};
    case 'V':
    case 'v':
      return {kCurveKeyToggleVelocity};
    case 'F':
    case 'f':
    case 0xC4:
      return {kCurveKeyFit, CurveFitAxesFor(held)};
    case 'R':
    case 'r':
      // Shift gives 0, which HandleKey turns back into a held Shift to remove the unselected
      // curves too.
      return {kCurveKeyRemove, held.shift ? 0 : 1};
    case 'S':
    case 's':
      return {kCurveKeySync};
    default:
      return {};
  }
}

CurveRegion CurveRegionOf(float x, float y, bool onTimeMarker, bool toolTakesCurveHits,
                          bool curveUnderPointer) {
  if (toolTakesCurveHits && curveUnderPointer) return kCurveRegionElsewhere;
  if (onTimeMarker) return kCurveRegionTimeMarker;
  // Truncated toward zero, as the pixel rows are counted.
  if (std::abs(int(y - 18)) < 5) return kCurveRegionTimeAxis;
  // Truncation makes x = 40.9 count as 4, inside, and 41 as 5, outside. Where the two bands cross,
  // the time axis has already won.
  if (std::abs(int(x - 36)) < 5) return kCurveRegionValueAxis;
  return kCurveRegionElsewhere;
}

bool CurveToolTakesCurveHits(CurveToolId tool) {
  return tool == kCurveSelectTool || tool == kCurveAddKeyframeTool || tool == kCurveSplitterTool;
}

double CurveMarkerTime(double seconds, const std::function<long(double)>& frameAt,
                       const std::function<double(long)>& frameStart, double first, double last) {
  const long frame = frameAt(seconds);
  double t = frameStart(frame);
  if (t != seconds) {
    // With frames 0.1 s long and seconds = 0.17 in frame 1, t is 0.1 and the neighbour 0.2; 0.03
    // is less than 0.07, so 0.2 wins. A tie keeps t.
    const double neighbour = frameStart(seconds > t ? frame + 1 : frame - 1);
    if (std::fabs(neighbour - seconds) < std::fabs(t - seconds)) t = neighbour;
  }
  t = std::min(std::max(t, first), last);
  // Clamping can leave t inside a frame, for example when last is not a frame start.
  return frameStart(frameAt(t));
}

SInt16 CurveToolCursor(CurveToolId acting, CurveRegion region, bool option, bool overKey,
                       bool overCurve) {
  switch (region) {
    case kCurveRegionTimeAxis:
      return kCursorBackAndForth;
    case kCurveRegionValueAxis:
      return kCursorUpAndDown;
    case kCurveRegionTimeMarker:
      return 0;  // the arrow
    case kCurveRegionElsewhere:
      break;
  }
  switch (acting) {
    case kCurveAddKeyframeTool:
      // The key is tested first because callers also report overCurve when a key is hit.
      return overKey ? kCursorPenRemove : overCurve ? kCursorPenAdd : kCursorPen;
    case kCurveHandTool:
      return kCursorHand;
    case kCurveMagnifyTool:
      return option ? kCursorZoomOut : kCursorZoomIn;
    case kCurveSplitterTool:
      return kCursorSplitter;
    case kCurveSelectTool:
      break;
  }
  return kCursorPointer;
}
