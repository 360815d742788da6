#include <gtest/gtest.h>

#include "graphics/StLockPxls.h"
#include "roto/MultiCurves.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

// Layer and resolver in one: whatever IDs the set asks for, FindLayer answers with this object.
struct OneLayer : RotoLayer, RotoLayerResolver {
  SInt32 GetInputCurrentFrame() override { return 1; }
  bool GetInputFrameRange(SInt32& f, SInt32& l) override {
    f = l = 1;
    return true;
  }
  SInt32 GetInputClipDepth() override { return 32; }
  float GetInputViewScale() override { return 1.0f; }
  RotosplineMotionBlurSettings GetRotoMotionBlur() override { return {}; }
  RotoLayer* FindLayer(const ObjectID&, const ObjectID&) override { return this; }
};

class MatteOfPortTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    auto* c = new CurveClass;
    c->SetSplineType(kSplineBezier);
    for (auto [x, y] : {std::pair{2.0f, 2.0f}, {6.0f, 2.0f}, {6.0f, 6.0f}, {2.0f, 6.0f}})
      c->AddPoint(1, x, y);
    c->SetClosed(true);
    set.AddCurve(c);
  }
  OneLayer layer;
  // Declared after layer, whose address it keeps; members are built in this order and destroyed in
  // reverse.
  MultiCurves set{ObjectID{1, 2}, ObjectID{1, 1}, &layer};
};

// The matte goes into the alpha byte of a 'BGRA' port and leaves the colour bytes alone; an 8-bit
// grey port holds it the other way up.
TEST_F(MatteOfPortTest, AlphaOfBgraAndByteOfGrey) {
  GrPortPtr bgra = NewPort(10, 8);
  {
    StPxlAccess<UInt8> px(bgra, kLockWrite);
    for (SInt32 v = 0; v < 8; ++v)
      for (SInt32 h = 0; h < 10 * 4; ++h) px.Row(v)[h] = 0x44;
  }
  ASSERT_TRUE(set.RenderMatte(1, bgra, false, 0));
  {
    StPxlReader<UInt8> px(bgra);
    // The square spans 2 to 6 both ways, so column 3 is inside and column 8 outside. Alpha is the
    // fourth byte of a pixel: 4 * 3 + 3 = 15.
    EXPECT_EQ(px.Row(3)[4 * 3 + 3], 255);
    EXPECT_EQ(px.Row(3)[4 * 8 + 3], 0);
    EXPECT_EQ(px.Row(3)[4 * 3 + 0], 0x44);
    EXPECT_EQ(px.Row(7)[4 * 9 + 2], 0x44);
  }
  GrPortPtr grey = NewPort(10, 8, kPixelFormatGrey);
  ASSERT_TRUE(set.RenderMatte(1, grey, false, 0));
  StPxlReader<UInt8> px(grey);
  EXPECT_EQ(px.Row(3)[3], 0);
  EXPECT_EQ(px.Row(3)[8], 255);
}

}  // namespace
