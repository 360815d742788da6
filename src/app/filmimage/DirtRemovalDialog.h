// The Remove Dirt dialog (view 5504).
#pragma once

#include "app/filmimage/FilmImageContext.h"
#include "imageops/filters/DirtRemoval.h"

class FilmClass;

// Tolerance 0..100, radius 0..30 and the dirt colour's components 0..255, written back as read
// (so Cancel keeps what was typed); the method, which opens on Blend, set on OK. The preview
// repairs a copy of the current frame. The colour is typed, chosen in the colour picker from its
// swatch, or taken by the eyedropper button: the next press anywhere on the screen, followed while
// held, gives the pixel under the pointer.
bool RunDirtRemovalDialog(FilmClass& canvas, SInt32& tolerance, SInt32& radius,
                          imageops::DirtColour& colour, bool& previous,
                          const FilmImageContext& context);
