/*
 * Works out window and palette places by plain rectangle arithmetic, with no system call and no
 * state kept between calls. InitialFramePlacement takes the task bar off the screen through
 * SubtractScreenRect, while KeepFrameOnScreen tests a saved place against the work areas.
 * ArrangePalettesApart starts each palette from PlacePaletteInWorkArea and then searches for a
 * free spot. Right and bottom are outside a rectangle throughout, so a width is a plain
 * difference.
 */
#include "app/shell/StartupGeometry.h"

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
    // The second test asks that the bar reach into the rectangle: one that ends at or above its
    // top cuts nothing. A 1024 x 768 screen with a bar from 740 to 768 takes the other branch, and
    // its bottom becomes 740.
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
  // The inset counts twice in the size, once for each side: an area of 1024 x 740 gives a frame at
  // 5, 5 of 1014 x 730.
  return FramePlacement{area.left + kFrameInset, area.top + kFrameInset,
                        area.right - area.left - 2 * kFrameInset,
                        area.bottom - area.top - 2 * kFrameInset};
}

FramePlacement KeepFrameOnScreen(const FramePlacement& saved,
                                 const std::vector<ScreenRect>& workAreas, SInt32 caption) {
  // In 64 bits: a width read from a file may be anything up to the 32-bit limit.
  const SInt64 right = SInt64(saved.left) + saved.width, bottom = SInt64(saved.top) + saved.height;
  const SInt64 grip = std::min<SInt64>(saved.width, 64);
  const SInt64 middle = SInt64(saved.top) + caption / 2;
  for (const ScreenRect& area : workAreas) {
    // Negative when the frame lies wholly beside the area.
    const SInt64 across = std::min<SInt64>(right, area.right) - std::max(saved.left, area.left);
    if (middle >= area.top && middle < area.bottom && across >= grip) return saved;
  }
  // The nearest area: the least sum of the gaps between it and the frame across and down.
  const ScreenRect* nearest = nullptr;
  SInt64 best = 0;
  for (const ScreenRect& area : workAreas) {
    // At most one of the two differences is positive, and 0 stands where the spans meet: a frame
    // starting at 2000 beside an area ending at 1920 has a gap of 80. The strict comparison below
    // keeps the first area on a tie.
    const SInt64 gapX = std::max<SInt64>({0, area.left - right, SInt64(saved.left) - area.right});
    const SInt64 gapY = std::max<SInt64>({0, area.top - bottom, SInt64(saved.top) - area.bottom});
    if (nearest == nullptr || gapX + gapY < best) {
      nearest = &area;
      best = gapX + gapY;
    }
  }
  if (nearest == nullptr) return saved;
  const ScreenRect& area = *nearest;
  // The size is cut before the position is clamped, because std::clamp needs its lower bound not
  // above its upper one. A frame 800 wide at 2000 then lands at 1120 in an area from 0 to 1920.
  const SInt32 width = std::min(saved.width, area.right - area.left);
  const SInt32 height = std::min(saved.height, area.bottom - area.top);
  const SInt32 left = std::clamp(saved.left, area.left, area.right - width);
  const SInt32 top = std::clamp(saved.top, area.top, area.bottom - height);
  return FramePlacement{left, top, width, height};
}

SInt32 UIFontHeightForDpi(SInt32 dpi) {
  // Also keeps a zero dpi away from the division.
  if (dpi < kLargeFontsDpi) return 0;
  // At 120 dpi -11.4 becomes -11, at 144 dpi -9.5 becomes -9.
  return -1368 / dpi;  // C++ division truncates toward zero, as the rule wants
}

ScreenRect PlacePaletteInWorkArea(const ScreenRect& palette, const ScreenRect& workArea,
                                  SInt32 topLimit) {
  const SInt32 width = palette.right - palette.left, height = palette.bottom - palette.top;
  const SInt32 top = std::max(workArea.top, topLimit);
  SInt32 left = std::min(palette.left, workArea.right - width);
  left = std::max(left, workArea.left);
  // The order decides which edge wins when both cannot be kept. A palette 300 high wanted at 700,
  // with the area's bottom at 768 and `topLimit` 500, is first raised to 468 and then lowered to
  // 500, so its lower end hangs out and its caption stays visible.
  SInt32 y = std::min(palette.top, workArea.bottom - height);
  y = std::max(y, top);
  return ScreenRect{left, y, left + width, y + height};
}

