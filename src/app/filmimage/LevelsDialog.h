// The Levels dialog (view 6005): the channel popup ("RGB", "Red", "Green", "Blue", "Matte"), the
// histogram of the channel, its thumbs and fields, and Preview, which shows on the canvas what OK
// would make of the frame (every changed channel) while the dialog is open; Load... and Save...
// read and write the five channels in a levels file, Auto puts the channel back to the identity.
#pragma once

#include "app/filmimage/FilmImageContext.h"
#include "imageops/adjust/LevelsFiles.h"

class FilmClass;

// Channel 0 is always applied as shown; another channel once it was edited or loaded. True on OK
// with settings and changed set; the frame itself is never changed here.
bool RunLevelsDialog(FilmClass& canvas, colour::LevelsSettings (&settings)[5], bool (&changed)[5],
                     const FilmImageContext& context);
