/*
 * Keeps one process-wide list of painted strokes and paints it again on request. A live stroke
 * passes through begin, which captures the settings and hands out a point array, and finish, which
 * turns the points into a record and appends it; strokes made of a few pixels take both steps in
 * one call. The replay functions choose strokes from the list, by point budget or by recorded
 * frame, and hand each to ReplayStroke. Appending, clearing and exchanging the list tell the one
 * registered listener.
 */
#include "app/tools/RecordedStrokes.h"

#include <algorithm>
#include <memory>

#include "app/project/PaintUndo.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/PaintTools.h"
#include "app/tools/StrokePointer.h"
#include "app/tools/ToolOptions.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/tools/WireRemoval.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"

namespace {

std::vector<StrokeRecord> gStrokes;
bool gRecording = false;
void (*gChanged)() = nullptr;
WiggleAmounts gWiggle;

void Changed() {
  if (gChanged != nullptr) gChanged();
}

// What a recording stroke's paint step keeps: the list as it was before the stroke.
class ListCopy : public RecordedStrokeListCopy {
 public:
  // Copies the whole list, so the object has to be made before the stroke's record is appended;
  // made later, it would already hold the stroke that undo should take out.
  ListCopy() : mStrokes(gStrokes) {}
  void ExchangeWithList() override {
    // After the swap this object holds the list that was just replaced, so the same call serves
    // undo and then redo.
    mStrokes.swap(gStrokes);
    Changed();
  }
  // Answers with the flag as it is now, not as it was when the copy was made.
  bool RecordingOn() const override { return gRecording; }

 private:
  std::vector<StrokeRecord> mStrokes;
};

}  // namespace

std::unique_ptr<RecordedStrokeListCopy> CopyRecordedStrokesWhileRecording() {
  if (!gRecording) return nullptr;
  return std::make_unique<ListCopy>();
}

// Callers get the list itself. Changes made through this reference do not reach the listener.
std::vector<StrokeRecord>& RecordedStrokes() { return gStrokes; }

void ClearRecordedStrokes() {
  gStrokes.clear();
  Changed();
}

// The flag is read when a stroke begins. Turning it off during a stroke does not drop that stroke,
// since finishing looks only at the point array.
void SetStrokeRecording(bool on) { gRecording = on; }
bool IsStrokeRecordingOn() { return gRecording; }
void SetRecordedStrokesListener(void (*changed)()) { gChanged = changed; }
WiggleAmounts& StrokeWiggle() { return gWiggle; }

void WigglePoints(std::vector<RecordedPoint>& points, const WiggleAmounts& amounts,
                  SInt16 (*random)()) {
  // With an amount of 2 the step is 32767 / 3 = 10922, so a random value of 10921 moves nothing
  // and 32767 moves 3 pixels. The lower limit of 1 keeps a negative amount from dividing by zero
  // or turning the direction round.
  const SInt32 stepX = 32767 / std::max<SInt32>(amounts.horizontal + 1, 1);
  const SInt32 stepY = 32767 / std::max<SInt32>(amounts.vertical + 1, 1);
  for (RecordedPoint& p : points) {
    const SInt32 rx = random(), ry = random();
    // The integer division comes before the conversion, so a point moves by whole pixels and keeps
    // its fraction. An amount above 32766 makes the step 0, and the axis then stays still.
    p.x += double(stepX > 0 ? rx / stepX : 0);
    p.y += double(stepY > 0 ? ry / stepY : 0);
  }
}

void PlacePoints(std::vector<RecordedPoint>& points, const TrackerSignature& t) {
  for (RecordedPoint& p : points) {
    double a = (p.x - double(t.centerX)) * double(t.scaleX);
    double b = (p.y - double(t.centerY)) * double(t.scaleY);
    if (t.hasRotation) {
      // The new a waits in a temporary because b still needs the old one. With cosine 0 and
      // minusSin 1, a point at (1, 0) from the centre goes to (0, 1). The offset is added later,
      // so it is neither scaled nor turned.
      const double turnedA = a * double(t.cosine) - b * double(t.minusSin);
      b = a * double(t.minusSin) + b * double(t.cosine);
      a = turnedA;
    }
    p.x = a + double(t.centerX) + double(t.offsetX);
    p.y = b + double(t.centerY) + double(t.offsetY);
  }
}

