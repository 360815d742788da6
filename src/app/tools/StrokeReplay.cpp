// Recorded strokes painted again, and the wire removal along a path.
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
#include "paint/fxbrush/FXBrushState.h"
#include "paint/tools/BucketFill.h"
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
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/Pulldown.h"

using namespace painttool;

namespace {

// A prepared stroke pushed into the engine point by point, each point's changed area announced
// for the canvas's frame when announce is set (a range command's own step announces nothing).
void PushStroke(FilmClass& canvas, ToolId kind, const GrPortPtr& tip, const StrokeParams& params,
                const std::vector<StrokePoint>& points, bool announce) {
  StrokeEngine engine(StrokeDabs(kind, tip), params);
  for (const StrokePoint& p : points) {
    const Rect r = engine.Add(p, TickCount());
    if (!announce || NothingChanged(r)) continue;
    const SInt32 frame = canvas.GetCurrentFrameNumber();
    ClipChangedArea area{r.left, r.top, r.right, r.bottom, frame, frame};
    canvas.PaintClip().BroadcastMessage(msg_ClipFramesChanged, &area);
  }
}

constexpr SInt32 kMsgBrushNotFound = 864;

// "To Saved": the footage of the canvas's frame as the stroke's source, laid as the super clone
// lays its source. A clip without footage has nothing saved to go back to: the stroke erases.
// False (nothing painted) when the footage cannot be read: offline, or a failed read.
bool PrepareFootageRestore(FilmClass& canvas, StrokeParams& params, ToolId& dabKind) {
  Clip& clip = canvas.PaintClip();
  if (!clip.HasFootage()) return true;
  if (clip.IsFootageOffline()) return false;
  GrPortPtr saved = NewGrPortLike(params.frame);
  ThrowIfNil(saved.Get());
  if (clip.ReadFootageFrame(canvas.GetCurrentFrameNumber(), saved, false) != 0) return false;
  params.sample = saved;
  params.cloneOffset = Point{0, 0};
  dabKind = kToolSuperClone;
  return true;
}

// The recorded tool's own settings into the stroke, and the dabs it lays when they are another
// tool's; false: a tool the replay does not rebuild, or nothing to paint with.
bool PrepareReplayTool(FilmClass& canvas, const StrokeRecord& stroke, StrokeParams& params,
                       ToolId& dabKind) {
  dabKind = ToolId(stroke.toolId);
  switch (stroke.toolId) {
    case kToolPencil:
    case kToolBrush:
    case kToolAirbrush:
    case kToolSmudge:
      return true;
    case kToolErase:
      return stroke.restoreFromFootage == 0 || PrepareFootageRestore(canvas, params, dabKind);
    case kToolBlurSharpen:
      params.toolMode = stroke.sharpen ? 1 : 0;
      params.paintsAlpha = stroke.paintAlpha != 0;
      AgainstFrameAsFound(params);
      return true;
    case kToolDodgeBurn: {
      const SInt32 table = ToneTableIndex(stroke.dodge != 0, stroke.toneRange);
      params.dodgeTable = ToneTable(table);
      params.toolMode = 1 + table;
      params.paintsAlpha = stroke.paintAlpha != 0;
      AgainstFrameAsFound(params);
      return true;
    }
    case kToolClone:
      params.cloneOffset = Point{SInt16(stroke.sourceY), SInt16(stroke.sourceX)};
      params.paintsAlpha = stroke.paintAlpha != 0;
      return true;
    case kToolSuperClone: {
      // The recorded source row becomes the master again; its offset and its frame for the
      // canvas's frame are the palette's now. Without a source the stroke is skipped.
      SetSuperCloneTargetCanvas(canvas);
      SelectSuperCloneMaster(stroke.superCloneSource - 1);
      if (!UseSuperCloneSource(canvas, params, nullptr)) return false;
      params.paintsAlpha = stroke.paintAlpha != 0;
      params.sampleAlpha = ToolOptionsOf(canvas).GetSuperCloneOptions().obeySourceAlpha;
      return true;
    }
    default:
      return false;
  }
}

// A recorded point's image pixel (the record keeps the bucket's, the line's and the wire
// removal's pixels whole).
Point RecordedPixel(const RecordedPoint& p) {
  return Point{SInt16(std::trunc(p.y)), SInt16(std::trunc(p.x))};
}

// The recorded selection limit of a whole-frame pass: an 8-bit mask over the whole frame.
GrPortPtr WholeFrameMask(const GrPortPtr& mask, const GrPortPtr& frame) {
  if (!mask || mask->GetPixelDepth() != 8) return GrPortPtr();
  const Rect& s = mask->Bounds();
  const Rect& b = frame->Bounds();
  return s.left <= b.left && s.top <= b.top && s.right >= b.right && s.bottom >= b.bottom
             ? mask
             : GrPortPtr();
}

// The bucket's recorded fill: the region around the recorded seed, with the record's tolerances,
// colour, opacity and blend mode. A seed off the frame fills nothing.
void ReplayBucketFill(FilmClass& canvas, const StrokeRecord& stroke, const StrokeParams& params,
                      FrameUndo* undo) {
  const Point seed = RecordedPixel(stroke.points.front());
  const Rect& b = params.frame->Bounds();
  if (seed.h < b.left || seed.h >= b.right || seed.v < b.top || seed.v >= b.bottom) return;
  FillRecord record;
  record.matchMode = stroke.rgbTolerances != 0 ? 1 : 0;
  record.antialias = stroke.antiAlias != 0 ? 1 : 0;
  record.channelKind = BucketRegionChannel(canvas.PaintClip(), stroke.fillPaintChannel);
  SetFillTolerance(&record, stroke.toleranceRed, stroke.toleranceGreen, stroke.toleranceBlue);
  const GrPortPtr region = SeedFillMask(params.frame, seed, &record);
  FrameFill fill;
  fill.frame = params.frame;
  fill.coverage = region;
  fill.buffer = params.buffer;
  fill.colour = stroke.colour1;
  fill.opacity = double(float(stroke.opacity) * 0.01f);
  fill.blendMode =
      dab::IsBrushBlendMode(stroke.fillBlendMode) ? stroke.fillBlendMode : dab::kBrushNormal;
  fill.protectMask = PaintChannelMask(stroke.fillPaintChannel);
  fill.selection = WholeFrameMask(params.mask, params.frame);
  fill.alphaFlag = canvas.PaintClip().GetTransparent();
  fill.preserveTransparency = stroke.preserve != 0;
  if (undo != nullptr) undo->BackupWholeFrame();
  fill.undo = undo;
  ApplyBucketFill(fill, region, stroke.cartoonFill != 0, stroke.cartoonRadius);
  if (undo != nullptr) AnnounceWholeFrame(canvas, params.frame, canvas.GetCurrentFrameNumber());
}

// The anchored line between the record's two pixels, of its recorded width.
void ReplayLine(FilmClass& canvas, const StrokeRecord& stroke, const StrokeParams& params,
                bool announce) {
  const Point from = RecordedPixel(stroke.points[0]), to = RecordedPixel(stroke.points[1]);
  const LineTipSetup setup = AnchoredLineTip(std::max<SInt32>(stroke.lineWidth, 1));
  GrPortPtr tip;
  GraphicPort::NewOffscreen(tip, setup.tipBounds, kTipPixelFormat, 0, 1);
  ThrowIfNil(tip.Get());
  FillGrPort(tip, RGBColor{0, 0, 0});
  PushStroke(canvas, kToolAnchoredLine, tip, params, PixelCentres(from, to), announce);
}

// The tools whose replay takes no brush tip.
bool ReplaysWithoutTip(const StrokeRecord& stroke) {
  return stroke.toolId == kToolBucket || stroke.toolId == kToolFXBrush ||
         stroke.toolId == kToolAnchoredLine ||
         (stroke.toolId == kToolWireRemoval && stroke.wireMode != 0);
}

}  // namespace

