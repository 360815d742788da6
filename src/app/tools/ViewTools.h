// The view tools' clicks on the canvas: the magnifier and the hand. Both change only what the
// canvas shows, never the frame, so neither makes an undo step.
//
//   magnifier  a click zooms in by 2 (Alt: out by 2) and centres the clicked pixel; a drag of
//              more than 15 ticks over a box more than 9 view pixels each way zooms so that the
//              box fills the canvas, about its centre. The window keeps its size.
//   hand       the image follows the pointer while the button is down (the scroll position moves
//              by the pointer's moves, within the scroll range); a viewer region's outline is
//              hidden meanwhile.
#pragma once

#include "platform/toolbox/MacTypes.h"

class FilmClass;
class ClipView;
struct SMouseDownEvent;

// Zooms the view by `factor` (snapped to the powers of two, 0.125 to 16) and scrolls so that the
// image pixel lies at the canvas's centre, as far as the scroll range allows. False (and nothing
// changed) when the zoom is at its limit already.
bool ZoomAboutPixel(ClipView& view, float factor, Point pixel, bool snap = true);

// The zoom that fits the image rectangle `box` into the canvas: the smaller of the frame's width
// and height over the box's zoomed width and height.
float BoxFitFactor(const ClipView& view, const Rect& box);

void MagnifyClick(FilmClass& canvas, const SMouseDownEvent& event, bool alt);
void GrabClick(FilmClass& canvas, const SMouseDownEvent& event);
