// The film image family: the image commands of a film window (the Calculate menu, Edit > Fill and
// Clear, the erase key ...), each running its operation over the clip's in/out range through the
// frame-range driver, after its dialog where it has one, as one undo step. They are registered in
// the command table as a film canvas's commands; the film document offers them there. They and
// their dialogs take the context the program hands them (app/core/ProgramFilmImage.h builds it).
#pragma once

#include <string>
#include <vector>

#include "app/filmimage/FilmImageContext.h"
#include "imageops/composite/MathIter.h"
#include "platform/classlib/LCommander.h"

struct FilmImageCommands;

class AppliedTracker;
class CommandTable;
class FilmClass;
class MultiCurves;
struct RotoRenderOptions;

enum : CommandT {
  cmd_BrightnessContrast = 1381,
  cmd_HueSaturation = 1382,
  cmd_LookupTable = 1383,
  cmd_ColorBalance = 1384,
  cmd_InvertChannels = 1780,
  cmd_Rotate180 = 2033,
  cmd_DuplicateChannels = 2204,
  cmd_Composite = 2300,
  cmd_MathAdd = 2301,  // the Math menu: 2301 to 2309 in its items' order
  cmd_MathAddOver = 2302,
  cmd_MathSubtract = 2303,
  cmd_MathDifference = 2304,
  cmd_MathBlend = 2305,
  cmd_MathLighter = 2306,
  cmd_MathDarker = 2307,
  cmd_MathMultiply = 2308,
  cmd_MathScreen = 2309,
  cmd_FlipHorizontal = 2401,
  cmd_FlipVertical = 2402,
  cmd_FlipBoth = 2403,
  cmd_GaussianFilter = 3102,
  cmd_GaussianFilterToo = 3103,
  cmd_BlurFilter = 6101,
  cmd_MaximumFilter = 6103,
  cmd_MinimumFilter = 6104,
  cmd_SharpenFilter = 6105,
  cmd_BlurWhite = 8001,
  cmd_BlurBlack = 8002,
  cmd_FrameInterpolate = 5789,  // no menu item
  cmd_NumberFrames = 13006,
  cmd_MedianFilter = 13413,
  cmd_CustomKernel = 13416,
  cmd_Difference = 13703,
  cmd_AddNoise = 13417,
  cmd_BuildMin = 13418,
  cmd_RemoveDirt = 13419,
  cmd_AverageFrames = 13420,
  cmd_Histogram = 0x48697374,               // 'Hist'
  cmd_BlendFrames = 0x46426C6E,             // 'FBln'
  cmd_Levels = 0x4C65766C,                  // 'Levl'
  cmd_FieldBlending = 0x46696566,           // 'Fief'
  cmd_ReverseFieldOrder = 0x46537770,       // 'FSwp'
  cmd_Interlace = 0x46696553,               // 'FieS'
  cmd_ReplayStrokesOverRange = 0x52704266,  // 'RpBf'
  cmd_ReplayStrokes = 0x52707442,           // 'RptB'
  cmd_ToggleStrokeRecording = 0x52735442,   // 'RsTB'
  cmd_QuickTimeEffects = 0x51543365,        // 'QT3e'
  cmd_StartStrokeRecording = 0x53747242,    // 'StrB': recording toggled, a new start empty
  cmd_PointValueOne = 0x53706C31,           // 'Spl1'
  cmd_PointValueTimesTen = 0x53706C32,      // 'Spl2'
  cmd_PointValueSmaller = 0x53706C33,       // 'Spl3'
};

// The rotosplines' point value (the weight given to the current path's selected points), one for
// the program, 1.0 at start: 'Spl1' sets it to 1, 'Spl2' multiplies it by 10, 'Spl3' by 0.08.
// Returns the new value; other commands leave it.
float StepRotosplinePointValue(CommandT command);

// The image commands as a film canvas's commands, with their menu status and names, run with the
// context.
void RegisterFilmImageCommands(CommandTable& table, const FilmImageContext& context);

// The film document's image commands routed to the table's canvas commands; the table must
// outlive the route.
FilmImageCommands CanvasCommandRoute(const CommandTable& table);

