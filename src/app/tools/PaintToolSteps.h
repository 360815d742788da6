// What the palette tools' files share (PaintTools.cpp, BrushTools.cpp, RetouchTools.cpp,
// FillTools.cpp, LineTools.cpp, StrokeReplay.cpp): the stroke's undo over the paint action, the
// steps every family takes (the undo step around a stroke, the frame announced, the step posted),
// the program's sources the application installs, and each family's maker. Not for other folders.
#pragma once

#include <memory>
#include <vector>

#include "app/project/PaintUndo.h"
#include "app/tools/PaintTools.h"
#include "app/tools/ToolRegistry.h"
#include "paint/tools/SpecialMouseTool.h"
#include "paint/tools/WireRemoval.h"

class Clip;
class FilmClass;
struct StrokeRecording;

namespace painttool {

extern PaintColors (*gColorSource)();
extern void (*gColorSink)(const RGBColor&, bool);
extern bool (*gShiftDown)();
extern bool (*gPreserveTransparency)();

PaintColors CurrentColors();

// The stroke's undo over the paint action: tiles saved from the frame before a dab changes them.
class FrameUndo : public StrokeUndo {
 public:
  FrameUndo(NewUndoPaintAction& action, const GrPortPtr& frame) : mAction(action), mFrame(frame) {}
  void BackupDabRect(const Rect& rect) override { mAction.BackupRect(mFrame, rect); }
  void BackupWholeFrame() override { mAction.BackupRect(mFrame, mFrame->Bounds()); }

 private:
  NewUndoPaintAction& mAction;
  GrPortPtr mFrame;
};

// The brush-like tools: one stroke per click through the stroke engine.
class StrokeTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override;

 protected:
  // The tool's own options into the stroke; false: no stroke (and no undo step) for this click.
  virtual bool Prepare(FilmClass&, const SMouseDownEvent&, StrokeParams&) { return true; }
  // The dabs the stroke lays: the tool's own unless Prepare chose others for this click.
  ToolId mDabKind = kNoTool;
};

// The pencil's tip: the brush thresholded at `level`, so every dab is hard-edged.
GrPortPtr HardenedTip(const GrPortPtr& tip, SInt32 level);
// The image pixel under a canvas point (off the frame too).
Point ClickPixel(FilmClass& canvas, Point local);
// The image pixel under a point of the canvas, or false off the frame.
bool ImagePixel(FilmClass& canvas, Point local, const GrPortPtr& frame, Point& pixel);
// The line's and the wire removal's two ends, pixel centre to pixel centre.
std::vector<StrokePoint> PixelCentres(Point from, Point to);
// The stroke tools' one undo step around a stroke, live from the click when points is null, else
// along the points (PaintTools.cpp).
void StrokeAsUndoStep(FilmClass& canvas, const SMouseDownEvent& event, SpecialMouseTool& tool,
                      StrokeParams params, const std::vector<StrokePoint>* points,
                      StrokeRecording* recording);
// A stroke that samples the very frame it paints samples a copy of it as the stroke found it.
GrPortPtr ApartFrom(const GrPortPtr& sample, const GrPortPtr& frame);
// The stroke's dabs read the frame as the stroke found it (a copy), not as its own earlier dabs.
void AgainstFrameAsFound(StrokeParams& params);
// A colour stroke in a blend mode other than Normal blends each pixel with the frame as found.
void BlendOnceAgainstFrame(ToolId tool, StrokeParams& params);
void AnnounceWholeFrame(FilmClass& canvas, const GrPortPtr& frame, SInt32 frameIndex);
// Posted once the change is over: a program without an undo stack drops the step at once.
void PostFinished(std::unique_ptr<NewUndoPaintAction> action);

// RetouchTools.cpp: the super clone's sample and offset, the dodge and burn's tone tables.
bool UseSuperCloneSource(FilmClass& canvas, StrokeParams& params, const Point* start);
const UInt8* ToneTable(SInt32 index);
SInt32 ToneTableIndex(bool dodge, SInt32 rangeItem);
// FillTools.cpp: the channel whose values bound the bucket's region.
SInt32 BucketRegionChannel(const Clip& clip, SInt32 paintChannel);
// LineTools.cpp: the Seam stroke on the rows a stroke may paint.
void SeamOnPaintedRows(float x1, float y1, float x2, float y2, const GrPortPtr& frame,
                       const GrPortPtr& mask, UInt32 protectMask, SInt32 fieldMode,
                       const wire::WireRemovalSettings& s, dab::DabUndo* undo);

// Each family's tools; null for a tool of another family.
Tool* MakeBrushTool(const ToolInfo& info);    // brush, pencil, airbrush, smudge, eraser, FX, undo
Tool* MakeRetouchTool(const ToolInfo& info);  // clone, super clone, Restore Film, dodge, blur
Tool* MakeFillTool(const ToolInfo& info);     // bucket, gradient, eyedropper
Tool* MakeLineTool(const ToolInfo& info);     // line, wire removal

}  // namespace painttool
