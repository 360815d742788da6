/*
 * Paints strokes with the FX brush engine into a clip frame, from live pointer input, a recorded
 * stroke or a given path. The live tool, the replay and the path stroke fill an FXStrokeTarget and
 * meet in RenderFXBrushStroke, which checks it, locks the pixels and lets the engine drive the
 * input while its hooks record points and composite changed rectangles. Compositing needs an
 * unpainted copy of the frame as base, supplied by the buffer from the undo step or from a private
 * copy. The engine's brush settings are global, so they must be synced before rendering starts.
 */
#include "app/tools/FXBrushStrokes.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/project/PaintUndo.h"
#include "app/tools/PaintTools.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "clip/Clip.h"
#include "graphics/StLockPxls.h"
#include "paint/brush/StrokeFile.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/fxbrush/FXPatternPorts.h"
#include "paint/fxbrush/FXPreset.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/ViewBackend.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"

namespace {

constexpr SInt32 kPatchNeedsUndo = 678;
constexpr SInt32 kMsgFXPresetMissing = 861;

// Rect takes top, left, bottom, right in that order and stores 16 bits per side, so the engine's
// coordinates must fit SInt16.
Rect ToRect(const FXRect& r) {
  return Rect{SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)};
}

// Depth must match exactly, but a port larger than the frame passes: the stroke addresses pixels
// up to the frame's width and height, so smaller is what would run outside the port.
void RequireCover(const GrPortPtr& port, SInt32 depth, SInt32 width, SInt32 height,
                  const char* what) {
  if (port->GetPixelDepth() != depth)
    ThrowLException(kGenericError, "FX-brush stroke: {} depth {} bits, {} needed", what,
                    port->GetPixelDepth(), depth);
  if (port->GetWidth() < width || port->GetHeight() < height)
    ThrowLException(kGenericError, "FX-brush stroke: {} {} x {}, smaller than the frame {} x {}",
                    what, port->GetWidth(), port->GetHeight(), width, height);
}

// One channel (0 blue .. 3 alpha as stored) or, for -1, whole pixels of source at area.
void PutPatch(const GrPortPtr& source, const GrPortPtr& target, const Rect& area, SInt32 channel) {
  if (channel < 0) {
    source->CopyTo(target, area, area, kCopyModeCopy, nullptr, TransformBlitEngine);
    return;
  }
  if (channel > 3)
    ThrowLException(kGenericError, "FX-brush patch: channel {}, -1 to 3 allowed", channel);
  // The byte loop below does no bounds checks of its own, so the area is first cut to both ports.
  // With left -3 and right 50, a source 40 wide and a target 60 wide, columns 0 to 39 are copied.
  // An area wholly outside leaves the loops nothing to do.
  Rect r = area;
  r.left = std::max<SInt16>(r.left, 0);
  r.top = std::max<SInt16>(r.top, 0);
  r.right = SInt16(std::min<SInt32>({r.right, source->GetWidth(), target->GetWidth()}));
  r.bottom = SInt16(std::min<SInt32>({r.bottom, source->GetHeight(), target->GetHeight()}));
  StLockPxls from(source, kLockRead, kLockWait), to(target, kLockWrite, kLockWait);
  const UInt8* src = reinterpret_cast<const UInt8*>(from.GetBaseAddr());
  UInt8* dst = reinterpret_cast<UInt8*>(to.GetBaseAddr());
  // Pixels are four bytes, and the other three channels of the target stay untouched: for x 5 and
  // channel 2, byte 22 of the row is copied. Each port uses its own row bytes, as the two may
  // differ.
  for (SInt32 y = r.top; y < r.bottom; ++y)
    for (SInt32 x = r.left; x < r.right; ++x)
      dst[ptrdiff_t(y) * target->GetRowBytes() + x * 4 + channel] =
          src[ptrdiff_t(y) * source->GetRowBytes() + x * 4 + channel];
}

