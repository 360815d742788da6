/*
 * Checks how a dragged rectangle is pulled to other windows and to the edges of the work area.
 * SnapToWindow and SnapToWorkArea don't move anything themselves: they record the best offset
 * found so far in a SnapOffset, which ApplySnap then applies to the rectangle. One SnapOffset can
 * gather several windows, so it has to start fresh for each drag position.
 */
#include <gtest/gtest.h>

#include "platform/toolbox/DragSnap.h"

namespace {

SnapRect At(SInt32 left, SInt32 top, SInt32 width, SInt32 height) {
  return SnapRect{left, top, left + width, top + height};
}

TEST(SnapToWindow, EdgesSnapWithAOnePixelGapAndThenAlign) {
  const SnapRect other = At(100, 100, 50, 80);  // right 150, bottom 180
  struct Case {
    const char* what;
    SnapRect dragged;
    SInt32 left, top;  // after the snap
  };
  // The reach is measured to the snapped place, not to the edge: beside right edge 150 that place
  // is 151, so a left of 155 is 4 away and snaps, while 159 is 8 away and stays.
  const Case cases[] = {
      {"left edge 5 right of the other's right, top 3 below its top", At(155, 103, 40, 40), 151,
       100},
      {"left edge 5 right, tops 20 apart: only x snaps", At(155, 120, 40, 40), 151, 120},
      {"bottoms 2 apart align instead of tops", At(152, 142, 40, 40), 151, 140},
      {"right edge 4 left of the other's left", At(55, 130, 40, 40), 59, 130},
      {"top 6 below the other's bottom, lefts 1 apart", At(101, 186, 40, 40), 100, 181},
      {"bottom 3 above the other's top, rights 2 apart", At(112, 57, 40, 40), 110, 59},
      {"an offset of 8 is out of reach", At(159, 100, 40, 40), 159, 100},
      {"beside but far below: no vertical overlap", At(155, 300, 40, 40), 155, 300},
  };
  for (const Case& c : cases) {
    SnapOffset s;
    SnapToWindow(c.dragged, other, s);
    SnapRect r = ApplySnap(c.dragged, s);
    EXPECT_EQ(r.left, c.left) << c.what;
    EXPECT_EQ(r.top, c.top) << c.what;
    EXPECT_EQ(r.right - r.left, 40) << c.what;
  }
}

TEST(SnapToWindow, TheNearerOfTwoWindowsWins) {
  SnapOffset s;
  SnapRect w = At(155, 300, 40, 40);
  SnapToWindow(w, At(100, 300, 50, 40), s);  // its right edge 150: offset 4
  SnapToWindow(w, At(100, 300, 53, 40), s);  // right edge 153: offset 1, nearer
  // The offset is the dragged place less the target, 155 - 154 = 1, so it is positive for a move
  // to the left.
  EXPECT_EQ(s.x, 1);
  SnapToWindow(w, At(100, 300, 51, 40), s);  // offset 3: not nearer, ignored
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.bestX, 1);
}

TEST(SnapToWorkArea, LandsUpToTwoPixelsInsideTheArea) {
  const SnapRect area = At(0, 0, 1024, 740);
  struct Case {
    const char* what;
    SnapRect area, dragged;
    SInt32 left, top;
  };
  // Distances count to the inset line here as well: from 14 to 2 is 12, already out of reach. The
  // inset shrinks when there is no room for 2 on both sides: 2 spare pixels leave 1 each, none
  // leaves 0.
  const Case cases[] = {
      {"within 12 of the left edge", area, At(9, 300, 100, 100), 2, 300},
      {"outside to the left", area, At(-7, 300, 100, 100), 2, 300},
      {"13 away stays", area, At(14, 300, 100, 100), 14, 300},
      {"near the bottom", area, At(400, 635, 100, 100), 400, 638},
      {"near the right", area, At(930, 300, 100, 100), 922, 300},
      {"almost as wide as the area: inset 1", At(0, 0, 202, 740), At(6, 300, 200, 100), 1, 300},
      {"as wide as the area: inset 0", At(0, 0, 200, 740), At(5, 300, 200, 100), 0, 300},
  };
  for (const Case& c : cases) {
    SnapOffset s;
    SnapToWorkArea(c.dragged, c.area, s);
    SnapRect r = ApplySnap(c.dragged, s);
    EXPECT_EQ(r.left, c.left) << c.what;
    EXPECT_EQ(r.top, c.top) << c.what;
  }
}

}  // namespace
