// The canvas cursor: tool and keys held to the cursor id, one row per case.
#include "paint/tools/CanvasCursor.h"

#include <gtest/gtest.h>

namespace {

enum Keys : unsigned {
  kNone = 0,
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
  kSpace = 8,
  kCaps = 16,
};

struct Row {
  ToolId tool;
  unsigned keys;
  SInt16 cursor;
  const char* what;
  // What the canvas says; the defaults are a clip canvas at 100 % that can be painted.
  bool ready = true;
  bool composition = false;
  float zoom = 1.0f;
  bool overSelection = false;
};

CanvasCursorQuery QueryOf(const Row& r) {
  CanvasCursorQuery q;
  q.tool = r.tool;
  q.shift = r.keys & kShift;
  q.ctrl = r.keys & kCtrl;
  q.alt = r.keys & kAlt;
  q.space = r.keys & kSpace;
  q.capsLock = r.keys & kCaps;
  q.ready = r.ready;
  q.composition = r.composition;
  q.zoom = r.zoom;
  q.overSelection = r.overSelection;
  return q;
}

TEST(CanvasCursor, ToolsAndKeysGiveTheirCursors) {
  const Row rows[] = {
      // Each tool's own cursor.
      {kToolBrush, kNone, kCursorBrush, "brush"},
      {kToolPencil, kNone, kCursorPencil, "pencil"},
      {kToolAirbrush, kNone, kCursorCrosshair, "airbrush"},
      {kToolErase, kNone, kCursorCrosshair, "eraser"},
      {kToolBucket, kNone, kCursorBucket, "bucket"},
      {kToolAnchoredLine, kNone, kCursorLine, "line"},
      {kToolEyeDropper, kNone, kCursorEyedropper, "eyedropper"},
      {kToolGrab, kNone, kCursorHand, "hand"},
      {kToolMagicWand, kNone, kCursorWand, "wand"},
      {kToolLasso, kNone, kCursorLasso, "lasso"},
      {kToolSelectionRect, kNone, kCursorCrosshair, "marquee"},
      {kToolMotionTrack, kNone, kCursorPointer, "tracker"},
      {kToolArrow, kNone, kCursorNotAllowed, "arrow on a clip"},
      {kToolUndoBrush, kNone, kKeepCursor, "undo brush keeps the cursor"},
      // A canvas that cannot be painted says so for the painting tools only.
      {kToolBrush, kNone, kCursorNoPainting, "brush, not paintable", false},
      {kToolBucket, kNone, kCursorNoPainting, "bucket, not paintable", false},
      {kToolEyeDropper, kNone, kCursorEyedropper, "eyedropper, not paintable", false},
      // In a composition.
      {kToolArrow, kNone, kCursorMoveArrow, "arrow", true, true},
      {kToolMagicWand, kNone, kCursorNotAllowed, "wand", true, true},
      {kToolSelectionRect, kNone, kCursorNotAllowed, "marquee", true, true},
      {kToolBrush, kNone, kCursorBrush, "brush", true, true},
      // Over the selection the marquee and lasso move it, unless Shift or Ctrl add or subtract.
      {kToolSelectionRect, kNone, kCursorMoveSelection, "over selection", true, false, 1, true},
      {kToolLasso, kShift, kCursorLasso, "lasso adding", true, false, 1, true},
      {kToolSelectionRect, kCtrl, kCursorCrosshair, "marquee subtracting", true, false, 1, true},
      // Alt picks a colour (the clone tool its source), but not for the tools that use Alt.
      {kToolBrush, kAlt, kCursorEyedropper, "brush Alt"},
      {kToolBucket, kAlt, kCursorEyedropper, "bucket Alt"},
      {kToolClone, kAlt, kCursorTarget, "clone Alt"},
      {kToolSuperClone, kAlt, kCursorCrosshair, "super clone Alt"},
      {kToolArrow, kAlt, kCursorNotAllowed, "arrow Alt"},
      {kToolBrush, kCtrl | kAlt, kCursorBrush, "Ctrl+Alt is the brush drag, no pick"},
      // Shift+Ctrl+Alt: the hand, whatever the tool.
      {kToolBrush, kShift | kCtrl | kAlt, kCursorHand, "brush"},
      {kToolLasso, kShift | kCtrl | kAlt, kCursorHand, "lasso"},
      // Space+Ctrl: the magnifier, out with Alt, empty at the limit.
      {kToolBrush, kSpace | kCtrl, kCursorZoomIn, "zoom in"},
      {kToolBrush, kSpace | kCtrl | kAlt, kCursorZoomOut, "zoom out"},
      {kToolBrush, kSpace | kCtrl, kCursorZoomLimit, "at 16", true, false, 16.0f},
      {kToolBrush, kSpace | kCtrl | kAlt, kCursorZoomLimit, "at 1/8", true, false, 0.125f},
      {kToolBrush, kSpace | kCtrl | kAlt, kCursorZoomOut, "out at 16", true, false, 16.0f},
      {kToolBrush, kSpace, kCursorBrush, "space alone"},
      // The magnifier tool itself.
      {kToolMagnify, kNone, kCursorZoomIn, "magnify"},
      {kToolMagnify, kAlt, kCursorZoomOut, "magnify Alt"},
      {kToolMagnify, kNone, kCursorZoomLimit, "magnify at 16", true, false, 16.0f},
      // Caps Lock: the precise cross-hair; the eyedropper's target.
      {kToolBrush, kCaps, kCursorCrosshair, "brush caps"},
      {kToolBucket, kCaps, kCursorCrosshair, "bucket caps"},
      {kToolMagicWand, kCaps, kCursorCrosshair, "wand caps"},
      {kToolEyeDropper, kCaps, kCursorTarget, "eyedropper caps"},
      {kToolGrab, kCaps, kCursorHand, "hand keeps its cursor"},
      {kToolBrush, kCaps, kCursorNoPainting, "caps, not paintable", false},
      {kToolBrush, kCaps | kAlt, kCursorEyedropper, "caps Alt"},
      {kToolClone, kCaps | kAlt, kCursorTarget, "clone caps Alt"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(CanvasCursorFor(QueryOf(r)), r.cursor) << "tool " << r.tool << ": " << r.what;
}

TEST(CanvasCursor, AToolNotRegisteredGivesTheSystemCross) {
  CanvasCursorQuery q;
  q.tool = kToolBrush;
  q.registered = false;
  EXPECT_EQ(CanvasCursorFor(q), kCursorSystemCross);
  q.alt = true;  // the keys still come first
  EXPECT_EQ(CanvasCursorFor(q), kCursorEyedropper);
}

TEST(CanvasCursor, WireRemovalShowsItsSeamCursorEvenWhereItCannotPaint) {
  CanvasCursorQuery q;
  q.tool = kToolWireRemoval;
  q.wireSeamMode = true;
  q.ready = false;
  EXPECT_EQ(CanvasCursorFor(q), kCursorWireSeam);
  q.wireSeamMode = false;
  EXPECT_EQ(CanvasCursorFor(q), kCursorNoPainting);
  q.ready = true;
  EXPECT_EQ(CanvasCursorFor(q), kCursorWireSeam);
}

// With the brush outline for a cursor, the brush tools show the empty cursor once the canvas has
// the outline's region and change nothing before; a canvas that cannot be painted still says so,
// and the other painting tools (bucket, line, FX brush) keep their own cursors.
TEST(CanvasCursor, TheBrushOutlineStandsForTheBrushToolsCursor) {
  struct OutlineRow {
    ToolId tool;
    bool hasOutline, ready, seam;
    SInt16 cursor;
  } rows[] = {
      {kToolBrush, true, true, false, kCursorNone},
      {kToolBrush, false, true, false, kKeepCursor},
      {kToolBrush, true, false, false, kCursorNoPainting},
      {kToolClone, true, true, false, kCursorNone},
      {kToolWireRemoval, true, true, false, kCursorNone},
      {kToolWireRemoval, true, true, true, kCursorWireSeam},
      {kToolBucket, true, true, false, kCursorBucket},
      {kToolAnchoredLine, true, true, false, kCursorLine},
      {kToolFXBrush, true, true, false, kCursorCrosshair},
  };
  for (const OutlineRow& r : rows) {
    CanvasCursorQuery q;
    q.tool = r.tool;
    q.outlineCursor = true;
    q.hasBrushOutline = r.hasOutline;
    q.ready = r.ready;
    q.wireSeamMode = r.seam;
    EXPECT_EQ(CanvasCursorFor(q), r.cursor) << "tool " << r.tool << " outline " << r.hasOutline;
  }
}

TEST(CanvasCursor, ThePenFollowsItsMode) {
  struct PenRow {
    SInt32 mode;
    unsigned keys;
    SInt16 cursor;
  } rows[] = {
      {1, kNone, kCursorPointer}, {1, kCtrl, kCursorSplitter},  {2, kNone, kCursorPen},
      {2, kCtrl, kCursorPointer}, {2, kCaps, kCursorCrosshair}, {9, kNone, kCursorPointer},
      {3, kNone, kCursorPenAdd},  {3, kAlt, kCursorPenRemove},  {4, kNone, kCursorPenRemove},
      {4, kAlt, kCursorPenAdd},   {5, kNone, kCursorSplitter},  {6, kNone, kCursorCircle},
      {7, kNone, kCursorCircle},  {8, kNone, kCursorMoveAll},   {42, kNone, kKeepCursor},
  };
  for (const PenRow& r : rows) {
    CanvasCursorQuery q = QueryOf(Row{kToolCurve, r.keys, 0, ""});
    q.penMode = r.mode;
    q.hasCurrentCurve = true;
    // Add and Subtract Point over a point on a curve: each finds what it looks for.
    q.penHits.addHit = q.penHits.subtractHit = true;
    EXPECT_EQ(CanvasCursorFor(q), r.cursor) << "mode " << r.mode << " keys " << r.keys;
  }
  CanvasCursorQuery q;
  q.tool = kToolCurve;
  EXPECT_EQ(CanvasCursorFor(q), kCursorPointer);  // no current curve
  q.hasRotosplines = false;
  EXPECT_EQ(CanvasCursorFor(q), kCursorNotAllowed);
  q.hasRotosplines = true;
  q.composition = true;
  EXPECT_EQ(CanvasCursorFor(q), kCursorNotAllowed);
}

// What lies under the pointer turns the Pen's mode for the click, and the cursor says so: Ctrl+Alt
// in Move Point takes a point of the current curve away or adds one on its outline; Alt swaps Add
// and Subtract, the control-key flag tries the other search too; nothing found keeps the mode.
TEST(CanvasCursor, ThePensHitsChooseTheModeOfTheClick) {
  enum Hit : unsigned {
    kNoHit = 0,
    kPoint = 1,    // on a point of the current curve
    kOutline = 2,  // on the current curve's outline
    kStart = 4,    // on the first point of an open curve
    kAdd = 8,      // where Add Point finds a curve
    kTake = 16,    // where Subtract Point finds a point
  };
  constexpr unsigned kFlag = 32;  // the event's control-key flag
  struct PenRow {
    SInt32 mode;
    unsigned keys;
    unsigned hits;
    SInt16 cursor;
    SInt32 clickMode;
  } rows[] = {
      {1, kCtrl | kAlt, kPoint | kOutline, kCursorPenRemove, 4},
      {1, kCtrl | kAlt, kOutline, kCursorPenAdd, 3},
      {1, kCtrl | kAlt, kNoHit, kCursorPointer, 1},
      {1, kCtrl | kAlt | kFlag, kPoint, kCursorPointer, 1},
      {1, kCtrl, kPoint, kCursorSplitter, 5},
      {1, kNone, kPoint | kOutline, kCursorPointer, 1},
      {2, kCtrl, kNoHit, kCursorPointer, 1},
      {2, kCtrl | kFlag, kNoHit, kCursorSplitter, 5},
      {2, kNone, kStart, kCursorPenOverCurve, 2},
      {2, kCaps, kStart, kCursorPenOverCurve, 2},
      {9, kNone, kStart, kCursorPenOverCurve, 9},
      {3, kNone, kTake, kCursorPointer, 3},
      {3, kFlag, kAdd | kTake, kCursorPenRemove, 4},
      {3, kNone, kAdd | kTake, kCursorPenAdd, 3},
      {3, kAlt, kAdd, kCursorPointer, 3},
      {3, kAlt | kFlag, kAdd, kCursorPenAdd, 3},
      {4, kNone, kAdd, kCursorPointer, 4},
      {4, kFlag, kAdd, kCursorPenAdd, 3},
      {4, kAlt, kAdd | kTake, kCursorPenAdd, 3},
      {4, kAlt | kFlag, kTake, kCursorPenRemove, 4},
      {5, kCtrl | kAlt, kPoint, kCursorSplitter, 5},
  };
  for (const PenRow& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << r.mode << " keys " << r.keys << " hits " << r.hits);
    CanvasCursorQuery q = QueryOf(Row{kToolCurve, r.keys, 0, ""});
    q.controlFlag = (r.keys & kFlag) != 0;
    q.penMode = r.mode;
    q.hasCurrentCurve = true;
    q.penHits.onCurrentPoint = (r.hits & kPoint) != 0;
    q.penHits.onCurrentOutline = (r.hits & kOutline) != 0;
    q.penHits.onOpenCurveStart = (r.hits & kStart) != 0;
    q.penHits.addHit = (r.hits & kAdd) != 0;
    q.penHits.subtractHit = (r.hits & kTake) != 0;
    const PenChoice choice = ChoosePen(q);
    EXPECT_EQ(choice.cursor, r.cursor);
    EXPECT_EQ(choice.mode, r.clickMode);
    EXPECT_EQ(CanvasCursorFor(q), r.cursor);
  }
}

}  // namespace