// False for a command that is not an image command (Select All: none of the rotosplines' points).
bool ObeyFilmImageCommand(FilmClass& canvas, CommandT command, const FilmImageContext& context);

// The film's video effect over its in/out range: with more than one film open, the second source
// is asked for first ("None" keeps a one-source effect), then the effect in its parameter dialog.
void RunQuickTimeEffect(FilmClass& canvas, const FilmImageContext& context);
// False for a command that is not an image command; else enabled says whether it runs now.
bool FilmImageCommandStatus(FilmClass& canvas, CommandT command, Boolean& enabled);
// False for a command whose menu item keeps its name; 'RsTB' says what it would do now.
bool FilmImageCommandName(CommandT command, StringPtr outName);
// "Pause Brush Recording" while recording, else "Continue Brush Recording".
std::string StrokeRecordingCommandName(bool recording);

// The recorded strokes over the clip's in/out range, as one undo step: all of them on every frame,
// or with cycleFrames the strokes of each recorded frame in turn. With a tracker the context's
// chooser (the Apply Track Data To AutoPaint dialog) chooses it first and the strokes follow its
// motion from the in point; a cancelled dialog leaves everything as it was.
SInt16 RunRecordedStrokesOverRange(FilmClass& canvas, bool cycleFrames, bool useCurrent,
                                   bool wiggle, bool withTracker, const FilmImageContext& context);
// The strip's "A": frame by frame over the in/out range, a growing share of the recorded points
// (all of them on the out point), as one undo step; a tracker as above.
SInt16 RunRecordedStrokesProgressively(FilmClass& canvas, bool useCurrent, bool wiggle,
                                       bool withTracker, const FilmImageContext& context);

// The rotospline palette's Stroke (the curves passing the filter played with the current stroke
// tool) and Render (the closed curves' matte into the alpha) over the canvas clip's in/out range,
// each one undo step (imageops/mattes/RotosplineMattes.h).
SInt16 StrokeRotosplinesOverRange(FilmClass& canvas, MultiCurves& set, UInt32 filter,
                                  const FilmImageContext& context);
SInt16 RenderRotosplinesIntoAlpha(FilmClass& canvas, MultiCurves& set, bool motionBlur,
                                  const FilmImageContext& context);
// Fill: the colour laid by the chosen closed curves' matte on every frame of the clip, one undo
// step.
SInt16 FillRotosplinesOverClip(FilmClass& canvas, MultiCurves& set, UInt32 filter,
                               const RGBColor& colour, const FilmImageContext& context);
// 'pmtP': the current curve's shape hard into the alpha of every frame of the clip, one undo step.
SInt16 BurnCurrentRotosplineIntoAlpha(FilmClass& canvas, MultiCurves& set,
                                      const FilmImageContext& context);
// The matte of the in/out range as a new clip in the bin (its window opened), one undo step.
SInt16 RenderRotosplinesIntoNewClip(FilmClass& canvas, MultiCurves& set, bool motionBlur,
                                    const FilmImageContext& context);
// "Save to Disk...": the matte of every frame of the clip's loaded range saved through the save
// dialog (imageops/mattes/SaveMattes.h), the name suggested and kept by the canvas's film
// document. 0 also when no curve qualifies (nothing asked) or the dialog was cancelled.
SInt16 SaveRotosplineMattesOfCanvas(FilmClass& canvas, MultiCurves& set,
                                    const RotoRenderOptions& options);

// Stabilize: every frame of the clip's in/out range drawn back through the applied tracker's
// transform of the frame, as one undo step. Returns the driver's code (0 when every frame was
// done or the run was stopped).
SInt16 StabilizeClipFrames(FilmClass& canvas, const AppliedTracker& applied,
                           const FilmImageContext& context);

// The Math commands' operand for a canvas: the clip of the film window nearest the front behind
// it, frame for frame (a frame number beyond its frames takes its nearest), or nothing when no
// other film window shows a clip, which leaves the paint colour as the operand.
imageops::MathOperandFrames MathOperandOf(FilmClass& canvas);
