/*
 * Keeps the palette tools as constant rows and answers questions about them by id. FindToolInfo is
 * the one lookup, and the two predicates build on it, so an id without a row, such as kNoTool,
 * gets false from both.
 */
#include "paint/tools/ToolTable.h"

// clang-format off
const ToolInfo kToolTable[26] = {
    {kToolArrow,         0,  "Arrow",          false, false},
    {kToolPencil,        15, "Pencil",         true,  true},
    {kToolBrush,         15, "Brush",          true,  true},
    {kToolAirbrush,      15, "Airbrush",       true,  true},
    {kToolSmudge,        15, "Smudge",         true,  true},
    {kToolDodgeBurn,     15, "DodgeBurn",      true,  true},
    {kToolBlurSharpen,   15, "BlurSharpen",    true,  true},
    {kToolErase,         15, "Erase",          true,  true},
    {kToolSuperClone,    15, "SuperClone",     true,  true},
    {kToolClone,         15, "Clone",          true,  true},
    {kToolBucket,        2,  "Bucket",         true,  true},
    {kToolCurve,         0,  "Curve",          false, false},
    {kToolSelectionRect, 2,  "SelectionRect",  false, false},
    {kToolViewerRect,    0,  "ViewerRect",     false, false},
    {kToolLasso,         2,  "Lasso",          false, false},
    {kToolGradient,      2,  "Gradient",       false, true},
    {kToolMagnify,       0,  "Magnify",        false, false},
    {kToolAnchoredLine,  10, "AnchoredLine",   true,  false},
    {kToolMagicWand,     2,  "MagicWand",      false, false},
    {kToolFXBrush,       15, "FXBrush",        true,  true},
    {kToolEyeDropper,    0,  "EyeDropper",     false, false},
    {kToolGrab,          0,  "Grab",           false, false},
    {kToolUndoBrush,     10, "UndoBrush",      false, false},
    {kToolRestoreFilm,   15, "RestoreFilm",    false, true},
    {kToolWireRemoval,   10, "WireRemoval",    true,  true},
    {kToolMotionTrack,   0,  "MotionTrack",    false, false},
};
// clang-format on

const ToolInfo* FindToolInfo(ToolId id) {
  // Scans in order and returns the address of the table's own row, which stays valid for the whole
  // run of the program and must not be freed.
  for (const ToolInfo& info : kToolTable)
    if (info.id == id) return &info;
  return nullptr;
}

bool IsPixelTool(ToolId id) {
  const ToolInfo* info = FindToolInfo(id);
  return info != nullptr && info->changesPixels;
}

bool WorksInComposition(ToolId id) {
  // The exceptions are listed here and not in the table. A tool given a new row therefore counts
  // as working on a composition until its id is added to these cases.
  switch (id) {
    case kToolCurve:
    case kToolSelectionRect:
    case kToolViewerRect:
    case kToolLasso:
    case kToolMagicWand:
    case kToolMotionTrack:
      return false;
    default:
      // Having a row is all that is asked here, so tools that change no pixels, such as
      // kToolArrow, also answer true.
      return FindToolInfo(id) != nullptr;
  }
}
