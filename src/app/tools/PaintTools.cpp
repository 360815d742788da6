#include "app/tools/PaintTools.h"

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
#include "paint/brush/Gradient.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/tools/BucketFill.h"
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
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "ui/UIControls.h"
#include "ui/buttons/TrackSizeOvals.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/Pulldown.h"

namespace {

constexpr ResID kFirstToneTable = 128;  // 'alut' 128 to 133
constexpr SInt32 kMsgCloneNeedsSource = 863;
constexpr SInt32 kMsgNoFileToRestore = 191;
constexpr SInt32 kMsgSuperCloneSameFrame = 1085;

// Restore Film's message while no canvas the clone tool's Alt-click named is open.
constexpr char kCloneFilmWarning[] =
    "Use Option-key and Click on the Film Clip to clone from first.";

// The canvas of the clone tool's last Alt-click (its token; 0 none): Restore Film's source.
UInt32 gCloneSourceCanvas = 0;

PaintColors (*gColorSource)() = nullptr;
void (*gColorSink)(const RGBColor&, bool) = nullptr;
bool (*gShiftDown)() = nullptr;
bool (*gPreserveTransparency)() = nullptr;

PaintColors CurrentColors() { return gColorSource != nullptr ? gColorSource() : PaintColors{}; }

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

void BlendOnceAgainstFrame(ToolId tool, StrokeParams& params);
void PostFinished(std::unique_ptr<NewUndoPaintAction> action);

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
      &canvas.PaintClip(), canvas.GetCurrentFrameNumber(), 0, IsStrokeRecordingOn());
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

// The brush-like tools: one stroke per click through the stroke engine.
class StrokeTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    StrokeParams params = CanvasStrokeParams(canvas);
    mDabKind = GetToolId();
    if (!Prepare(canvas, event, params)) return;
    BlendOnceAgainstFrame(mDabKind, params);
    NoteStrokeSettings(GetToolId(), params.blendMode, params.opacityPercent,
                       GetPaletteBrushIndex());
    GrPortPtr tip = GetBrushTip();
    ThrowIfNil(tip.Get());
    if (GetToolId() == kToolPencil) tip = HardenedTip(tip, 10);
    SpecialMouseTool stroke(mDabKind, tip);
    const StylusDynamics stylus =
        StrokeStylus(GetToolId(), GetStylusOptions(GetToolId()), TabletPacketsWaiting());
    stroke.SetTablet(stylus.inUse, stylus.opacity, stylus.size, GetMaxTabletPressure());
    StrokeRecording recording;
    BeginStrokeRecording(canvas, GetToolId(), recording);
    if (GetToolId() == kToolClone) NoteCloneOffset(recording, params.cloneOffset);
    StrokeAsUndoStep(canvas, event, stroke, params, nullptr, &recording);
  }

 protected:
  // The tool's own options into the stroke; false: no stroke (and no undo step) for this click.
  virtual bool Prepare(FilmClass&, const SMouseDownEvent&, StrokeParams&) { return true; }
  // The dabs the stroke lays: the tool's own unless Prepare chose others for this click.
  ToolId mDabKind = kNoTool;
};

// The smudge's own option: in RGBA whether the alpha is smudged too.
class SmudgeTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass&, const SMouseDownEvent&, StrokeParams& params) override {
    params.paintsAlpha = IsSmudgePaintAlpha();
    return true;
  }
};

// A stroke that samples the very frame it paints samples a copy of it as the stroke found it.
GrPortPtr ApartFrom(const GrPortPtr& sample, const GrPortPtr& frame) {
  if (sample.Get() != frame.Get()) return sample;
  GrPortPtr copy = NewGrPortLike(frame);
  ThrowIfNil(copy.Get());
  CopyGrPort(frame, copy);
  return copy;
}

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
    if (IsEraseToBackground()) return true;
    if (!UseFootageFrame(canvas, params)) return false;
    mDabKind = kToolSuperClone;
    return true;
  }
};

