/*
 * Carries out the film image commands on one canvas and reports their menu state.
 * RegisterFilmImageCommands puts the ids, an obeyer and a status function into the command table;
 * ObeyFilmImageCommand then wraps the canvas in an adapter, runs the command's dialog if it has
 * one, and hands the accepted values to an operation that works through the adapter. Commands that
 * write to a new film make that film first and wrap it in a second adapter. Dialog values that
 * last from one use to the next sit in function statics, so the films share them.
 */
#include "app/filmimage/FilmImageFamily.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/clipcommands/ClipCommands.h"
#include "app/commands/CommandTable.h"
#include "app/filmimage/AdjustmentDialog.h"
#include "app/filmimage/BlurMatteDialog.h"
#include "app/filmimage/CompositeDialog.h"
#include "app/filmimage/CompositeToDisk.h"
#include "app/filmimage/CustomKernelDialog.h"
#include "app/filmimage/DifferenceMatteDialog.h"
#include "app/filmimage/DirtRemovalDialog.h"
#include "app/filmimage/DuplicateDialog.h"
#include "app/filmimage/FieldBlendingDialog.h"
#include "app/filmimage/FilmCanvasAdapter.h"
#include "app/filmimage/FilterRadiusDialog.h"
#include "app/filmimage/FrameInsertDelete.h"
#include "app/filmimage/FrameTimeCommand.h"
#include "app/filmimage/HistogramDialog.h"
#include "app/filmimage/InterlaceDialog.h"
#include "app/filmimage/LevelsDialog.h"
#include "app/filmimage/LookupTableDialog.h"
#include "app/filmimage/PulldownCommand.h"
#include "app/filmimage/SaveMattes.h"
#include "app/filmimage/SecondEffectSourceDialog.h"
#include "app/shell/KeyState.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/RotosplineStrokes.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "comp/CompLayer.h"
#include "comp/RotoMatteNode.h"
#include "graphics/PixelFormat.h"
#include "imageops/adjust/Adjust.h"
#include "imageops/adjust/Preview.h"
#include "imageops/composite/CompositeRecordStream.h"
#include "imageops/driver/UndoFilmAction.h"
#include "imageops/effects/VideoEffects.h"
#include "imageops/fields/FieldCommands.h"
#include "imageops/filters/Filters.h"
#include "imageops/frameops/BrushReplay.h"
#include "imageops/frameops/ChannelCopies.h"
#include "imageops/frameops/CombineOps.h"
#include "imageops/frameops/Fill.h"
#include "imageops/frameops/FrameOps.h"
#include "imageops/frameops/StabilizeFrames.h"
#include "imageops/mattes/DifferenceMatte.h"
#include "imageops/mattes/MatteBlur.h"
#include "imageops/mattes/RotosplineMattes.h"
#include "pixel/rank/RankFilter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Clock.h"
#include "roto/MultiCurves.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/comp/CompView.h"

namespace {

constexpr SInt32 kMsgPauseBrushRecording = 296;
constexpr SInt32 kMsgContinueBrushRecording = 297;

// The brush replay's view: each frame of the range gets the recorded strokes, with no undo step of
// their own (the command keeps one for the range).
class FilmBrushCanvas : public FilmClassCanvasOf<BrushReplayCanvas> {
 public:
  using FilmClassCanvasOf::FilmClassCanvasOf;
  // The last two arguments change places on the way through: placement comes before wiggle here
  // and after it in ReplayStrokesForFrame.
  SInt16 ReplayRecordedStrokes(const GrPortPtr& port, SInt32 frameOffset, bool useCurrent,
                               const TrackerSignature* placement, bool wiggle) override {
    return ReplayStrokesForFrame(mCanvas, port, frameOffset, useCurrent, wiggle, placement);
  }
  // Takes a count of samples where the replay above takes a frame offset. The mask is asked of the
  // canvas on each call rather than kept.
  SInt16 ReplayRecordedSamples(const GrPortPtr& port, SInt32 sampleCount, bool useCurrent,
                               const TrackerSignature* placement, bool wiggle) override {
    return RenderRecordedStrokes(mCanvas, port, ReplayMask(mCanvas), RecordedStrokes(), useCurrent,
                                 sampleCount, wiggle, false, placement);
  }
  // Counted from the recording at each call, in points over the strokes it then holds.
  SInt32 GetRecordedSampleCount() override { return CountStrokePoints(RecordedStrokes()); }
};

// The mirror and rotation commands take 8- to 32-bit frames.
bool Depth8To32(const Clip& clip) {
  // Depths between the limits are not taken as a matter of course: a 24-bit frame is refused.
  const SInt32 depth = PixelFormatDepth(clip.GetPixelFormat());
  return depth == 8 || depth == 16 || depth == 32;
}

// The canvas's display channel as the filters' channel: the first six agree; others filter RGB.
SInt32 ChannelOfDisplay(const FilmClass& canvas) {
  // Display channel 5 stays 5, while 6 or -1 becomes 0, the RGB choice.
  const SInt32 display = canvas.GetDisplayChannel();
  return display >= 0 && display <= 5 ? display : 0;
}

// A filter's dialog values, kept from one use to the next, one record per filter; the channel is
// the display channel's at the filter's first use.
imageops::FilterDialogRecord& FilterSettings(const FilmClass& canvas, CommandT command) {
  // For the three rank filters, kind names the rank operation. The other three rows share kind 4
  // and are told apart by blurType, 1 to 3.
  struct Filter {
    CommandT command;
    const char* title;
    SInt32 kind, blurType;
  };
  static const Filter kFilters[] = {
      {cmd_BlurFilter, "Blur Filter", 4, 1},
      {cmd_GaussianFilter, "Gaussian Filter", 4, 2},
      {cmd_SharpenFilter, "Sharpen Filter", 4, 3},
      {cmd_MinimumFilter, "Minimum Filter", rank::kMinimum, 0},
      {cmd_MaximumFilter, "Maximum Filter", rank::kMaximum, 0},
      {cmd_MedianFilter, "Median Filter", rank::kMedian, 0},
  };
  // One map for the whole program, so a radius set on one film is proposed on the next. A std::map
  // does not move its entries, so the references returned here stay good while other filters add
  // theirs.
  static std::map<CommandT, imageops::FilterDialogRecord> records;
  // The two Gaussian commands share one record. Without this the second would match no row of the
  // table and keep a default title and kind.
  if (command == cmd_GaussianFilterToo) command = cmd_GaussianFilter;
  auto found = records.find(command);
  if (found != records.end()) return found->second;
  imageops::FilterDialogRecord r;
  for (const Filter& filter : kFilters)
    if (filter.command == command) {
      r.title = filter.title;
      r.kind = filter.kind;
      r.blurType = filter.blurType;
    }
  // These values count only at a filter's first use; later calls return the stored record above.
  // Strength starts at 10 for Blur and 5 for the rest, though only Blur and Sharpen show it.
  r.horizontal = r.vertical = 1;
  r.strength = command == cmd_BlurFilter ? 10 : 5;
  r.showStrength = command == cmd_BlurFilter || command == cmd_SharpenFilter;
  r.channel = ChannelOfDisplay(canvas);
  // Returns the entry in the map and not the local r, so that what the caller changes in it is
  // kept.
  return records.emplace(command, r).first->second;
}

}  // namespace

