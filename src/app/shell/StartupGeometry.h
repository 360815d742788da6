// The start-up measures of the frame window and the user-interface font, as pure functions of
// what the screen reports, so that they are checked without a screen.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

// A rectangle in Windows' order and meaning: right and bottom are outside.
struct ScreenRect {
  SInt32 left, top, right, bottom;
  bool operator==(const ScreenRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct FramePlacement {
  SInt32 left, top, width, height;
  bool operator==(const FramePlacement& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

// Windows' rectangle subtraction: `from` less `cut` only where `cut` covers a whole edge of it
// (the rest is still one rectangle); otherwise `from` unchanged. A cut that covers all of `from`
// leaves the empty rectangle.
ScreenRect SubtractScreenRect(const ScreenRect& from, const ScreenRect& cut);

// The frame window's first place: the primary screen, less the task bar when there is one,
// inset by 5 pixels on every side. A task bar that would leave nothing is ignored.
FramePlacement InitialFramePlacement(SInt32 screenWidth, SInt32 screenHeight,
                                     const ScreenRect* taskBar);

// The frame's saved place as it comes back: where it was while its caption can still be reached
// on one of the work areas (the middle of its caption bar `caption` pixels high inside one, and at
// least 64 pixels of it, or all of a narrower frame); otherwise, on a screen that went or moved,
// in the work area nearest to it, made no larger than that area and moved inside it. No work area
// leaves the place as it is.
FramePlacement KeepFrameOnScreen(const FramePlacement& saved,
                                 const std::vector<ScreenRect>& workAreas, SInt32 caption);

// A palette's place: moved, never resized, into the work area (right and bottom edges first, then
// left and top) with its top no higher than `topLimit`, the bottom of the frame's menu bar, so that
// it hides no menu; a palette larger than the area keeps its caption, and so its close box, on it.
ScreenRect PlacePaletteInWorkArea(const ScreenRect& palette, const ScreenRect& workArea,
                                  SInt32 topLimit);

// The palettes' first places: each in turn, from its wanted place (its size there), goes to the
// spot nearest that place that lies in the area (below `topLimit`) and clear of the ones placed
// before it by at least `gap`; the spots tried are its own place and places beside, above and below
// those already placed and against the area's edges. Where no such spot is left it takes the one it
// overlaps least.
std::vector<ScreenRect> ArrangePalettesApart(const std::vector<ScreenRect>& wanted,
                                             const ScreenRect& workArea, SInt32 topLimit,
                                             SInt32 gap);
// A new window's place clear of the palettes over its caption (the `caption` pixels below its top):
// moved right past each, `gap` pixels beyond it, while it stays inside `area`; where it was when
// it would leave the area.
ScreenRect PlaceCaptionClear(const ScreenRect& window, SInt32 caption,
                             const std::vector<ScreenRect>& palettes, const ScreenRect& area,
                             SInt32 gap);
// Whether two rectangles share any pixel.
bool ScreenRectsOverlap(const ScreenRect& a, const ScreenRect& b);

constexpr SInt32 kLargeFontsDpi = 100;
// The character height of the user-interface font for a screen of `dpi` logical pixels per inch
// (negative, as CreateFont takes a character height), or 0 when the screen takes no font of its
// own (below 100 dpi).
SInt32 UIFontHeightForDpi(SInt32 dpi);