// The Shift+Alt drag of the master's offset, the source overlay shown over the canvas while it
// runs. False when the pointer never left the pressed pixel: the press was a pick.
bool DragSuperCloneOffset(FilmClass& canvas, const SMouseDownEvent& event) {
  float startX = 0.0f, startY = 0.0f;
  if (!GetSuperCloneOffset(startX, startY)) return false;
  const Point from = ClickPixel(canvas, event.whereLocal);
  CanvasStrokeHost host(canvas, event.whereWindow);
  struct Dragging {
    explicit Dragging(FilmClass& c) : canvas(c) {
      SetSuperCloneOffsetDragging(true);
      canvas.Refresh();
    }
    ~Dragging() {
      SetSuperCloneOffsetDragging(false);
      canvas.Refresh();
    }
    FilmClass& canvas;
  } dragging(canvas);
  host.Refresh();
  // A pointer that stays within a few screen pixels of the press is a click (the press may reach
  // the program a pixel from where the pointer stands).
  constexpr SInt32 kDragSlop = 3;
  bool moved = false;
  Point last = from;
  const auto follow = [&](const Point local) {
    if (!moved && std::abs(local.h - event.whereLocal.h) < kDragSlop &&
        std::abs(local.v - event.whereLocal.v) < kDragSlop)
      return;
    const Point now = ClickPixel(canvas, local);
    if (!moved || now.h != last.h || now.v != last.v) {
      last = now;
      moved = true;
      // The source under the pointer moves with it: the offset goes the other way.
      SetSuperCloneOffset(startX - float(now.h - from.h), startY - float(now.v - from.v));
      canvas.Refresh();
      host.Refresh();
    }
  };
  while (host.StillDown()) {
    follow(host.Mouse());
    GetMouseSource().Pause();
  }
  // A slow redraw may have let the release come before the last move was read: the offset ends
  // where the button went up.
  follow(host.Mouse());
  return moved;
}

// The sample and offset of a super clone stroke on the canvas: the master clip's frame (a copy
// when it is the frame painted) at the master's offset, or in a composition's window the master
// layer's image laid into the painted frame's pixels as it shows on the canvas, the offset taken
// in. The offset is the one a stroke starting at `start` takes (a pick pending turned into it), or
// without a start the master's. False (after saying so) when the master is the painted layer clip's
// painted frame itself, or when there is nothing to sample.
bool UseSuperCloneSource(FilmClass& canvas, StrokeParams& params, const Point* start) {
  const SInt32 frame = SuperCloneFrameOf(canvas);
  if (canvas.GetPaintComposition() == nullptr) {
    const GrPortPtr source = SuperCloneSourceFrame(frame);
    if (!source) return false;
    params.sample = ApartFrom(source, params.frame);
    params.cloneOffset =
        start != nullptr ? SuperCloneStrokeOffset(*start) : SuperCloneMasterOffset();
    return true;
  }
  if (GetSuperCloneSourceClip() == &canvas.PaintClip() &&
      GetSuperCloneMasterFrame(frame) == canvas.GetCurrentFrameNumber()) {
    ShowAlertOnce(GetAppString(kMsgSuperCloneSameFrame));
    return false;
  }
  const GrPortPtr source = SuperCloneSourceFrame(frame);
  if (!source) return false;
  // The offset counts in the painted frame's pixels: a source pixel beside the painted layer is
  // reached too.
  const Point offset = start != nullptr ? SuperCloneStrokeOffset(*start) : SuperCloneMasterOffset();
  params.sample = SuperCloneInPaintImage(canvas, source, params.frame, offset);
  params.cloneOffset = Point{0, 0};
  return bool(params.sample);
}

