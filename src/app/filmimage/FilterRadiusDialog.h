// The filter radius dialog (view 4017) of the blur, Gaussian, sharpen and rank filters.
#pragma once

#include "app/filmimage/FilmImageContext.h"
#include "imageops/filters/FilterDialogModel.h"

class FilmClass;

// True on OK with the record holding what was accepted. LException -1 when a pane is missing from
// the view.
bool RunFilterRadiusDialog(ResID viewID, imageops::FilterDialogRecord& record, FilmClass& canvas,
                           const FilmImageContext& context);
