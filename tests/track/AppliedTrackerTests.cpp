// The applied tracker's offsets, accumulated rotation and scale against a reference frame, and
// the signature it packs them into.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/track/TrackTestSupport.h"
#include "track/AppliedTracker.h"
#include "track/MultiTrackers.h"

namespace {

constexpr double kPi = 3.141592653589793;

class AppliedTrackerTest : public TrackClipTest {
 protected:
  void SetUp() override {
    TrackClipTest::SetUp();
    MakeClip(320, 240, 1, 30);
    mClip->SetInOutRange(ClipFrameRange{false, 3, 20});
    mSet = std::make_unique<MultiTrackers>(Ref(), true);
    // Frames 3 to 13: the centre moves (+2, -1) per frame; the second tracker circles it at a
    // radius growing by 1 per frame, turning 40 degrees per frame (counter-clockwise in y-down
    // terms, so atan2 falls by 40 degrees each frame).
    mCentre = &mSet->NewTracker(0, 0);
    mSecond = &mSet->NewTracker(0, 0);
    for (SInt32 f = 3; f <= 13; ++f) {
      const float cx = 100.0f + 2 * (f - 3), cy = 120.0f - (f - 3);
      const double a = -40.0 * (f - 3) * kPi / 180.0;
      const double radius = 10.0 + (f - 3);
      mCentre->SetPoint(f, cx, cy);
      mSecond->SetPoint(f, float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a)));
    }
  }
  AppliedTracker Make() {
    AppliedTrackerSettings s;
    s.positionTracker = mCentre;
    s.secondTracker = mSecond;
    return AppliedTracker(s, Ref());
  }
  std::unique_ptr<MultiTrackers> mSet;
  Tracker* mCentre = nullptr;
  Tracker* mSecond = nullptr;
};

TEST_F(AppliedTrackerTest, AtTheReferenceFrameNothingMoves) {
  AppliedTracker a = Make();
  EXPECT_EQ(a.GetReferenceFrame(), 3);  // the in point
  EXPECT_EQ(a.ComputeOffsetX(3, true), 0.0f);
  EXPECT_EQ(a.ComputeOffsetY(3, true), 0.0f);
  EXPECT_EQ(a.ComputeRotation(3, true), 0.0f);
  EXPECT_EQ(a.ComputeScale(3, true), 1.0f);
}

TEST_F(AppliedTrackerTest, RotationAccumulatesPastHalfATurnAndScaleIsTheLengthsRatio) {
  AppliedTracker a = Make();
  // Ten steps of 40 degrees: 400 degrees, not wrapped into +-180.
  EXPECT_NEAR(a.ComputeRotation(13, true), 400.0 * kPi / 180.0, 1e-4);
  EXPECT_NEAR(a.ComputeScale(13, true), 20.0 / 10.0, 1e-5);
  EXPECT_FLOAT_EQ(a.ComputeOffsetX(13, true), 20.0f);
  EXPECT_FLOAT_EQ(a.ComputeOffsetY(13, true), -10.0f);
  // Backwards from a later reference the same turn comes back with the other sign.
  a.SetReferenceFrame(kReferenceFrame, 13);
  EXPECT_NEAR(a.ComputeRotation(3, true), -400.0 * kPi / 180.0, 1e-4);
  // Outside the tracked range the nearest end holds.
  a.SetReferenceFrame(kReferenceFrame, 3);
  EXPECT_EQ(a.ComputeOffsetX(25, true), a.ComputeOffsetX(13, true));
  EXPECT_EQ(a.ComputeScale(1, true), 1.0f);
}