// The super clone: the canvas's clip is the target whose master source the strokes copy (its
// frame for this one, at its offset). Shift+Alt and a drag moves the master's offset with the
// pointer; Shift+Alt-click without moving picks a pixel and paints nothing, and the first stroke
// after a pick sets the master's offset that puts the picked pixel under its start.
class SuperCloneTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass& canvas, const SMouseDownEvent& event, StrokeParams& params) override {
    const Point pixel = ClickPixel(canvas, event.whereLocal);
    SetSuperCloneTargetCanvas(canvas);
    if (gShiftDown != nullptr && gShiftDown() && IsToolAltKeyDown()) {
      // A master that names nothing yet drags (or picks) over the clip pressed in.
      SuperCloneSettings* s = GetTargetSuperCloneSettings();
      if (s != nullptr && !s->composition && !s->Master().clip.HasClip())
        s->Master().clip.SetClip(&canvas.PaintClip());
      if (!DragSuperCloneOffset(canvas, event)) PickSuperCloneSource(canvas.PaintClip(), pixel);
      return false;
    }
    if (!UseSuperCloneSource(canvas, params, &pixel)) return false;
    const SuperCloneOptions o = GetSuperCloneOptions();
    params.paintsAlpha = o.paintAlpha;
    params.sampleAlpha = o.obeySourceAlpha;
    return true;
  }
};

// The six tone tables, read from the resource file at the first dodge or burn.
const UInt8* ToneTable(SInt32 index) {
  static std::array<std::array<UInt8, 256>, 6> tables;
  static bool loaded = false;
  if (!loaded) {
    for (SInt32 i = 0; i < 6; ++i) {
      Handle h = GetResource('alut', ResID(kFirstToneTable + i));
      if (h == nullptr)
        ThrowLException(kNilPointerError, "dodge/burn: no tone table 'alut' {}",
                        kFirstToneTable + i);
      const Size size = GetHandleSize(h);
      if (size < 256) {
        ReleaseResource(h);
        ThrowLException(kGenericError, "dodge/burn: tone table 'alut' {} holds {} bytes, not 256",
                        kFirstToneTable + i, size);
      }
      std::memcpy(tables[size_t(i)].data(), *h, 256);
      ReleaseResource(h);
    }
    loaded = true;
  }
  return tables[size_t(std::clamp<SInt32>(index, 0, 5))].data();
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

// The tone table of a dodge (0 to 2) or burn (3 to 5) range item 1 to 3.
SInt32 ToneTableIndex(bool dodge, SInt32 rangeItem) {
  return std::clamp<SInt32>(dodge ? rangeItem - 1 : rangeItem + 2, 0, 5);
}

// Dodge or burn through the table the options choose.
class DodgeBurnTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass&, const SMouseDownEvent&, StrokeParams& params) override {
    const DodgeBurnOptions o = GetDodgeBurnOptions();
    params.dodgeTable = ToneTable(o.table);
    // The table applies to the frame as the stroke found it: dabs that overlap raise the coverage
    // but never apply it twice.
    AgainstFrameAsFound(params);
    params.toolMode = 1 + o.table;  // any value but 0 runs the dab
    params.paintsAlpha = o.paintAlpha;
    return true;
  }
};

class BlurSharpenTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass&, const SMouseDownEvent&, StrokeParams& params) override {
    params.toolMode = IsSharpenChosen() ? 1 : 0;
    params.paintsAlpha = IsBlurPaintAlpha();
    // Filtered in place, each overlapping dab would sharpen (or blur) its predecessors' result
    // again: a sharpen stroke then ends in checkerboard noise.
    AgainstFrameAsFound(params);
    return true;
  }
};

// The clone: Alt-click picks the source (and paints nothing); a click before that says the source
// is needed; otherwise the stroke paints the frame's own pixels from the source's offset.
class CloneTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass& canvas, const SMouseDownEvent& event, StrokeParams& params) override {
    const Point pixel = ClickPixel(canvas, event.whereLocal);
    switch (CloneBrush::Click(pixel, IsToolAltKeyDown())) {
      case CloneBrush::ClickResult::kSourceSet:
        gCloneSourceCanvas = canvas.GetFilmToken();
        return false;
      case CloneBrush::ClickResult::kNoSource:
        ShowAlertOnce(GetAppString(kMsgCloneNeedsSource));
        return false;
      case CloneBrush::ClickResult::kStroke:
        break;
    }
    params.cloneOffset = CloneBrush::StrokeOffset(pixel, IsCloneAbsolute());
    params.paintsAlpha = IsClonePaintAlpha();
    return true;
  }
};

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

