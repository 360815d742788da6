// The Cineon export dialog a save as a Cineon sequence opens before its first frame: black and
// white references, soft clip and gamma of the log curve, or a plain scale of the codes.
#pragma once

#include "clip/CineonSettings.h"
#include "platform/toolbox/MacTypes.h"

class LCommander;

enum : ResID { kCineonOutputDialogID = 27543 };

// OK stores the fields (a gamma of 0 as 1.00) and answers true; Cancel changes nothing. A missing
// pane throws LException -1. `superCommander` null: the application.
bool RunCineonOutputDialog(CineonSettings& settings, LCommander* superCommander = nullptr);