// Looked up anew at each call, so a patch goes to the frame the canvas shows at that moment.
GrPortPtr CurrentFrame(FilmClass& canvas) {
  GrPortPtr frame = canvas.PaintClip().GetFrame(canvas.GetCurrentFrameNumber());
  ThrowIfNil(frame.Get());
  return frame;
}

void AlertBeep() {
  if (ViewBackend* backend = GetDefaultViewBackend()) backend->Beep();
}

// A replay inside another command's undo step: the frame as the replay found it is the base.
class FrameCopyFXBrushBuffer : public FilmFXBrushBuffer {
 public:
  FrameCopyFXBrushBuffer(FilmClass* canvas, const GrPortPtr& frame)
      : FilmFXBrushBuffer(canvas, nullptr), mFrame(frame) {}
  // The copy is made at the first call and then kept, so that call must come before the frame is
  // painted. RenderFXBrushStroke makes it ahead of the stroke; the later calls from
  // CompositeFXStrokeRect get the same unpainted pixels back.
  void GetBasePort(GrPortPtr* out) override {
    if (!mCopy && mFrame) {
      GraphicPort::NewOffscreen(mCopy, mFrame->Bounds(), mFrame->GetPixelFormat(), 0, 1);
      ThrowIfNil(mCopy.Get());
      mFrame->CopyTo(mCopy, mFrame->Bounds(), mCopy->Bounds(), kCopyModeCopy, nullptr,
                     TransformBlitEngine);
    }
    *out = mCopy;
  }

 private:
  GrPortPtr mFrame, mCopy;
};

// The option sets the larger end; the other keeps its proportion; a constant parameter has one.
template <class Get, class Set>
void SyncEnds(double value, SInt32 source, Get get, Set set) {
  // With no dynamics source the parameter is constant, so end 1 is left as it was.
  if (source == 0) {
    set(value, 0);
    return;
  }
  // Both ends are read before either is set, since the ratio needs the old values. Ends of 10 and
  // 40 with an option of 20 become 5 and 20; ends of 40 and 10 become 20 and 5. Two zero ends take
  // the equal case and so never reach a division.
  const double a = get(0), b = get(1);
  if (a > b) {
    set(value, 0);
    set(value * b / a, 1);
  } else if (a < b) {
    set(value * a / b, 0);
    set(value, 1);
  } else {
    set(value, 0);
    set(value, 1);
  }
}

// The engine's dynamics source of each option's parameter.
constexpr uint32_t kSizeSource = 2, kSpacingSource = 3, kOpacitySource = 4, kFeatherSource = 5;

}  // namespace

void EnsureFXEngineStarted() { StartFXBrushEngine(); }

// The undo step may be null, but then GetBasePort gives an empty port and ApplyPatch throws;
// previews still work.
FilmFXBrushBuffer::FilmFXBrushBuffer(FilmClass* canvas, NewUndoPaintAction* undo)
    : mCanvas(canvas), mUndo(undo) {
  if (canvas == nullptr)
    ThrowLException(kNilPointerError, "FX-brush frame target: no canvas to paint");
}

void FilmFXBrushBuffer::GetBasePort(GrPortPtr* out) {
  *out = mUndo != nullptr ? mUndo->GetTargetPort() : EmptyGrPortPtr();
}