// The FX brush: the engine's current brush, sized and coloured by the tool options, painted along
// the live pointer through the engine's own stroke and compositor.
class FXBrushTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    // The FX brush has no stylus options of its own: the Brush's apply.
    const bool useTablet =
        StrokeStylus(kToolBrush, GetStylusOptions(kToolBrush), TabletPacketsWaiting()).inUse;
    Clip& clip = canvas.PaintClip();
    const SInt32 frameIndex = canvas.GetCurrentFrameNumber();
    GrPortPtr frame = clip.GetFrame(frameIndex);
    ThrowIfNil(frame.Get());
    auto action = std::make_unique<NewUndoPaintAction>(&clip, frameIndex, 0, IsStrokeRecordingOn());
    EnsureFXEngineStarted();
    SyncFXBrushFromOptions(true);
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
      target.brushMode = GetBrushMode();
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

// The frame painted through fill (by `apply`, one pass through the coverage by default), as one
// undo step.
void FillWholeFrame(FilmClass& canvas, const GrPortPtr& frame, FrameFill& fill,
                    const std::function<void(const FrameFill&)>& apply = ApplyFrameFill) {
  Clip& clip = canvas.PaintClip();
  const SInt32 frameIndex = canvas.GetCurrentFrameNumber();
  auto action = std::make_unique<NewUndoPaintAction>(&clip, frameIndex);
  FrameUndo undo(*action, frame);
  undo.BackupWholeFrame();
  fill.frame = frame;
  fill.buffer = clip.GetStrokeScratchPort();
  ThrowIfNil(fill.buffer.Get());
  fill.blendMode = GetBrushMode();
  fill.protectMask = PaintChannelMask(canvas.GetPaintChannel());
  // A Transparent clip composites the fill over the frame's alpha; a field view fills only the
  // rows of the field shown.
  fill.alphaFlag = clip.GetTransparent();
  fill.preserveTransparency = PreserveTransparencyOn(canvas);
  fill.fieldMode = PaintTargetKind(canvas.GetFieldMode(), clip.GetFieldDominance());
  // A committed selection limits the pass (its mask's 255 is outside, as the dab loops read it).
  const GrPortPtr& selection = canvas.GetSelection().GetMask();
  if (selection && selection->GetPixelDepth() == 8) {
    const Rect& s = selection->Bounds();
    const Rect& b = frame->Bounds();
    if (s.left <= b.left && s.top <= b.top && s.right >= b.right && s.bottom >= b.bottom)
      fill.selection = selection;
  }
  fill.undo = &undo;
  apply(fill);
  AnnounceWholeFrame(canvas, frame, frameIndex);
  PostFinished(std::move(action));
}

// The channel whose values bound the bucket's region: the alpha when painting alpha, and on a
// Transparent clip always (its region is the see-through part, whatever channel is painted).
SInt32 BucketRegionChannel(const Clip& clip, SInt32 paintChannel) {
  if (clip.GetTransparent() || paintChannel == kPaintAlpha) return kPaintAlphaSingle;
  return paintChannel;
}

// The bucket: the region around the clicked pixel filled with the first paint colour.
class BucketTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    GrPortPtr frame = canvas.PaintClip().GetFrame(canvas.GetCurrentFrameNumber());
    ThrowIfNil(frame.Get());
    Point seed;
    // A click beside the frame (the view larger than the image) finds no region.
    if (!ImagePixel(canvas, event.whereLocal, frame, seed)) return;
    const BucketOptions options = GetBucketOptions();
    FillRecord record;
    record.matchMode = options.rgb ? 1 : 0;
    record.antialias = options.antialias ? 1 : 0;
    record.channelKind = BucketRegionChannel(canvas.PaintClip(), canvas.GetPaintChannel());
    SetFillTolerance(&record, options.red, options.green, options.blue);
    const GrPortPtr region = SeedFillMask(frame, seed, &record);
    FrameFill fill;
    fill.coverage = region;
    fill.colour = CurrentColors().first;
    fill.opacity = double(float(GetToolOpacity()) * 0.01f);
    FillWholeFrame(canvas, frame, fill, [&](const FrameFill& f) {
      ApplyBucketFill(f, region, options.cartoon, options.radius);
    });
    RecordPixelStroke(canvas, kToolBucket, {seed});
  }
};