SInt16 ReplayStroke(FilmClass& canvas, const GrPortPtr& destination, const GrPortPtr& mask,
                    const StrokeRecord& recorded, bool useCurrent, SInt32 pointLimit, bool wiggle,
                    bool undoStep, const TrackerSignature* placement) {
  if (canvas.GetPaintClip() == nullptr)
    ThrowLException(kNilPointerError, "stroke replay: the canvas has no clip");
  StrokeRecord stroke = recorded;
  // An FX-brush stroke, recorded or taking the current settings, changes the engine's brush from
  // the settings' capture on; the user's comes back after it.
  std::unique_ptr<StSaveFXBrushState> fxSaved;
  if (stroke.toolId == kToolFXBrush ||
      (useCurrent && ToolRegistry::Get().GetCurrentTool() == kToolFXBrush)) {
    EnsureFXEngineStarted();
    fxSaved = std::make_unique<StSaveFXBrushState>();
  }
  const ToolOptions& options = ToolOptionsOf(canvas);
  GrPortPtr tip;
  if (useCurrent) {
    CaptureStrokeSettings(canvas, ToolId(ToolRegistry::Get().GetCurrentTool()), stroke);
    tip = options.GetBrushTip();
  } else if (ReplaysWithoutTip(stroke)) {
  } else if (stroke.paletteBrushIndex >= 0) {
    tip = options.GetTipForBrushIndex(stroke.paletteBrushIndex);
    if (!tip) {
      ShowWarningBox(GetAppString(kMsgBrushNotFound));
      return -1;
    }
  } else {
    MakeTipFromRecord(stroke.brush);
    tip = stroke.brush.tip;
  }
  if (!ReplaysWithoutTip(stroke)) ThrowIfNil(tip.Get());
  if (stroke.toolId == kToolPencil) tip = HardenedTip(tip, 10);
  if (wiggle) WigglePoints(stroke.points, StrokeWiggle(), Random);
  if (placement != nullptr) PlacePoints(stroke.points, *placement);
  const size_t n =
      pointLimit > 0 ? std::min(stroke.points.size(), size_t(pointLimit)) : stroke.points.size();
  // The line and the wire removal run between two ends.
  const size_t least =
      stroke.toolId == kToolAnchoredLine || stroke.toolId == kToolWireRemoval ? 2 : 1;
  if (n < least) return 0;
  if (stroke.toolId == kToolFXBrush) {
    Clip& clip = canvas.PaintClip();
    GrPortPtr frame = destination ? destination : clip.GetFrame(canvas.GetCurrentFrameNumber());
    ThrowIfNil(frame.Get());
    std::unique_ptr<NewUndoPaintAction> action;
    if (undoStep)
      action = std::make_unique<NewUndoPaintAction>(&clip, canvas.GetCurrentFrameNumber());
    // The stroke's own preset and settings paint it, or with the current settings the user's
    // brush.
    if (useCurrent) {
      SyncFXBrushFromOptions(options, true);
      ApplySelectedFXBrush();
    }
    // The points are placed and wiggled above.
    ReplayFXBrushStroke(&canvas, frame, WholeFrameMask(mask, frame), stroke, SInt32(n), nullptr,
                        useCurrent, action.get(), clip.GetTransparent(), stroke.preserve != 0);
    if (action) PostFinished(std::move(action));
    return 0;
  }

  StrokeParams params = CanvasStrokeParams(canvas);
  if (destination) params.frame = destination;
  params.target = GrPortPtr();
  params.mask = mask;
  params.paintColor = stroke.colour1;
  params.secondColor = stroke.colour2;
  params.opacityPercent = stroke.opacity;
  params.spacingPercent = stroke.spacingPercent;
  params.blendMode = dab::IsBrushBlendMode(stroke.brushMode) ? stroke.brushMode : dab::kBrushNormal;
  params.protectMask = PaintChannelMask(stroke.paintChannel);
  params.preserveTransparency = stroke.preserve != 0;
  ToolId dabKind = ToolId(stroke.toolId);
  const bool known = ReplaysWithoutTip(stroke) || stroke.toolId == kToolWireRemoval ||
                     PrepareReplayTool(canvas, stroke, params, dabKind);
  if (!known) return 0;
  BlendOnceAgainstFrame(stroke.toolId, params);

  Clip& clip = canvas.PaintClip();
  std::unique_ptr<NewUndoPaintAction> action;
  std::unique_ptr<FrameUndo> undo;
  if (undoStep) {
    action = std::make_unique<NewUndoPaintAction>(&clip, canvas.GetCurrentFrameNumber());
    undo = std::make_unique<FrameUndo>(*action, params.frame);
    params.undo = undo.get();
  }
  switch (stroke.toolId) {
    case kToolBucket:
      ReplayBucketFill(canvas, stroke, params, undo.get());
      break;
    case kToolAnchoredLine:
      ReplayLine(canvas, stroke, params, undoStep);
      break;
    case kToolWireRemoval: {
      UseWireRemovalSettings(stroke);
      const Point from = RecordedPixel(stroke.points[0]), to = RecordedPixel(stroke.points[1]);
      if (stroke.wireMode != 0) {
        SeamOnPaintedRows(from.h, from.v, to.h, to.v, params.frame,
                          WholeFrameMask(mask, params.frame), params.protectMask, params.fieldMode,
                          wire::Settings(), undo.get());
        if (undoStep) AnnounceWholeFrame(canvas, params.frame, canvas.GetCurrentFrameNumber());
        break;
      }
      // Restore: the brush along the line from the frame at the recorded offset.
      params.sample = clip.GetFrame(canvas.GetCurrentFrameNumber() + stroke.frameOffset);
      ThrowIfNil(params.sample.Get());
      PushStroke(canvas, kToolWireRemoval, tip, params, PixelCentres(from, to), undoStep);
      break;
    }
    default: {
      std::vector<StrokePoint> points;
      points.reserve(n);
      for (size_t i = 0; i < n; ++i) {
        const RecordedPoint& p = stroke.points[i];
        points.push_back(StrokePoint{p.x, p.y, p.pressure, 0});
      }
      PushStroke(canvas, dabKind, tip, params, points, undoStep);
      break;
    }
  }
  if (action) PostFinished(std::move(action));
  return 0;
}

