#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/LException.h"
#include "roto/CurveMatte.h"

namespace {

// A closed Bezier square keyed at frames 0 and 10, moving `shift` pixels to the right.
struct MovingSquare {
  CurveClass curve;
  explicit MovingSquare(float shift) {
    curve.SetSplineType(kSplineBezier);
    for (auto [x, y] : {std::pair{2.0f, 2.0f}, {10.0f, 2.0f}, {10.0f, 10.0f}, {2.0f, 10.0f}})
      curve.AddPoint(0, x, y);
    curve.SetClosed(true);
    curve.AddKeyAt(10);
    for (CurvePoint& p : *curve.GetKey(2)->points) {
      p.anchor.x += shift;
      p.inHandle = p.outHandle = p.anchor;
    }
    curve.SetMotionBlur(true);
  }
};

struct GreyMatte {
  std::vector<UInt8> px = std::vector<UInt8>(64 * 16, 7);
  void Begin(CurveRender& r) { r.Begin(kMatteFormatGrey, Rect{0, 0, 16, 64}, px.data(), 64); }
};

TEST(MotionBlurSamplesTest, CountsAndPasses) {
  struct Row {
    const char* what;
    float shift;
    SInt32 samples;
    bool automatic;
    SInt32 shutter;
    SInt32 passes;
  };
  const Row rows[] = {
      {"manual count of 10", 10, 10, false, 180, 10},
      {"manual count of 1 gives 2", 10, 1, false, 180, 2},
      {"automatic, not moving", 0, 10, true, 180, 2},
      // 40 pixels over 10 frames: 2 pixels in the half-frame shutter, one sample a pixel.
      {"automatic, moving", 40, 10, true, 180, 2},
      {"automatic, moving faster", 400, 10, true, 180, 20},
      {"closed shutter", 10, 10, false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MovingSquare m(r.shift);
    RotosplineMotionBlurSettings s;
    s.sampleCount = r.samples;
    s.automaticCount = r.automatic;
    s.shutterAngle = r.shutter;
    GreyMatte g;
    CurveRender renderer;
    g.Begin(renderer);
    ASSERT_TRUE(m.curve.RenderMatte(5, Replace, renderer, &s));
    EXPECT_EQ(renderer.GetAccumulatedPasses(), r.passes);
  }
}

TEST(MotionBlurSamplesTest, FarFramesStillEnd) {
  MovingSquare m(10);
  RotosplineMotionBlurSettings s;
  s.automaticCount = 0;
  GreyMatte g;
  CurveRender renderer;
  g.Begin(renderer);
  // At frame 10,000,000 a single-precision step of 1/18 frame is lost in the rounding.
  ASSERT_TRUE(m.curve.RenderMatte(10000000, Replace, renderer, &s));
  EXPECT_EQ(renderer.GetAccumulatedPasses(), 1);
  s.shutterAngle = 0x7FFFFFFF;  // millions of frames open: the walk jumps to each sample's frame
  s.sampleCount = 3;
  ASSERT_TRUE(m.curve.RenderMatte(5, Replace, renderer, &s));
  EXPECT_EQ(renderer.GetAccumulatedPasses(), 3);
}

TEST(MotionBlurSamplesTest, BlurSoftensTheMovingEdgesOnly) {
  MovingSquare m(80);  // 8 pixels a frame, 4 over the shutter
  RotosplineMotionBlurSettings s;
  s.automaticCount = 0;
  s.sampleCount = 9;
  GreyMatte sharp, blurred;
  CurveRender renderer;
  sharp.Begin(renderer);
  m.curve.SetMotionBlur(false);
  m.curve.RenderMatte(5, Replace, renderer, &s);
  blurred.Begin(renderer);
  m.curve.SetMotionBlur(true);
  m.curve.RenderMatte(5, Replace, renderer, &s);
  // At frame 5 the square spans x 42 to 50; the blur runs it from 40 to 52.
  EXPECT_EQ(sharp.px[size_t(5 * 64 + 43)], 0);
  EXPECT_EQ(blurred.px[size_t(5 * 64 + 46)], 0);
  EXPECT_EQ(sharp.px[size_t(5 * 64 + 41)], 255);
  EXPECT_GT(blurred.px[size_t(5 * 64 + 41)], 0);
  EXPECT_LT(blurred.px[size_t(5 * 64 + 41)], 255);
  EXPECT_EQ(blurred.px[size_t(1 * 64 + 46)], 255);  // above the square: not moving there
}

TEST(CurveMatteFeedTest, SettingsFromTheAttributes) {
  MovingSquare m(0);
  GreyMatte g;
  CurveRender renderer;
  g.Begin(renderer);
  m.curve.SetFeatherMode(7);
  EXPECT_TRUE(m.curve.RenderMatte(0, Replace, renderer, nullptr));  // no feather: mode unread
  m.curve.SetFeather(2);
  EXPECT_THROW(m.curve.RenderMatte(0, Replace, renderer, nullptr), LException);
  m.curve.SetFeather(0);
  m.curve.SetSplineType(3);
  EXPECT_THROW(m.curve.RenderMatte(0, Replace, renderer, nullptr), LException);
}

TEST(CurveMatteFeedTest, HiddenCurveIsTheEmptyShape) {
  for (bool blur : {false, true}) {
    MovingSquare m(0);
    m.curve.SetKeyShownAt(0, false);
    RotosplineMotionBlurSettings s;
    GreyMatte g;
    CurveRender renderer;
    g.Begin(renderer);
    ASSERT_TRUE(m.curve.RenderMatte(3, Replace, renderer, blur ? &s : nullptr));
    EXPECT_EQ(g.px, std::vector<UInt8>(64 * 16, 255)) << blur;  // opaque inside: all clear
  }
}

TEST(CurveMatteFeedTest, FixedPointsTruncateTowardZero) {
  CurvePointList points{CurvePoint::At(-1.5f / 65536, 2.75f)};
  points[0].weight = 0.5f;
  std::vector<MattePoint> out;
  ToMattePoints(points, kSplineBSpline, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].anchor.x, -1);
  EXPECT_EQ(out[0].anchor.y, 0x2C000);
  EXPECT_EQ(out[0].weight, 0x8000);
  EXPECT_EQ(out[0].outHandle.x, 0);  // not read by the B-spline kind, not filled
}

}  // namespace
