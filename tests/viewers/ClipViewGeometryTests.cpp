#include <gtest/gtest.h>

#include <vector>

#include "viewers/clip/ClipViewGeometry.h"

namespace {

Rect ImageOf(SInt16 width, SInt16 height) { return Rect{0, 0, height, width}; }

TEST(ClipViewZoom, RequestsEndAtTheSnappedOrLimitedZoom) {
  struct Case {
    float start, request;
    bool absolute, snap;
    float expected;
  } cases[] = {
      {1.0f, 2.0f, false, true, 2.0f},        // zoom in
      {16.0f, 2.0f, false, true, 16.0f},      // zoom in at the top stays
      {0.125f, 0.5f, false, true, 0.125f},    // zoom out at the bottom stays
      {1.0f, 0.5f, false, true, 0.5f},        // zoom out
      {1.0f, 3.0f, true, true, 2.0f},         // snapping 3.0
      {1.0f, 0.2f, true, true, 0.125f},       // snapping 0.2
      {1.0f, 0.01f, true, true, 0.125f},      // below every step
      {1.0f, 40.0f, true, true, 16.0f},       // above every step
      {1.0f, 1.5f, true, false, 1.5f},        // Variable Zoom 150 %: no snap
      {1.0f, 50.0f, true, false, 16.0f},      // Variable Zoom 5000 %
      {1.0f, 0.0f, true, false, kMinZoom},    // never 0, which every conversion divides by
      {0.02f, 0.5f, false, false, kMinZoom},  // relative requests are limited as well
  };
  for (const Case& c : cases) {
    ClipViewGeometry g;
    g.SetFrameSize(300, 200);
    g.Restore(c.start, 0, 0, false);
    g.ApplyZoom(c.request, c.absolute, c.snap, ImageOf(64, 48));
    EXPECT_FLOAT_EQ(g.GetZoom(), c.expected) << c.start << " asked " << c.request;
  }
}

TEST(ClipViewZoom, VariableZoomEntriesAndHitTolerance) {
  struct Entry {
    SInt32 percent;
    float zoom;
  } entries[] = {{0, 0.02f}, {1, 0.02f}, {2, 0.02f}, {150, 1.5f}, {5000, 16.0f}};
  for (const Entry& e : entries)
    EXPECT_FLOAT_EQ(LimitZoom(VariableZoomFactor(e.percent), false), e.zoom) << e.percent;
  EXPECT_EQ(VariableZoomPreset(0.25f), 25);
  EXPECT_EQ(VariableZoomPreset(16.0f), 1600);

  struct Tolerance {
    float zoom;
    double pixels;
  } tolerances[] = {{0.5f, 1.4}, {1.0f, 1.4}, {2.0f, 0.7}, {16.0f, 1.4 / 16}};
  for (const Tolerance& t : tolerances) EXPECT_DOUBLE_EQ(HitTolerance(t.zoom), t.pixels) << t.zoom;
}

TEST(ClipViewLayout, CentresASmallImageAndStartsALargeOneAtTheMargin) {
  ClipViewGeometry g;
  g.SetFrameSize(334, 184);
  g.Layout(ImageOf(100, 50));
  EXPECT_EQ(g.GetOriginH(), 167 - 50);
  EXPECT_EQ(g.GetOriginV(), 92 - 25);
  EXPECT_EQ(g.GetScrollH(), 0);
  EXPECT_EQ(g.GetScrollV(), 0);
  EXPECT_EQ(g.MaxScrollH(), 0) << "a centred image has nothing to scroll";

  // Larger than the frame: at 0 without the canvas, at the margin with it, the same space on the
  // far side.
  g.Layout(ImageOf(640, 480));
  EXPECT_EQ(g.GetOriginH(), 0);
  EXPECT_EQ(g.GetImageWidth(), 640);
  g.SetCanvasShown(true);
  g.Layout(ImageOf(640, 480));
  EXPECT_EQ(g.GetOriginH(), kDefaultCanvasMargin);
  EXPECT_EQ(g.GetOriginV(), kDefaultCanvasMargin);
  EXPECT_EQ(g.GetImageWidth(), 640 + 2 * kDefaultCanvasMargin);
  EXPECT_EQ(g.GetImageHeight(), 480 + 2 * kDefaultCanvasMargin);

  // An empty image (no clip geometry yet) leaves the layout as it was.
  g.Layout(ImageOf(0, 0));
  EXPECT_EQ(g.GetImageWidth(), 640 + 2 * kDefaultCanvasMargin);
}

TEST(ClipViewLayout, ABigFrameAtSixteenTimesNeitherWrapsNorLosesItsScrollPosition) {
  ClipViewGeometry g;
  g.SetFrameSize(800, 600);
  g.Layout(ImageOf(2048, 1556));
  g.SetZoom(16.0f, true, true, ImageOf(2048, 1556));
  EXPECT_EQ(g.GetZoomedImage().right, 32768);
  EXPECT_EQ(g.GetZoomedImage().bottom, 1556 * 16);
  g.ScrollTo(1 << 30, 1 << 30);
  EXPECT_EQ(g.GetScrollH(), 32768 - 800);
  EXPECT_EQ(g.GetScrollV(), 1556 * 16 - 600);
  SInt32 h = 2047, v = 0;
  g.ImageToView(h, v);
  EXPECT_EQ(h, 2047 * 16);
}

TEST(ClipViewScroll, ZoomKeepsThePointAtTheFrameCentreWhereTheScrollRangeAllows) {
  ClipViewGeometry g;
  g.SetFrameSize(200, 100);
  const Rect image = ImageOf(400, 300);
  g.Layout(image);
  g.ScrollToImagePoint(150, 120);  // image pixel (150, 120) at the centre
  EXPECT_EQ(g.GetScrollH(), 50);
  EXPECT_EQ(g.GetScrollV(), 70);
  g.SetZoom(2.0f, false, true, image);
  EXPECT_EQ(g.GetScrollH() + 100 - g.GetOriginH(), 300) << "still pixel 150 at the centre";
  EXPECT_EQ(g.GetScrollV() + 50 - g.GetOriginV(), 240);
  g.SetZoom(0.5f, false, true, image);
  g.SetZoom(0.5f, false, true, image);
  // 200 x 150 in a 200 x 100 frame: nothing to scroll across, 50 down at most; pixel (150, 120)
  // is (75, 60) now, as near the centre as the range lets it be.
  EXPECT_EQ(g.GetScrollH(), 0);
  EXPECT_EQ(g.MaxScrollV(), 50);
  EXPECT_EQ(g.GetScrollV(), 10);

  // A target outside the image is clamped into the scroll range.
  g.ScrollToImagePoint(-500, 9999);
  EXPECT_EQ(g.GetScrollH(), 0);
  EXPECT_EQ(g.GetScrollV(), g.MaxScrollV());
}

TEST(ClipViewCoordinates, ConversionsTruncateTowardZero) {
  ClipViewGeometry g;
  g.SetFrameSize(100, 100);
  g.Restore(3.0f, 0, 0, false);
  g.Layout(ImageOf(10, 10));  // 30 x 30, centred at (35, 35)
  ASSERT_EQ(g.GetOriginH(), 35);
  struct Case {
    SInt32 viewH, viewV, imageH, imageV;
  } cases[] = {
      {35, 35, 0, 0},
      {37, 38, 0, 1},
      {65, 64, 10, 9},
      {33, 30, 0, -1},  // -2 / 3 and -5 / 3 truncate toward zero
  };
  for (const Case& c : cases) {
    SInt32 h = c.viewH, v = c.viewV;
    g.ViewToImage(h, v);
    EXPECT_EQ(h, c.imageH) << c.viewH;
    EXPECT_EQ(v, c.imageV) << c.viewV;
  }
  // There and back loses up to one zoom step.
  SInt32 h = 38, v = 40;
  g.ViewToImage(h, v);
  g.ImageToView(h, v);
  EXPECT_EQ(h, 38);
  EXPECT_EQ(v, 38);
  float x = 36.5f, y = 35.0f;
  g.ViewToImageFloat(x, y);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(y, 0.0f);
}

TEST(ClipViewWindow, ZoomedWindowKeepsItsMinimumAndStaysOnTheDesktop) {
  const LongRect usable{4, 20, 1020, 764};
  struct Case {
    LongRect window;
    SInt32 width, height;
    LongRect expected;
  } cases[] = {
      {{100, 100, 300, 300}, 8, 4, {100, 100, 330, 220}},      // tiny clip: 230 x 120
      {{100, 100, 300, 300}, 640, 480, {100, 100, 756, 596}},  // fits where it is
      {{500, 400, 700, 600}, 640, 480, {4, 20, 660, 516}},     // moved to the top-left
      {{100, 100, 300, 300}, 4096, 3000, {4, 20, 1020, 764}},  // cut to the desktop
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZoomedWindowBounds(c.window, c.width, c.height, usable), c.expected)
        << c.width << " x " << c.height;
}

// A reduced frame's pixels stretched over the image: whole pixels at scale x scale, the image's
// remainder (720 x 486 at a quarter: 180 x 121 pixels cover 720 x 484) from the last row.
TEST(ClipViewReducedFrame, CopiesCoverTheShownPartAndRepeatTheLastRenderedPixels) {
  struct Case {
    const char* what;
    LongRect shown;
    SInt32 width, height, scale;
    std::vector<ScaledCopy> expected;
  } cases[] = {
      {"half, all of it", {0, 0, 160, 100}, 160, 100, 2, {{{0, 0, 80, 50}, {0, 0, 160, 100}}}},
      {"eighth, a part starting inside a pixel",
       {20, 9, 60, 31},
       160,
       100,
       8,
       {{{2, 1, 8, 4}, {16, 8, 64, 32}}}},
      {"quarter of 720 x 486: two rows left over",
       {0, 0, 720, 486},
       720,
       486,
       4,
       {{{0, 0, 180, 121}, {0, 0, 720, 484}}, {{0, 120, 180, 121}, {0, 484, 720, 486}}}},
      {"eighth of 21 x 19: a column, a row and the corner left over",
       {0, 0, 21, 19},
       21,
       19,
       8,
       {{{0, 0, 2, 2}, {0, 0, 16, 16}},
        {{1, 0, 2, 2}, {16, 0, 21, 16}},
        {{0, 1, 2, 2}, {0, 16, 16, 19}},
        {{1, 1, 2, 2}, {16, 16, 21, 19}}}},
      {"only the left-over column shown",
       {17, 0, 21, 8},
       21,
       19,
       8,
       {{{1, 0, 2, 1}, {16, 0, 21, 8}}}},
      {"nothing shown", {10, 10, 10, 20}, 160, 100, 2, {}},
      {"an image smaller than one rendered pixel", {0, 0, 5, 5}, 5, 5, 8, {}},
  };
  for (const Case& c : cases) {
    ScaledCopy out[4];
    const int n = ReducedFrameCopies(c.shown, c.width, c.height, c.scale, out);
    ASSERT_EQ(size_t(n), c.expected.size()) << c.what;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(out[i].from, c.expected[size_t(i)].from) << c.what << " copy " << i;
      EXPECT_EQ(out[i].to, c.expected[size_t(i)].to) << c.what << " copy " << i;
    }
  }
}

}  // namespace
