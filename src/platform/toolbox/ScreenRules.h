// The rules of the screen queries and the program's palette that need no Windows, so that host
// tests pin them: the user-interface font for a screen's dots per inch, the 5-5-5 screen format,
// the reading of a Toolbox palette resource and the layout of the logical palette around the
// system's reserved colours.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/toolbox/MacTypes.h"

// Below 100 dpi the Toolbox system font (-1) at 12; otherwise the given number of "MS Sans Serif"
// at 576 / dpi (integer division).
void UIFontForDpi(int dpi, SInt16 msSansSerifNumber, SInt16* fontNumber, SInt16* fontSize);

// A 16-bit screen whose pixel format descriptor has 15 colour bits is 5-5-5 even when the Toolbox
// reports 'L565'.
OSType AdjustScreenFormat(OSType toolboxFormat, int redGreenBlueBits);

// One logical-palette entry, as PALETTEENTRY holds it.
struct PaletteColor {
  UInt8 red = 0, green = 0, blue = 0, flags = 0;
};
constexpr UInt8 kPaletteNoCollapse = 0x04;  // PC_NOCOLLAPSE

// The colours of a 'pltt' resource (big-endian: 16-byte header with the entry count, then 16 bytes
// per entry starting with its red, green and blue). False when the bytes cannot hold what the
// count says; the output is then empty.
bool ReadPaletteResource(const UInt8* bytes, size_t size, std::vector<RGBColor>* colors);

// The logical palette of the program: n = resource colours + reserved, at most 256; the first
// reserved / 2 and the last reserved / 2 entries are the system palette's own (systemPalette holds
// its 256 entries), the resource colours fill the middle (high byte of each channel, no collapse),
// at most n - reserved of them.
std::vector<PaletteColor> LayoutAppPalette(const std::vector<RGBColor>& resourceColors,
                                           int reserved,
                                           const std::vector<PaletteColor>& systemPalette);

// Where the "PopMenu" control's popup opens. The estimated height of its items with a font of
// text height h: plain x (h + 2) + separators x ((2h / 5 rounded down to even) + 1) + 2.
int PopMenuEstimatedHeight(int plainItems, int separators, int textHeight);
// The top of a popup that opens upwards: the control's top, up by the selection's position times
// the menu-item height and down by (menu-item height / 2 + 2) per separator before it (no move for
// selection 0), less the estimated height and one more pixel.
int PopMenuUpwardTop(int controlTop, int selected, int separatorsBeforeSelected, int menuItemHeight,
                     int estimatedHeight);

struct GDevice;
// The active display device whose rectangle shares the largest area with r; the first device of
// the list when none meets it.
GDevice** DominantDevice(const Rect& r);