void CaptureWireRemovalSettings(const ToolOptions& options, StrokeRecord& r) {
  const WireRemovalOptions o = options.GetWireRemovalOptions();
  r.wireMode = o.seam ? 1 : 0;
  r.seamWidth = o.width;
  r.noise = o.noise;
  r.relativeTo = o.relativeTo;
  r.angle = o.degrees;
  r.sampling = o.sampling;
  r.noiseOn = o.noiseOn ? 1 : 0;
  r.frameOffset = o.frameOffset;
}

// Overwrites settings shared by the whole process and does not put the earlier ones back; a caller
// that needs them must save them first.
void UseWireRemovalSettings(const StrokeRecord& r) {
  wire::WireRemovalSettings& s = wire::Settings();
  s.mode = r.wireMode != 0 ? 1 : 0;
  s.width = r.seamWidth;
  s.noise = r.noise;
  s.relativeTo = r.relativeTo;
  s.degrees = r.angle;
  s.sampling = r.sampling;
  s.noiseOn = r.noiseOn;
  s.frame = r.frameOffset;
}

// Fills a fresh record and assigns it at the end, so nothing from an earlier stroke's settings
// lingers, and an exception on the way leaves the caller's record as it was.
void CaptureStrokeSettings(FilmClass& canvas, ToolId tool, StrokeRecord& record) {
  if (canvas.GetPaintClip() == nullptr)
    ThrowLException(kNilPointerError, "stroke record: the canvas has no clip to paint");
  const Clip& clip = canvas.PaintClip();
  const ToolOptions& options = ToolOptionsOf(canvas);
  StrokeRecord r;
  r.toolId = tool;
  r.paletteBrushIndex = options.GetPaletteBrushIndex();
  r.brush.size = SInt16(options.GetBrushSize());
  // The options give softness and the record keeps hardness: a feather of 30 is stored as 70.
  r.brush.hardness = SInt16(100 - options.GetBrushFeather());
  r.brush.spacing = SInt16(options.GetBrushSpacing());
  r.spacingPercent = options.GetBrushSpacing();
  r.spacingPixels = options.GetDabSpacing();
  const PaintColors colours = CurrentPaintColors();
  r.colour1 = colours.first;
  r.colour2 = colours.second;
  r.opacity = options.GetToolOpacity();
  r.frame = canvas.GetCurrentFrameNumber();
  r.paintChannel = canvas.GetPaintChannel();
  r.brushMode = options.GetBrushMode();
  // Starting values for fields that belong to particular tools; the switch below replaces them for
  // the wire removal, the line and the bucket.
  r.seamWidth = 1;
  r.noise = 10;
  r.relativeTo = 1;
  r.angle = 90;
  r.sampling = 1;
  r.frameOffset = -1;
  r.lineWidth = 1;
  r.rgbTolerances = 1;
  r.frameBounds = clip.GetFrameBounds();
  r.scale = 1.0f;
  r.preserve = PreserveTransparencyOn(canvas) ? 1 : 0;
  r.one = 1;
  switch (tool) {
    case kToolDodgeBurn: {
      const DodgeBurnOptions o = options.GetDodgeBurnOptions();
      r.dodge = o.dodge ? 1 : 0;
      // Brings the table number back to a range item from 1 to 3, the reverse of ToneTableIndex:
      // dodge table 0 gives 1, burn table 4 gives 2.
      r.toneRange = o.dodge ? o.table + 1 : o.table - 2;
      r.paintAlpha = o.paintAlpha ? 1 : 0;
      break;
    }
    case kToolBlurSharpen:
      r.sharpen = options.IsSharpenChosen() ? 1 : 0;
      r.paintAlpha = options.IsBlurPaintAlpha() ? 1 : 0;
      break;
    case kToolClone:
      // The offset itself is the stroke's, set by its click (NoteCloneOffset).
      r.toolByte = options.IsCloneAbsolute() ? 1 : 0;
      r.paintAlpha = options.IsClonePaintAlpha() ? 1 : 0;
      break;
    case kToolSuperClone: {
      // The master's row and offset; a replay takes the row again (the offset is the palette's
      // then).
      const Point offset = SuperCloneMasterOffset();
      r.sourceX = float(offset.h);
      r.sourceY = float(offset.v);
      // Stored counting from 1, so row 0 becomes 1; without a target the row reads as 0 and is
      // stored as 1 too.
      r.superCloneSource = GetSuperCloneMaster() + 1;
      r.paintAlpha = options.GetSuperCloneOptions().paintAlpha ? 1 : 0;
      break;
    }
    case kToolBucket: {
      const BucketOptions o = options.GetBucketOptions();
      r.toleranceRed = o.red;
      r.toleranceGreen = o.green;
      r.toleranceBlue = o.blue;
      r.fillBlendMode = options.GetBrushMode();
      r.cartoonFill = o.cartoon ? 1 : 0;
      r.cartoonRadius = o.radius;
      r.fillPaintChannel = canvas.GetPaintChannel();
      r.rgbTolerances = o.rgb ? 1 : 0;
      r.antiAlias = o.antialias ? 1 : 0;
      break;
    }
    case kToolAnchoredLine:
      r.lineWidth = options.GetLineWidth();
      break;
    case kToolWireRemoval:
      CaptureWireRemovalSettings(options, r);
      break;
    case kToolErase:
      r.restoreFromFootage = options.IsEraseToBackground() ? 0 : 1;
      break;
    case kToolFXBrush:
      // The replay paints into the field the stroke painted, with the preset the stroke used and
      // the engine's brush as the tool options shape it for the stroke.
      r.paintTargetKind = PaintTargetKind(canvas.GetFieldMode(), clip.GetFieldDominance());
      r.hasFxBrush = 1;
      GetFXBrushCatalogue().GetSelectedSpec(&r.fxBrushFile);
      // The order matters: the engine has to run before the options are put into its brush, and
      // its settings are read only after that, or the record would keep the brush from before this
      // stroke.
      EnsureFXEngineStarted();
      SyncFXBrushFromOptions(options, true);
      CaptureFXBrushSettings(r.fxSettings);
      break;
    default:
      break;
  }
  // The points (and what rides with them) are the stroke's, whoever's settings it takes.
  r.points = std::move(record.points);
  // Has to be moved out before the assignment below, which replaces the whole record.
  r.extra = std::move(record.extra);
  record = std::move(r);
}

