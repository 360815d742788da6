// The palette tools' click handlers. The painting tools share one road: check the target, take
// the brush from the tool options, post the stroke's undo step, run the stroke engine on the
// canvas's frame until the button is up, and close the undo step.
#pragma once

#include <vector>

#include "app/tools/ToolRegistry.h"
#include "paint/tools/SpecialMouseTool.h"

class Clip;
class FilmClass;

// The tool of a table row (every row has one; tools without a handler yet do nothing).
Tool* MakePaletteTool(const ToolInfo& info);

// The selection tools' clicks go to the canvas's selection code (ToolRegistry.h).
void RunSelectionToolClick(FilmClass& canvas, ToolId tool, const SMouseDownEvent& event);
// Ctrl+Alt at a brush tool's click: the brush sized by dragging two ovals about the press (the
// outer one its extent, the inner one its hard core), their sizes taken at the canvas's zoom.
void DefineBrushByDrag(FilmClass& canvas, const SMouseDownEvent& event);

// The canvas as a stroke host: the pointer polled through the class library's mouse source, in
// the canvas's local coordinates, each painted point's area announced through the clip.
class CanvasStrokeHost : public StrokeHost {
 public:
  // click: the mouse-down's point in the window's port, where the pointer starts.
  CanvasStrokeHost(FilmClass& canvas, Point click);
  bool ButtonDown() override;
  bool StillDown() override;
  Point Mouse() override;
  Point ReleasePoint() override;  // the queued release's own point, else the pointer
  UInt32 Ticks() override;
  SInt32 TabletPressure() override;  // the tablet lent to the canvas
  double TabletTilt() override;
  bool ShiftDown() override;
  void ViewToImage(Point local, float& x, float& y) override;
  float Zoom() override;
  void AreaChanged(const Rect& changed) override;
  void Refresh() override;
  void ShowCloneSource(Point pixel) override;
  void HideCloneSource() override;

 private:
  FilmClass& mCanvas;
  SInt32 mFrame;
  Point mPointer;           // port coordinates
  bool mFromMoves = false;  // mPointer came from the queued moves
};

// The stroke parameters every painting tool starts from: the canvas's frame, paint channel and
// clip, the tool options and the paint colours.
StrokeParams CanvasStrokeParams(FilmClass& canvas);

// The wire removal with its current options along a path of image points onto the port, the
// canvas's frame `frame`, limited by mask (may be empty): Restore paints the brush along the path
// from the frame at the options' frame offset (held to the clip's frames, as the clip gives
// them); Seam rebuilds the wire along each stretch between points on different pixels. No undo
// step of its own. False, and nothing painted, when the clip gives no frame there.
bool WireRemovalAlongPath(FilmClass& canvas, SInt32 frame, const GrPortPtr& port,
                          const GrPortPtr& mask, const std::vector<StrokePoint>& points);

// The paint colours the tools use: the application's colour settings, when installed.
struct PaintColors {
  RGBColor first{0, 0, 0};
  RGBColor second{65535, 65535, 65535};
};
void SetPaintColorSource(PaintColors (*source)());
PaintColors CurrentPaintColors();
// Where the eyedropper puts the colour it picks: the second paint colour when second is set (Shift
// held), else the first.
void SetPaintColorSink(void (*sink)(const RGBColor& colour, bool second));
void SetShiftKeySource(bool (*shiftDown)());
// Whether a stroke or fill on the canvas keeps its see-through pixels (on a Transparent clip): the
// Tool Options palette's "Preserve Transparency" box once the application installs its reader,
// else the painted clip's own setting.
void SetPreserveTransparencySource(bool (*on)());
bool PreserveTransparencyOn(FilmClass& canvas);

// The super clone's source (SuperCloneSources.h): the master of the target clip's sources. A
// Shift+Alt click with the tool makes its clip the target (and the master's clip when the master
// names none) and picks a pixel; the first stroke after a pick sets the master's offset to the
// picked pixel minus the stroke's first pixel; later strokes keep it. Reset clears the target's
// sources and drops the target.
void PickSuperCloneSource(Clip& clip, Point pixel);
void ResetSuperCloneSource();
bool HasSuperCloneSource();
// A Shift+Alt drag with the tool: while the button is down the master's offset is its offset at
// the press less the pointer's movement in frame pixels, so the source overlay (shown throughout)
// follows the pointer. True while one runs.
bool IsSuperCloneOffsetDragging();
// The offset a stroke starting at the pixel samples at (sample = frame pixel + offset).
Point SuperCloneStrokeOffset(Point start);
// The master's offset in whole pixels (truncated), a pick pending or not; (0, 0) without a target.
Point SuperCloneMasterOffset();
// The target's source row (0 to 3; below 0 the first, above 3 the last) becomes the master.
void SelectSuperCloneMaster(SInt32 row);
// The target's master row; 0 without a target.
SInt32 GetSuperCloneMaster();
// The frame a stroke on frame `frame` samples: the master clip's frame that its frame settings
// give, wrapped into its frames; empty without a source or for a source clip of fewer than 32
// bits a pixel.
GrPortPtr SuperCloneSourceFrame(SInt32 frame);
