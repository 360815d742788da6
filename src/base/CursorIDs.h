// The program's cursors: the ids of its 'CURS' resources (resources/cursors), shown with
// SetCursorID (platform/toolbox/Cursors.h).
#pragma once

#include "platform/toolbox/MacTypes.h"

enum : SInt16 {
  kKeepCursor = -1,  // leave the cursor as it is
  kCursorTarget = 101,
  kCursorHand = 102,
  kCursorCrosshair = 128,
  kCursorPencil = 134,
  kCursorBucket = 135,
  kCursorBrush = 136,
  kCursorEyedropper = 137,
  kCursorLasso = 139,
  kCursorLine = 141,
  kCursorBackAndForth = 152,
  kCursorUpAndDown = 153,
  kCursorWand = 166,
  kCursorMoveSelection = 167,
  kCursorWireSeam = 170,
  kCursorPen = 171,
  kCursorPointer = 179,
  kCursorSplitter = 180,
  kCursorPenAdd = 181,
  kCursorPenRemove = 182,
  kCursorSwatchDelete = 185,
  kCursorPenOverCurve = 186,
  kCursorMoveAll = 190,
  kCursorMoveArrow = 195,
  kCursorNone = 200,
  kCursorZoomIn = 1106,
  kCursorZoomOut = 1107,
  kCursorZoomLimit = 1108,
  kCursorCircle = 1111,
  kCursorNotAllowed = 3000,
  kCursorNoPainting = 3001,
  kCursorSystemCross = 2,  // no tool registered under the id
};
