// The modal dialogs that make a clip or change its settings. Each runner makes the dialog from
// its view resource, fills the panels, runs the dialog handler's loop until OK (900) or Cancel
// (901) and answers whether it ended with OK. Settings change only on OK, as one undoable step;
// Cancel leaves the clip as it was.
#pragma once

#include "clip/Clip.h"
#include "platform/toolbox/MacTypes.h"

class LCommander;

constexpr ResID kNewClipDialogID = 24062;
constexpr ResID kClipSettingsDialogID = 24053;

// New Clip: on OK the panel makes the clip into `out`. Every failure from making the dialog to
// making the clip closes it and answers false, without a message.
bool RunNewClipDialog(ClipRef& out, LCommander* superCommander);

// Clip Settings: rate, aspect, field order and alpha of the clip. OK posts one "Clip Settings"
// step (even with nothing changed). A pane missing from the dialog throws -1, an empty reference
// at OK 'nilP'; both after the dialog is closed.
bool RunEditClipSettingsDialog(const ClipRef& ref, LCommander* superCommander);
