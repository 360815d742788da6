#include <gtest/gtest.h>

#include "anim/Hermite.h"
#include "anim/Keyframe.h"
#include "platform/classlib/LException.h"
#include "tests/anim/ParameterTestSupport.h"

namespace {

using animtest::RoundTrip;
using animtest::Seconds;

class KeyframeTest : public animtest::ParameterTest {
 protected:
  // An S-curve from a at 0 s to b at `length` seconds; both keys S-curves.
  void Segment(double a, double b, double length, double out, double in) {
    left = std::make_unique<SCurveKeyframe>(FixedParameterValue(DoubleToFixed(a)), Seconds(0));
    right =
        std::make_unique<SCurveKeyframe>(FixedParameterValue(DoubleToFixed(b)), Seconds(length));
    left->SetOutTangent(0, out);
    right->SetTangentsLinked(0, false);
    right->SetInTangent(0, in);
  }
  double At(double u) {
    FixedParameterValue v;
    left->Interpolate(*right, u, v);
    return v.GetDimension(0);
  }
  std::unique_ptr<SCurveKeyframe> left, right;
};

TEST_F(KeyframeTest, SCurveSegments) {
  Segment(0, 10, 1, 0, 0);
  EXPECT_EQ(At(0.5), 5.0);
  EXPECT_EQ(left->GetDerivative(*right, 0, 0.5), 15.0);
  EXPECT_EQ(At(0), 0.0);
  EXPECT_EQ(At(1), 10.0);

  // Tangents of the straight line make the curve the line.
  Segment(0, 10, 1, 10, 10);
  for (double u : {0.1, 0.25, 0.5, 0.8}) EXPECT_NEAR(At(u), 10 * u, 1e-4) << u;

  // The same tangents over twice the length count twice.
  Segment(0, 0, 1, 4, 0);
  double shortBump = At(0.5);
  Segment(0, 0, 2, 4, 0);
  EXPECT_NEAR(At(0.5), 2 * shortBump, 1e-4);

  EXPECT_EQ(HermiteValue(1, 3, 0, 0, 0.5), 2.0);
  EXPECT_EQ(HermiteDerivative(1, 3, 0, 0, 0), 0.0);
}

TEST_F(KeyframeTest, HoldAndLinearSegments) {
  HoldKeyframe hold(LongParameterValue(4), Seconds(0));
  LinearKeyframe linear(LongParameterValue(4), Seconds(0));
  LinearKeyframe next(LongParameterValue(8), Seconds(2));
  LongParameterValue out;
  for (double u : {0.0, 0.5, 0.99}) {
    hold.Interpolate(next, u, out);
    EXPECT_EQ(out.GetValue(), 4) << u;
  }
  linear.Interpolate(next, 0.5, out);
  EXPECT_EQ(out.GetValue(), 6);

  CurveXMapping seconds{2.0, 0.0};
  CurveSampleList samples;
  hold.SampleSegment(next, 0, 0, 1, seconds, 0.1, samples, false, 0, 0);
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_EQ(samples[1].x, 2.0f);
  EXPECT_EQ(samples[1].y, 4.0f);
  EXPECT_EQ(samples[2].x, 2.0f);
  EXPECT_EQ(samples[2].y, 8.0f);  // the step at the right end

  samples.clear();
  linear.SampleVelocity(next, 0, 0, 1, seconds, 0.1, samples);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].y, 2.0f);  // 4 over 2 seconds

  // Hold and linear keys keep no out tangents.
  linear.SetOutTangent(0, 5);
  linear.SetTangentsLinked(0, false);
  EXPECT_EQ(linear.GetOutTangent(0), 1.0);
  EXPECT_TRUE(linear.AreTangentsLinked(0));
  EXPECT_FALSE(linear.HasTangents());
}

TEST_F(KeyframeTest, SCurveSamplingStopsBeforeTheEndAndClamps) {
  Segment(0, 10, 1, 0, 0);
  CurveSampleList samples;
  left->SampleSegment(*right, 0, 0, 1, CurveXMapping{1, 0}, 0.25, samples, true, 1, 9);
  ASSERT_EQ(samples.size(), 4u);  // 0, 0.25, 0.5, 0.75: u1 itself is not sampled
  EXPECT_EQ(samples[0].y, 1.0f);  // clamped up
  EXPECT_EQ(samples[2].y, 5.0f);

  samples.clear();
  left->SampleSegment(*right, 0, 0.5, 0.5, CurveXMapping{1, 0}, 0.25, samples, false, 0, 0);
  EXPECT_TRUE(samples.empty());

  for (double step : {0.0, -1.0}) {
    try {
      left->SampleSegment(*right, 0, 0, 1, CurveXMapping{1, 0}, step, samples, false, 0, 0);
      FAIL() << step;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find("sampling step"), std::string::npos) << e.what();
    }
    EXPECT_THROW(left->SampleVelocity(*right, 0, 0, 1, CurveXMapping{1, 0}, step, samples),
                 LException);
  }
}

