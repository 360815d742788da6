// The brush family: brush, pencil, airbrush, smudge, eraser, FX brush and undo brush.
#include "app/tools/PaintToolSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "app/project/PaintUndo.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/StrokePointer.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ViewTools.h"
#include "app/tools/ViewerTool.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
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
#include "ui/buttons/TrackSizeOvals.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/Pulldown.h"

using namespace painttool;

void StrokeTool::Click(FilmClass& canvas, const SMouseDownEvent& event) {
  if (!CheckPaintTarget(canvas)) return;
  StrokeParams params = CanvasStrokeParams(canvas);
  mDabKind = GetToolId();
  if (!Prepare(canvas, event, params)) return;
  BlendOnceAgainstFrame(mDabKind, params);
  const ToolOptions& options = ToolOptionsOf(canvas);
  if (ToolOptions* kept = FindToolOptions(canvas))
    kept->NoteStrokeSettings(GetToolId(), params.blendMode, params.opacityPercent,
                             options.GetPaletteBrushIndex());
  GrPortPtr tip = options.GetBrushTip();
  ThrowIfNil(tip.Get());
  if (GetToolId() == kToolPencil) tip = HardenedTip(tip, 10);
  SpecialMouseTool stroke(mDabKind, tip);
  Tablet* tablet = TabletOf(canvas);
  const StylusDynamics stylus = StrokeStylus(GetToolId(), options.GetStylusOptions(GetToolId()),
                                             tablet != nullptr && tablet->PacketsWaiting());
  stroke.SetTablet(stylus.inUse, stylus.opacity, stylus.size, GetMaxTabletPressure());
  StrokeRecording recording;
  BeginStrokeRecording(canvas, GetToolId(), recording);
  if (GetToolId() == kToolClone) NoteCloneOffset(recording, params.cloneOffset);
  StrokeAsUndoStep(canvas, event, stroke, params, nullptr, &recording);
}

namespace {

constexpr SInt32 kMsgNoFileToRestore = 191;

// The smudge's own option: in RGBA whether the alpha is smudged too.
class SmudgeTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass& canvas, const SMouseDownEvent&, StrokeParams& params) override {
    params.paintsAlpha = ToolOptionsOf(canvas).IsSmudgePaintAlpha();
    return true;
  }
};

// The clip's footage frame under the canvas as the stroke's source, copied in as the super clone
// copies its source; false (and said why) when there is none to read.
bool UseFootageFrame(FilmClass& canvas, StrokeParams& params) {
  Clip& clip = canvas.PaintClip();
  // Offline footage reads as nothing: there is no saved frame to go back to either.
  if (!clip.HasFootage() || clip.IsFootageOffline()) {
    ShowAlertOnce(GetAppString(kMsgNoFileToRestore));
    return false;
  }
  GrPortPtr saved = NewGrPortLike(params.frame);
  ThrowIfNil(saved.Get());
  const SInt16 error = clip.ReadFootageFrame(canvas.GetCurrentFrameNumber(), saved, false);
  if (error != 0) {
    ReportOSErr(error);
    return false;
  }
  params.sample = saved;
  params.cloneOffset = Point{0, 0};
  return true;
}

// The eraser: to the second paint colour, or ("To Saved") back to the clip's footage frame.
class EraseTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass& canvas, const SMouseDownEvent&, StrokeParams& params) override {
    if (ToolOptionsOf(canvas).IsEraseToBackground()) return true;
    if (!UseFootageFrame(canvas, params)) return false;
    mDabKind = kToolSuperClone;
    return true;
  }
};

