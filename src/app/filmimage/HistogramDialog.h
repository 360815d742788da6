// The Histogram dialog (view 6004).
#pragma once

#include "app/filmimage/FilmImageContext.h"

class FilmClass;

// On the canvas's current frame: the statistics and bars of the channel chosen in its popup, the
// readout under the pointer; it changes nothing. LException 'nilP' without a frame port, -1 when a
// pane is missing from the view. The picture shows as the context says.
void RunHistogramDialog(FilmClass& canvas, const FilmImageContext& context);