// Shows a patch without keeping it: the patch sits in the real frame just long enough for the
// canvas to be notified and updated, then the saved pixels go back. No undo step is needed.
void FilmFXBrushBuffer::PreviewPatch(const Rect* area, GrPortPtr* source, SInt32 channel) {
  ThrowIfNil(source->Get());
  GrPortPtr frame = CurrentFrame(*mCanvas);
  GrPortPtr saved;
  GraphicPort::NewOffscreen(saved, frame->Bounds(), frame->GetPixelFormat(), 0, 1);
  ThrowIfNil(saved.Get());
  // The offscreen has the frame's full bounds so that the same rectangle serves both ways, but
  // just the patched area is filled.
  frame->CopyTo(saved, *area, *area, kCopyModeCopy, nullptr, TransformBlitEngine);
  PutPatch(*source, frame, *area, channel);
  bool failed = false;
  try {
    NotifyCanvasRectChanged(mCanvas, *area);
  } catch (const LException&) {
    failed = true;
  }
  // The frame gets its own pixels back whether the redraw worked or not.
  saved->CopyTo(frame, *area, *area, kCopyModeCopy, nullptr, TransformBlitEngine);
  if (failed) ThrowLException(kGenericError, "FX-brush preview: the canvas failed to redraw");
}

void FilmFXBrushBuffer::ApplyPatch(const Rect* area, GrPortPtr* source, SInt32 channel) {
  if (mUndo == nullptr)
    ThrowLException(kPatchNeedsUndo, "FX-brush patch: no undo step to restore the frame from");
  ThrowIfNil(source->Get());
  GrPortPtr frame = CurrentFrame(*mCanvas);
  GrPortPtr before = mUndo->GetTargetPort();
  ThrowIfNil(before.Get());
  // The backup has to come before the two copies below, which overwrite the frame.
  mUndo->BackupRect(frame, *area);
  // Starting from the unpainted pixels keeps repeated patches from piling up. The whole pixel is
  // restored even for a one-channel patch, so after a patch of channel 1, one of channel 2 over
  // the same area leaves channel 1 unpainted again.
  before->CopyTo(frame, *area, *area, kCopyModeCopy, nullptr, TransformBlitEngine);
  PutPatch(*source, frame, *area, channel);
}

void CompositeFXStrokeRect(const FXRect& area, FXPixelMap* destination, FXPixelMap* base,
                           FXBrushBuffer& buffer, const GrPortPtr& destinationPort,
                           const FXPixelMap* mask, SInt32 fields, SInt32 blendMode,
                           const FXChannelSettings& channels, bool alphaFlag,
                           bool preserveTransparency) {
  GrPortPtr basePort;
  buffer.GetBasePort(&basePort);
  // Saves the destination's area to the undo step before the composite changes it. A buffer
  // without an undo step skips this, and the enclosing command's step has to cover the change.
  if (NewUndoPaintAction* undo = buffer.GetUndoAction(); undo != nullptr && basePort)
    undo->BackupRect(destinationPort, ToRect(area));
  channels.CompositeFXCanvasRect(&area, destination, area.left, area.top, base, mask, 1, 256,
                                 fields, blendMode, alphaFlag, preserveTransparency);
  // Clears the engine's pending rectangle once it is composited, so the next Update starts from
  // new changes.
  FXEngineResetUpdateRect();
}

// Broadcasts the change to the clip's listeners, then updates this canvas. A null canvas or one
// without a clip is ignored, which lets the stroke hooks call this unconditionally.
void NotifyCanvasRectChanged(FilmClass* canvas, const Rect& r) {
  if (canvas == nullptr || canvas->GetPaintClip() == nullptr) return;
  const SInt32 frame = canvas->GetCurrentFrameNumber();
  // Sides go left, top, right, bottom here, unlike Rect; the frame number is given twice because
  // the range of changed frames is a single frame.
  ClipChangedArea area{r.left, r.top, r.right, r.bottom, frame, frame};
  canvas->PaintClip().BroadcastMessage(msg_ClipFramesChanged, &area);
  canvas->Update(true);
}