// The gradient: a ramp from the first paint colour at the press to the second at the release,
// over the whole frame.
class GradientTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    GrPortPtr frame = canvas.PaintClip().GetFrame(canvas.GetCurrentFrameNumber());
    ThrowIfNil(frame.Get());
    const Point from = ImagePoint(canvas, event.whereLocal);
    Point to = from;
    {
      // The drag shows as an inverted line from the press to the pointer.
      CanvasStrokeHost host(canvas, event.whereWindow);
      canvas.ShowDragLine(from, to);
      while (host.StillDown()) {
        const Point now = ImagePoint(canvas, host.Mouse());
        if (now.h != to.h || now.v != to.v) {
          to = now;
          canvas.ShowDragLine(from, to);
        }
        GetMouseSource().Pause();
      }
      to = ImagePoint(canvas, host.Mouse());
      canvas.HideDragLine();
    }
    GrPortPtr ramp = NewGrPortLike(frame, kPixelFormatBGRA);
    ThrowIfNil(ramp.Get());
    EraseGrPort(ramp);
    const PaintColors colors = CurrentColors();
    RenderGradient(ramp, from, to, canvas.GetPaintChannel(), IsGradientLinear(), colors.first,
                   colors.second);
    GrPortPtr full;
    GraphicPort::NewOffscreen(full, frame->Bounds(), kPixelFormatGrey, 0, 1);
    ThrowIfNil(full.Get());
    {
      StLockPxls lock(full, kLockWrite, kLockWait);
      UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      std::memset(base, 255, size_t(full->GetRowBytes()) * size_t(full->GetHeight()));
    }
    FrameFill fill;
    fill.coverage = full;
    fill.source = ramp;
    // The option's percent as a 16-bit transparency and back, as the stroke settings hold it.
    const SInt32 transparency = 65535 - SInt32(GetToolOpacity() * 655.35);
    fill.opacity = double(65535 - transparency) / 65535.0;
    FillWholeFrame(canvas, frame, fill);
  }

 private:
  static Point ImagePoint(FilmClass& canvas, Point local) {
    float x, y;
    canvas.LocalToPaintImage(local, x, y);
    return Point{SInt16(std::floor(y)), SInt16(std::floor(x))};
  }
};

// A line dragged from the press, followed as an inverted line while the button is down, its
// ends image pixels held to the frame's bounds.
void DragLine(FilmClass& canvas, const SMouseDownEvent& event, const Rect& b, Point& from,
              Point& to) {
  auto pinned = [&](Point local) {
    float x, y;
    canvas.LocalToPaintImage(local, x, y);
    return Point{SInt16(std::clamp<float>(std::floor(y), b.top, b.bottom - 1)),
                 SInt16(std::clamp<float>(std::floor(x), b.left, b.right - 1))};
  };
  from = pinned(event.whereLocal);
  to = from;
  CanvasStrokeHost host(canvas, event.whereWindow);
  canvas.ShowDragLine(from, to);
  while (host.StillDown()) {
    const Point now = pinned(host.Mouse());
    if (now.h != to.h || now.v != to.v) {
      to = now;
      canvas.ShowDragLine(from, to);
    }
    GetMouseSource().Pause();
  }
  to = pinned(host.Mouse());
  canvas.HideDragLine();
}

