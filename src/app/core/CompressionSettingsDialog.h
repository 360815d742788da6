// The compression settings dialog of the save dialog's "Settings...": the compressor and its
// quality for a movie. OK stores the choices and answers true; Cancel leaves them.
#pragma once

#include "media/Exporters.h"

class LCommander;

enum : ResID { kCompressionSettingsDialogID = 5602 };

// `superCommander` null: the application.
bool RunCompressionSettingsDialog(ExportCompression& settings,
                                  LCommander* superCommander = nullptr);