// Setup errors are thrown to the caller, while a standard exception during the stroke itself ends
// in a beep and a normal return. The caller then still finishes its recording and undo step for
// what was painted.
void RenderFXBrushStroke(const FXStrokeTarget& t, InputEmulator& input) {
  if (t.buffer == nullptr) ThrowLException(kNilPointerError, "FX-brush stroke: no target");
  if (!t.destination) ThrowLException(kNilPointerError, "FX-brush stroke: no destination frame");
  // Every setting is checked before a pixel changes.
  const SInt32 fields = FXFieldsForPaintTarget(t.paintTargetKind);
  const FXChannelSettings channels =
      FXChannelSettings::ForPaintChannel(t.paintChannel, t.alphaFlag);
  const SInt32 blendMode = FXBlendModeForBrushMode(t.brushMode);
  const GrPortPtr& destinationPort = t.destination;
  const SInt32 width = destinationPort->GetWidth(), height = destinationPort->GetHeight();
  // Width and height are the destination's own, so this call really tests the depth alone.
  RequireCover(destinationPort, 32, width, height, "destination");
  GrPortPtr basePort;
  t.buffer->GetBasePort(&basePort);
  if (!basePort)
    ThrowLException(kNilPointerError, "FX-brush stroke: the target keeps no unpainted copy");
  RequireCover(basePort, 32, width, height, "unpainted copy");
  if (t.selectionMask) RequireCover(t.selectionMask, 8, width, height, "selection mask");

  // Held until the function returns, so it also spans the final Update below.
  std::unique_ptr<ClipViewUpdateLock> viewLock;
  if (t.canvas != nullptr) viewLock = std::make_unique<ClipViewUpdateLock>(t.canvas);
  ThrowIfFXEngineError(FXEngineSetCanvasSize(width, height));

  StLockPxls destinationLock(destinationPort, kLockWrite, kLockWait);
  StLockPxls baseLock(basePort, kLockWrite, kLockWait);
  StLockPxls maskLock;
  const SInt32 alphaMode = t.alphaFlag ? 1 : 0;
  FXPixelMap destination = FXPixelMapOfPort(destinationLock, destinationPort, alphaMode);
  FXPixelMap base = FXPixelMapOfPort(baseLock, basePort, alphaMode);
  FXPixelMap maskMap;
  // Stays null without a selection. With one, it points at maskMap, which is declared out here
  // because the hooks use it throughout the stroke.
  const FXPixelMap* mask = nullptr;
  if (t.selectionMask) {
    maskLock.Lock(t.selectionMask, kLockRead, kLockWait);
    maskMap = FXPixelMapOfPort(maskLock, t.selectionMask, 0);
    mask = &maskMap;
  }

  // The callbacks given to DriveFXEngineStroke. They hold references to this function's locals and
  // to the locked pixel maps, so they must not outlive the call or be used after the unlocks.
  struct Hooks {
    const FXStrokeTarget& t;
    const FXChannelSettings& channels;
    FXPixelMap& destination;
    FXPixelMap& base;
    const FXPixelMap* mask;
    SInt32 fields, blendMode;

    void Record(const FXInputPoint& p, double time) {
      if (t.recorder == nullptr) return;
      // Pressure is stored as a whole number and the fraction is cut off: 1.0 gives 255, and 0.5
      // gives 127.
      const StrokePoint record{double(p.x), double(p.y), SInt32(p.pressure * 255.0f), time};
      t.recorder->Push(&record);
    }
    void Composite(const FXRect& r) {
      if (t.canvas != nullptr) {
        CompositeFXStrokeRect(r, &destination, &base, *t.buffer, t.destination, mask, fields,
                              blendMode, channels, t.alphaFlag, t.preserveTransparency);
      } else {
        // Without a canvas there is no undo backup, and the alpha and transparency flags go in as
        // false whatever the target says.
        channels.CompositeFXCanvasRect(&r, &destination, r.left, r.top, &base, mask, 1, 256, fields,
                                       blendMode, false, false);
        FXEngineResetUpdateRect();
      }
      NotifyCanvasRectChanged(t.canvas, ToRect(r));
      if (t.redraw) t.redraw();
    }
    // Composites what the engine has changed since the last reset; an empty rectangle is skipped,
    // so no redraw is sent for nothing.
    void Update() {
      FXRect r;
      FXEngineGetUpdateRect(&r);
      if (!r.IsEmpty()) Composite(r);
    }
    void Finish(const FXRect& r) { Composite(r); }
  } hooks{t, channels, destination, base, mask, fields, blendMode};

  try {
    DriveFXEngineStroke(input, hooks);
  } catch (const std::exception&) {
    // The stroke stays as far as it got; the next one clears the canvas by sizing it.
    AlertBeep();
  }
  // The pixels are released before the canvas is updated a last time.
  destinationLock.Unlock();
  baseLock.Unlock();
  maskLock.Unlock();
  if (t.canvas != nullptr) t.canvas->Update(false);
}

