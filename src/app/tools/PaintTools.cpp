#include "app/tools/PaintTools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "app/project/PaintUndo.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/StrokeInputs.h"
#include "app/tools/StrokePointer.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ViewTools.h"
#include "app/tools/ViewerTool.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "clip/PaintChannel.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "paint/brush/BrushSettings.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/tools/CloneBrush.h"
#include "paint/tools/MaskFill.h"
#include "paint/tools/SeedFill.h"
#include "paint/tools/Tablet.h"
#include "paint/tools/WireRemoval.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "ui/buttons/TrackSizeOvals.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/Pulldown.h"

#include "app/tools/PaintToolSteps.h"

namespace painttool {

PaintColors (*gColorSource)() = nullptr;
void (*gColorSink)(const RGBColor&, bool) = nullptr;
bool (*gShiftDown)() = nullptr;
bool (*gPreserveTransparency)() = nullptr;

PaintColors CurrentColors() { return gColorSource != nullptr ? gColorSource() : PaintColors{}; }

// The pencil's tip: the brush thresholded at 10, so every dab is hard-edged.
GrPortPtr HardenedTip(const GrPortPtr& tip, SInt32 level) {
  GrPortPtr hard;
  GraphicPort::NewOffscreen(hard, tip->Bounds(), tip->GetPixelFormat(), 0, 1);
  ThrowIfNil(hard.Get());
  StLockPxls from(tip, kLockRead, kLockWait), to(hard, kLockWrite, kLockWait);
  const UInt8* src = reinterpret_cast<const UInt8*>(from.GetBaseAddr());
  UInt8* dst = reinterpret_cast<UInt8*>(to.GetBaseAddr());
  for (SInt32 y = 0; y < tip->GetHeight(); ++y)
    for (SInt32 x = 0; x < tip->GetWidth(); ++x)
      dst[y * hard->GetRowBytes() + x] = src[y * tip->GetRowBytes() + x] >= level ? 255 : 0;
  return hard;
}

// The image pixel under a canvas point (off the frame too).
Point ClickPixel(FilmClass& canvas, Point local) {
  float x, y;
  canvas.LocalToPaintImage(local, x, y);
  return Point{SInt16(std::floor(y)), SInt16(std::floor(x))};
}

// The line's and the wire removal's two ends, pixel centre to pixel centre.
std::vector<StrokePoint> PixelCentres(Point from, Point to) {
  return {StrokePoint{from.h + 0.5, from.v + 0.5, 1, 0}, StrokePoint{to.h + 0.5, to.v + 0.5, 1, 0}};
}

// The stroke tools' one undo step: a paint step of the canvas's frame (keeping the recorded-stroke
// list's state while recording is on) takes the stroke's backups; the stroke runs on the canvas
// under the view's update lock, live from the click when points is null, else along the points; a
// recording's points join the list; the step is posted once the stroke is over.
void StrokeAsUndoStep(FilmClass& canvas, const SMouseDownEvent& event, SpecialMouseTool& tool,
                      StrokeParams params, const std::vector<StrokePoint>* points,
                      StrokeRecording* recording) {
  auto action = std::make_unique<NewUndoPaintAction>(
      &canvas.PaintClip(), canvas.GetCurrentFrameNumber(), 0, CopyRecordedStrokesWhileRecording());
  FrameUndo undo(*action, params.frame);
  params.undo = &undo;
  if (recording != nullptr) params.recording = recording->points.get();
  {
    ClipViewUpdateLock lock(&canvas);
    CanvasStrokeHost host(canvas, event.whereWindow);
    if (points == nullptr)
      tool.BeginStroke(host, event.whereLocal, params);
    else
      tool.TrackStroke(host, *points, params);
  }
  if (recording != nullptr) FinishStrokeRecording(*recording);
  PostFinished(std::move(action));
}

// A stroke that samples the very frame it paints samples a copy of it as the stroke found it.
GrPortPtr ApartFrom(const GrPortPtr& sample, const GrPortPtr& frame) {
  if (sample.Get() != frame.Get()) return sample;
  GrPortPtr copy = NewGrPortLike(frame);
  ThrowIfNil(copy.Get());
  CopyGrPort(frame, copy);
  return copy;
}

// The stroke's dabs read the frame as the stroke found it (a copy), not as its own earlier dabs
// left it. The dab loops step base and frame rows alike, so a copy of other row bytes is not used.
void AgainstFrameAsFound(StrokeParams& params) {
  GrPortPtr before = NewGrPortLike(params.frame);
  ThrowIfNil(before.Get());
  CopyGrPort(params.frame, before);
  if (before->GetRowBytes() == params.frame->GetRowBytes()) params.target = before;
}

// A colour stroke in a blend mode other than Normal blends each pixel with the frame as the
// stroke found it: against its own dabs, overlapping dabs would blend again (a Difference stroke
// flips back and forth along its length, a Multiply one darkens on).
void BlendOnceAgainstFrame(ToolId tool, StrokeParams& params) {
  const bool colourDabs = tool == kToolBrush || tool == kToolPencil;
  if (colourDabs && params.blendMode != dab::kBrushNormal && !params.target)
    AgainstFrameAsFound(params);
}

// The image pixel under a point of the canvas, or false off the frame.
bool ImagePixel(FilmClass& canvas, Point local, const GrPortPtr& frame, Point& pixel) {
  float x, y;
  canvas.LocalToPaintImage(local, x, y);
  const Rect& b = frame->Bounds();
  if (!(x >= b.left && x < b.right && y >= b.top && y < b.bottom)) return false;
  pixel.h = SInt16(std::floor(x));
  pixel.v = SInt16(std::floor(y));
  return true;
}

void AnnounceWholeFrame(FilmClass& canvas, const GrPortPtr& frame, SInt32 frameIndex) {
  const Rect& b = frame->Bounds();
  ClipChangedArea area{b.left, b.top, b.right, b.bottom, frameIndex, frameIndex};
  canvas.PaintClip().BroadcastMessage(msg_ClipFramesChanged, &area);
  canvas.Update(true);
  if (LWindow* window = canvas.GetWindow()) DrawWindowNow(*window);
}

// Posted once the change is over: a program without an undo stack drops the step at once.
void PostFinished(std::unique_ptr<NewUndoPaintAction> action) {
  action->FinishStroke();
  try {
    PostUndoAction(action.get());
    action.release();
  } catch (const LException&) {
  }
}

}  // namespace painttool