// The line: followed as an inverted line from the press while the button is down (held to the
// frame), then painted as one straight run of square dabs of the line's width, each pixel
// centre to pixel centre.
class LineTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    StrokeParams params = CanvasStrokeParams(canvas);
    Point from, to;
    DragLine(canvas, event, params.frame->Bounds(), from, to);
    if (from.h == to.h && from.v == to.v) return;
    const LineTipSetup setup = AnchoredLineTip(GetLineWidth());
    GrPortPtr tip;
    GraphicPort::NewOffscreen(tip, setup.tipBounds, kTipPixelFormat, 0, 1);
    ThrowIfNil(tip.Get());
    FillGrPort(tip, RGBColor{0, 0, 0});  // full cover everywhere
    SpecialMouseTool line(kToolAnchoredLine, tip);
    const std::vector<StrokePoint> ends = PixelCentres(from, to);
    StrokeAsUndoStep(canvas, event, line, params, &ends, nullptr);
    RecordPixelStroke(canvas, kToolAnchoredLine, {from, to});
  }
};

// The Seam stroke on the rows a stroke may paint. In a field view (field mode 1 the odd rows, 2
// the even ones) the cross-sections work on that field line-doubled, as the brushes sample it, so
// no row of the other field is read, and only the field's rows go back into the frame.
void SeamOnPaintedRows(float x1, float y1, float x2, float y2, const GrPortPtr& frame,
                       const GrPortPtr& mask, UInt32 protectMask, SInt32 fieldMode,
                       const wire::WireRemovalSettings& s, dab::DabUndo* undo) {
  if (fieldMode == 0) {
    wire::SeamLine(x1, y1, x2, y2, frame, mask, protectMask, s, undo);
    return;
  }
  const SInt32 parity = fieldMode == 1 ? 1 : 0;
  GrPortPtr work;
  GraphicPort::NewOffscreen(work, frame->Bounds(), frame->GetPixelFormat(), 0, 1);
  ThrowIfNil(work.Get());
  DoubleFieldRows(work, frame, parity);
  wire::SeamLine(x1, y1, x2, y2, work, mask, protectMask, s, undo);
  CopyField(work, frame, parity, parity);
}

// The wire removal: a line dragged as for the line tool (held to the frame), then either the Seam
// stroke along it (the wire's cross-sections rebuilt from its sides) or, in Restore, the brush
// painted along it from the frame at the offset, as one undo step.
class WireRemovalTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    StrokeParams params = CanvasStrokeParams(canvas);
    Point from, to;
    DragLine(canvas, event, params.frame->Bounds(), from, to);
    if (from.h == to.h && from.v == to.v) return;
    StrokeRecord options;
    CaptureWireRemovalSettings(options);
    UseWireRemovalSettings(options);
    const wire::WireRemovalSettings& s = wire::Settings();
    Clip& clip = canvas.PaintClip();
    const SInt32 frameIndex = canvas.GetCurrentFrameNumber();
    if (s.mode != 0) {
      auto action =
          std::make_unique<NewUndoPaintAction>(&clip, frameIndex, 0, IsStrokeRecordingOn());
      FrameUndo undo(*action, params.frame);
      // A committed selection limits the change (its mask's 255 keeps a pixel).
      const GrPortPtr& selection = canvas.GetSelection().GetMask();
      if (selection && selection->GetPixelDepth() == 8) params.mask = selection;
      SeamOnPaintedRows(from.h, from.v, to.h, to.v, params.frame, params.mask, params.protectMask,
                        params.fieldMode, s, &undo);
      AnnounceWholeFrame(canvas, params.frame, frameIndex);
      PostFinished(std::move(action));
    } else {
      params.sample = clip.GetFrame(frameIndex + s.frame);
      ThrowIfNil(params.sample.Get());
      GrPortPtr tip = GetBrushTip();
      ThrowIfNil(tip.Get());
      SpecialMouseTool stroke(kToolWireRemoval, tip);
      const std::vector<StrokePoint> ends = PixelCentres(from, to);
      StrokeAsUndoStep(canvas, event, stroke, params, &ends, nullptr);
    }
    RecordPixelStroke(canvas, kToolWireRemoval, {from, to});
  }
};

