// The Blur White / Blur Black dialog (view 21016).
#pragma once

#include "app/filmimage/FilmImageContext.h"

class FilmClass;

// White chooses the title and the preview's operation. Both values are held to 0..50 as read;
// true on OK with them stored.
bool RunBlurMatteDialog(bool white, FilmClass& canvas, SInt32& tolerance, SInt32& radius,
                        const FilmImageContext& context);