namespace {

// The brush replay's trackers: none chosen without the context's chooser.
BrushTrackerChooser StrokeTrackersOf(const FilmImageContext& context) {
  // The context is captured by reference, so the chooser is good only as long as the caller's
  // context lives.
  return [&context](AppliedTrackerSettings& settings) {
    return context.chooseStrokeTrackers && context.chooseStrokeTrackers(settings);
  };
}

}  // namespace

// Replays the recording over the range as one undo step. Without trackers the step is posted here,
// before a frame changes. With them it is passed along as a callback, because the tracker chooser
// can still be cancelled and a step posted here would then stand for no change.
SInt16 RunRecordedStrokesOverRange(FilmClass& canvas, bool cycleFrames, bool useCurrent,
                                   bool wiggle, bool withTracker, const FilmImageContext& context) {
  FilmBrushCanvas film(canvas, context);
  auto undo = [&film] { PostUndoFilmAction(film, kFilmUndoStrokePath); };
  if (withTracker)
    return RunBrushFilmCommandWithTracker(film, cycleFrames, useCurrent, wiggle,
                                          StrokeTrackersOf(context), undo);
  undo();
  return RunBrushFilmCommand(film, cycleFrames, useCurrent, wiggle);
}

// Splits on the trackers for its undo step in the same way as RunRecordedStrokesOverRange, but
// offers no frame cycling.
SInt16 RunRecordedStrokesProgressively(FilmClass& canvas, bool useCurrent, bool wiggle,
                                       bool withTracker, const FilmImageContext& context) {
  FilmBrushCanvas film(canvas, context);
  auto undo = [&film] { PostUndoFilmAction(film, kFilmUndoStrokePath); };
  if (withTracker)
    return RunProgressiveBrushReplayWithTracker(film, useCurrent, wiggle, StrokeTrackersOf(context),
                                                undo);
  undo();
  return RunProgressiveBrushReplay(film, useCurrent, wiggle);
}

SInt16 StabilizeClipFrames(FilmClass& canvas, const AppliedTracker& applied,
                           const FilmImageContext& context) {
  // Must be declared before the iterator, which is given its address: locals are destroyed in
  // reverse order, so the adapter outlasts it.
  FilmClassCanvas film(canvas, context);
  // The iterator refuses an applied tracker without a position tracker before the undo step.
  StabilizeFramesIterator stabilize(&film, &applied);
  PostUndoFilmAction(film, kFilmUndoStabilize);
  return stabilize.Run();
}

SInt16 StrokeRotosplinesOverRange(FilmClass& canvas, MultiCurves& set, UInt32 filter,
                                  const FilmImageContext& context) {
  FilmClassCanvas film(canvas, context);
  // The adapter drives the run, but the stroking is done on the canvas itself, which the callback
  // captures.
  return StrokeRotosplines(film, set, filter,
                           [&canvas](const GrPortPtr& port, SInt32 frame, const CurveClass& curve) {
                             // The callback receives the port before the frame;
                             // StrokeAlongRotospline wants the frame before the port.
                             StrokeAlongRotospline(canvas, frame, port, curve);
                           });
}

SInt16 RenderRotosplinesIntoAlpha(FilmClass& canvas, MultiCurves& set, bool motionBlur,
                                  const FilmImageContext& context) {
  FilmClassCanvas film(canvas, context);
  return RenderRotosplinesToAlpha(film, set, motionBlur);
}

SInt16 FillRotosplinesOverClip(FilmClass& canvas, MultiCurves& set, UInt32 filter,
                               const RGBColor& colour, const FilmImageContext& context) {
  FilmClassCanvas film(canvas, context);
  return FillRotosplines(film, set, filter, colour);
}

SInt16 BurnCurrentRotosplineIntoAlpha(FilmClass& canvas, MultiCurves& set,
                                      const FilmImageContext& context) {
  FilmClassCanvas film(canvas, context);
  return BurnCurrentRotosplineToAlpha(film, set);
}

SInt16 RenderRotosplinesIntoNewClip(FilmClass& canvas, MultiCurves& set, bool motionBlur,
                                    const FilmImageContext& context) {
  FilmClassCanvas film(canvas, context);
  Rect bounds;
  canvas.GetImageRect(bounds);
  const ClipRef source(&canvas.GetClip());
  // The film and its adapter are declared outside the callback because the run goes on using the
  // adapter after the callback has returned.
  FilmClass* made = nullptr;
  std::unique_ptr<FilmClassCanvas> target;
  const SInt16 code =
      RenderRotosplinesToNewClip(film, set, motionBlur, [&](SInt32 first, SInt32 count) {
        // The run supplies the first frame and the count, so the film is made only when both are
        // known. A failure returns null, which leaves the run without a target. Both returns are
        // cast to FilmCanvas* because a lambda with no stated return type must deduce the same
        // type from each.
        if (MakeClipFromFrames(context.SuperCommander(), source, made, bounds, kPixelFormatBGRA,
                               first, count) != 0)
          return static_cast<FilmCanvas*>(nullptr);
        target = std::make_unique<FilmClassCanvas>(*made, context);
        return static_cast<FilmCanvas*>(target.get());
      });
  // Still null when the callback was never called, so a run that ended early brings no window
  // forward.
  if (made != nullptr && made->GetWindow() != nullptr) made->GetWindow()->Select();
  return code;
}