// The eyedropper: the frame's colour under the pointer becomes the first paint colour (the
// second with Shift), sampled again wherever the pointer goes while the button is down.
class EyeDropperTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    GrPortPtr frame = canvas.PaintClip().GetFrame(canvas.GetCurrentFrameNumber());
    if (!frame || frame->GetPixelDepth() != 32) return;
    Point last = event.whereLocal;
    Pick(canvas, frame, last);
    CanvasStrokeHost host(canvas, event.whereWindow);
    while (host.StillDown()) {
      const Point now = host.Mouse();
      if (now.h != last.h || now.v != last.v) {
        last = now;
        Pick(canvas, frame, now);
      }
      GetMouseSource().Pause();
    }
  }

 private:
  static void Pick(FilmClass& canvas, const GrPortPtr& frame, Point local) {
    Point at;
    if (gColorSink == nullptr || !ImagePixel(canvas, local, frame, at)) return;
    UInt32 pixel = 0;
    frame->GetPixel32(at.h, at.v, &pixel);
    // The word's bytes in memory order: blue, green, red, alpha of a 'BGRA' frame.
    UInt8 bytes[4];
    std::memcpy(bytes, &pixel, 4);
    const ChannelOffsets* order = frame->GetChannelOffsets();
    if (order == nullptr) order = &kBGRAChannelOffsets;
    const RGBColor colour{UInt16(bytes[order->red] * 257), UInt16(bytes[order->green] * 257),
                          UInt16(bytes[order->blue] * 257)};
    gColorSink(colour, gShiftDown != nullptr && gShiftDown());
  }
};

class SelectionTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    RunSelectionToolClick(canvas, GetToolId(), event);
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
    GrPortPtr tip = GetBrushTip();
    ThrowIfNil(tip.Get());
    // Never the tablet: the stroke is a plain copy back.
    SpecialMouseTool stroke(kToolSuperClone, tip);
    ClipViewUpdateLock lock(&canvas);
    CanvasStrokeHost host(canvas, event.whereWindow);
    stroke.BeginStroke(host, event.whereLocal, params);
  }
};

class MagnifyTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    MagnifyClick(canvas, event, IsToolAltKeyDown());
  }
};

class GrabTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override { GrabClick(canvas, event); }
};

// Restore Film: brushes this canvas's frame back from the current frame of the canvas an Alt-click
// named last, with the brushes palette's selected tip. With the clone's relative positioning the
// source pixel under each dab is the one at the same place (the two are aligned); with absolute
// positioning the press takes the clone source point. It makes no undo step and records no stroke.
class RestoreFilmTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    FilmClass* source = FilmClass::FindByToken(gCloneSourceCanvas);
    // At the same place no source point is needed; from the source point, one is.
    if (source == nullptr || !source->HasClip() ||
        (IsCloneAbsolute() && !CloneBrush::HasSource())) {
      Str255 text;
      PStrFromCStr(text, kCloneFilmWarning);
      ShowWarningBox(text);
      return;
    }
    StrokeParams params = CanvasStrokeParams(canvas);
    params.sample = source->GetClip().GetFrame(source->GetCurrentFrame());
    ThrowIfNil(params.sample.Get());
    if (IsCloneAbsolute()) {
      const Point pixel = ClickPixel(canvas, event.whereLocal), from = CloneBrush::GetSourcePoint();
      params.cloneOffset =
          Point{SInt16(UInt16(from.v) - UInt16(pixel.v)), SInt16(UInt16(from.h) - UInt16(pixel.h))};
    }
    GrPortPtr tip = GetSelectedBrushTip();
    ThrowIfNil(tip.Get());
    // The super clone's dabs: the sample is another port, at the offset.
    SpecialMouseTool stroke(kToolSuperClone, tip);
    ClipViewUpdateLock lock(&canvas);
    CanvasStrokeHost host(canvas, event.whereWindow);
    stroke.BeginStroke(host, event.whereLocal, params);
  }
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
void SetCloneSourceCanvas(const FilmClass& canvas) { gCloneSourceCanvas = canvas.GetFilmToken(); }

bool PreserveTransparencyOn(FilmClass& canvas) {
  if (gPreserveTransparency != nullptr) return gPreserveTransparency();
  return canvas.PaintClip().GetPreserveTransparency();
}