ScreenRect PlaceCaptionClear(const ScreenRect& window, SInt32 caption,
                             const std::vector<ScreenRect>& palettes, const ScreenRect& area,
                             SInt32 gap) {
  ScreenRect r = window;
  // Each palette is passed at most once: a move only goes right.
  for (size_t moves = 0; moves <= palettes.size(); ++moves) {
    // Built anew on each turn from the moved rectangle; only the caption has to be clear, the rest
    // of the window may lie under a palette.
    const ScreenRect strip{r.left, r.top, r.right, r.top + caption};
    const auto over = std::find_if(palettes.begin(), palettes.end(), [&](const ScreenRect& p) {
      return ScreenRectsOverlap(p, strip);
    });
    if (over == palettes.end()) return r;
    // With the window at 100, a palette ending at 250 and a gap of 8, the shift is 158 and the
    // window starts at 258.
    const SInt32 shift = over->right + gap - r.left;
    r.left += shift;
    r.right += shift;
    if (r.right > area.right) return window;
  }
  return window;
}

bool ScreenRectsOverlap(const ScreenRect& a, const ScreenRect& b) {
  // Strict comparisons: spans 0 to 10 and 10 to 20 only touch and do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::vector<ScreenRect> ArrangePalettesApart(const std::vector<ScreenRect>& wanted,
                                             const ScreenRect& workArea, SInt32 topLimit,
                                             SInt32 gap) {
  std::vector<ScreenRect> placed;
  const SInt32 areaTop = std::max(workArea.top, topLimit);
  for (const ScreenRect& want : wanted) {
    const ScreenRect start = PlacePaletteInWorkArea(want, workArea, topLimit);
    const SInt32 w = start.right - start.left, h = start.bottom - start.top;
    // Candidate left and top edges, later tried in every pairing. Two palettes already placed give
    // 11 by 9, so 99 spots.
    std::vector<SInt32> xs{start.left, workArea.left, workArea.right - w},
        ys{start.top, areaTop, workArea.bottom - h};
    for (const ScreenRect& p : placed) {
      xs.insert(xs.end(), {p.left, p.right - w, p.left - w - gap, p.right + gap});
      ys.insert(ys.end(), {p.top, p.bottom + gap, p.top - h - gap});
    }
    // Overlap counted with the gap around each placed palette, so that neighbours keep it.
    auto overlap = [&](const ScreenRect& r) {
      // Summed in 64 bits, since the product of two 32-bit sides can exceed 32 bits.
      long long area = 0;
      for (const ScreenRect& p : placed) {
        const SInt32 l = std::max(r.left, p.left - gap), rt = std::min(r.right, p.right + gap);
        const SInt32 t = std::max(r.top, p.top - gap), b = std::min(r.bottom, p.bottom + gap);
        if (l < rt && t < b) area += (long long)(rt - l) * (b - t);
      }
      return area;
    };
    // The starting place is the first best without the area test below, so a palette too large for
    // the area still gets a place.
    ScreenRect best = start;
    long long bestOverlap = overlap(start), bestDistance = 0;
    for (SInt32 x : xs)
      for (SInt32 y : ys) {
        const ScreenRect r{x, y, x + w, y + h};
        if (x < workArea.left || r.right > workArea.right || y < areaTop ||
            r.bottom > workArea.bottom)
          continue;
        const long long dx = x - start.left, dy = y - start.top;
        const long long distance = dx * dx + dy * dy, o = overlap(r);
        // Less overlap comes first and distance only breaks ties. Squared distances order the same
        // as real ones: 30 across and 40 down (2500) beats 60 across (3600). A start without
        // overlap has distance 0 and is never replaced.
        if (o < bestOverlap || (o == bestOverlap && distance < bestDistance)) {
          best = r;
          bestOverlap = o;
          bestDistance = distance;
        }
      }
    // Results keep the order of `wanted`, and earlier palettes do not move for later ones.
    placed.push_back(best);
  }
  return placed;
}
