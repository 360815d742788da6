// The image commands of a film window (the Calculate menu): each runs its operation over the
// clip's in/out range through the frame-range driver, after its dialog where it has one, as one
// undo step. Installed into the film document at start.
#pragma once

#include <string>

#include "imageops/composite/MathIter.h"
#include "imageops/filters/DirtRemoval.h"
#include "imageops/filters/FilterDialogModel.h"
#include "imageops/filters/KernelFile.h"
#include "platform/classlib/LCommander.h"

class AppliedTracker;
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

constexpr ResID kSecondEffectSourceDialogID = 29046;

// Sets the film document's image-command hooks.
void InstallFilmImageCommands();

bool ObeyFilmImageCommand(FilmClass& canvas, CommandT command);

// The film's video effect over its in/out range: with more than one film open, the second source
// is asked for first ("None" keeps a one-source effect), then the effect in its parameter dialog.
void RunQuickTimeEffect(FilmClass& canvas);
// The second source among views (1-based selection, in and out): true for OK, false for "None"
// (the selection then stays). -1 for a dialog without its pop-up 'FPop'.
bool ChooseSecondEffectSource(SInt32& selection, const std::vector<FilmClass*>& views);
// False for a command that is not an image command; else enabled says whether it runs now.
bool FilmImageCommandStatus(FilmClass& canvas, CommandT command, Boolean& enabled);
// False for a command whose menu item keeps its name; 'RsTB' says what it would do now.
bool FilmImageCommandName(CommandT command, StringPtr outName);
// "Pause Brush Recording" while recording, else "Continue Brush Recording".
std::string StrokeRecordingCommandName(bool recording);

// The recorded strokes over the clip's in/out range, as one undo step: all of them on every frame,
// or with cycleFrames the strokes of each recorded frame in turn. With a tracker the Apply Track
// Data To AutoPaint dialog chooses it first and the strokes follow its motion from the in point;
// a cancelled dialog leaves everything as it was.
SInt16 RunRecordedStrokesOverRange(FilmClass& canvas, bool cycleFrames, bool useCurrent,
                                   bool wiggle, bool withTracker = false);
// The strip's "A": frame by frame over the in/out range, a growing share of the recorded points
// (all of them on the out point), as one undo step; a tracker as above.
SInt16 RunRecordedStrokesProgressively(FilmClass& canvas, bool useCurrent, bool wiggle,
                                       bool withTracker = false);

// The rotospline palette's Stroke (the curves passing the filter played with the current stroke
// tool) and Render (the closed curves' matte into the alpha) over the canvas clip's in/out range,
// each one undo step (imageops/mattes/RotosplineMattes.h).
SInt16 StrokeRotosplinesOverRange(FilmClass& canvas, MultiCurves& set, UInt32 filter);
SInt16 RenderRotosplinesIntoAlpha(FilmClass& canvas, MultiCurves& set, bool motionBlur = false);
// Fill: the colour laid by the chosen closed curves' matte on every frame of the clip, one undo
// step.
SInt16 FillRotosplinesOverClip(FilmClass& canvas, MultiCurves& set, UInt32 filter,
                               const RGBColor& colour);
// 'pmtP': the current curve's shape hard into the alpha of every frame of the clip, one undo step.
SInt16 BurnCurrentRotosplineIntoAlpha(FilmClass& canvas, MultiCurves& set);
// The matte of the in/out range as a new clip in the bin (its window opened), one undo step.
SInt16 RenderRotosplinesIntoNewClip(FilmClass& canvas, MultiCurves& set, bool motionBlur);
// "Save to Disk...": the matte of every frame of the clip's loaded range saved through the save
// dialog (imageops/mattes/SaveMattes.h), the name suggested and kept by the canvas's film
// document. 0 also when no curve qualifies (nothing asked) or the dialog was cancelled.
SInt16 SaveRotosplineMattesOfCanvas(FilmClass& canvas, MultiCurves& set,
                                    const RotoRenderOptions& options);

// Stabilize: every frame of the clip's in/out range drawn back through the applied tracker's
// transform of the frame, as one undo step. Returns the driver's code (0 when every frame was
// done or the run was stopped).
SInt16 StabilizeClipFrames(FilmClass& canvas, const AppliedTracker& applied);

// The Histogram dialog (view 6004) on the canvas's current frame: the statistics and bars of the
// channel chosen in its popup, the readout under the pointer; it changes nothing. LException
// 'nilP' without a frame port, -1 when a pane is missing from the view.
void RunHistogramDialog(FilmClass& canvas);

// The Math commands' operand for a canvas: the clip of the film window nearest the front behind
// it, frame for frame (a frame number beyond its frames takes its nearest), or nothing when no
// other film window shows a clip, which leaves the paint colour as the operand.
imageops::MathOperandFrames MathOperandOf(FilmClass& canvas);

// The filter radius dialog (view 4017): true on OK with the record holding what was accepted.
// LException -1 when a pane is missing from the view.
bool RunFilterRadiusDialog(ResID viewID, imageops::FilterDialogRecord& record, FilmClass& canvas);

// The custom kernel dialog (view 22009) on the program's one kernel: it opens on the weights last
// confirmed with scale 1 and offset 0; OK stores the cells, Cancel leaves the record. Load... and
// Save... read and write kernel files, changing only the fields; a file that fails (short
// included) throws LException with its error and ends the dialog.
bool RunCustomKernelDialog(imageops::KernelFileRecord& kernel);

// The Blur White / Blur Black dialog (view 21016): white chooses the title and the preview's
// operation. Both values are held to 0..50 as read; true on OK with them stored.
bool RunBlurMatteDialog(bool white, FilmClass& canvas, SInt32& tolerance, SInt32& radius);

// The Remove Dirt dialog (view 5504): tolerance 0..100, radius 0..30 and the dirt colour's
// components 0..255, written back as read (so Cancel keeps what was typed); the method, which
// opens on Blend, set on OK. The preview repairs a copy of the current frame. The colour is typed,
// chosen in the colour picker from its swatch, or taken by the eyedropper button: the next press
// anywhere on the screen, followed while held, gives the pixel under the pointer.
bool RunDirtRemovalDialog(FilmClass& canvas, SInt32& tolerance, SInt32& radius,
                          imageops::DirtColour& colour, bool& previous);

// The Interlace/Deinterlace dialog (view 17521): split or merge, the start field and, for a
// split, how the other field is rebuilt; true on OK with the three choices stored.
bool RunInterlaceDialog(bool& merge, bool& lowerField, bool& interpolate);

// The Field Blending dialog (view 17520): true on OK with the two choices stored.
bool RunFieldBlendingDialog(bool& lowerField, bool& interpolate);
