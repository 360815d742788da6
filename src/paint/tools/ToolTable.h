// The palette tools as data: each tool's id, its click gestures (the mode mask) and what the
// registry and the canvas ask of it. The id is also the pane id of the tool's palette button and,
// for a painting tool, the dab kind that picks its dab dispatcher.
#pragma once

#include <cstddef>

#include "platform/toolbox/MacTypes.h"

using ToolId = SInt32;

enum : ToolId {
  kNoTool = -1,
  kToolLasso = 1,
  kToolPencil = 2,
  kToolBrush = 3,
  kToolAnchoredLine = 4,
  kToolBucket = 5,
  kToolSelectionRect = 6,
  kToolEyeDropper = 7,
  kToolClone = 9,
  kToolSuperClone = 11,
  kToolGrab = 13,
  kToolRestoreFilm = 15,
  kToolErase = 16,
  kToolMotionTrack = 17,
  kToolWireRemoval = 18,
  kToolCurve = 19,
  kToolMagnify = 20,
  kToolGradient = 21,
  kToolMagicWand = 22,
  kToolAirbrush = 23,
  kToolSmudge = 24,
  kToolBlurSharpen = 25,
  kToolDodgeBurn = 26,
  kToolFXBrush = 27,
  kToolUndoBrush = 28,
  kToolArrow = 44,
  kToolViewerRect = 125,
};

// Mode-mask bits: the gestures ToolRegistry::Click applies before the tool's own click.
enum : SInt32 {
  kModeBrushByDrag = 1,     // Ctrl+Alt at the click defines the brush by a drag instead
  kModeNeedsDeepImage = 2,  // refused (with the deep-image alert) where the canvas cannot paint
  kModeCtrlUndoBrush = 4,   // Ctrl at the click hands it to the undo brush
  kModeHidesSelection = 8,  // the selection display is suppressed while the click runs
};

struct ToolInfo {
  ToolId id;
  SInt32 modeMask;
  const char* name;
  bool fillsStrokeSettings;  // copies its options into a recorded stroke's settings
  bool changesPixels;        // ToolRegistry::IsPaintTool's set
};

// The 26 tools in the order the registry creates them.
extern const ToolInfo kToolTable[26];
constexpr size_t kToolCount = sizeof kToolTable / sizeof kToolTable[0];

// The row of a tool id, or null.
const ToolInfo* FindToolInfo(ToolId id);
// The tools that change pixels: AnchoredLine and UndoBrush paint, yet are not in the set.
bool IsPixelTool(ToolId id);
// Whether a click with the tool does anything on a composition canvas.
bool WorksInComposition(ToolId id);