// A rotospline key moved by the transform: each point (anchor and handles) goes where the
// signature maps it; with selectedOnly the unselected points stay; a frame without a key keeps
// nothing.
TEST_F(AppliedTrackerTest, ApplyToCurveMovesTheKeysPointsAsTheSignatureMapsThem) {
  AppliedTracker a = Make();
  TrackerSignature s;
  a.ComputeTransform(8, s);
  ASSERT_TRUE(s.hasRotation);
  for (bool selectedOnly : {false, true}) {
    CurveClass curve;
    curve.SetSplineType(kSplineBezier);
    CurveKeyFrame key = CurveKeyFrame::At(8);
    CurvePoint p = CurvePoint::At(110, 130);
    p.inHandle = {104, 126};
    p.outHandle = {118, 133};
    p.selected = 1;
    const CurvePoint q = CurvePoint::At(90, 100);  // unselected
    key.points = new CurvePointList{p, q};
    curve.InsertKey(key);
    a.ApplyToCurve(curve, 8, selectedOnly);
    a.ApplyToCurve(curve, 9, selectedOnly);  // no key there
    ASSERT_EQ(curve.CountKeys(), 1);
    const CurvePointList& moved = *curve.GetKeys()[0].points;
    auto expectMapped = [&](CurveFloatPoint got, CurveFloatPoint from, const char* what) {
      float x = 0, y = 0;
      s.Map(from.x, from.y, x, y);
      EXPECT_NEAR(got.x, x, 1e-3) << what << (selectedOnly ? " selected only" : "");
      EXPECT_NEAR(got.y, y, 1e-3) << what << (selectedOnly ? " selected only" : "");
    };
    expectMapped(moved[0].anchor, p.anchor, "anchor");
    expectMapped(moved[0].inHandle, p.inHandle, "in handle");
    expectMapped(moved[0].outHandle, p.outHandle, "out handle");
    if (selectedOnly) {
      EXPECT_EQ(moved[1].anchor.x, 90.0f);
      EXPECT_EQ(moved[1].anchor.y, 100.0f);
    } else {
      expectMapped(moved[1].anchor, q.anchor, "unselected anchor");
    }
  }
}

