/*
 * Checks the polygon and oval selection masks pixel by pixel, first against small hand-drawn
 * pictures and then against random shapes. Rows turns a mask into text and Joined makes one string
 * of it, so a failed comparison prints both masks as pictures. The sweep instead compares raw mask
 * bytes with InsidePolygon and InsideOval, which decide each pixel from its centre alone. Points
 * are written v before h, and rectangles top, left, bottom, right.
 */
#include "paint/select/SelectionShapes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/StLockPxls.h"
#include "paint/select/CanvasSelection.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

// The mask as rows of '#' (selected, 0) and '.' (outside, 255); any other value as '?'.
std::vector<std::string> Rows(const GrPortPtr& mask) {
  StLockPxls lock(mask, kLockRead, kLockWait);
  const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  std::vector<std::string> rows;
  for (SInt32 v = 0; v < mask->GetHeight(); ++v) {
    std::string row;
    for (SInt32 h = 0; h < mask->GetWidth(); ++h) {
      // Rows are stepped by GetRowBytes, not by the width, so bytes that pad a row are not read as
      // pixels.
      const UInt8 value = base[v * mask->GetRowBytes() + h];
      row += value == 0 ? '#' : value == 255 ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string s;
  // The newline goes before each row, so the first row starts on its own line in a failure message
  // and the columns line up.
  for (const std::string& r : rows) s += "\n" + r;
  return s;
}

// The plain rule, one pixel centre at a time: the edges crossing the centre's row to its right
// counted in double precision (exact here: every crossing is a fraction of small integers).
bool InsidePolygon(const std::vector<Point>& p, double x, double y) {
  if (p.size() < 3) return false;
  bool inside = false;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point a = p[i], c = p[(i + 1) % p.size()];
    // An edge counts only when its ends lie on different sides of y. This also skips horizontal
    // edges, so the division below never has a zero divisor.
    if ((a.v > y) == (c.v > y)) continue;
    const double cross = a.h + (y - a.v) * double(c.h - a.h) / double(c.v - a.v);
    // Strictly greater: a centre exactly on a right edge is outside, one on a left edge inside. In
    // the triangle below, row 1 meets the diagonal at 1.5, so centre 0.5 is in and 1.5 is out.
    if (cross > x) inside = !inside;
  }
  return inside;
}

bool InsideOval(const Rect& r, double x, double y) {
  const double w = r.right - r.left, h = r.bottom - r.top;
  // Needed because the test below squares w and h, which would let a rectangle with negative sides
  // pass as a real oval.
  if (w <= 0 || h <= 0) return false;
  // Twice the distance from the oval's centre, which keeps the values whole numbers for pixel
  // centres.
  const double dx = 2 * x - r.left - r.right, dy = 2 * y - r.top - r.bottom;
  // The ellipse equation multiplied out, so nothing is divided or rounded. For the 6 x 6 circle,
  // centre (0.5, 0.5) gives 900 + 900 > 1296, outside; (1.5, 0.5) gives 324 + 900 = 1224, inside.
  return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

class SelectionShapesTest : public PortTest {};

TEST_F(SelectionShapesTest, WorkedShapes) {
  const Rect bounds{0, 0, 6, 8};
  struct Case {
    const char* what;
    std::vector<Point> points;  // v, h
    std::vector<std::string> rows;
  } cases[] = {
      {"a rectangle of corners covers the pixels between them",
       {{1, 1}, {1, 5}, {4, 5}, {4, 1}},
       {"........", ".####...", ".####...", ".####...", "........", "........"}},
      {"the same drawn the other way round",
       {{4, 1}, {4, 5}, {1, 5}, {1, 1}},
       {"........", ".####...", ".####...", ".####...", "........", "........"}},
      {"a triangle: a centre on its right edge, the diagonal, is outside",
       {{0, 0}, {6, 6}, {6, 0}},
       {"........", "#.......", "##......", "###.....", "####....", "#####..."}},
      {"two points enclose nothing", {{1, 1}, {4, 5}}, Rows(NewSelectionMask(bounds, 255))},
      {"one point: a click without a move", {{2, 2}}, Rows(NewSelectionMask(bounds, 255))},
      {"a figure eight crossing itself: each loop selected (even-odd)",
       {{0, 0}, {0, 4}, {4, 0}, {4, 4}},
       {"###.....", ".#......", ".#......", "###.....", "........", "........"}},
      {"a shape past the frame is cut to it",
       {{-3, -3}, {-3, 3}, {3, 3}, {3, -3}},
       {"###.....", "###.....", "###.....", "........", "........", "........"}},
      {"a drag that turns back on its own path adds nothing",
       {{1, 1}, {1, 5}, {1, 2}, {1, 5}, {4, 5}, {4, 1}},
       {"........", ".####...", ".####...", ".####...", "........", "........"}},
  };
  // In the figure eight, row 0 meets the diagonals at 0.5 and 3.5, which takes centres 0.5, 1.5
  // and 2.5: three pixels.
  for (const Case& c : cases)
    EXPECT_EQ(Joined(Rows(PolygonSelectionMask(bounds, c.points))), Joined(c.rows)) << c.what;
}

TEST_F(SelectionShapesTest, WorkedOvals) {
  const Rect bounds{0, 0, 6, 8};
  struct Case {
    const char* what;
    Rect r;  // top, left, bottom, right
    std::vector<std::string> rows;
  } cases[] = {
      {"a 6 x 6 circle",
       {0, 0, 6, 6},
       {".####...", "######..", "######..", "######..", "######..", ".####..."}},
      {"a 1 x 1 oval is its pixel",
       {2, 3, 3, 4},
       {"........", "........", "...#....", "........", "........", "........"}},
      {"a 8 x 2 oval: the rows touch the ends only at the middle",
       {2, 0, 4, 8},
       {"........", "........", ".######.", ".######.", "........", "........"}},
      {"an empty rectangle", {2, 3, 2, 6}, Rows(NewSelectionMask(bounds, 255))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Joined(Rows(OvalSelectionMask(bounds, c.r))), Joined(c.rows)) << c.what;
}

TEST_F(SelectionShapesTest, LaysTheShapeOverWhatTheMaskHolds) {
  // The first column holds 100, neither selected nor outside, so it shows as '?' and proves the
  // fill leaves pixels beyond the shape alone.
  GrPortPtr mask = NewSelectionMask(Rect{0, 0, 3, 6}, 255);
  FillMaskRect(mask, Rect{0, 0, 3, 1}, 100);
  FillPolygonInMask(mask, {{0, 4}, {0, 6}, {3, 6}, {3, 4}});
  EXPECT_EQ(Joined(Rows(mask)), Joined({"?...##", "?...##", "?...##"}));
}

// Random polygons and ovals, partly off a frame not at the origin, against the plain rule.
TEST_F(SelectionShapesTest, SeededSweepAgainstThePlainRule) {
  // A new seed each run; the failure message prints it, and putting it here replays the same
  // shapes with the same standard library.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const Rect bounds{-3, 5, 37, 50};
  auto coordinate = [&](int lo, int hi) {
    return SInt16(std::uniform_int_distribution<int>(lo, hi)(random));
  };
  for (int round = 0; round < 300; ++round) {
    const bool oval = round % 3 == 0;
    std::vector<Point> points;
    Rect r{};
    if (oval) {
      // The sides are drawn as offsets from top and left, so the rectangle is never inverted but
      // can be empty.
      r.top = coordinate(-10, 40), r.left = coordinate(0, 55);
      r.bottom = SInt16(r.top + coordinate(0, 30)), r.right = SInt16(r.left + coordinate(0, 30));
    } else {
      // One or two points are drawn too, and must select nothing.
      const int n = coordinate(1, 12);
      for (int i = 0; i < n; ++i) points.push_back(Point{coordinate(-10, 45), coordinate(0, 60)});
    }
    const GrPortPtr mask =
        oval ? OvalSelectionMask(bounds, r) : PolygonSelectionMask(bounds, points);
    StLockPxls lock(mask, kLockRead, kLockWait);
    const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    for (SInt32 v = bounds.top; v < bounds.bottom; ++v)
      for (SInt32 h = bounds.left; h < bounds.right; ++h) {
        const bool want =
            oval ? InsideOval(r, h + 0.5, v + 0.5) : InsidePolygon(points, h + 0.5, v + 0.5);
        // The mask's first byte stands for the pixel at the bounds' top left, h = 5, v = -3, so
        // both are subtracted.
        const UInt8 got = base[(v - bounds.top) * mask->GetRowBytes() + (h - bounds.left)];
        ASSERT_EQ(got, want ? 0 : 255) << "seed " << seed << ", round " << round << ", pixel (" << h
                                       << ", " << v << ")" << (oval ? " oval" : " polygon");
      }
  }
}

}  // namespace