SInt16 SaveRotosplineMattesOfCanvas(FilmClass& canvas, MultiCurves& set,
                                    const RotoRenderOptions& options) {
  // A canvas outside a film window keeps its name here.
  static std::string unowned;
  LWindow* window = canvas.GetWindow();
  // The document is reached as the super commander of the canvas's window; a canvas with no
  // window, or one under another kind of commander, falls back to the static name.
  auto* doc = window != nullptr ? dynamic_cast<FilmDoc*>(window->GetSuperCommander()) : nullptr;
  // A reference and not a copy: a change made through it lands in the document's own string and is
  // there at the next save.
  std::string& name = doc != nullptr ? doc->MatteFileName() : unowned;
  // The driver has reported its failures; a cancel is no failure.
  SaveRotosplineMattes(set, ClipRef(&canvas.GetClip()), options, name);
  return 0;
}

// Chooses the film a math command reads as its second operand: the last one in the view list that
// has a clip and is neither this canvas nor a composite view. With films A and B listed in that
// order, a command on B reads A and a command on A reads B. If none fits, the returned function is
// empty and the paint colour passed beside it serves instead.
imageops::MathOperandFrames MathOperandOf(FilmClass& canvas) {
  const std::vector<ClipView*>& views = ClipView::GetViewList();
  for (auto view = views.rbegin(); view != views.rend(); ++view) {
    auto* film = dynamic_cast<FilmClass*>(*view);
    // Composite views are tested for on their own because they can pass the cast to FilmClass.
    if (film == nullptr || film == &canvas || !film->HasClip() ||
        dynamic_cast<CompView*>(film) != nullptr)
      continue;
    // Held by reference, so that a clip closed during the run leaves the colour.
    const auto clip = std::make_shared<ClipRef>(&film->GetClip());
    // The shared pointer lets copies of this function use one ClipRef. The clip is looked up again
    // for every frame, so closing it midway yields a null port from then on.
    return [clip](SInt32 frame) {
      Clip* other = clip->GetClipOrNull();
      if (other == nullptr || other->GetFrameRange().empty) return GrPortPtr();
      const ClipFrameRange range = other->GetFrameRange();
      // An operand with fewer frames repeats its end frames: with a range of 1 to 10, frame 14
      // reads frame 10 and frame 0 reads frame 1. The empty range was turned away above because
      // clamp needs its lower bound not to exceed its upper one.
      return other->GetFrame(std::clamp(frame, range.first, range.last));
    };
  }
  return nullptr;
}

// Collects the open films, composite views left out, and asks for a second source only when there
// is more than one to choose from.
void RunQuickTimeEffect(FilmClass& canvas, const FilmImageContext& context) {
  std::vector<FilmClass*> films;
  for (ClipView* view : ClipView::GetViewList())
    if (auto* film = dynamic_cast<FilmClass*>(view);
        film != nullptr && dynamic_cast<CompView*>(film) == nullptr)
      films.push_back(film);
  FilmClass* second = nullptr;
  if (films.size() > 1) {
    // Items count from 1. The proposal is the first film that is not this canvas: item 2 when the
    // canvas heads the list, otherwise item 1.
    SInt32 selection = films.front() == &canvas ? 2 : 1;
    // A cancel, or an item outside the list, leaves second null, and the effect then runs on this
    // film alone.
    if (ChooseSecondEffectSource(selection, films, context) && selection >= 1 &&
        size_t(selection) <= films.size())
      second = films[size_t(selection) - 1];
  }
  FilmClassCanvas film(canvas, context);
  std::unique_ptr<FilmClassCanvas> other;
  if (second != nullptr) other = std::make_unique<FilmClassCanvas>(*second, context);
  imageops::RunVideoEffect(film, other.get());
}

float StepRotosplinePointValue(CommandT command) {
  // Kept between calls, so that repeated commands build on each other: from 1, times ten twice
  // gives 100. Another command changes nothing and just reads the value.
  static float value = 1.0f;
  if (command == cmd_PointValueOne)
    value = 1.0f;
  else if (command == cmd_PointValueTimesTen)
    value *= 10.0f;
  else if (command == cmd_PointValueSmaller)
    value *= 0.08f;
  return value;
}

namespace {

// The commands that change the frames' pixels (through the selection, where they keep to it).
bool ChangesFramePixels(CommandT command) {
  // The math commands are recognised by id range, here and in the functions below, so a new one
  // has to lie between Add and Screen.
  if (command >= cmd_MathAdd && command <= cmd_MathScreen) return true;
  // Clear, Fill and Erase are absent because their own cases put the float down, in the last two
  // after a check that may refuse the command. A new command that writes through the selection
  // belongs in this list unless it does the same.
  switch (command) {
    case cmd_InvertChannels:
    case cmd_FlipHorizontal:
    case cmd_FlipVertical:
    case cmd_FlipBoth:
    case cmd_Rotate180:
    case cmd_NumberFrames:
    case cmd_BuildMin:
    case cmd_GaussianFilter:
    case cmd_GaussianFilterToo:
    case cmd_BlurFilter:
    case cmd_SharpenFilter:
    case cmd_CustomKernel:
    case cmd_MinimumFilter:
    case cmd_MaximumFilter:
    case cmd_MedianFilter:
    case cmd_AddNoise:
    case cmd_BlurWhite:
    case cmd_BlurBlack:
    case cmd_RemoveDirt:
    case cmd_LookupTable:
    case cmd_Levels:
    case cmd_BrightnessContrast:
    case cmd_HueSaturation:
    case cmd_ColorBalance:
    case cmd_Difference:
      return true;
    default:
      return false;
  }
}

}  // namespace

