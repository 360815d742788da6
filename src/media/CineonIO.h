// Saving as a Cineon sequence ('SDPX'): every frame into the file the save driver names for it,
// with the export settings chosen once at Begin. Those start from the defaults with the clip's
// own gamma and scale-only choice, and go through the export dialog when one is installed.
#pragma once

#include <functional>
#include <memory>

#include "media/Cineon.h"
#include "media/Exporters.h"

// The "Cineon Settings" dialog: edits the settings and answers true for OK. None is installed
// without a user interface: the export then writes with the settings as they start.
using CineonOutputDialog = std::function<bool(CineonSettings&)>;
void SetCineonOutputDialog(CineonOutputDialog dialog);

std::unique_ptr<IOClass> MakeCineonExporter(const IOType& row, SInt32 saveKind,
                                            const FSSpec& target, SInt32 channelMode,
                                            const ClipRef& clip, const Rect& outputRect);
