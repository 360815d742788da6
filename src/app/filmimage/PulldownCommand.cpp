/*
 * Runs the 3:2 pulldown dialog and converts a clip between film and video rate by inserting or
 * removing pulldown frames. The remembered state of the canvas becomes a proposed choice, the
 * dialog edits it, and the chosen direction picks one of two conversions. Both size and create the
 * new clip first, then run a frame loop from source to destination under a progress window, and
 * finally store mode, phase and field on the new canvas. Phases count from 0 inside, while the
 * dialog's choice carries them as formats from 1.
 */
#include "app/filmimage/PulldownCommand.h"

#include <memory>

#include "app/clipcommands/ClipCommands.h"
#include "app/shell/ProgressDialogs.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "graphics/PixelFormat.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "ui/buttons/PictureButtons.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/Pulldown.h"

namespace {

constexpr ResID kPulldownDialogID = 22011;
constexpr PaneIDT kVideoToFilm = 1, kFilmToVideo = 2, kAnalyze = 4;
constexpr PaneIDT kLowerField = 'LowF', kUpperField = 'UppF';
constexpr MessageT msg_Analyze = 'Anyl';
constexpr SInt32 kMsgConverting30To24 = 588, kMsgConverting24To30 = 589, kMsgCannotAnalyze = 590;

// The format button of phase k: panes 6-9 for phases 0-3, pane 5 for phase 4.
PaneIDT FormatButtonOfPhase(SInt32 phase) { return phase >= 0 && phase <= 3 ? 6 + phase : 5; }

template <typename Pane>
Pane& FindPane(LDialogBox& dialog, PaneIDT id) {
  // Null for a missing pane and for one of another class alike, so both throw here before the
  // dialog is used.
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(-1, "3:2 pulldown dialog: pane {} missing", id);
  return *pane;
}

// The function returned keeps a reference to the canvas's clip, so it must not outlive that clip.
// It throws rather than hand out a null port, which spares the frame loops a check.
PulldownFrameAccess FramesOf(FilmClass& canvas) {
  Clip& clip = canvas.GetClip();
  return [&clip](SInt32 frame) {
    GrPortPtr port = clip.GetFrame(frame);
    if (!port) ThrowLException(kNilPointerError, "3:2 pulldown: frame {} has no pixels", frame);
    return port;
  };
}

// Throws on an empty clip, so callers get a real first and last frame.
PulldownRange FrameRangeOf(FilmClass& canvas) {
  const ClipFrameRange& r = canvas.GetClip().GetFrameRange();
  if (r.empty) ThrowLException(-1, "3:2 pulldown: the clip has no frames");
  return {r.first, r.last};
}

// A new clip of `count` frames of the source's size, in its own window; null when refused.
FilmClass* MakePulldownClip(FilmClass& canvas, SInt32 count, LCommander* app) {
  Rect bounds;
  canvas.GetImageRect(bounds);
  const ClipRef source(&canvas.GetClip());
  FilmClass* made = nullptr;
  // Any answer but 0 means no clip was made; made is not looked at in that case.
  if (MakeClipFromFrames(app, source, made, bounds, kPixelFormatBGRA, 1, count) != 0)
    return nullptr;
  return made;
}

using FrameLoop = void (*)(const PulldownFrameAccess&, const PulldownRange&,
                           const PulldownFrameAccess&, const PulldownRange&, SInt32, SInt32,
                           const PulldownProgress&);

// The progress window runs over the range the loop walks: the new clip's when inserting, the
// source's when removing.
void RunFrameLoop(FrameLoop loop, FilmClass& source, FilmClass& destination, SInt32 phase,
                  SInt32 field, SInt32 title, const PulldownRange& shown, LCommander* app) {
  Str255 text;
  GetAppStringCopy(title, text);
  // The first argument is true only from four frames up: a range of three passes false.
  StProgressModalTime progress(shown.Length() > 3, text, shown.first, shown.last, 1, app,
                               kProgressShowTimes);
  // The callback refers to the local progress object, which is valid because the loop finishes
  // before this function returns. Update's answer goes back to the loop at each call.
  loop(FramesOf(source), FrameRangeOf(source), FramesOf(destination), FrameRangeOf(destination),
       phase, field, [&progress] { return progress.Update(); });
}

// Mode 1 stands for a clip made by insertion and 2 for one made by removal; ProposePulldown reads
// these values the next time. The state is stored before the first frame is shown and the window
// comes to the front.
FilmClass* Finish(FilmClass* made, SInt32 mode, SInt32 phase, SInt32 field) {
  made->SetPulldownState(mode, phase, field);
  const ClipFrameRange& range = made->GetClip().GetFrameRange();
  made->ShowFrame(range.first, 0);
  made->Refresh();
  if (LWindow* window = made->GetWindow()) window->Select();
  return made;
}

}  // namespace

PulldownChoice ProposePulldown(SInt32 mode, SInt32 phase, SInt32 field) {
  PulldownChoice choice;
  // A canvas with no remembered conversion gets the defaults: removal, format 1, lower field.
  if (mode == 0) return choice;
  // A clip made by removal with phase 3 and field 1 is offered direction 0, format 4, field 1.
  choice.direction = mode == 2 ? 0 : 1;
  choice.format = phase + 1;
  choice.field = field;
  return choice;
}

