// The marching ants: the animated dashed outline of a paint canvas's selection, held either as an
// 8-bit mask or as a region. Each kind fills its outline with its own program-wide 8 x 8 stripe
// pattern and, at most once every kMarchTicks, rotates that pattern's rows down by one; the moving
// stripes make the dashes march, and every outline of a kind carries on where the last one
// stopped.
//
// The caller keeps one next-redraw tick per outline and passes it by reference: a call before that
// tick costs one tick-count read and draws nothing.
#pragma once

#include "graphics/GraphicPort.h"
#include "platform/toolbox/QuickDraw.h"

constexpr UInt32 kMarchTicks = 3;

// Diagonal stripes five pixels wide with gaps of three.
extern Pattern sMaskOutlinePattern;
// Diagonal stripes two pixels wide.
extern Pattern sRegionOutlinePattern;
// The patterns' phases at program start (for a test that needs a known phase).
extern const Pattern kMaskOutlineStart;
extern const Pattern kRegionOutlineStart;

// The last row becomes the first, every other row moves one down.
void RotateOutlinePattern(Pattern& pattern);

// Mask pixels of 128 or less are inside (the canvas's masks: 0 fully selected, 255 not).
// The outline of the mask, each edge between inside and outside a one-pixel line at the zoomed
// scale, filled with sMaskOutlinePattern (pattern copy in the port's colours) into the current
// port, cut to the mask's rectangle placed at the view origin. The view origin is where image
// pixel (0, 0) lies in the current port, the mask offset where mask pixel (0, 0) lies in image
// pixels. Due (the tick count has reached nextTick): draws, sets nextTick 3 ticks on and rotates
// the pattern. Throws 'nilP' when its offscreen or regions cannot be made, the pattern then
// unrotated.
void DrawMaskOutline(const GrPortPtr& mask, UInt32& nextTick, SInt32 originH, SInt32 originV,
                     float zoom, SInt32 offsetH, SInt32 offsetV);
// The same outline in the given pattern, whatever the tick.
void FillMaskOutline(const GrPortPtr& mask, const Pattern& pattern, SInt32 originH, SInt32 originV,
                     float zoom, SInt32 offsetH, SInt32 offsetV);
// The pattern the last step drew with (the one before the rotation that followed it): what a
// redraw of the view shows between two steps of the march.
Pattern LastMaskOutlinePattern();

// Due: sets nextTick 3 ticks on, frames the region with a 1 x 1 pen of sRegionOutlinePattern in
// the current port and rotates the pattern. The pen is left normal with that pattern.
void DrawRegionOutline(RgnHandle region, UInt32& nextTick);
