// The rotospline tool (the Curve tool of the tools palette) on the paint canvas, and the
// rotosplines drawn over the canvas's frame. The canvas shows and edits the rotosplines of the
// layer of the project's composition that shows its clip (the topmost such layer).
//
// Draw path mode: a click without a curve open for drawing starts a new curve (an undo step for
// the whole set); each further click adds a point at the current frame (an undo step for the
// curve), a drag from it pulls the point's tangent; a click on the first point of a curve of
// three or more points closes it and the tool turns to Move Point mode.
// With continuous drawing on (the palette's "Continuous" box), one press in Draw path mode
// starts a run: each press adds a point, a last point follows the mouse between presses, a press
// on the first point closes the curve, Escape or a press outside the canvas ends the run; the
// run is one undo step.
// Move Point mode: on a selected curve a press on a point selects it alone (Shift flips it in or
// out of the selection, Alt all the curve's points) and drags every selected point; a press on a
// Bezier handle of a selected point drags the handle; a press on an outline selects the curve
// (Shift flips it); a press elsewhere drags a rectangle that selects the points inside it.
// Each drag is one undo step. Global Keyframe Modifier mode (or Alt+Ctrl) carries the move to
// every key of the clip's in/out range.
// Rotate and Scale modes: the first press is dragged to the pivot; the second turns or stretches
// the selected points (all points when none is) about it, one undo step.
// Add Point inserts a point where the outline is clicked, Subtract Point deletes the clicked point
// from every key, Splitter turns a point corner or smooth (pulling a smooth one's handles), splits
// a handle of the selected point from its twin, or cycles and drags B-spline weights; each click
// one undo step of the curve.
// The digit keys choose the mode; the arrow keys nudge the selected points one screen pixel (ten
// with Shift), and left and right turn or scale them in the Rotate and Scale modes.
#pragma once

#include "app/tools/ToolRegistry.h"
#include "paint/tools/CanvasCursor.h"
#include "platform/toolbox/MacTypes.h"
#include "roto/CurveClass.h"
#include "viewers/clip/ClipView.h"

class ClipView;
class FilmClass;
class CompLayer;
struct SMouseDownEvent;

enum RotosplineToolMode : SInt32 {
  kRotoMovePoint = 1,
  kRotoDrawPath = 2,
  kRotoAddPoint = 3,
  kRotoSubtractPoint = 4,
  kRotoSplitter = 5,
  kRotoRotate = 6,
  kRotoScale = 7,
  kRotoAllKeys = 8,  // Move Point carried to every key of the clip's in/out range
};

// The Pen of the tools palette. What the user chose of it (its mode, "Continuous") lasts for the
// run in the one tool the registry holds, whichever canvas it is used on; the marks it draws
// over the canvas live while its drags run.
class RotosplineTool : public Tool {
 public:
  RotosplineTool() : Tool(kToolCurve, 0) {}
  // The tool's press on the canvas, in the mode chosen.
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override;

  SInt32 GetMode() const { return mMode; }
  void SetMode(SInt32 mode) { mMode = mode; }
  bool IsContinuousDrawing() const { return mContinuousDrawing; }
  void SetContinuousDrawing(bool on) { mContinuousDrawing = on; }
  // The last pivot either drag mode placed, in whole clip pixels; the arrow keys turn and scale
  // about it too.
  Point GetPivot() const { return mPivot; }
  void SetPivot(Point pivot) { mPivot = pivot; }

  // F4: the canvas's current curve closed, when it is shown, and the tool turned to Move Point;
  // an open curve closing is one undo step. False when nothing was closed.
  bool CloseCurrentCurve(FilmClass& canvas);

  // What the tool marks over the canvas while a drag runs: the rubber band of a press beside
  // every outline (the canvas's local coordinates) and the pivot (clip pixels).
  struct Marks {
    bool bandShown = false;
    Rect band{0, 0, 0, 0};
    bool pivotShown = false;
    CurveFloatPoint pivot{0, 0};
  };
  Marks& GetMarks() { return mMarks; }
  const Marks& GetMarks() const { return mMarks; }

  // The one the tool registry holds under the Pen's id; null before InstallRotosplineTool.
  static RotosplineTool* Find();

 private:
  SInt32 mMode = kRotoDrawPath;
  bool mContinuousDrawing = false;
  Point mPivot{0, 0};
  Marks mMarks;
};

// The canvas's layer link as the program has it: the layers of its clip in the project (the last
// first), the one the rotospline palette shows (else the clip's top layer) followed, and a linked
// one shown in the palette and selected in its composition. The application lends it.
FilmClass::LayerLinkServices CanvasLayerLinks();

// Null when no composition of the current project has a layer of the canvas's clip.
CompLayer* FindCanvasRotoLayer(const FilmClass& canvas);
// What the Pen's cursor over the canvas asks: the tool's mode, whether the canvas has a layer to
// hold rotosplines, whether that layer has a current curve, and what of its curves lies under the
// point (local coordinates).
void CanvasPenState(const FilmClass& canvas, Point local, CanvasCursorQuery* query);

// Select All with the rotospline tool current: every point of the canvas's rotosplines at the
// current frame selected (keys made where missing); false with another tool or no rotosplines.
bool SelectAllRotosplinePoints(FilmClass& canvas);

// F4 with the rotospline tool: the canvas's current curve closed, when it is shown, and the tool
// turned to Move Point; an open curve closing is one undo step. False when nothing was closed.
bool CloseCurrentRotospline(FilmClass& canvas);

// The tool's press on the canvas, in the mode chosen.
void RotosplineToolClick(FilmClass& canvas, const SMouseDownEvent& event);

// Shift+J and Shift+K through the player: the frame of the next (forward) or previous key of the
// current curve of the canvas's layer, only while the Curve tool is current.
bool FindCanvasSplineKey(ClipView& view, bool forward, SInt32& frame);

// Registers the tool.
void InstallRotosplineTool();
// The curves drawn over every canvas and the tool's keys there.
void InstallRotosplineHooks(FilmClass::CanvasHooks& hooks);