// True means the command was taken, also when its dialog was cancelled or there was nothing to do;
// false leaves it to another handler. Select All and the insert and delete commands pass on the
// answer of the function they call.
bool ObeyFilmImageCommand(FilmClass& canvas, CommandT command, const FilmImageContext& context) {
  FilmClassCanvas film(canvas, context);
  // A floating selection is put down first, still selected, as before a paint stroke: the frames
  // hold its pixels where the user sees them, and the command keeps to the selection there
  // instead of changing the frame under the float, which the float's pixels would then cover.
  if (ChangesFramePixels(command) && canvas.HasClip()) canvas.MakeFloatingSelection();
  if (command >= cmd_MathAdd && command <= cmd_MathScreen) {
    // Turns the id into an operation by its distance from the first one: Add gives kMathAdd, the
    // id after it the operation after that. The command ids and the operations must therefore stay
    // in the same order.
    imageops::MathCommand(film, SInt32(command - cmd_MathAdd) + imageops::kMathAdd,
                          MathOperandOf(canvas), film.GetPaintColor());
    return true;
  }
  switch (command) {
    case cmd_ReplayStrokesOverRange:
      // Tested here because the replay posts its undo step before it looks at a frame, and an
      // empty recording would leave a step that undoes nothing.
      if (!RecordedStrokes().empty())
        RunRecordedStrokesOverRange(canvas, false, false, false, false, context);
      return true;
    case cmd_ReplayStrokes:
      ApplyBrushToSelection(canvas, false, false);
      return true;
    case cmd_QuickTimeEffects:
      RunQuickTimeEffect(canvas, context);
      return true;
    case cmd_ToggleStrokeRecording:
    case cmd_StartStrokeRecording:
      // The toggle has to come before the test below, which looks at the new state: a start that
      // switched recording on empties the old strokes, one that switched it off keeps them.
      if (context.toggleStrokeRecording)
        context.toggleStrokeRecording();
      else
        SetStrokeRecording(!IsStrokeRecordingOn());
      // A recording started this way starts over.
      if (command == cmd_StartStrokeRecording && IsStrokeRecordingOn()) ClearRecordedStrokes();
      return true;
    case cmd_PointValueOne:
    case cmd_PointValueTimesTen:
    case cmd_PointValueSmaller: {
      CompLayer* layer = context.canvasRotoLayer ? context.canvasRotoLayer(canvas) : nullptr;
      // Returns before the value is stepped, so using these commands without a rotospline layer
      // does not shift the value the next curve gets.
      if (layer == nullptr) return true;
      const float value = StepRotosplinePointValue(command);
      // The weight is set on the layer's current curve at the frame the canvas shows.
      CurveClass::SetWeightAt(layer->GetRotoMatteNode().GetMultiCurves().GetCurrentCurve(true),
                              value, canvas.GetCurrentFrame());
      canvas.DrawNowInWindow();
      return true;
    }
    case cmd_FilmClear:
      canvas.MakeFloatingSelection();
      // Only the current frame is cleared. Clear and Erase pass the erase colour with true as the
      // last argument, Fill the paint colour with false.
      FillSelectionWithColor(film, film.GetEraseColor(), canvas.GetCurrentFrame(), true);
      return true;
    case cmd_FilmFill:
      // Asked before the float is put down, so that a refused fill leaves the selection as it was.
      if (FillBlockedByProxy(canvas.GetClip())) return true;
      canvas.MakeFloatingSelection();
      // With Alt held the fill covers the range; without it, just the current frame.
      if (IsAltKeyDown())
        FillRangeCommand(film, film.GetPaintColor());
      else
        FillSelectionWithColor(film, film.GetPaintColor(), canvas.GetCurrentFrame(), false);
      return true;
    case cmd_EraseSelectionKey:
      if (FillBlockedByProxy(canvas.GetClip())) return true;
      canvas.MakeFloatingSelection();
      if (IsAltKeyDown())
        EraseRangeCommand(film);
      else
        FillSelectionWithColor(film, film.GetEraseColor(), canvas.GetCurrentFrame(), true);
      // Marks the command status as out of date, so that the menus catch up with the erase.
      LCommander::SetUpdateCommandStatus(true);
      return true;
    case cmd_SelectAll:
      // False when no rotospline points were selected, which leaves Select All to whoever handles
      // it next.
      return context.selectAllRotosplinePoints && context.selectAllRotosplinePoints(canvas);
    case cmd_InvertChannels:
      NegateFilmCommand(film);
      return true;
    case cmd_FlipHorizontal:
      FlipHorizontalCommand(film);
      return true;
    case cmd_FlipVertical:
      FlipVerticalCommand(film);
      return true;
    case cmd_FlipBoth:
      FlipBothCommand(film);
      return true;
    case cmd_Rotate180:
      Rotate180Command(film);
      return true;
    case cmd_NumberFrames:
      NumberFramesCommand(film);
      return true;
    case cmd_InsertFrames:
    case cmd_DeleteFrames:
      return ObeyFrameInsertDeleteCommand(canvas, command);
    case cmd_BlendFrames: {
      const SInt32 start = canvas.GetCurrentFrame();
      // Both ends are proposed as the current frame, and the dialog changes them in place. The
      // blend is then run by the canvas itself and not through the adapter.
      SInt32 end = start;
      if (RunFrameBlendDialog(start, end)) canvas.BlendFramesBetween(start, end);
      return true;
    }
    case cmd_FrameTimeAdjust:
      ObeyFrameTimeCommand(canvas, context);
      return true;
    case cmd_FrameInterpolate: {
      // The dialog edits this local proposal directly; on a cancel it is simply dropped, and the
      // next use proposes afresh from the current frame.
      FrameInterpolation values = ProposeFrameInterpolation(canvas.GetCurrentFrame());
      if (RunFrameInterpolateDialog(values.first, values.target, values.last, values.percent))
        FrameInterpolateCommand(film, values);
      return true;
    }
    case cmd_BuildMin:
      BuildMinCommand(film);
      return true;
    case cmd_DuplicateChannels: {
      DuplicateChoice choice;
      if (!RunDuplicateDialog(choice, context)) return true;
      // The choice names films by their place in this list, counted from 1, so the order must be
      // the one the dialog showed. A destination past the end stands for a new film: with three
      // films listed, item 4.
      const std::vector<FilmClass*> views = DuplicateFilmViews();
      // Gives null for an item outside the list and for a film that is not eligible, so that both
      // end in the alerts below and not in a copy.
      const auto viewAt = [&](SInt32 item) -> FilmClass* {
        if (item < 1 || item > SInt32(views.size())) return nullptr;
        FilmClass* view = views[size_t(item - 1)];
        return IsDuplicateEligible(*view) ? view : nullptr;
      };
      FilmClass* source = viewAt(choice.sourceFilm);
      if (source == nullptr) {
        ShowAlertOnce(GetAppString(236));  // "Incorrect value"
        return true;
      }
      FilmClass* destination = nullptr;
      if (choice.destinationFilm > SInt32(views.size())) {
        // The new film holds exactly the frames the copy writes.
        const ClipRef from(&source->GetClip());
        Rect bounds;
        source->GetImageRect(bounds);
        // The span is one less than the number of frames: a span of 9 starting at frame 5 makes a
        // film of 10 frames, 5 to 14.
        if (MakeClipFromFrames(context.SuperCommander(), from, destination, bounds,
                               kPixelFormatBGRA, choice.destinationStart, choice.span + 1) != 0 ||
            destination == nullptr) {
          ShowAlertOnce(GetAppString(238));  // "Could not make new film document."
          return true;
        }
      } else {
        destination = viewAt(choice.destinationFilm);
      }
      if (destination == nullptr) {
        ShowAlertOnce(GetAppString(240));  // "Incorrect value"
        return true;
      }
      // Each side gets an adapter of its own, so that the copy reads and writes through the same
      // interface whether the destination is old or new.
      FilmClassCanvas from(*source, context), to(*destination, context);
      DuplicateChannelsCommand(from, to, SInt16(choice.sourceChannel),
                               SInt16(choice.destinationChannel), choice.sourceStart,
                               choice.destinationStart, choice.span);
      return true;
    }
    case cmd_AverageFrames: {
      // An empty range would leave an empty new clip behind: refused before it is made.
      if (canvas.GetClip().GetInOutRange().empty)
        ThrowLException(kGenericError, "average frames: the in/out range is empty");
      Rect bounds;
      canvas.GetImageRect(bounds);
      const ClipRef source(&canvas.GetClip());
      FilmClass* made = nullptr;
      // The mean is a single frame, so the new clip is made with first frame 1 and a count of 1.
      if (MakeClipFromFrames(context.SuperCommander(), source, made, bounds, kPixelFormatBGRA, 1,
                             1) != 0 ||
          made == nullptr)
        ThrowLException(kGenericError, "average frames: the clip of the mean could not be made");
      FilmClassCanvas result(*made, context);
      AverageFramesCommand(film, result);
      // The new film comes forward only after its frame is filled; the window can be null, so it
      // is asked for first.
      if (made->GetWindow() != nullptr) made->GetWindow()->Select();
      return true;
    }
    case cmd_GaussianFilter:
    case cmd_GaussianFilterToo: {
      // A reference to the stored record, so the values set in the dialog are the ones proposed at
      // the next use, whichever of the two Gaussian commands that is.
      imageops::FilterDialogRecord& settings = FilterSettings(canvas, command);
      if (RunFilterRadiusDialog(4017, settings, canvas, context))
        imageops::GaussianFilmCommand(film, SInt16(settings.horizontal), SInt16(settings.vertical),
                                      settings.channel);
      return true;
    }
    case cmd_BlurFilter:
    case cmd_SharpenFilter: {
      imageops::FilterDialogRecord& settings = FilterSettings(canvas, command);
      // Blur follows the canvas's display channel at every use, Sharpen keeps its own.
      if (command == cmd_BlurFilter) settings.channel = ChannelOfDisplay(canvas);
      if (!RunFilterRadiusDialog(4017, settings, canvas, context)) return true;
      // Both commands take the same arguments, so only the function pointer depends on which
      // filter was chosen.
      const auto run =
          command == cmd_BlurFilter ? imageops::BlurFilmCommand : imageops::SharpenFilmCommand;
      run(film, SInt16(settings.horizontal), SInt16(settings.vertical), SInt16(settings.strength),
          settings.channel);
      return true;
    }
    case cmd_CustomKernel: {
      // Kept for the life of the program, so the dialog reopens with the kernel last left in it,
      // on any film.
      static imageops::KernelFileRecord kernel{{}, 1, 0};
      if (RunCustomKernelDialog(kernel, context)) {
        SInt16 weights[25];
        // The copy is bounded by the record and not by the array, so the record has to hold
        // exactly 25 weights.
        std::copy(kernel.weights.begin(), kernel.weights.end(), weights);
        imageops::CustomKernelFilmCommand(film, weights, kernel.scale, kernel.offset);
      }
      return true;
    }
    case cmd_AddNoise: {
      static SInt32 percent = 10;
      Str255 title, label;
      GetAppStringCopy(250, title);  // "Add Noise"
      GetAppStringCopy(251, label);  // "Percent of Noise"
      // The dialog works on a copy, so a cancel leaves the remembered percentage alone. An
      // accepted 250 is stored as 100, and the next dialog opens with 100.
      SInt32 typed = percent;
      if (RunSingleValueDialog(title, label, typed)) {
        // The field takes larger numbers; more than all noise is all noise.
        percent = std::min<SInt32>(typed, 100);
        AddNoiseCommand(film, percent);
      }
      return true;
    }
    case cmd_BlurWhite:
    case cmd_BlurBlack: {
      struct Remembered {
        SInt32 tolerance = 10, radius = 1;
      };
      // White and black remember their values separately; each starts with tolerance 10 and radius
      // 1.
      static Remembered white, black;
      const bool isWhite = command == cmd_BlurWhite;
      Remembered& values = isWhite ? white : black;
      // A radius of 0 is kept for the next dialog but changes nothing and posts no step.
      if (!RunBlurMatteDialog(isWhite, canvas, values.tolerance, values.radius, context) ||
          values.radius == 0)
        return true;
      if (isWhite)
        imageops::BlurWhiteCommand(film, values.radius);
      else
        imageops::BlurBlackCommand(film, values.radius);
      return true;
    }
    case cmd_FieldBlending: {
      // Fresh at each use, so the dialog opens on the upper field and on duplication.
      bool lowerField = false, interpolate = false;
      if (RunFieldBlendingDialog(lowerField, interpolate, context))
        ReportOSErr(interpolate ? InterpolateFieldOverRange(film, lowerField)
                                : DuplicateFieldOverRange(film, lowerField));
      return true;
    }
    case cmd_ReverseFieldOrder:
      ReportOSErr(ReverseFieldOrder(film));
      return true;
    case cmd_RemoveDirt: {
      static SInt32 tolerance = 1, radius = 1;
      // The dirt colour starts from the first colour at every use.
      const RGBColor fore = film.GetPaintColor();
      // Colour components are 16 bits wide and the dirt colour takes 8, so the high byte is kept:
      // 0xFFFF becomes 255 and 0x8000 becomes 128.
      imageops::DirtColour colour{UInt16(fore.red >> 8), UInt16(fore.green >> 8),
                                  UInt16(fore.blue >> 8)};
      bool previous = false;
      // The dialog takes tolerance before radius and the command radius before tolerance. Both are
      // SInt32, so the compiler would accept a swap without a word.
      if (RunDirtRemovalDialog(canvas, tolerance, radius, colour, previous, context))
        imageops::RunDirtRemovalCommand(film, radius, tolerance, colour, previous);
      return true;
    }
    case cmd_Interlace: {
      bool merge = false, lowerField = false, interpolate = false;
      if (!RunInterlaceDialog(merge, lowerField, interpolate, context)) return true;
      Rect bounds;
      canvas.GetImageRect(bounds);
      const ClipRef source(&canvas.GetClip());
      FilmClass* made = nullptr;
      std::unique_ptr<FilmClassCanvas> target;
      // The run passes in the number of frames, so the new film cannot be made before it starts.
      // Its frames are numbered from 1, whatever the source's first frame. Naming the return type
      // here lets null and the adapter's pointer both be returned without casts.
      InterlaceCommand(film, merge, lowerField, interpolate, [&](SInt32 count) -> FilmCanvas* {
        if (MakeClipFromFrames(context.SuperCommander(), source, made, bounds, kPixelFormatBGRA, 1,
                               count) != 0)
          return nullptr;
        target = std::make_unique<FilmClassCanvas>(*made, context);
        return target.get();
      });
      // A run that never asked for the film leaves made null, and the front window stays as it is.
      if (made != nullptr && made->GetWindow() != nullptr) made->GetWindow()->Select();
      return true;
    }
    case cmd_Pulldown:
      ObeyPulldownCommand(canvas, context);
      return true;
    case cmd_Composite: {
      // The dialog starts from the last accepted values and the films they chose, while open.
      // Never destroyed: the block outlives every command.
      static auto* remembered = new imageops::RememberedCompositeSettings;
      imageops::CompositeRecord record;
      // Set before Recall, so that it holds only where no remembered value replaces it.
      record.compKind = imageops::kCompAgainstClip;
      FilmClass* matteView = nullptr;
      FilmClass* compView = nullptr;
      remembered->Recall(record, matteView, compView);
      if (!RunCompositeDialog(canvas, record, matteView, compView, context)) return true;
      // Kept before the checks and the run, so the accepted values come back in the next dialog
      // even if the composite throws.
      remembered->Keep(record, matteView, compView);
      // Each frame of the range takes the chosen clips' frames that go with it, stepping on from
      // the current frames the previews showed.
      imageops::CompositeSources sources;
      sources.sourceCurrent = canvas.GetClip().GetCurrentFrame();
      // Time units per second and units per frame: a scale of 600 with a duration of 25 means 24
      // frames a second.
      sources.sourceRate = {canvas.GetClip().GetTimeScale(), canvas.GetClip().GetFrameDuration()};
      // A chosen view may have no clip, so both are tested; the source then stays unset, as if no
      // film had been chosen.
      if (compView != nullptr && compView->HasClip()) {
        sources.comp = &compView->GetClip();
        sources.compCurrent = sources.comp->GetCurrentFrame();
      }
      if (matteView != nullptr && matteView->HasClip()) {
        sources.matte = &matteView->GetClip();
        sources.matteCurrent = sources.matte->GetCurrentFrame();
      }
      // Refused before a destination is made, so a matte without its clip leaves no empty film or
      // file behind.
      if (record.matteOn && sources.matte == nullptr)
        ThrowLException(kNilPointerError, "composite: the matte is on, no matte clip");
      switch (record.destination) {
        case imageops::kCompositeToNewClip: {
          Rect bounds;
          canvas.GetImageRect(bounds);
          const ClipRef source(&canvas.GetClip());
          FilmClass* made = nullptr;
          std::unique_ptr<FilmClassCanvas> target;
          // Works like the interlace callback, except that the run also names the first frame, so
          // the new film need not start at 1.
          imageops::CompositeToNewClip(film, record, sources, [&](SInt32 first, SInt32 count) {
            if (MakeClipFromFrames(context.SuperCommander(), source, made, bounds, kPixelFormatBGRA,
                                   first, count) != 0)
              return static_cast<FilmCanvas*>(nullptr);
            target = std::make_unique<FilmClassCanvas>(*made, context);
            return static_cast<FilmCanvas*>(target.get());
          });
          if (made != nullptr && made->GetWindow() != nullptr) made->GetWindow()->Select();
          break;
        }
        case imageops::kCompositeToDisk: {
          // The job is built from the record and sources settled above, so the disk route
          // composites the same frames with the same values as the other two.
          CompositeSaveJob job(ClipRef(&canvas.GetClip()), record, sources);
          job.questions = ProgramSaveQuestions();
          // The job has reported its failures; a cancel is no failure.
          RunSaveJob(job, SuggestedCompositeFileName(canvas.GetClip().GetName()).c_str());
          break;
        }
        // Any other destination composites into this film's own frames.
        default:
          imageops::CompositeCommand(film, record, sources);
          break;
      }
      return true;
    }
    case cmd_Difference: {
      // Every run starts from the same values; none survives the command.
      SInt32 plateIndex = 0, colourSpace = 0, softness = 0;
      UInt16 thresholds[3] = {10, 10, 10};
      if (!RunDifferenceMatteDialog(canvas, plateIndex, thresholds, colourSpace, softness, context))
        return true;
      const std::vector<FilmClass*> views = DifferencePlateViews();
      // Places count from 1, so the starting value 0 means that no plate was chosen and is refused
      // along with a number past the end of the list.
      if (plateIndex < 1 || plateIndex > SInt32(views.size()))
        ThrowLException(kNilPointerError, "difference matte: no clean plate {}", plateIndex);
      // The dialog takes colour space before softness, the command softness before colour space,
      // and here the colour space is reduced to a yes or no.
      imageops::DifferenceMatteCommand(film, DifferencePlateFrames(*views[size_t(plateIndex - 1)]),
                                       thresholds, softness, colourSpace != 0);
      return true;
    }
    case cmd_LookupTable: {
      const bool confirmed = RunLookupTableDialog(canvas, film, context);
      // The table is not among the dialog's arguments: it is read from LookupStore(), which is
      // shared, so nothing may overwrite it between the dialog and this call.
      if (confirmed) ApplyRGBLookupCommand(film, imageops::LookupStore());
      // Done after a cancel too, so that the canvas is redrawn from its frames either way.
      canvas.Refresh();
      return true;
    }
    case cmd_Histogram:
      RunHistogramDialog(canvas, context);
      return true;
    case cmd_Levels: {
      colour::LevelsSettings settings[imageops::kLevelsChannels];
      // One flag per channel, all false at the start; the command gets them beside the settings to
      // tell the changed channels from the rest.
      bool changed[imageops::kLevelsChannels] = {};
      if (RunLevelsDialog(canvas, settings, changed, context))
        imageops::LevelsCommand(film, settings, changed);
      return true;
    }
    case cmd_BrightnessContrast: {
      std::vector<SInt32> v;
      // The pattern of the three slider commands: v holds one value per slider and is read only
      // after the dialog returns true, since it starts empty. The callback's own v hides the outer
      // one and carries the positions to preview. Preview and command must read the places in the
      // same order, or the result would differ from what was shown.
      if (RunAdjustmentDialog(
              6003, kBrightnessContrastSliders, 2, kBrightnessContrastPreviewMessage, canvas,
              [](imageops::StPreviewFrame& shown, const std::vector<SInt32>& v) {
                imageops::PreviewBrightnessContrast(shown, v[0], v[1]);
              },
              v, context))
        imageops::BrightnessContrastCommand(film, SInt16(v[0]), SInt16(v[1]));
      return true;
    }
    case cmd_HueSaturation: {
      std::vector<SInt32> v;
      // Passes 0 where the other two adjustments name a preview message.
      if (RunAdjustmentDialog(
              5044, kHueSaturationSliders, 2, 0, canvas,
              [](imageops::StPreviewFrame& shown, const std::vector<SInt32>& v) {
                imageops::PreviewHueSaturation(shown, v[0], v[1]);
              },
              v, context))
        imageops::HueSaturationCommand(film, v[0], v[1]);
      return true;
    }
    case cmd_ColorBalance: {
      std::vector<SInt32> v;
      // Three sliders here, so v[2] is valid in both the preview and the command.
      if (RunAdjustmentDialog(
              21008, kColorBalanceSliders, 3, kColorBalancePreviewMessage, canvas,
              [](imageops::StPreviewFrame& shown, const std::vector<SInt32>& v) {
                imageops::PreviewColorBalance(shown, v[0], v[1], v[2]);
              },
              v, context)) {
        imageops::ColorBalanceCommand(film, v[0], v[1], v[2]);
        canvas.Refresh();
      }
      return true;
    }
    case cmd_MinimumFilter:
    case cmd_MaximumFilter:
    case cmd_MedianFilter: {
      // The kind set in the FilterSettings table selects the operation, which lets one call serve
      // all three filters.
      imageops::FilterDialogRecord& settings = FilterSettings(canvas, command);
      if (RunFilterRadiusDialog(4017, settings, canvas, context))
        imageops::RankFilterFilmCommand(film, settings.horizontal, settings.vertical,
                                        settings.channel, settings.kind);
      return true;
    }
    default:
      return false;
  }
}