// The controls hold the state while the dialog runs; choice is read once to set them and written
// only on OK, so Cancel leaves it alone.
bool RunPulldownDialog(const PulldownAnalyzer& analyze, PulldownChoice& choice,
                       const FilmImageContext& context) {
  StKeepTarget keep(SwitchTargetToFrontDocument);
  StDialogHandler handler(kPulldownDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& videoToFilm = FindPane<LControl>(dialog, kVideoToFilm);
  auto& filmToVideo = FindPane<LControl>(dialog, kFilmToVideo);
  auto& lower = FindPane<LControl>(dialog, kLowerField);
  auto& upper = FindPane<LControl>(dialog, kUpperField);
  auto& analyzeButton = FindPane<LPane>(dialog, kAnalyze);
  TGroupButton* formats[5];
  for (SInt32 phase = 0; phase < 5; ++phase)
    formats[phase] = &FindPane<TGroupButton>(dialog, FormatButtonOfPhase(phase));

  // Sets the five format buttons and both field buttons together, so exactly one of each kind is
  // on whatever was on before. A phase outside 0 to 4, such as the -1 from a format of 0, falls
  // back to phase 0 instead of indexing past the array.
  const auto showPhaseAndField = [&](SInt32 phase, SInt32 field) {
    if (phase < 0 || phase > 4) phase = 0;
    formats[phase]->SelectInGroup(1);
    // Selecting one turns the others off only inside a group view: the dialog keeps them apart
    // itself as well.
    for (SInt32 k = 0; k < 5; ++k)
      if (k != phase && formats[k]->GetValue() != 0) formats[k]->SetValue(0);
    (field != 0 ? upper : lower).SetValue(1);
    (field != 0 ? lower : upper).SetValue(0);
  };
  (choice.direction != 0 ? videoToFilm : filmToVideo).SetValue(1);
  (choice.direction != 0 ? filmToVideo : videoToFilm).SetValue(0);
  showPhaseAndField(choice.format - 1, choice.field);
  // Only video carries a pulldown pattern to find.
  const auto followDirection = [&] { analyzeButton.SetEnabled(videoToFilm.GetValue() != 0); };
  // Called once before the loop and again after each message that keeps the dialog open, so the
  // Analyze button matches the direction from the start.
  followDirection();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) {
      choice.direction = videoToFilm.GetValue() != 0 ? 1 : 0;
      // Format 1 stands if no button is on; if several were, the highest phase would win.
      choice.format = 1;
      for (SInt32 phase = 0; phase < 5; ++phase)
        if (formats[phase]->GetValue() != 0) choice.format = phase + 1;
      choice.field = upper.GetValue() != 0 ? 1 : 0;
      return true;
    }
    // The direction is tested again here, so the analysis does not depend on the button's enabled
    // state alone.
    if (message == msg_Analyze && videoToFilm.GetValue() != 0) {
      SInt32 phase = 0, field = 0;
      if (!analyze || !analyze(phase, field)) {
        ShowAlertOnce(GetAppString(kMsgCannotAnalyze));  // "Couldn't analyze clip properly."
        // A failed analyzer may have written to either value, so both are cleared before they are
        // shown.
        phase = 0;
        field = 0;
      }
      showPhaseAndField(phase, field);
    }
    followDirection();
  }
}

bool RunPulldownDialog(FilmClass& canvas, PulldownChoice& choice, const FilmImageContext& context) {
  return RunPulldownDialog(
      [&canvas](SInt32& phase, SInt32& field) {
        // The analysis covers the loaded range, while the conversions below take the clip's whole
        // frame range. An empty range counts as a failed analysis and leads to the alert instead
        // of an exception.
        const ClipFrameRange& loaded = canvas.GetClip().GetLoadRange();
        if (loaded.empty) return false;
        return AnalyzePulldown(FramesOf(canvas), {loaded.first, loaded.last}, &phase, &field);
      },
      choice, context);
}

// Insertion makes the clip longer, by the pulldown ratio of four film frames to five video frames,
// so progress runs over the new clip's range. The count also depends on the phase and on the
// canvas's own pulldown mode.
FilmClass* ApplyPulldownFromA(FilmClass& canvas, SInt32 phase, SInt32 field,
                              const FilmImageContext& context) {
  const PulldownRange source = FrameRangeOf(canvas);
  FilmClass* made =
      MakePulldownClip(canvas, InsertedFrameCount(source.Length(), phase, canvas.GetPulldownMode()),
                       context.SuperCommander());
  if (made == nullptr) return nullptr;
  RunFrameLoop(InsertPulldownFrames, canvas, *made, phase, field, kMsgConverting24To30,
               FrameRangeOf(*made), context.SuperCommander());
  return Finish(made, 1, phase, field);
}

FilmClass* ApplyPulldownFromB(FilmClass& canvas, SInt32 phase, SInt32 field,
                              const FilmImageContext& context) {
  // Read before the new clip is made, so an empty source throws without leaving a window behind.
  // The same range then drives the progress window, since removal walks the source.
  const PulldownRange source = FrameRangeOf(canvas);
  FilmClass* made =
      MakePulldownClip(canvas, RemovedFrameCount(source.Length(), phase), context.SuperCommander());
  if (made == nullptr) return nullptr;
  RunFrameLoop(RemovePulldownFrames, canvas, *made, phase, field, kMsgConverting30To24, source,
               context.SuperCommander());
  return Finish(made, 2, phase, field);
}

void ObeyPulldownCommand(FilmClass& canvas, const FilmImageContext& context) {
  PulldownChoice choice = ProposePulldown(canvas.GetPulldownMode(), canvas.GetPulldownPhase(),
                                          canvas.GetPulldownField());
  if (!RunPulldownDialog(canvas, choice, context)) return;
  // Formats 1 to 5 turn back into phases 0 to 4 here. The returned canvas is not needed, because
  // Finish has already shown and selected its window.
  if (choice.direction != 0)
    ApplyPulldownFromB(canvas, choice.format - 1, choice.field, context);
  else
    ApplyPulldownFromA(canvas, choice.format - 1, choice.field, context);
}
