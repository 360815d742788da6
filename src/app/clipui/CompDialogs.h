// The composition's modal dialogs. Composite Settings fills its three panels from the composition,
// folds its Options and Motion Blur sections as they were left in this run (both folded at
// first, also after Cancel) and on OK writes the panels into the composition (motion blur,
// options, settings), which then broadcasts msg_CompSettingsChanged. Replace Layer offers the
// project's clips in bin order. Neither makes an undo step: their callers do.
#pragma once

#include "app/clipui/CompPanels.h"

#include "clip/Clip.h"
#include "platform/toolbox/MacTypes.h"

class CompGraph;
class LCommander;

constexpr ResID kCompSettingsDialogID = 24059;
constexpr ResID kCompSettingsPictureID = 23211;
constexpr ResID kReplaceLayerDialogID = 24076;
// How far the Composite Settings sections fold.
constexpr SInt16 kCompOptionsFold = 65;
constexpr SInt16 kMotionBlurFold = 100;

// What the Composite Settings dialog keeps for the rest of the run: its options and motion blur
// sections as they were left (both folded at first) and the shutter last applied. The
// application lends it, and the dialog finds it up its super commander's chain.
struct CompSettingsMemory {
  bool folded[2] = {true, true};  // options section, motion blur section
  MotionBlurShutter shutter;
};
// True on OK. Values the settings panel refuses are said (with ShowWarningBox) and the dialog
// stays open. A pane missing from the dialog throws -1 after the dialog is closed.
bool RunCompSettingsDialog(CompGraph& composition, LCommander* superCommander);

// True on OK with the chosen clip in `out`; false on Cancel with `out` empty. A composition
// without a project throws 'nilP'; OK with no clip to choose answers false.
bool RunChooseClipDialog(CompGraph& composition, ClipRef& out, LCommander* superCommander);