TEST_F(KeyframeTest, LinkedTangents) {
  SCurveKeyframe key(Point2DFloatParameterValue(1, 2), Seconds(0));
  key.SetInTangent(1, 3);
  EXPECT_EQ(key.GetOutTangent(1), 3.0);
  key.SetTangentsLinked(1, false);
  key.SetOutTangent(1, 7);
  EXPECT_EQ(key.GetInTangent(1), 3.0);
  key.SetOutTangent(0, 4);  // still linked
  EXPECT_EQ(key.GetInTangent(0), 4.0);
  EXPECT_THROW(key.SetInTangent(2, 1), LException);
}

TEST_F(KeyframeTest, ValueOfAnotherKindIsRefused) {
  LinearKeyframe key(LongParameterValue(1), Seconds(0));
  EXPECT_THROW(key.SetValue(FixedParameterValue(1)), LException);
  EXPECT_EQ(key.GetValue().GetKind(), kLongValueKind);
  key.SetValue(LongParameterValue(9));
  EXPECT_EQ(key.GetValue().GetDimension(0), 9.0);
}

TEST_F(KeyframeTest, StreamFormsRoundTrip) {
  SCurveKeyframe curve(Point2DFloatParameterValue(5, 6), Seconds(1.5));
  curve.SetSelected(true);
  curve.SetInTangent(0, 0.3);
  curve.SetTangentsLinked(1, false);
  curve.SetOutTangent(1, -2.5);
  auto back = RoundTrip<Keyframe>(curve);
  ASSERT_EQ(back->GetKind(), kSCurveKeyframe);
  EXPECT_EQ(back->GetObjectID(), curve.GetObjectID());
  EXPECT_EQ(back->GetTime(), curve.GetTime());
  EXPECT_TRUE(back->GetValue().IsEqual(curve.GetValue()));
  EXPECT_TRUE(back->IsSelected());
  EXPECT_EQ(back->GetInTangent(0), 19660 / 65536.0);  // 16.16 on the way
  EXPECT_EQ(back->GetOutTangent(0), 19660 / 65536.0);
  EXPECT_TRUE(back->AreTangentsLinked(0));
  EXPECT_FALSE(back->AreTangentsLinked(1));
  EXPECT_EQ(back->GetOutTangent(1), -2.5);

  HoldKeyframe hold(RGBColorParameterValue(RGBColor{1, 2, 3}), Seconds(2));
  auto holdBack = RoundTrip<Keyframe>(hold, 2);
  EXPECT_EQ(holdBack->GetKind(), kHoldKeyframe);
  EXPECT_TRUE(holdBack->GetValue().IsEqual(hold.GetValue()));
}

TEST_F(KeyframeTest, SCurveStreamHoldsTheBodyTwice) {
  auto size = [](const StreamableObject& object) {
    MemoryWriter writer(NewHandle(0), 1);
    writer.WriteObject(object);
    Handle block = writer.DetachDataHandle();
    SInt64 n = GetHandleSize(block);
    DisposeHandle(block);
    return n;
  };
  // With B one body: a value frame holds 8 content bytes, a linear key 4 + B, an S-curve key
  // 4 + B + 4 + B + 1 link byte + 4 out-tangent bytes.
  SInt64 value = size(LongParameterValue(3));
  SInt64 linear = size(LinearKeyframe(LongParameterValue(3), Seconds(0)));
  SInt64 curve = size(SCurveKeyframe(LongParameterValue(3), Seconds(0)));
  EXPECT_EQ((curve - linear) - (linear - value), 13);
}

TEST_F(KeyframeTest, KindChangeKeepsDataAndLeavesTheIDToTheParameter) {
  SCurveKeyframe curve(FixedParameterValue(65536), Seconds(1));
  curve.SetSelected(true);
  curve.SetInTangent(0, 2);
  curve.SetObjectID({4, 4});
  LinearKeyframe linear(curve);
  // A new key: the parameter it joins issues its id.
  EXPECT_FALSE(linear.GetObjectID().IsValid());
  EXPECT_EQ(linear.GetTime(), curve.GetTime());
  EXPECT_TRUE(linear.IsSelected());
  EXPECT_EQ(linear.GetInTangent(0), 2.0);
  SCurveKeyframe again(linear);
  EXPECT_EQ(again.GetOutTangent(0), 0.0);
  EXPECT_TRUE(again.AreTangentsLinked(0));
  SCurveKeyframe copy(curve);
  EXPECT_EQ(copy.GetOutTangent(0), 2.0);
}

}  // namespace