bool WireRemovalAlongPath(FilmClass& canvas, SInt32 frame, const GrPortPtr& port,
                          const GrPortPtr& mask, const std::vector<StrokePoint>& points) {
  if (points.size() < 2) return true;
  StrokeRecord options;
  CaptureWireRemovalSettings(ToolOptionsOf(canvas), options);
  UseWireRemovalSettings(options);
  const wire::WireRemovalSettings& s = wire::Settings();
  StrokeParams params = CanvasStrokeParams(canvas);
  params.frame = port;
  params.target = GrPortPtr();
  if (s.mode != 0) {
    // Each seam runs between two points on different pixels: one pixel's stretch rebuilds
    // nothing, so short stretches join the next.
    const GrPortPtr limit = WholeFrameMask(mask, port);
    const auto pixel = [](const StrokePoint& p) {
      return std::pair{SInt16(p.x), SInt16(p.y)};  // as the seam truncates its ends
    };
    const StrokePoint* from = &points.front();
    for (size_t i = 1; i < points.size(); ++i) {
      if (pixel(points[i]) == pixel(*from)) continue;
      SeamOnPaintedRows(float(from->x), float(from->y), float(points[i].x), float(points[i].y),
                        port, limit, params.protectMask, params.fieldMode, s, nullptr);
      from = &points[i];
    }
    return true;
  }
  params.sample = canvas.PaintClip().GetFrame(frame + s.frame);
  if (!params.sample) return false;
  params.sample = ApartFrom(params.sample, port);
  params.mask = mask;
  GrPortPtr tip = ToolOptionsOf(canvas).GetBrushTip();
  ThrowIfNil(tip.Get());
  PushStroke(canvas, kToolWireRemoval, tip, params, points, false);
  return true;
}