using namespace painttool;

namespace {

class SelectionTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    RunSelectionToolClick(canvas, GetToolId(), event);
  }
};

class MagnifyTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    MagnifyClick(canvas, event, IsToolAltKeyDown(canvas));
  }
};

class GrabTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override { GrabClick(canvas, event); }
};

class ViewerRectTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    // The keys held now: the press may have come before the key's own message.
    const UInt16 modifiers = GetMouseSource().GetModifiers();
    ViewerClick(canvas, event, (modifiers & shiftKey) != 0, (modifiers & cmdKey) != 0);
  }
};

// The arrow on a clip canvas: the canvas has no draw objects of its own, so the click changes
// nothing there (a composition window takes its clicks itself: layers, handles, and a press on
// nothing deselects its layers).
class ArrowTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass&, const SMouseDownEvent&) override {}
};

// The tools whose clicks are not built yet.
class QuietTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass&, const SMouseDownEvent&) override {}
};

}  // namespace

void SetPaintColorSource(PaintColors (*source)()) { gColorSource = source; }
void SetPaintColorSink(void (*sink)(const RGBColor&, bool)) { gColorSink = sink; }
void SetShiftKeySource(bool (*shiftDown)()) { gShiftDown = shiftDown; }
void SetPreserveTransparencySource(bool (*on)()) { gPreserveTransparency = on; }

bool PreserveTransparencyOn(FilmClass& canvas) {
  if (gPreserveTransparency != nullptr) return gPreserveTransparency();
  return canvas.PaintClip().GetPreserveTransparency();
}

Tool* MakePaletteTool(const ToolInfo& info) {
  for (Tool* (*make)(const ToolInfo&) :
       {MakeBrushTool, MakeRetouchTool, MakeFillTool, MakeLineTool})
    if (Tool* tool = make(info)) return tool;
  switch (info.id) {
    case kToolMagnify:
      return new MagnifyTool(info.id, info.modeMask);
    case kToolGrab:
      return new GrabTool(info.id, info.modeMask);
    case kToolSelectionRect:
    case kToolLasso:
    case kToolMagicWand:
      return new SelectionTool(info.id, info.modeMask);
    case kToolViewerRect:
      return new ViewerRectTool(info.id, info.modeMask);
    case kToolArrow:
      return new ArrowTool(info.id, info.modeMask);
    default:
      return new QuietTool(info.id, info.modeMask);
  }
}

StrokeParams CanvasStrokeParams(FilmClass& canvas) {
  Clip& clip = canvas.PaintClip();
  StrokeParams p;
  p.frame = clip.GetFrame(canvas.GetCurrentFrameNumber());
  ThrowIfNil(p.frame.Get());
  p.buffer = clip.GetStrokeScratchPort();
  ThrowIfNil(p.buffer.Get());
  if (gColorSource != nullptr) {
    const PaintColors colors = gColorSource();
    p.paintColor = colors.first;
    p.secondColor = colors.second;
  }
  const ToolOptions& options = ToolOptionsOf(canvas);
  p.opacityPercent = options.GetToolOpacity();
  p.spacingPercent = options.GetBrushSpacing();
  p.blendMode = options.GetBrushMode();
  p.protectMask = PaintChannelMask(canvas.GetPaintChannel());
  // In a field view a stroke paints only the rows of the field shown.
  p.fieldMode = PaintTargetKind(canvas.GetFieldMode(), clip.GetFieldDominance());
  // A Transparent clip composites the paint over the frame's alpha, and there Preserve
  // Transparency keeps every see-through pixel as it is.
  p.alphaFlag = clip.GetTransparent();
  p.preserveTransparency = PreserveTransparencyOn(canvas);
  return p;
}