void BeginStrokeRecording(FilmClass& canvas, ToolId tool, StrokeRecording& recording) {
  // Dropping the old array first makes null mean "not recording" for this stroke, which is what
  // FinishStrokeRecording tests.
  recording.points.reset();
  if (!gRecording) return;
  auto points =
      std::make_unique<BrushPointArray>(SInt32(sizeof(StrokePoint)), kStrokeQueueCapacity);
  CaptureStrokeSettings(canvas, tool, recording.record);
  // Handed over last: if capturing the settings throws, the recording has no array and finishing
  // it adds nothing.
  recording.points = std::move(points);
}

void FinishStrokeRecording(StrokeRecording& recording) {
  // A stroke without points leaves both the list and the listener alone.
  if (!recording.points || recording.points->Count() == 0) return;
  StrokeRecord& r = recording.record;
  r.points.clear();
  r.points.reserve(size_t(recording.points->Count()));
  for (SInt32 i = 0; i < recording.points->Count(); ++i) {
    StrokePoint p;
    recording.points->Get(i, &p);
    RecordedPoint rp;
    rp.x = p.x;
    rp.y = p.y;
    rp.pressure = p.pressure;
    // Pressure 255 becomes 1.0 and 51 becomes 0.2.
    rp.pressureFraction = float(p.pressure) / 255.0f;
    r.points.push_back(rp);
  }
  // With the array gone, a second call for the same recording returns at the top instead of
  // appending the moved-from record.
  recording.points.reset();
  gStrokes.push_back(std::move(r));
  Changed();
}

// Call it between begin and finish: begin replaces the record's settings, and finish moves the
// record into the list. While recording is off it writes to a record that is not kept.
void NoteCloneOffset(StrokeRecording& recording, Point offset) {
  recording.record.sourceX = float(offset.h);
  recording.record.sourceY = float(offset.v);
}

void RecordPixelStroke(FilmClass& canvas, ToolId tool, std::initializer_list<Point> pixels) {
  if (!gRecording) return;
  StrokeRecording recording;
  CaptureStrokeSettings(canvas, tool, recording.record);
  recording.points =
      std::make_unique<BrushPointArray>(SInt32(sizeof(StrokePoint)), SInt32(pixels.size()));
  for (Point p : pixels) {
    const StrokePoint point{double(p.h), double(p.v), 1, 0};
    recording.points->Push(&point);
  }
  // Finishing by the common path gives these strokes the same point conversion and listener call
  // as the engine's strokes.
  FinishStrokeRecording(recording);
}

namespace {

// Only a list that holds FX-brush strokes starts the engine for its saved state.
std::unique_ptr<StSaveFXBrushState> SaveFXBrushForReplay(const std::vector<StrokeRecord>& strokes) {
  // The first FX-brush stroke decides: one saved state covers the whole list, and the caller must
  // hold it until the last stroke is replayed. Null means there is nothing to restore.
  for (const StrokeRecord& s : strokes) {
    if (s.toolId != kToolFXBrush) continue;
    EnsureFXEngineStarted();
    return std::make_unique<StSaveFXBrushState>();
  }
  return nullptr;
}

}  // namespace

