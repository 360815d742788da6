// The rotosplines family in the program: the context its palette is handed (the application as
// the dialogs' super commander, the film image family's runs of Stroke, Fill, Render and the burn
// over a clip's frames, the tracking family's context).
#pragma once

#include "app/rotosplines/RotosplineContext.h"

RotosplineContext ProgramRotosplineContext();
