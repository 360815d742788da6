// The brush-sizing drag: the sizes a pointer position gives, and the drag's drawing, which leaves
// the port as it found it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/ui/UITestSupport.h"
#include "ui/buttons/TrackSizeOvals.h"

// Found by argument lookup: beside the type, in the global namespace.
bool operator==(const SOvalSizes& a, const SOvalSizes& b) {
  return a.outerHeight == b.outerHeight && a.outerWidth == b.outerWidth &&
         a.innerHeight == b.innerHeight && a.innerWidth == b.innerWidth;
}

// Lets a failed comparison print the sizes, width before height, although the initializers below
// give height first.
std::ostream& operator<<(std::ostream& out, const SOvalSizes& s) {
  return out << "outer " << s.outerWidth << "x" << s.outerHeight << " inner " << s.innerWidth << "x"
             << s.innerHeight;
}

using namespace uitest;

namespace {

// Point lists v before h, so {110, 130} lies 10 below and 30 right of the centre: the outer oval
// becomes 2 * 30 = 60 and the inner 60 / 2 = 30. With a ratio of 3, 2 * 11 = 22 gives 22 / 3 = 7.
// With Alt, {105, 110} gives 10 of 20 and 20 of 40, a factor of one half, so the inner oval is 10
// by 20.
TEST(SizeOvals, ThePointerSizesBothAtTheirRatioOrWithAltTheInnerAlone) {
  const Point centre{100, 100};
  struct Case {
    const char* what;
    SOvalSizes start;
    Point mouse;
    bool alt, control;
    SOvalSizes expected;
  } const cases[] = {
      {"the larger distance, doubled; inner at outer / 2",
       {20, 40, 10, 20},
       {110, 130},
       false,
       false,
       {60, 60, 30, 30}},
      {"a ratio of 3 truncates", {30, 30, 10, 10}, {100, 111}, false, false, {22, 22, 7, 7}},
      {"Control with Alt sizes both", {20, 40, 10, 20}, {100, 90}, true, true, {20, 20, 10, 10}},
      {"no inner oval stays none", {20, 20, 0, 0}, {100, 120}, false, false, {40, 40, 0, 0}},
      {"neither oval sized: they grow together",
       {0, 0, 0, 0},
       {105, 100},
       false,
       false,
       {10, 10, 10, 10}},
      {"Alt: the inner oval in the outer's proportions",
       {20, 40, 4, 8},
       {105, 110},
       true,
       false,
       {20, 40, 10, 20}},
      {"Alt: never past the outer oval", {20, 40, 4, 8}, {100, 160}, true, false, {20, 40, 20, 40}},
      {"Alt with a flat outer oval: a factor of 1",
       {0, 0, 0, 0},
       {100, 103},
       true,
       false,
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SizeOvalsForMouse(c.start, c.start, centre, c.mouse, c.alt, c.control), c.expected)
        << c.what;
  // Half of 7 truncates to 3, so left is 7. The bottom is the top, 10 - 2 = 8, plus the full
  // height of 5, so an odd size loses nothing.
  EXPECT_EQ(CentredRect(Point{10, 10}, 5, 7).left, 10 - 3) << "halves truncated";
  EXPECT_EQ(CentredRect(Point{10, 10}, 5, 7).bottom, 10 - 2 + 5);
}

// The mouse held through its samples; `check` runs at each pass of the loop, the ovals drawn.
class WatchedMouse : public MouseSource {
 public:
  WatchedMouse(std::vector<Point> samples, UInt16 modifiers, std::function<void(size_t)> check)
      : mSamples(std::move(samples)), mModifiers(modifiers), mCheck(std::move(check)) {
    // Installed for the object's lifetime; the destructor takes it out again, so the mouse must
    // outlive the tracking call.
    SetMouseSource(this);
  }
  ~WatchedMouse() override { SetMouseSource(nullptr); }
  bool StillDown() override { return mAt < mSamples.size(); }
  // Once the samples are used up, mAt equals their count, and the last sample goes on answering.
  // At least one sample is needed.
  Point GetMouse(const LWindow*) override { return mSamples[std::min(mAt, mSamples.size() - 1)]; }
  UInt16 GetModifiers() override { return mModifiers; }
  void Pause() override {
    // The check runs before mAt goes up, so it gets the index of the pass now ending, 0 for the
    // first.
    mCheck(mAt);
    ++mAt;
  }

 private:
  std::vector<Point> mSamples;
  UInt16 mModifiers;
  std::function<void(size_t)> mCheck;
  size_t mAt = 0;
};

class TrackOvals : public ControlsFixture {};

TEST_F(TrackOvals, TheDragShowsTheOvalsAndLeavesThePortAsItFoundIt) {
  const Point centre{100, 160};
  // Read before anything is drawn, as the background that later pixels are compared with.
  const UInt32 white = PixelAt(160 - 20, 100);
  std::vector<UInt32> leftEdge;
  // Equal ovals at the start show one (two exclusive-or frames would cancel); then the pointer
  // 30 pixels right makes them 60 across.
  WatchedMouse mouse({{100, 160}, {100, 190}, {100, 190}}, 0,
                     [&](size_t) { leftEdge.push_back(PixelAt(SInt16(160 - 20), 100)); });
  SOvalSizes sizes{40, 40, 40, 40};
  TrackSizeOvals(window, centre, sizes, 0);
  // The drag writes its result back into sizes: 30 pixels right doubles to 60, and equal ovals
  // stay equal.
  EXPECT_EQ(sizes, (SOvalSizes{60, 60, 60, 60}));
  ASSERT_EQ(leftEdge.size(), 3u);
  EXPECT_NE(leftEdge[0], white) << "the starting oval does not show";
  // The 60-wide oval has its left edge at 130, so column 140 must be blank again.
  EXPECT_EQ(leftEdge[1], white) << "the starting oval stayed after the move";
  // The row through the centre from 120 to 199 takes in both side edges of the last oval, 130 and
  // 190, with room to spare.
  for (SInt16 h = 120; h < 200; ++h)
    EXPECT_EQ(PixelAt(h, 100), white) << "ink left at " << h << " after the drag";
  EXPECT_EQ(PixelAt(130, 100), white);
}

}  // namespace
