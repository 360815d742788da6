// The Composite dialog (view 5502): the frontmost clip composed over a clip frame or a colour
// under one of the composite modes, optionally through a clip's matte and with an opacity, with
// four live previews (source, matte, comp-against, result) rebuilt whenever a control changes.
#pragma once

#include "app/filmimage/FilmImageContext.h"
#include "imageops/composite/CompositeBlend.h"

class FilmClass;

// True on OK with the record filled from the controls and the clips the Matte and Comp Against
// pop-ups chose (each listing the open clips); false on Cancel. The record's values and the two
// clips are the dialog's starting values (a clip no longer open starts on the canvas's). 'nilP'
// when the canvas has no clip, LException -1 for a missing pane. The background is the context's
// second colour (white without one).
bool RunCompositeDialog(FilmClass& canvas, imageops::CompositeRecord& record, FilmClass*& matteView,
                        FilmClass*& compView, const FilmImageContext& context);
