// The small modal dialogs that ask for one value: a whole number, a decimal number, a line of text,
// or a start and end frame. Each runs its dialog until OK (900) or Cancel (901); OK stores what
// the fields hold and answers true, Cancel leaves the caller's values as they were and answers
// false. A pane missing from the dialog's view hierarchy throws LException -1. The keyboard target
// of before is the target again afterwards.
#pragma once

#include "anim/ValueDialogRules.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/toolbox/MacTypes.h"
#include "ui/text/FieldNumbers.h"

enum : ResID {
  kSingleValueDialogID = 5601,
  kGetStringDialogID = 189,
  kInOutFrameDialogID = 5600,
  kFixedValueDialogID = 238,
  kIntegerValueDialogID = 238,  // the fixed dialog's window, with whole numbers
  kAngleValueDialogID = 132,
  kPointValueDialogID = 145,
  kLockedPairValueDialogID = 146,
  kWiggleSettingsDialogID = 29048,
  kPathResizeDialogID = 131,
  kRevertClipDialogID = 5602,
  kRotoPreviewOptionsDialogID = 6017,
  kRotoRenderOptionsDialogID = 6018,
  kFrameBlendDialogID = 177,
  kInsertFramesDialogID = 178,
  kDeleteFramesDialogID = 179,
  kFrameInterpolateDialogID = 142,
  kPlugInDialogID = 237,
  kReplaceFilesDialogID = 300,
  kInvalidEntryAlertID = 490,
};

struct RotoRenderOptions;

// The range the single-value field holds.
constexpr SInt32 kSingleValueMin = 1;
constexpr SInt32 kSingleValueMax = 999999;

// The program's own pane classes of its view hierarchies, with the class library's.
// The integer filter, and "." besides.
EKeyStatus DecimalKeyFilter(UInt16 character, UInt16 modifiers);

// A dialog's super commander: the one given, else the application (null outside its lifetime).
LCommander* DialogSuperCommander(LCommander* given);

// `superCommander` null: the application.
bool RunSingleValueDialog(ConstStr255Param windowTitle, ConstStr255Param label, SInt32& ioValue,
                          LCommander* superCommander = nullptr);
bool RunSingleFloatDialog(ConstStr255Param windowTitle, ConstStr255Param label, double& ioValue,
                          LCommander* superCommander = nullptr);
bool RunGetStringDialog(ConstStr255Param windowTitle, ConstStr255Param label, Str255 ioText,
                        LCommander* superCommander = nullptr);
// "Slider Control" for a whole number: the name, the two limits and the value, which takes
// digits only. OK with a number outside the limits (an empty field reads as 0) beeps and asks
// again.
bool RunIntegerValueDialog(ConstStr255Param name, SInt32 minimum, SInt32 maximum, SInt32& ioValue,
                           LCommander* superCommander = nullptr);
// A 16.16 value between two limits, `digits` decimals; with `percent` the value and the limits
// show x 100 with two decimals fewer and a "%". OK with a value outside the limits shown beeps
// and asks again.
bool RunFixedValueDialog(ConstStr255Param name, Fixed minimum, Fixed maximum, Fixed& ioValue,
                         int digits, bool percent, LCommander* superCommander = nullptr);
// "Angle Input": a 16.16 angle in degrees as whole revolutions and degrees (`digits` decimals);
// any numbers are taken.
bool RunAngleValueDialog(ConstStr255Param name, Fixed& ioValue, int digits,
                         LCommander* superCommander = nullptr);
// "Point": a point parameter's value (percent of its frame) shown in pixels, percent of the
// layer source or of the composition; a typed coordinate beyond the parameter's limits is shown
// held to them with a beep, the value keeps what was typed. 'nilP' for a parameter without point
// attributes.
bool RunPointValueDialog(const Parameter& parameter, const DialogFrames& frames,
                         Point2D<float>& ioValue, LCommander* superCommander = nullptr);
// "Scale": scale factors (1.0 unscaled) shown in percent of the source first, with "Lock Aspect
// Ratio" kept in the parameter's attributes. OK outside the limit pairs beeps and answers false
// (the value and the lock written). 'nilP' without locked-pair attributes.
bool RunLockedPairValueDialog(Parameter& parameter, const DialogFrames& frames,
                              Point2D<float> minimum, Point2D<float> maximum,
                              Point2D<float>& ioValue, LCommander* superCommander = nullptr);
