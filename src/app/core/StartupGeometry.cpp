#include "app/core/StartupGeometry.h"

#include <algorithm>

namespace {

constexpr SInt32 kFrameInset = 5;

}  // namespace

ScreenRect SubtractScreenRect(const ScreenRect& from, const ScreenRect& cut) {
  // Covers the whole span across an edge pair when it reaches both sides.
  const bool spansWidth = cut.left <= from.left && cut.right >= from.right;
  const bool spansHeight = cut.top <= from.top && cut.bottom >= from.bottom;
  ScreenRect r = from;
  if (spansWidth && spansHeight) return ScreenRect{0, 0, 0, 0};  // nothing is left
  if (spansWidth) {
    if (cut.top <= from.top && cut.bottom > from.top) {
      r.top = cut.bottom;  // a bar along the top edge
    } else if (cut.bottom >= from.bottom && cut.top < from.bottom) {
      r.bottom = cut.top;  // along the bottom edge
    }
  } else if (spansHeight) {
    if (cut.left <= from.left && cut.right > from.left) {
      r.left = cut.right;
    } else if (cut.right >= from.right && cut.left < from.right) {
      r.right = cut.left;
    }
  }
  return r;
}

FramePlacement InitialFramePlacement(SInt32 screenWidth, SInt32 screenHeight,
                                     const ScreenRect* taskBar) {
  ScreenRect area{0, 0, screenWidth, screenHeight};
  if (taskBar != nullptr) {
    const ScreenRect rest = SubtractScreenRect(area, *taskBar);
    // A bar that hides the whole screen is no bar to keep clear of.
    if (rest.right > rest.left && rest.bottom > rest.top) area = rest;
  }
  return FramePlacement{area.left + kFrameInset, area.top + kFrameInset,
                        area.right - area.left - 2 * kFrameInset,
                        area.bottom - area.top - 2 * kFrameInset};
}

SInt32 UIFontHeightForDpi(SInt32 dpi) {
  if (dpi < kLargeFontsDpi) return 0;
  return -1368 / dpi;  // C++ division truncates toward zero, as the rule wants
}

ScreenRect PlacePaletteInWorkArea(const ScreenRect& palette, const ScreenRect& workArea,
                                  SInt32 topLimit) {
  const SInt32 width = palette.right - palette.left, height = palette.bottom - palette.top;
  const SInt32 top = std::max(workArea.top, topLimit);
  SInt32 left = std::min(palette.left, workArea.right - width);
  left = std::max(left, workArea.left);
  SInt32 y = std::min(palette.top, workArea.bottom - height);
  y = std::max(y, top);
  return ScreenRect{left, y, left + width, y + height};
}
