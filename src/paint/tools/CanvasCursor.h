// Which cursor the paint canvas shows: the palette tool's own, or what the modifier keys held
// over the canvas turn it into. One rule over plain facts, so that the canvas and its tests ask
// the same question:
//
//   Shift+Ctrl+Alt           the hand (the grab a Shift+Ctrl click gives)
//   Space+Ctrl               the magnifier (Alt: out), at a zoom limit the empty one
//   Caps Lock                the precise cross-hair for the painting and pointing tools
//   Alt (not Ctrl)           the eyedropper (the clone tool: the target, picking its source)
//   otherwise                the tool's own cursor (the tool table's last column)
#pragma once

#include "base/CursorIDs.h"
#include "paint/tools/ToolTable.h"

// The Pen: what lies under the pointer on the canvas's rotosplines at the current frame.
struct PenHits {
  bool onCurrentPoint = false;    // a point of the current curve, at the canvas's zoom
  bool onCurrentOutline = false;  // the current curve's outline, within the hit tolerance
  bool onOpenCurveStart = false;  // the first point of an open curve (a click there closes it)
  bool addHit = false;            // a place on a curve where Add Point would add one
  bool subtractHit = false;       // a point Subtract Point would take away
};

struct CanvasCursorQuery {
  ToolId tool = kToolArrow;  // the tool asked (the current one, or the caller's override)
  bool registered = true;    // a tool object exists under the id
  // Keys held now, and the event's control-key flag (on Windows only a right click sets it).
  bool shift = false, ctrl = false, alt = false, space = false, capsLock = false;
  bool controlFlag = false;
  bool composition = false;  // the canvas is a composition's
  bool ready = true;         // the canvas's frame can be painted
  float zoom = 1.0f;
  bool wireSeamMode = false;  // the wire removal tool in its Seam mode
  // "Cursor matches brush": the brush tools show their outline instead of a cursor, the empty
  // cursor while the canvas has the outline's region and no change before it has one.
  bool outlineCursor = false;
  bool hasBrushOutline = false;
  // The Marquee and Lasso: the pointer is on the canvas's selection; the Viewer: on the viewer
  // region.
  bool overSelection = false;
  bool overViewerRegion = false;
  // The Pen: the rotospline mode (1 Move Point ... 9 Freehand), whether the canvas has
  // rotosplines and a current curve.
  SInt32 penMode = 1;
  bool hasRotosplines = true;
  bool hasCurrentCurve = false;
  PenHits penHits;
};

// The Pen's cursor and the mode a click there works in: the keys and the hits can turn one mode
// into another (Ctrl in Move Point splits; Ctrl+Alt over a point takes it away, over the outline
// adds one; Alt swaps adding and taking away). The mode is the query's own when nothing turns it.
struct PenChoice {
  SInt16 cursor;
  SInt32 mode;
};
PenChoice ChoosePen(const CanvasCursorQuery& query);

// The cursor id, or kKeepCursor.
SInt16 CanvasCursorFor(const CanvasCursorQuery& query);
// The magnifier's cursor at a zoom: out with Alt; the empty one at the limit it would pass.
SInt16 ZoomCursorFor(bool alt, float zoom);