void SyncFXBrushSpacingFromOptions(const ToolOptions& options) {
  // SyncEnds works in percent here: the engine's spacing is converted on the way in and back on
  // the way out, so the proportion between the ends is kept in percent, not in engine units.
  SyncEnds(
      double(options.GetBrushSpacing()), FXEngineGetDynamics(kSpacingSource),
      [](SInt32 end) { return SpacingEngineToPercent(float(FXEngineGetSpacing(end))); },
      [](double percent, SInt32 end) {
        FXEngineSetSpacing(float(SpacingPercentToEngine(float(percent))), end);
      });
}

// Without withOpacity the engine's opacity stays as it is; size, feather and spacing are set
// either way.
void SyncFXBrushFromOptions(const ToolOptions& options, bool withOpacity) {
  SyncEnds(double(options.GetBrushSize()), FXEngineGetDynamics(kSizeSource), FXEngineGetSize,
           [](double v, SInt32 end) { FXEngineSetSize(float(v), end); });
  SyncEnds(double(options.GetBrushFeather()), FXEngineGetDynamics(kFeatherSource),
           FXEngineGetFeather, [](double v, SInt32 end) { FXEngineSetFeather(float(v), end); });
  SyncFXBrushSpacingFromOptions(options);
  if (withOpacity)
    SyncEnds(double(options.GetToolOpacity()), FXEngineGetDynamics(kOpacitySource),
             FXEngineGetOpacity, [](double v, SInt32 end) { FXEngineSetOpacity(float(v), end); });
}

void SyncFXBrushColors() {
  const PaintColors colours = CurrentPaintColors();
  // Keeps the high byte of each 16-bit component and packs them with blue lowest. Red 0xFFFF,
  // green 0x8000 and blue 0 give 0xFF8000.
  const auto pack = [](const RGBColor& c) {
    return uint32_t(c.blue >> 8) | uint32_t(c.green >> 8) << 8 | uint32_t(c.red >> 8) << 16;
  };
  FXEngineSetColor(pack(colours.first), 0);
  FXEngineSetColor(pack(colours.second), 1);
}

