// The film image family in the program: the context it is handed (the application as the
// dialogs' super commander, its colours, tool options and live preferences, the rotosplines and
// the trackers of the families above it), and the family's commands and dialogs as the program's
// other parts run them, with that context.
#pragma once

#include <vector>

#include "app/filmimage/FilmImageContext.h"
#include "app/filmimage/PulldownCommand.h"
#include "imageops/filters/KernelFile.h"
#include "platform/classlib/LCommander.h"

class FilmClass;
class MultiCurves;
struct DuplicateChoice;

FilmImageContext ProgramFilmImageContext();

// The family's commands and dialogs with the program's context (their headers in app/filmimage
// say what they do).
bool ObeyFilmImageCommand(FilmClass& canvas, CommandT command);
SInt16 RunRecordedStrokesOverRange(FilmClass& canvas, bool cycleFrames, bool useCurrent,
                                   bool wiggle, bool withTracker = false);
SInt16 RunRecordedStrokesProgressively(FilmClass& canvas, bool useCurrent, bool wiggle,
                                       bool withTracker = false);
SInt16 StrokeRotosplinesOverRange(FilmClass& canvas, MultiCurves& set, UInt32 filter);
SInt16 RenderRotosplinesIntoAlpha(FilmClass& canvas, MultiCurves& set, bool motionBlur = false);
SInt16 FillRotosplinesOverClip(FilmClass& canvas, MultiCurves& set, UInt32 filter,
                               const RGBColor& colour);
SInt16 BurnCurrentRotosplineIntoAlpha(FilmClass& canvas, MultiCurves& set);
SInt16 RenderRotosplinesIntoNewClip(FilmClass& canvas, MultiCurves& set, bool motionBlur);
bool ChooseSecondEffectSource(SInt32& selection, const std::vector<FilmClass*>& views);
bool RunCustomKernelDialog(imageops::KernelFileRecord& kernel);
bool RunFieldBlendingDialog(bool& lowerField, bool& interpolate);
bool RunDuplicateDialog(DuplicateChoice& choice);
bool RunPulldownDialog(const PulldownAnalyzer& analyze, PulldownChoice& choice);
