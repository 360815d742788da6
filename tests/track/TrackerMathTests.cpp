// Tracker arithmetic on hand-made tracks, and the angle functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/track/TrackTestSupport.h"
#include "track/TrackerAngles.h"
#include "track/TrackerMath.h"

namespace {

// Runs tracker arithmetic on small hand-made tracks whose results can be worked out by hand, then
// checks the angle functions and unit conversions on fixed values. Each fixture test builds its
// own tracker set, fills it through Track with a lambda that maps frame to point, and passes the
// trackers by pointer to one math operation. Results join the same set as their inputs, so counts
// and positions in it depend on the order of the calls. Refused input shows up as a null result or
// a thrown code.
class TrackerMathTest : public TrackClipTest {
 protected:
  void SetUp() override {
    TrackClipTest::SetUp();
    MakeClip(320, 240, 1, 60);
  }
  // A tracker holding data on first .. last, its point at f given by at(f).
  template <class F>
  Tracker& Track(MultiTrackers& set, SInt32 first, SInt32 last, F at) {
    // The set holds the tracker and the caller gets a reference. Tests keep such references while
    // more trackers are added, so adding one must not move those already there.
    Tracker& t = set.NewTracker(0, 0);
    for (SInt32 f = first; f <= last; ++f) {
      const RoundedFloatPoint p = at(f);
      t.SetPoint(f, p.x, p.y);
    }
    t.SetHasTrackedData(true);
    return t;
  }
  // A Pascal string: the first byte, 0x0B, is the length, 11, of the text after it. The hex escape
  // ends there only because N is not a hex digit; a name starting with A to F would be swallowed
  // into it.
  static constexpr UInt8 kName[] = "\x0BNew Tracker";
};

TEST_F(TrackerMathTest, AveragePositionsOverTheUnionOfTheRanges) {
  MultiTrackers set(Ref(), true);
  Tracker& a = Track(set, 1, 10, [](SInt32) { return RoundedFloatPoint{100, 100}; });
  Tracker& b = Track(set, 5, 15, [](SInt32) { return RoundedFloatPoint{200, 300}; });
  TrackerMath math(set, kName);
  Tracker* out = math.AveragePositions({&a, &b});
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(set.GetCount(), 3);
  EXPECT_EQ(set.FetchItemAt(3), out);
  struct Case {
    SInt32 frame;
    // Where only one range holds the frame, that tracker's point passes through unchanged. On
    // frames 5 to 10 both count: (100 + 200) / 2 = 150 and (100 + 300) / 2 = 200.
    float x, y;
  } cases[] = {{1, 100, 100},  {4, 100, 100},  {5, 150, 200},
               {10, 150, 200}, {11, 200, 300}, {15, 200, 300}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frame);
    EXPECT_EQ(out->GetFrameData(k.frame).x, k.x);
    EXPECT_EQ(out->GetFrameData(k.frame).y, k.y);
    EXPECT_TRUE(out->GetFrameData(k.frame).valid);
  }
  Str255 name;
  out->GetName(name);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "New Tracker");
  EXPECT_FALSE(out->GetShowRects());
  EXPECT_TRUE(out->GetShowPath());
  EXPECT_TRUE(out->GetShowCrosshair());
  EXPECT_EQ(math.AveragePositions({&a}), nullptr);  // one tracker: nothing made
  EXPECT_EQ(set.GetCount(), 3);
}

TEST_F(TrackerMathTest, AverageVelocityStartsAtTrackerOnesFirstPoint) {
  MultiTrackers set(Ref(), true);
  Tracker& a = Track(set, 1, 6, [](SInt32 f) { return RoundedFloatPoint{50.0f + 2 * (f - 1), 0}; });
  Tracker& b = Track(set, 1, 6, [](SInt32 f) { return RoundedFloatPoint{10.0f + 4 * (f - 1), 9}; });
  // The steps are averaged, not the positions: (2 + 4) / 2 = 3 a frame from a's 50, so frame 6
  // gives 65. Averaging positions would start at 30. The result outlives the temporary
  // TrackerMath.
  Tracker* out = TrackerMath(set, kName).AverageVelocity({&a, &b});
  ASSERT_NE(out, nullptr);
  for (SInt32 f = 1; f <= 6; ++f) EXPECT_EQ(out->GetFrameData(f).x, 50.0f + 3 * (f - 1)) << f;
}

TEST_F(TrackerMathTest, MergeContinuesTrackerOnesPathWithTrackerTwosMotion) {
  MultiTrackers set(Ref(), true);
  Tracker& a = Track(set, 1, 20, [](SInt32 f) { return RoundedFloatPoint{float(f), 5}; });
  Tracker& b = Track(set, 15, 40, [](SInt32 f) { return RoundedFloatPoint{100.0f + 2 * f, 50}; });
  // Starts true so that the false expected below must have been written by the call.
  bool notShared = true;
  Tracker* out = TrackerMath(set, kName).MergeTrackers(18, {&a, &b}, &notShared);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(notShared);
  EXPECT_EQ(out->GetTrackedRange().First(), 1);
  EXPECT_EQ(out->GetTrackedRange().Last(), 40);
  EXPECT_EQ(out->GetFrameData(18).x, 18.0f);
  EXPECT_EQ(out->GetFrameData(18).y, 5.0f);
  EXPECT_EQ(out->GetFrameData(19).x, 20.0f);  // tracker 2's step of 2 from frame 18's point
  // 18 + 22 steps of 2 = 62. Tracker 2's own positions, 180 and 50 here, never enter; y stays 5
  // because its y does not change.
  EXPECT_EQ(out->GetFrameData(40).x, 62.0f);
  EXPECT_EQ(out->GetFrameData(40).y, 5.0f);
  // Frame 10 lies before tracker 2's first frame, 15, so there is no shared point to join at.
  EXPECT_EQ(TrackerMath(set, kName).MergeTrackers(10, {&a, &b}, &notShared), nullptr);
  EXPECT_TRUE(notShared);
}