Tool* MakePaletteTool(const ToolInfo& info) {
  switch (info.id) {
    case kToolBrush:
    case kToolPencil:
    case kToolAirbrush:
      return new StrokeTool(info.id, info.modeMask);
    case kToolSmudge:
      return new SmudgeTool(info.id, info.modeMask);
    case kToolErase:
      return new EraseTool(info.id, info.modeMask);
    case kToolSuperClone:
      return new SuperCloneTool(info.id, info.modeMask);
    case kToolBlurSharpen:
      return new BlurSharpenTool(info.id, info.modeMask);
    case kToolDodgeBurn:
      return new DodgeBurnTool(info.id, info.modeMask);
    case kToolClone:
      return new CloneTool(info.id, info.modeMask);
    case kToolBucket:
      return new BucketTool(info.id, info.modeMask);
    case kToolGradient:
      return new GradientTool(info.id, info.modeMask);
    case kToolAnchoredLine:
      return new LineTool(info.id, info.modeMask);
    case kToolEyeDropper:
      return new EyeDropperTool(info.id, info.modeMask);
    case kToolUndoBrush:
      return new UndoBrushTool(info.id, info.modeMask);
    case kToolMagnify:
      return new MagnifyTool(info.id, info.modeMask);
    case kToolGrab:
      return new GrabTool(info.id, info.modeMask);
    case kToolWireRemoval:
      return new WireRemovalTool(info.id, info.modeMask);
    case kToolFXBrush:
      return new FXBrushTool(info.id, info.modeMask);
    case kToolSelectionRect:
    case kToolLasso:
    case kToolMagicWand:
      return new SelectionTool(info.id, info.modeMask);
    case kToolViewerRect:
      return new ViewerRectTool(info.id, info.modeMask);
    case kToolRestoreFilm:
      return new RestoreFilmTool(info.id, info.modeMask);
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
  p.opacityPercent = GetToolOpacity();
  p.spacingPercent = GetBrushSpacing();
  p.blendMode = GetBrushMode();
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

SInt32 CanvasStrokeHost::TabletPressure() { return GetTabletPressure(); }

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
      params.sampleAlpha = GetSuperCloneOptions().obeySourceAlpha;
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
  GrPortPtr tip;
  if (useCurrent) {
    CaptureStrokeSettings(canvas, ToolId(ToolRegistry::Get().GetCurrentTool()), stroke);
    tip = GetBrushTip();
  } else if (ReplaysWithoutTip(stroke)) {
  } else if (stroke.paletteBrushIndex >= 0) {
    tip = GetTipForBrushIndex(stroke.paletteBrushIndex);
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
      SyncFXBrushFromOptions(true);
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
  CaptureWireRemovalSettings(options);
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
  GrPortPtr tip = GetBrushTip();
  ThrowIfNil(tip.Get());
  PushStroke(canvas, kToolWireRemoval, tip, params, points, false);
  return true;
}

void DefineBrushByDrag(FilmClass& canvas, const SMouseDownEvent& event) {
  canvas.DrawSelectionOutline(false, false);  // the brush outline would cross the ovals
  SOvalSizes sizes{20, 20, 20, 20};
  {
    StFocusPane focus(canvas);
    TrackSizeOvals(canvas.GetWindow(), event.whereWindow, sizes);
  }
  // View pixels to image pixels, truncated toward zero.
  const float zoom = canvas.GetZoom();
  const auto image = [zoom](SInt16 v) { return zoom > 0 ? SInt16(float(v) / zoom) : v; };
  const Point outer{image(sizes.outerHeight), image(sizes.outerWidth)};
  const Point inner{image(sizes.innerHeight), image(sizes.innerWidth)};
  SetCursorID(kWatchCursorID);
  Rect extent{0, 0, outer.v, outer.h};
  if (extent.bottom <= 0 || extent.right <= 0) extent = Rect{0, 0, 1, 1};
  ReportOSErr(SetBrushFromDrag(outer, inner, extent));
}
