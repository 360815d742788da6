// The Cineon export dialog a save as a Cineon sequence opens before its first frame: black and
// white references, soft clip and gamma of the log curve, or a plain scale of the codes.
#pragma once

#include "clip/CineonSettings.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

class LCommander;

enum : ResID { kCineonOutputDialogID = 27543, kCineonSetupDialogID = 27544 };

// OK stores the fields (a gamma of 0 as 1.00) and answers true; Cancel changes nothing. A missing
// pane throws LException -1. `superCommander` null: the application.
bool RunCineonOutputDialog(CineonSettings& settings, LCommander* superCommander = nullptr);

// The import set-up of a Cineon clip: offsets, references, gamma, or a plain scale of the codes,
// or a text lookup table; set-up files load and save. The preview reads `footage` into a port of
// the dialog's own (never a frame of the clip, which may hold unsaved paint). OK stores the
// fields, the mode and the table a load brought (a failed load: no table) and answers true;
// Cancel leaves `settings`, table included. A missing pane throws LException -1.
bool RunCineonSetupDialog(const FSSpec& footage, CineonSettings& settings,
                          LCommander* superCommander = nullptr);