// The FX brush: the engine's current brush, sized and coloured by the tool options, painted along
// the live pointer through the engine's own stroke and compositor.
class FXBrushTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    // The FX brush has no stylus options of its own: the Brush's apply.
    const ToolOptions& options = ToolOptionsOf(canvas);
    Tablet* tablet = TabletOf(canvas);
    const bool useTablet = StrokeStylus(kToolBrush, options.GetStylusOptions(kToolBrush),
                                        tablet != nullptr && tablet->PacketsWaiting())
                               .inUse;
    Clip& clip = canvas.PaintClip();
    const SInt32 frameIndex = canvas.GetCurrentFrameNumber();
    GrPortPtr frame = clip.GetFrame(frameIndex);
    ThrowIfNil(frame.Get());
    auto action = std::make_unique<NewUndoPaintAction>(&clip, frameIndex, 0,
                                                       CopyRecordedStrokesWhileRecording());
    EnsureFXEngineStarted();
    SyncFXBrushFromOptions(options, true);
    ApplySelectedFXBrush();
    SyncFXBrushColors();
    StrokeRecording recording;
    BeginStrokeRecording(canvas, kToolFXBrush, recording);
    {
      CanvasStrokeHost host(canvas, event.whereWindow);
      LiveInput input(host, event.whereLocal, useTablet);
      FilmFXBrushBuffer buffer(&canvas, action.get());
      FXStrokeTarget target;
      target.canvas = &canvas;
      target.buffer = &buffer;
      target.destination = frame;
      target.selectionMask = ReplayMask(canvas);
      target.paintTargetKind = PaintTargetKind(canvas.GetFieldMode(), clip.GetFieldDominance());
      target.paintChannel = canvas.GetPaintChannel();
      target.recorder = recording.points.get();
      target.brushMode = options.GetBrushMode();
      target.alphaFlag = clip.GetTransparent();
      target.preserveTransparency = PreserveTransparencyOn(canvas);
      // The stroke shows while the button is down.
      target.redraw = [&canvas] {
        if (LWindow* window = canvas.GetWindow()) DrawWindowNow(*window);
      };
      RenderFXBrushStroke(target, input);
    }
    FinishStrokeRecording(recording);
    PostFinished(std::move(action));
  }
};

// The undo brush (Ctrl with a brush-like tool): paints back the frame as it was before the last
// paint step, from that step's saved tiles. Its dabs join that step rather than making one of
// their own: every touch-up then paints from the same state (a step of its own would become the
// next touch-up's source), and one Undo takes the stroke and its touch-ups back together.
class UndoBrushTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    NewUndoPaintAction* action = NewUndoPaintAction::GetCurrent();
    if (action == nullptr) return;
    StrokeParams params = CanvasStrokeParams(canvas);
    GrPortPtr before =
        action->FrameBefore(canvas.PaintClip(), canvas.GetCurrentFrameNumber(), params.frame);
    if (!before) return;
    params.sample = before;
    params.cloneOffset = Point{0, 0};
    params.blendMode = dab::kBrushNormal;
    FrameUndo undo(*action, params.frame);
    params.undo = &undo;
    GrPortPtr tip = ToolOptionsOf(canvas).GetBrushTip();
    ThrowIfNil(tip.Get());
    // Never the tablet: the stroke is a plain copy back.
    SpecialMouseTool stroke(kToolSuperClone, tip);
    ClipViewUpdateLock lock(&canvas);
    CanvasStrokeHost host(canvas, event.whereWindow);
    stroke.BeginStroke(host, event.whereLocal, params);
  }
};

}  // namespace

Tool* painttool::MakeBrushTool(const ToolInfo& info) {
  switch (info.id) {
    case kToolBrush:
    case kToolPencil:
    case kToolAirbrush:
      return new StrokeTool(info.id, info.modeMask);
    case kToolSmudge:
      return new SmudgeTool(info.id, info.modeMask);
    case kToolErase:
      return new EraseTool(info.id, info.modeMask);
    case kToolUndoBrush:
      return new UndoBrushTool(info.id, info.modeMask);
    case kToolFXBrush:
      return new FXBrushTool(info.id, info.modeMask);
    default:
      return nullptr;
  }
}