SInt16 RenderRecordedStrokes(FilmClass& canvas, const GrPortPtr& destination, const GrPortPtr& mask,
                             const std::vector<StrokeRecord>& strokes, bool useCurrent,
                             SInt32 budget, bool wiggle, bool undoStep,
                             const TrackerSignature* placement) {
  if (strokes.empty()) return 0;
  std::vector<SInt32> counts;
  counts.reserve(strokes.size());
  for (const StrokeRecord& s : strokes) counts.push_back(SInt32(s.points.size()));
  // One point limit for each stroke, worked out from all the counts before painting starts; a
  // negative entry ends the replay.
  const std::vector<SInt32> plan = PlanStrokeBudget(counts, budget);
  // One scope for the list: a missing FX preset warns once, and the user's brush comes back.
  std::unique_ptr<StSaveFXBrushState> saved = SaveFXBrushForReplay(strokes);
  SInt16 result = 0;
  for (size_t i = 0; i < strokes.size() && i < plan.size(); ++i) {
    if (plan[i] < 0) break;
    result = ReplayStroke(canvas, destination, mask, strokes[i], useCurrent, plan[i], wiggle,
                          undoStep, placement);
    // Strokes painted before the failing one stay painted.
    if (result != 0) break;
  }
  return result;
}

SInt16 RenderRecordedStrokesAtFrame(FilmClass& canvas, SInt32 frame, const GrPortPtr& destination,
                                    const GrPortPtr& mask, const std::vector<StrokeRecord>& strokes,
                                    bool useCurrent, bool wiggle, bool undoStep,
                                    const TrackerSignature* placement) {
  if (strokes.empty()) return 0;
  if (!canvas.HasClip()) ThrowLException(kNilPointerError, "stroke replay: the canvas has no clip");
  std::unique_ptr<StSaveFXBrushState> saved = SaveFXBrushForReplay(strokes);
  // Results are ignored here, so a stroke whose palette brush is gone does not keep the later ones
  // from painting, unlike in RenderRecordedStrokes.
  for (const StrokeRecord& s : strokes)
    if (s.frame == frame)
      ReplayStroke(canvas, destination, mask, s, useCurrent, 0, wiggle, undoStep, placement);
  return 0;
}

GrPortPtr ReplayMask(FilmClass& canvas) {
  // While a selection floats the frame is not limited (the floating pixels lie over it).
  if (canvas.HasFloatingSelection() || !canvas.HasSelection()) return GrPortPtr();
  return canvas.GetSelection().GetMask();
}

SInt16 ApplyBrushToSelection(FilmClass& canvas, bool useCurrent, bool wiggle) {
  if (!canvas.HasClip() || canvas.GetClip().GetFrameRange().empty) return 0;
  // The empty destination sends each stroke to the canvas's current frame.
  const SInt16 result = RenderRecordedStrokes(canvas, GrPortPtr(), ReplayMask(canvas), gStrokes,
                                              useCurrent, 0, wiggle, true);
  // Redraws whatever the result, because strokes before a failure have already changed the frame.
  canvas.Update(true);
  if (LWindow* window = canvas.GetWindow()) DrawWindowNow(*window);
  return result;
}

SInt16 ReplayStrokesForFrame(FilmClass& canvas, const GrPortPtr& port, SInt32 index,
                             bool useCurrent, bool wiggle, const TrackerSignature* placement) {
  const GrPortPtr mask = ReplayMask(canvas);
  // A negative index skips the frame choice and the check for a clip with frames, and can return a
  // stroke's failure; the path by frame returns 0.
  if (index < 0)
    return RenderRecordedStrokes(canvas, port, mask, gStrokes, useCurrent, 0, wiggle, false,
                                 placement);
  if (!canvas.HasClip() || canvas.GetClip().GetFrameRange().empty)
    ThrowLException(kGenericError, "stroke replay: the clip has no frames");
  // The index wraps round the recorded span: with strokes recorded on frames 10 to 12, index 4
  // replays those of frame 11. A frame inside the span with no strokes paints nothing.
  return RenderRecordedStrokesAtFrame(canvas, CycledStrokeFrame(gStrokes, index), port, mask,
                                      gStrokes, useCurrent, wiggle, false, placement);
}
