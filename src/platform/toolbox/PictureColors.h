// Which colours and pixel depth a picture draws with, found by drawing it through bottleneck
// procedures that record colours and draw nothing: what a reader needs to choose the depth and
// colour table of the port it then draws the picture into.
#pragma once

#include "platform/toolbox/QuickDraw.h"

// Draws `picture` into its own frame on the current port with the collecting procedures (the
// port's pixels are untouched) and returns a new colour table the caller disposes
// (DisposeCTable): white and black first, then every other colour the picture's text, lines,
// shapes and indexed pixel maps use, each once. `depth` gets the largest pixel size of a pixel map
// drawn (1 when none), `direct` 1 when a direct-colour pixel map was drawn (its colours are not
// added). Null when memory ran out while the table grew.
CTabHandle CollectPictureColors(PicHandle picture, SInt16* depth, SInt16* direct);