// Repaints a recorded stroke with the settings stored in it rather than the current tool options.
// With skipPreset the engine's present brush is used as it stands.
void ReplayFXBrushStroke(FilmClass* canvas, const GrPortPtr& destination,
                         const GrPortPtr& selectionMask, const StrokeRecord& stroke, SInt32 count,
                         const TrackerSignature* placement, bool skipPreset,
                         NewUndoPaintAction* undo, bool alphaFlag, bool preserveTransparency) {
  // The recorded brush replaces the user's: only inside a scope that puts it back.
  if (GetFXBrushStateNesting() <= 0)
    ThrowLException(kGenericError, "FX-brush replay: no saved brush state to return to");
  if (stroke.hasFxBrush != 0 && !skipPreset) {
    // The file name is a Pascal string: its first byte is the length and the characters follow it.
    const std::string path(reinterpret_cast<const char*>(stroke.fxBrushFile.name + 1),
                           stroke.fxBrushFile.name[0]);
    // A stroke recorded with no preset chosen has only its settings to bring back.
    if (!path.empty() && FXEngineLoadPreset(path.c_str()) != 0) {
      // The flag limits the warning box to one showing while it stays set, but the throw happens
      // at each failed load.
      if (!GetFXReplayWarningShown()) {
        SetFXReplayWarningShown(true);
        ShowWarningBox(GetAppString(kMsgFXPresetMissing));
      }
      ThrowLException(kGenericError, "FX-brush replay: preset \"{}\" could not be loaded", path);
    }
    if (FXEngineGetFeatherType() == kFXFeatherUnset) FXEngineSetFeatherType(kFXFeatherEdge);
    // Comes after the preset load, so the recorded settings are applied on top of the preset and
    // not replaced by it.
    ApplyFXBrushSettings(stroke.fxSettings);
  }
  const SInt32 total = SInt32(stroke.points.size());
  if (count < 0 || count > total)
    ThrowLException(kGenericError, "FX-brush replay: point count {}, 0 to {} allowed", count,
                    total);
  // A count of 0 stands for the whole stroke: of 120 points, 0 passes 120 and 50 passes 50, while
  // 121 has already thrown.
  RecordedInput input(stroke.points, count == 0 ? total : count, placement,
                      canvas != nullptr ? TabletOf(*canvas) : nullptr);
  // Built even when the copy is used instead, and its constructor throws on a null canvas, so a
  // replay needs a canvas.
  FilmFXBrushBuffer buffer(canvas, undo);
  FrameCopyFXBrushBuffer copy(canvas, destination);
  FXStrokeTarget t;
  t.canvas = canvas;
  // With an undo step the base is that step's port. Otherwise it is a copy of the destination,
  // taken when first asked for, so the unused buffer costs no pixels.
  t.buffer = undo != nullptr ? static_cast<FXBrushBuffer*>(&buffer) : &copy;
  t.destination = destination;
  t.selectionMask = selectionMask;
  t.paintTargetKind = stroke.paintTargetKind;
  t.paintChannel = stroke.paintChannel;
  t.brushMode = stroke.brushMode;
  t.alphaFlag = alphaFlag;
  t.preserveTransparency = preserveTransparency;
  RenderFXBrushStroke(t, input);
}

void StrokeFXBrushAlongPath(FilmClass& canvas, const GrPortPtr& destination,
                            const GrPortPtr& selectionMask,
                            std::vector<StrokeInput::PathPoint> path, bool closed,
                            NewUndoPaintAction* undo) {
  // Checked before the engine's settings are touched, because the clip supplies the field
  // dominance and alpha flag below.
  if (!canvas.HasClip())
    ThrowLException(kNilPointerError, "FX-brush path stroke: the canvas has no clip");
  const Clip& clip = canvas.GetClip();
  EnsureFXEngineStarted();
  const ToolOptions& options = ToolOptionsOf(canvas);
  // The same order as the live FX brush tool: options, selected brush, then colours.
  SyncFXBrushFromOptions(options, true);
  ApplySelectedFXBrush();
  SyncFXBrushColors();
  StrokeInput input(std::move(path), closed);
  FilmFXBrushBuffer buffer(&canvas, undo);
  FrameCopyFXBrushBuffer copy(&canvas, destination);
  FXStrokeTarget t;
  t.canvas = &canvas;
  // Without an undo step the stroke joins the enclosing command: the destination as it stands now
  // becomes the base, and no backup is made here.
  t.buffer = undo != nullptr ? static_cast<FXBrushBuffer*>(&buffer) : &copy;
  t.destination = destination;
  t.selectionMask = selectionMask;
  t.paintTargetKind = PaintTargetKind(canvas.GetFieldMode(), clip.GetFieldDominance());
  t.paintChannel = canvas.GetPaintChannel();
  t.brushMode = options.GetBrushMode();
  t.alphaFlag = clip.GetTransparent();
  t.preserveTransparency = PreserveTransparencyOn(canvas);
  RenderFXBrushStroke(t, input);
}
