// The compression settings of a movie: the compressor, its qualities and the rate. Our own small
// dialog stands behind the movie layer's standard compression component (StdCompression.h);
// RunCompressionSettingsDialog drives that component as QuickTime's is driven. It serves the save
// dialog's "Settings..." (which edits the clip's settings for the save) and the preferences'.
#pragma once

#include "clip/QTSettings.h"
#include "media/Exporters.h"
#include "platform/movie/StdCompression.h"

class LCommander;
class LWindow;

enum : ResID { kCompressionSettingsDialogID = 5603 };

// The dialog the component shows: OK stores the choices and answers true; Cancel leaves them.
// `superCommander` null: the application.
bool RunStandardCompressionDialog(SCSpatialSettings& spatial, SCTemporalSettings& temporal,
                                  LCommander* superCommander = nullptr);
// Registers the component with the dialog above (the program does at start).
void InstallStandardCompressionDialog();

// The record is changed only when the user confirms (then true); without the component it
// returns at once. `flag`: the preferences pass 1; it changes nothing here.
bool RunCompressionSettingsDialog(QTSettings& settings, SInt16 flag = 0);
// The same on the compression a save is written with.
bool RunCompressionSettingsDialog(ExportCompression& compression);

// Puts the window in front of every window of the program, the system's dialogs among them, and
// activates it (nothing without a screen).
void RaiseAboveSystemDialogs(LWindow& window);
