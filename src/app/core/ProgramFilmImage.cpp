/*
 * Builds the context through which the film image code reaches the application, and wraps that
 * code's commands and dialogs so that callers need not supply it. Each wrapper makes a new context
 * and passes it as the last argument of an overload with the same name, then returns that
 * overload's result unchanged. The context holds callbacks more than values: they look up the
 * application when they are called, and most of those that need it also cope with its absence.
 */
#include "app/core/ProgramFilmImage.h"

#include "app/core/CZoetropeApp.h"
#include "app/core/ProgramTracking.h"
#include "app/filmimage/CustomKernelDialog.h"
#include "app/filmimage/DuplicateDialog.h"
#include "app/filmimage/FieldBlendingDialog.h"
#include "app/filmimage/FilmImageFamily.h"
#include "app/filmimage/SecondEffectSourceDialog.h"
#include "app/rotosplines/RotosplineTool.h"
#include "app/shell/ColorSettings.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/StSetCursor.h"
#include "app/shell/WindowServices.h"
#include "app/tools/RecordedStrokes.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LWindow.h"

FilmImageContext ProgramFilmImageContext() {
  FilmImageContext context;
  context.superCommander = []() -> LCommander* { return GetZoetropeApp(); };
  // A pointer into the live settings, not a copy, so a change made on either side is seen by the
  // other.
  context.showPicture = &LiveDisplaySettings().showMascot;
  // Makes the two colour callbacks from one body. The inner lambda captures fore by value, because
  // the outer parameter is gone by the time the callback runs. When it returns false, out has not
  // been touched.
  const auto colour = [](bool fore) {
    return [fore](RGBColor& out) {
      const CZoetropeApp* app = GetZoetropeApp();
      const ColorSettings* colours = app != nullptr ? app->GetColorSettings() : nullptr;
      if (colours == nullptr) return false;
      out = fore ? colours->GetForeColor() : colours->GetBackColor();
      return true;
    };
  };
  context.foreColour = colour(true);
  context.backColour = colour(false);
  // Each step may find nothing: no application, no options window, no such control. All of these
  // count as an unticked box and give false.
  context.preserveTransparency = [] {
    const CZoetropeApp* app = GetZoetropeApp();
    LWindow* options = app != nullptr ? app->ToolOptionsWindow() : nullptr;
    const auto* box =
        options != nullptr ? dynamic_cast<LControl*>(options->FindPaneByID('PrvT')) : nullptr;
    return box != nullptr && box->GetValue() != 0;
  };
  context.keepCursorAround = [](const std::function<void()>& body) {
    // Lives on the stack around the body, so its destructor runs after the body even when the body
    // throws.
    StSetCursor restore(-1);
    body();
  };
  context.targetFrontDocument = [] { SwitchTargetToFrontDocument(); };
  context.canvasRotoLayer = [](const FilmClass& canvas) { return FindCanvasRotoLayer(canvas); };
  context.selectAllRotosplinePoints = [](FilmClass& canvas) {
    return SelectAllRotosplinePoints(canvas);
  };
  context.toggleStrokeRecording = [] {
    // The application does the toggling when there is one; without it, the recording flag is
    // simply inverted here.
    if (CZoetropeApp* app = GetZoetropeApp())
      app->ToggleStrokeRecording();
    else
      SetStrokeRecording(!IsStrokeRecordingOn());
  };
  // The match move form, for strokes.
  context.chooseStrokeTrackers = [](AppliedTrackerSettings& settings) {
    return RunApplyTrackerDialog(settings, 2, true);
  };
  return context;
}

// The extra context argument selects the other overload. Without it the call would resolve to this
// same function and recurse without end, which holds for the wrappers below as well.
bool ObeyFilmImageCommand(FilmClass& canvas, CommandT command) {
  return ObeyFilmImageCommand(canvas, command, ProgramFilmImageContext());
}

SInt16 RunRecordedStrokesOverRange(FilmClass& canvas, bool cycleFrames, bool useCurrent,
                                   bool wiggle, bool withTracker) {
  // The four flags are neighbouring bools, so two swapped ones would still compile; they must keep
  // the order of the parameters. The progressive form below has no cycleFrames, and its list
  // starts at useCurrent.
  return RunRecordedStrokesOverRange(canvas, cycleFrames, useCurrent, wiggle, withTracker,
                                     ProgramFilmImageContext());
}

SInt16 RunRecordedStrokesProgressively(FilmClass& canvas, bool useCurrent, bool wiggle,
                                       bool withTracker) {
  return RunRecordedStrokesProgressively(canvas, useCurrent, wiggle, withTracker,
                                         ProgramFilmImageContext());
}

SInt16 StrokeRotosplinesOverRange(FilmClass& canvas, MultiCurves& set, UInt32 filter) {
  // The context is a temporary that lives until the call returns, so nothing may keep a reference
  // to it beyond that.
  return StrokeRotosplinesOverRange(canvas, set, filter, ProgramFilmImageContext());
}

SInt16 RenderRotosplinesIntoAlpha(FilmClass& canvas, MultiCurves& set, bool motionBlur) {
  return RenderRotosplinesIntoAlpha(canvas, set, motionBlur, ProgramFilmImageContext());
}

SInt16 FillRotosplinesOverClip(FilmClass& canvas, MultiCurves& set, UInt32 filter,
                               const RGBColor& colour) {
  return FillRotosplinesOverClip(canvas, set, filter, colour, ProgramFilmImageContext());
}

SInt16 BurnCurrentRotosplineIntoAlpha(FilmClass& canvas, MultiCurves& set) {
  return BurnCurrentRotosplineIntoAlpha(canvas, set, ProgramFilmImageContext());
}

SInt16 RenderRotosplinesIntoNewClip(FilmClass& canvas, MultiCurves& set, bool motionBlur) {
  return RenderRotosplinesIntoNewClip(canvas, set, motionBlur, ProgramFilmImageContext());
}

// The selection is the caller's own variable, as are the kernel, flags and choices of the dialogs
// below. No copy is kept at this level, so anything a dialog writes stays written whatever it
// returns.
bool ChooseSecondEffectSource(SInt32& selection, const std::vector<FilmClass*>& views) {
  return ChooseSecondEffectSource(selection, views, ProgramFilmImageContext());
}

bool RunCustomKernelDialog(imageops::KernelFileRecord& kernel) {
  return RunCustomKernelDialog(kernel, ProgramFilmImageContext());
}

bool RunFieldBlendingDialog(bool& lowerField, bool& interpolate) {
  return RunFieldBlendingDialog(lowerField, interpolate, ProgramFilmImageContext());
}

bool RunDuplicateDialog(DuplicateChoice& choice) {
  return RunDuplicateDialog(choice, ProgramFilmImageContext());
}

bool RunPulldownDialog(const PulldownAnalyzer& analyze, PulldownChoice& choice) {
  return RunPulldownDialog(analyze, choice, ProgramFilmImageContext());
}