// Writes enabled only for commands it knows, and returns false for the rest. Those include some
// that ObeyFilmImageCommand does carry out, such as Clear, Select All and Duplicate. The clip is
// fetched before the command is looked at, so the canvas must have one.
bool FilmImageCommandStatus(FilmClass& canvas, CommandT command, Boolean& enabled) {
  const Clip& clip = canvas.GetClip();
  if (command >= cmd_MathAdd && command <= cmd_MathScreen) {
    // The math commands need 32-bit frames, as do the colour, field and composite commands below.
    enabled = PixelFormatDepth(clip.GetPixelFormat()) == 32;
    return true;
  }
  switch (command) {
    case cmd_DeleteFrames:
      // Deleting must leave a frame: a range of 5 to 5 turns the command off, 5 to 6 turns it on.
      enabled = clip.GetFrameRange().first < clip.GetFrameRange().last;
      return true;
    case cmd_InsertFrames:
    case cmd_InvertChannels:
    case cmd_NumberFrames:
    case cmd_BlendFrames:
    case cmd_BuildMin:
    case cmd_FrameTimeAdjust:
      enabled = true;
      return true;
    case cmd_FrameInterpolate:
      enabled = PixelFormatDepth(clip.GetPixelFormat()) == 32;
      return true;
    case cmd_FilmFill:
      // Uses the same proxy test as the fill itself, so the menu does not offer a fill that would
      // be refused.
      enabled = canvas.HasSelection() && !FillBlockedByProxy(clip);
      return true;
    case cmd_FlipHorizontal:
    case cmd_FlipVertical:
    case cmd_FlipBoth:
    case cmd_Rotate180:
      // Flips and the half turn also work on 8- and 16-bit frames, so they have a wider test than
      // the group below.
      enabled = Depth8To32(clip);
      return true;
    case cmd_Histogram:
    case cmd_Levels:
    case cmd_BrightnessContrast:
    case cmd_HueSaturation:
    case cmd_ColorBalance:
    case cmd_LookupTable:
    case cmd_FieldBlending:
    case cmd_ReverseFieldOrder:
    case cmd_Composite:
    case cmd_Difference:
    case cmd_RemoveDirt:
    case cmd_AverageFrames:
    case cmd_Interlace:
    case cmd_Pulldown:
      enabled = PixelFormatDepth(clip.GetPixelFormat()) == 32;
      return true;
    case cmd_GaussianFilter:
    case cmd_GaussianFilterToo:
    case cmd_MinimumFilter:
    case cmd_MaximumFilter:
    case cmd_MedianFilter:
    case cmd_BlurFilter:
    case cmd_SharpenFilter:
    case cmd_CustomKernel:
    case cmd_AddNoise:
    case cmd_BlurWhite:
    case cmd_BlurBlack:
      // The filters and noise go by whether the clip can be painted on and not by a fixed depth.
      enabled = ClipIsPaintable(clip);
      return true;
    case cmd_ReplayStrokesOverRange:
    case cmd_ReplayStrokes:
      // Also asks for recorded strokes, in line with the check made before the range replay runs.
      enabled = ClipIsPaintable(clip) && !RecordedStrokes().empty();
      return true;
    case cmd_ToggleStrokeRecording:
    case cmd_StartStrokeRecording:
    case cmd_PointValueOne:
    case cmd_PointValueTimesTen:
    case cmd_PointValueSmaller:
      enabled = true;
      return true;
    case cmd_QuickTimeEffects: {
      // Effects came with QuickTime 3.0.
      SInt32 version = 0;
      // The major version sits in the top byte, so 0x03000000 is 3.0 and a 2.5, 0x02500000, falls
      // short. A failed Gestalt call turns the command off whatever version holds.
      enabled = Gestalt(0x7174696D, &version) == noErr && version >= 0x03000000;  // 'qtim'
      return true;
    }
    default:
      return false;
  }
}