// Curves following the tracker over frames 4 to 6 from the in point 3 (the centre moves (2, -1) a
// frame): with the whole spline each frame of the range is keyed and moved; with only the
// existing keys the frames between get none; with the selected points the selection at the
// reference frame becomes every key's and only those points move. A key outside the range stays.
TEST_F(AppliedTrackerTest, ApplyTrackerToCurvesKeysTheRangeAndMovesWhatWasChosen) {
  AppliedTracker a = Make();
  a.applyRotation = a.applyScale = false;
  auto curveKeyedAt = [](std::initializer_list<SInt32> frames) {
    auto curve = std::make_unique<CurveClass>();
    curve->SetSplineType(kSplineBezier);
    for (SInt32 f : frames) {
      CurveKeyFrame key = CurveKeyFrame::At(f);
      CurvePoint p = CurvePoint::At(10, 10), q = CurvePoint::At(30, 10);
      p.selected = f == 3 ? 1 : 0;  // selected on frame 3 only
      q.selected = f == 3 ? 0 : 1;
      key.points = new CurvePointList{p, q};
      curve->InsertKey(key);
    }
    return curve;
  };
  auto pointAt = [](const CurveClass& curve, SInt32 frame, size_t i) {
    const SInt32 k = curve.FindKeyIndex(frame);
    EXPECT_NE(k, 0) << "no key at " << frame;
    return k == 0 ? CurveFloatPoint{-1, -1} : (*curve.GetKeys()[size_t(k - 1)].points)[i].anchor;
  };
  const struct {
    const char* name;
    bool selectedPoints, onlyExisting;
    std::vector<SInt32> keysAfter;
  } cases[] = {
      {"entire spline", false, false, {3, 4, 5, 6, 9}},
      {"only existing keys", false, true, {3, 6, 9}},
      {"selected points", true, false, {3, 4, 5, 6, 9}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CurveClass> curve = curveKeyedAt({3, 6, 9});
    ApplyTrackerToCurves(a, {curve.get()}, 4, 6, 3, c.selectedPoints, c.onlyExisting);
    std::vector<SInt32> keys;
    for (const CurveKeyFrame& k : curve->GetKeys()) keys.push_back(k.frame);
    EXPECT_EQ(keys, c.keysAfter) << c.name;
    for (SInt32 f : keys) {
      const float dx = f >= 4 && f <= 6 ? 2.0f * float(f - 3) : 0.0f;
      const float dy = f >= 4 && f <= 6 ? -float(f - 3) : 0.0f;
      const CurveFloatPoint p = pointAt(*curve, f, 0), q = pointAt(*curve, f, 1);
      EXPECT_FLOAT_EQ(p.x, 10 + dx) << c.name << " frame " << f;
      EXPECT_FLOAT_EQ(p.y, 10 + dy) << c.name << " frame " << f;
      // With the selected points the second point, unselected at frame 3, stays.
      EXPECT_FLOAT_EQ(q.x, c.selectedPoints ? 30.0f : 30 + dx) << c.name << " frame " << f;
      if (c.selectedPoints && f >= 4 && f <= 6) {
        const SInt32 k = curve->FindKeyIndex(f);
        EXPECT_EQ((*curve->GetKeys()[size_t(k - 1)].points)[1].selected, 0) << f;
      }
    }
  }
}

TEST_F(AppliedTrackerTest, InvertFlagsTurnEveryQuantityWhenHonoured) {
  AppliedTracker a = Make();
  a.invertX = a.invertY = a.invertRotation = a.invertScale = true;
  TrackerSignature s;
  a.ComputeTransform(13, s);
  EXPECT_TRUE(s.valid);
  EXPECT_FLOAT_EQ(s.offsetX, -20.0f);
  EXPECT_FLOAT_EQ(s.offsetY, 10.0f);
  EXPECT_NEAR(s.rotation, -400.0 * kPi / 180.0, 1e-4);
  EXPECT_NEAR(s.scaleX, 0.5f, 1e-6f);
  EXPECT_EQ(s.scaleY, s.scaleX);
  EXPECT_EQ(s.centerX, 100.0f);
  EXPECT_EQ(s.centerY, 120.0f);
  EXPECT_FLOAT_EQ(a.ComputeOffsetX(13, false), 20.0f);
  EXPECT_NEAR(a.ComputeRotation(13, false), 400.0 * kPi / 180.0, 1e-4);
  EXPECT_NEAR(a.ComputeScale(13, false), 2.0f, 1e-5f);
}

TEST_F(AppliedTrackerTest, WithoutASecondTrackerNoTurnAndNoScale) {
  AppliedTrackerSettings s;
  s.positionTracker = mCentre;
  AppliedTracker a(s, Ref());
  EXPECT_EQ(a.ComputeRotation(13, true), 0.0f);
  EXPECT_EQ(a.ComputeScale(13, true), 1.0f);
  TrackerSignature sig;
  a.ComputeTransform(13, sig);
  EXPECT_FALSE(sig.hasRotation);
  EXPECT_EQ(sig.cosine, 1.0f);
  EXPECT_EQ(sig.minusSin, 0.0f);
  EXPECT_TRUE(std::signbit(sig.minusSin));
  float x, y;
  sig.Map(100.0f, 120.0f, x, y);  // the reference point lands on the frame's point
  EXPECT_EQ(x, 120.0f);
  EXPECT_EQ(y, 110.0f);
}

TEST_F(AppliedTrackerTest, TwoTrackersOnOnePointGiveScaleOne) {
  AppliedTrackerSettings s;
  s.positionTracker = mCentre;
  s.secondTracker = mCentre;
  AppliedTracker a(s, Ref());
  EXPECT_EQ(a.ComputeScale(9, true), 1.0f);
}

TEST_F(AppliedTrackerTest, ReferenceModesAndMissingObjectsFailWithTheirWords) {
  AppliedTracker a = Make();
  std::string words;
  a.SetReferenceFrame(7, 0);
  EXPECT_EQ(ThrownCode([&] { a.GetReferenceFrame(); }, &words), -1);
  EXPECT_EQ(words, "applied tracker: reference mode 7, 0 or 1 allowed");
  AppliedTracker none;
  TrackerSignature s;
  EXPECT_EQ(ThrownCode([&] { none.ComputeTransform(3, s); }, &words), kNilPointerError);
  EXPECT_EQ(words, "applied tracker: no position tracker");
  EXPECT_EQ(ThrownCode([&] { none.ComputeOffsetX(3, true); }), kNilPointerError);
  none.applyX = false;  // switched off: the neutral value comes first
  EXPECT_EQ(none.ComputeOffsetX(3, true), 0.0f);
  EXPECT_EQ(none.ComputeScale(3, true), 1.0f);
}

TEST_F(AppliedTrackerTest, RotationOnlyTakesTheClipsCurrentFrame) {
  mClip->SetCurrentFrame(8);
  TrackerPairSettings p;
  p.first = mCentre;
  p.second = mSecond;
  p.invert = true;
  AppliedTracker a(AppliedTracker::Pair::kRotation, p, Ref());
  EXPECT_EQ(a.GetReferenceFrame(), 8);
  EXPECT_TRUE(a.invertRotation);
  EXPECT_FALSE(a.invertScale);
  EXPECT_EQ(a.kind, 2u);
  EXPECT_FALSE(a.exportRelative);
  EXPECT_EQ(ThrownCode([&] { AppliedTracker(AppliedTracker::Pair::kScale, p, ClipRef()); }),
            kNilPointerError);
}

}  // namespace
