// The Difference Matte dialog (view 20000): the clean plate among the open clip views, the three
// thresholds and the softness (each a slider and a field that follow each other), RGB or HSV, and
// a preview of the current frame's matte, the foreground frame or the plate's frame. The arrow
// keys step both clips; Load... and Save... read and write the settings files ('Diff').
#pragma once

#include <vector>

#include "app/filmimage/FilmImageContext.h"
#include "imageops/mattes/DifferenceMatte.h"
#include "platform/toolbox/MacTypes.h"

class FilmClass;

// The views a clean plate is chosen from, in the order of the program's view list (the
// frontmost last): every open clip or composition view that has a clip, the canvas included.
std::vector<FilmClass*> DifferencePlateViews();
// A plate's frame by number: a clip view's own frame; a composition view's frame rendered at that
// frame's time. Empty when it has none.
imageops::PlateFrames DifferencePlateFrames(FilmClass& plate);

// True on OK with the plate (a 1-based index into DifferencePlateViews), the thresholds, the
// colour space (0 RGB, 1 HSV) and the softness written back; false on Cancel. 'nilP' when the
// canvas has no clip, LException -1 for a missing pane; a settings file that fails to read
// throws with its error and ends the dialog.
bool RunDifferenceMatteDialog(FilmClass& canvas, SInt32& plateIndex, UInt16 (&thresholds)[3],
                              SInt32& colourSpace, SInt32& softness,
                              const FilmImageContext& context);