bool RunInOutFrameDialog(ConstStr255Param windowTitle, SInt32& ioStart, SInt32& ioEnd,
                         LCommander* superCommander = nullptr);
// "Frame Blending": the start frame shown, the end frame asked for (digits only, selected and
// holding the keyboard). OK stores the end frame.
bool RunFrameBlendDialog(SInt32 start, SInt32& ioEnd, LCommander* superCommander = nullptr);
// The Insert Frames dialog: how many frames ("Number of Frames:", 1 to 9999, digits only, selected
// and holding the keyboard); OK stores it. The Delete Frames dialog mirrors Frame Blending: the
// start frame shown, the end frame asked for.
bool RunInsertFramesDialog(SInt32& ioCount, LCommander* superCommander = nullptr);
bool RunDeleteFramesDialog(SInt32 start, SInt32& ioEnd, LCommander* superCommander = nullptr);

// "Frame Interpolation": the first, target and last frames and the first frame's percent. OK with
// a percent above 100 beeps and asks again; OK stores all four.
bool RunFrameInterpolateDialog(SInt32& ioFirst, SInt32& ioTarget, SInt32& ioLast, SInt32& ioPercent,
                               LCommander* superCommander = nullptr);
// The recorded strokes' wiggle amounts, each 0 to 1000 pixels ("Horizontal" first).
bool RunWiggleSettingsDialog(SInt32& ioHorizontal, SInt32& ioVertical,
                             LCommander* superCommander = nullptr);
// "Path Resize": how curves or trackers saved for a clip of another frame size are fitted, the
// message above the four choices (0 keep, 1 centre, 2 stretch, 3 scale keeping the ratio). OK
// (also Return and Escape) writes the choice; false, the choice kept, when closed otherwise.
bool RunPathResizeDialog(SInt32& ioChoice, ConstStr255Param message,
                         LCommander* superCommander = nullptr);
// "Preview options for Splines": Hi-con (1) or Mask Overlay (2), Motion Blur ('pmbl'). OK writes
// previewMode, motionBlur and confirmed; a null record throws LException 'nilP'.
bool RunRotosplinePreviewOptionsDialog(RotoRenderOptions* options,
                                       LCommander* superCommander = nullptr);
// "Render options for Splines": the destination (0 "New Clip", 1 "To Disk", 2 "To Alpha of
// Current Clip", radios 1 to 3) and Motion Blur ('Rmbl'). OK writes the destination (kept when no
// radio is on), ioMotionBlur, and in the record motionBlur, confirmed and the first flag and
// number cleared.
bool RunRotosplineRenderOptionsDialog(SInt32& ioDestination, RotoRenderOptions& options,
                                      bool& ioMotionBlur, LCommander* superCommander = nullptr);
// The revert question of a clip (app/project/BinItems.h): the name under "Revert to the last
// saved version of", the radio of `ioScope` on and holding the keyboard (any scope but all frames
// and the selection range is the current frame). Revert stores the radio on into `ioScope`.
bool RunRevertClipDialog(ConstStr255Param clipName, SInt16& ioScope,
                         LCommander* superCommander = nullptr);
// The plug-in message dialog ("PlugIn Dialog"): an effect plug-in's text in 'msgc' under the
// effect's name as the title, until OK. A message asked for while one is up is dropped.
void RunPlugInMessageDialog(ConstStr255Param effectName, ConstStr255Param text,
                            LCommander* superCommander = nullptr);
// The save dialog's question before existing files are replaced ("Replace existing files?"):
// true for "Replace", false for "Cancel" (the default button, also Return and Escape).
bool RunReplaceFilesDialog(LCommander* superCommander = nullptr);
// The save dialog's alert of a frame range it refuses: the message over one "OK".
void RunInvalidEntryAlert(ConstStr255Param message, LCommander* superCommander = nullptr);
// The two above, the AVI compressor dialog over the preferences' choice and the compression
// settings dialog lent up the chain of DialogSuperCommander(over) as a save job's questions, for
// whoever makes a job.
struct SaveDialogQuestions;
SaveDialogQuestions ProgramSaveQuestions(LCommander* over = nullptr);
