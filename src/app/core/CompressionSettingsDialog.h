// The compression settings dialog of the save dialog's "Settings...": the compressor and its
// quality for a movie. OK stores the choices and answers true; Cancel leaves them.
#pragma once

#include "media/Exporters.h"

class LCommander;
class LWindow;

enum : ResID { kCompressionSettingsDialogID = 5603 };

// `superCommander` null: the application.
bool RunCompressionSettingsDialog(ExportCompression& settings,
                                  LCommander* superCommander = nullptr);

// Puts the window in front of every window of the program, the system's dialogs among them, and
// activates it (nothing without a screen).
void RaiseAboveSystemDialogs(LWindow& window);