bool FilmImageCommandName(CommandT command, StringPtr outName) {
  // Only the recording toggle has a name that changes. For other commands outName is left
  // untouched, and false tells the caller so.
  if (command != cmd_ToggleStrokeRecording) return false;
  const std::string name = StrokeRecordingCommandName(IsStrokeRecordingOn());
  StdStringToPStr(name, outName);
  return true;
}

// Names what the command would do next: pause while recording is on, continue while it is off.
std::string StrokeRecordingCommandName(bool recording) {
  return PStrToStdString(
      GetAppString(recording ? kMsgPauseBrushRecording : kMsgContinueBrushRecording));
}

// An id needs both a place in this list and a case in ObeyFilmImageCommand; with the case alone,
// the command table would not send it here.
void RegisterFilmImageCommands(CommandTable& table, const FilmImageContext& context) {
  // clang-format off
  const std::initializer_list<CommandT> commands = {
      cmd_MathAdd, cmd_MathAddOver, cmd_MathSubtract, cmd_MathDifference, cmd_MathBlend,
      cmd_MathLighter, cmd_MathDarker, cmd_MathMultiply, cmd_MathScreen, cmd_AddNoise,
      cmd_AverageFrames, cmd_BlendFrames, cmd_BlurBlack, cmd_BlurFilter, cmd_BlurWhite,
      cmd_BrightnessContrast, cmd_BuildMin, cmd_ColorBalance, cmd_Composite, cmd_CustomKernel,
      cmd_DeleteFrames, cmd_Difference, cmd_DuplicateChannels, cmd_EraseSelectionKey,
      cmd_FieldBlending, cmd_FilmClear, cmd_FilmFill, cmd_FlipBoth, cmd_FlipHorizontal,
      cmd_FlipVertical, cmd_FrameInterpolate, cmd_FrameTimeAdjust, cmd_GaussianFilter,
      cmd_GaussianFilterToo, cmd_Histogram, cmd_HueSaturation, cmd_InsertFrames, cmd_Interlace,
      cmd_InvertChannels, cmd_Levels, cmd_LookupTable, cmd_MaximumFilter, cmd_MedianFilter,
      cmd_MinimumFilter, cmd_NumberFrames, cmd_PointValueOne, cmd_PointValueSmaller,
      cmd_PointValueTimesTen, cmd_Pulldown, cmd_QuickTimeEffects, cmd_RemoveDirt,
      cmd_ReplayStrokes, cmd_ReplayStrokesOverRange, cmd_ReverseFieldOrder, cmd_Rotate180,
      cmd_SelectAll, cmd_SharpenFilter, cmd_StartStrokeRecording, cmd_ToggleStrokeRecording};
  // clang-format on
  table.RegisterCanvas(
      "film image", commands,
      [context](FilmClass& canvas, CommandT command) {
        // Uses the copy of the context captured by the lambda, so the table may outlive the
        // caller's context.
        return ObeyFilmImageCommand(canvas, command, context);
      },
      [](FilmClass& canvas, CommandT command, CommandStatus& status) {
        if (!FilmImageCommandStatus(canvas, command, status.enabled)) return false;
        // The result is ignored on purpose of the status: a command with a fixed name still has a
        // valid status, and its name is left as it was. A null name means that only the enabled
        // state was asked for.
        if (status.name != nullptr) FilmImageCommandName(command, status.name);
        return true;
      });
}

// Wraps the table in three functions to obey a command, get its state and get its name. They hold
// the table by reference, so it must outlive what is returned.
FilmImageCommands CanvasCommandRoute(const CommandTable& table) {
  return FilmImageCommands{
      [&table](FilmClass& canvas, CommandT command) { return table.ObeyOnCanvas(canvas, command); },
      [&table](FilmClass& canvas, CommandT command, Boolean& enabled) {
        CommandStatus status;
        // The caller's value goes in first, so a status function that does not set it leaves it
        // standing; the caller's variable is written only when a status was found.
        status.enabled = enabled;
        if (!table.FindCanvasStatus(canvas, command, status)) return false;
        enabled = status.enabled;
        return true;
      },
      [&table](FilmClass& canvas, CommandT command, StringPtr outName) {
        CommandStatus status;
        // Setting the name pointer is what asks for the name. True means that the command has a
        // status, even where no name was written, and the enabled state found along the way is
        // dropped.
        status.name = outName;
        return table.FindCanvasStatus(canvas, command, status);
      }};
}