CanvasStrokeHost::CanvasStrokeHost(FilmClass& canvas, Point click)
    : mCanvas(canvas), mFrame(canvas.GetCurrentFrameNumber()), mPointer(click) {}

bool CanvasStrokeHost::ButtonDown() { return GetMouseSource().StillDown(); }
bool CanvasStrokeHost::StillDown() { return GetMouseSource().StillDown(); }

Point CanvasStrokeHost::Mouse() {
  // Once the moves have started to arrive through the queue, the pointer is only ever taken from
  // it: a poll in between could answer an older position.
  LWindow* window = mCanvas.GetWindow();
  Point moved;
  if (window != nullptr && TakeNewestMouseMove(*window, moved)) {
    mPointer = moved;
    mFromMoves = true;
  } else if (!mFromMoves) {
    mPointer = GetMouseSource().GetMouse(window);
  }
  Point p = mPointer;
  mCanvas.PortToLocalPoint(p);
  return p;
}

Point CanvasStrokeHost::ReleasePoint() {
  LWindow* window = mCanvas.GetWindow();
  Point released;
  if (window == nullptr || !PeekButtonRelease(*window, released)) return Mouse();
  mCanvas.PortToLocalPoint(released);
  return released;
}

UInt32 CanvasStrokeHost::Ticks() { return TickCount(); }
bool CanvasStrokeHost::ShiftDown() { return (GetMouseSource().GetModifiers() & shiftKey) != 0; }

SInt32 CanvasStrokeHost::TabletPressure() {
  Tablet* tablet = TabletOf(mCanvas);
  return tablet != nullptr ? tablet->GetPressure() : kMaxPressure;
}

double CanvasStrokeHost::TabletTilt() { return GetTabletTiltFactor(TabletOf(mCanvas)); }

void CanvasStrokeHost::ViewToImage(Point local, float& x, float& y) {
  mCanvas.LocalToPaintImage(local, x, y);
}

float CanvasStrokeHost::Zoom() { return mCanvas.GetZoom(); }

void CanvasStrokeHost::AreaChanged(const Rect& r) {
  ClipChangedArea area{r.left, r.top, r.right, r.bottom, mFrame, mFrame};
  mCanvas.PaintClip().BroadcastMessage(msg_ClipFramesChanged, &area);
}

void CanvasStrokeHost::ShowCloneSource(Point pixel) { mCanvas.ShowCloneCross(pixel); }
void CanvasStrokeHost::HideCloneSource() { mCanvas.HideCloneCross(); }

void CanvasStrokeHost::Refresh() {
  // The canvas's damage goes to the window, which draws it at once: the stroke shows while the
  // button is down.
  mCanvas.Update(true);
  if (LWindow* window = mCanvas.GetWindow()) DrawWindowNow(*window);
}

PaintColors CurrentPaintColors() { return CurrentColors(); }

void DefineBrushByDrag(FilmClass& canvas, const SMouseDownEvent& event) {
  canvas.DrawSelectionOutline(false, false);  // the brush outline would cross the ovals
  SOvalSizes sizes{20, 20, 20, 20};
  {
    StFocusPane focus(canvas);
    // Only a press with Ctrl and Alt sizes the brush (ToolRegistry::Click).
    TrackSizeOvals(canvas.GetWindow(), event.whereWindow, sizes, UInt16(cmdKey | optionKey));
  }
  // View pixels to image pixels, truncated toward zero.
  const float zoom = canvas.GetZoom();
  const auto image = [zoom](SInt16 v) { return zoom > 0 ? SInt16(float(v) / zoom) : v; };
  const Point outer{image(sizes.outerHeight), image(sizes.outerWidth)};
  const Point inner{image(sizes.innerHeight), image(sizes.innerWidth)};
  SetCursorID(kWatchCursorID);
  Rect extent{0, 0, outer.v, outer.h};
  if (extent.bottom <= 0 || extent.right <= 0) extent = Rect{0, 0, 1, 1};
  ToolOptions* options = FindToolOptions(canvas);
  ReportOSErr(options != nullptr ? options->SetBrushFromDrag(outer, inner, extent)
                                 : OSErr(paramErr));
}