TEST_F(TrackerMathTest, ScaleAboutTheOriginAndSmoothWithAShrinkingWindow) {
  MultiTrackers set(Ref(), true);
  Tracker& a = Track(set, 3, 3, [](SInt32) { return RoundedFloatPoint{10, 40}; });
  Tracker* scaled = TrackerMath(set, kName).ScaleTracker(2.0f, 0.5f, {&a});
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->GetFrameData(3).x, 20.0f);
  EXPECT_EQ(scaled->GetFrameData(3).y, 20.0f);

  const float bump[] = {0, 3, 0};
  Tracker& b = Track(set, 1, 3, [&](SInt32 f) {
    return RoundedFloatPoint{bump[f - 1], bump[f - 1]};
  });
  Tracker* smooth = TrackerMath(set, kName).SmoothTracker(1, {&b});
  ASSERT_NE(smooth, nullptr);
  // The end frame keeps its own value; averaging it with frame 2 would give 1.5. Frame 2 has a
  // neighbour on both sides: (0 + 3 + 0) / 3 = 1.
  EXPECT_EQ(smooth->GetFrameData(1).x, 0.0f);
  EXPECT_EQ(smooth->GetFrameData(2).x, 1.0f);
  EXPECT_EQ(smooth->GetFrameData(3).y, 0.0f);

  Tracker& c = Track(set, 1, 5, [](SInt32 f) { return RoundedFloatPoint{float(f * f), 0}; });
  Tracker* wide = TrackerMath(set, kName).SmoothTracker(10, {&c});
  EXPECT_EQ(wide->GetFrameData(3).x, 11.0f);  // (1 + 4 + 9 + 16 + 25) / 5
  EXPECT_EQ(wide->GetFrameData(2).x, 11.0f);  // the window is the whole track
  Tracker& none = set.NewTracker(0, 0);
  EXPECT_EQ(TrackerMath(set, kName).SmoothTracker(1, {&none}), nullptr);
}

TEST_F(TrackerMathTest, ACombinedRangeNeedsTheFirstTrackersRange) {
  MultiTrackers set(Ref(), true);
  Tracker& empty = set.NewTracker(0, 0);
  Tracker& a = Track(set, 4, 8, [](SInt32) { return RoundedFloatPoint{1, 1}; });
  SInt32 first, last;
  // Order matters: the same two trackers throw when the empty one leads and give 4 to 8 when it
  // comes second. The outputs start uninitialised and are read only after the second call.
  EXPECT_EQ(ThrownCode([&] { TrackerMath::GetCombinedRange({&empty, &a}, first, last); }), -1);
  TrackerMath::GetCombinedRange({&a, &empty}, first, last);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 8);
}

// atan and atan2 come from each build's C library and may differ in the last bit: a tolerance.
TEST(TrackerAnglesTest, DirectionsTurnsAndTheProgramsConversionFactors) {
  const float o[2] = {0, 0};
  struct Case {
    const char* name;
    float b[2];
    double angle;
  } cases[] = {
      {"up", {0, -5}, double(1.5707964f)},
      {"down is also up: dx is 0", {0, 5}, double(1.5707964f)},
      {"left", {-3, 0}, 3.1415926535898},
      {"up and right", {1, -1}, 0.7853981633974483},
      {"down and right", {1, 1}, -0.7853981633974483},
      {"down and left", {-1, 1}, 3.1415926535898 + 0.7853981633974483},
  };
  // Screen y grows downwards, so a negative dy is up. Down and left is expected as about 3.93, not
  // atan2's -2.36. The vertical cases expect pi/2 rounded to float, which is about 4e-8 off the
  // double and so outside this tolerance.
  for (const Case& k : cases) EXPECT_NEAR(PointsAngle(o, k.b), k.angle, 1e-12) << k.name;

  // 170 and -170 degrees apart in atan2 terms: +20 degrees, not -340.
  const double a170 = 170 * 3.141592653589793 / 180;
  const float p1[2] = {float(std::cos(a170)), float(std::sin(a170))};
  const float q1[2] = {float(std::cos(-a170)), float(std::sin(-a170))};
  EXPECT_NEAR(SignedAngleBetween(o, p1, o, q1), 20 * 3.141592653589793 / 180, 1e-6);
  EXPECT_NEAR(SignedAngleBetween(o, q1, o, p1), -20 * 3.141592653589793 / 180, 1e-6);

  // These pin the program's own factors, which differ slightly from exact pi: 180 degrees gives
  // 3.141576, not 3.141593, so a library constant would fail here. The two factors are still
  // near-exact reciprocals, and the round trip below allows only for float rounding.
  EXPECT_EQ(RadiansToDegrees(1.0f), 57.296083);
  EXPECT_NEAR(DegreesToRadians(180.0f), 3.141576, 1e-15);
  EXPECT_NEAR(RadiansToDegrees(float(DegreesToRadians(33.0f))) / 33.0, 1.0, 5e-8);
}

}  // namespace
