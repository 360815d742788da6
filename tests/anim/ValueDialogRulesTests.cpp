/*
 * Exercises the conversions between stored parameter values and what the value dialogs show, with
 * no dialog on screen. Fixed and angle values go out as texts and come back through the matching
 * Accept function; integers are only read in. An integer or fixed entry outside its limits is
 * refused and the caller's value stays as it was. Points and scales convert to a chosen unit and
 * back, against the frames of one fixture.
 */
#include <gtest/gtest.h>

#include "anim/ValueDialogRules.h"
#include "platform/classlib/LException.h"
#include "tests/anim/ParameterTestSupport.h"

namespace {

TEST(ValueDialogRules, IntegerLimits) {
  SInt32 value = 7;
  EXPECT_FALSE(AcceptIntegerText("150", 0, 100, &value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(AcceptIntegerText("42", 0, 100, &value));
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(AcceptIntegerText("", 0, 100, &value));  // empty reads as 0
  EXPECT_EQ(value, 0);
}

TEST(ValueDialogRules, FixedTextsAndPercent) {
  // With limits of 0 to 65536 the percent form shows 32768 as 50.00, and "25" reads back as 0.25 x
  // 65536 = 16384.
  FixedDialogTexts shown = ShowFixedDialog(0, 65536, 32768, 4, true);
  EXPECT_TRUE(shown.showPercent);
  EXPECT_EQ(shown.value, "50.00");
  EXPECT_EQ(shown.maximum, "100.00");
  shown.value = "25";
  Fixed value = 0;
  ASSERT_TRUE(AcceptFixedTexts(shown, true, &value));
  EXPECT_EQ(value, 16384);

  // The limit as shown, two decimals: 1.004 is 1.00, so 1.003 is refused.
  FixedDialogTexts plain = ShowFixedDialog(0, FixedFromDouble(1.004), 0, 4, false);
  EXPECT_EQ(plain.maximum, "1.00");
  EXPECT_EQ(plain.value, "0.0000");
  plain.value = "1.003";
  value = 5;
  EXPECT_FALSE(AcceptFixedTexts(plain, false, &value));
  EXPECT_EQ(value, 5);
  plain.value = "junk";  // no number: 0, within the limits
  EXPECT_TRUE(AcceptFixedTexts(plain, false, &value));
  EXPECT_EQ(value, 0);
}

TEST(ValueDialogRules, AngleRevolutionsAndDegrees) {
  struct {
    double degrees;
    const char* revolutions;
    const char* rest;
  } cases[] = {{725.5, "2", "5.5000"}, {-450, "-1", "-90.0000"}, {90, "0", "90.0000"}};
  // Turns are cut towards zero and the rest keeps the sign: 725.5 is 2 x 360 + 5.5, -450 is -1 x
  // 360 - 90.
  for (const auto& c : cases) {
    AngleDialogTexts shown = ShowAngleDialog(FixedFromDouble(c.degrees), 4);
    EXPECT_EQ(shown.revolutions, c.revolutions) << c.degrees;
    EXPECT_EQ(shown.degrees, c.rest) << c.degrees;
  }
  EXPECT_EQ(AcceptAngleTexts({"1", "30"}), 390 * 65536);
  // The two fields add with their own signs: -360 + 0.5.
  EXPECT_EQ(AcceptAngleTexts({"-1", "0.5"}), FixedFromDouble(-359.5));
}

class PointDialogRules : public animtest::ParameterTest {
 protected:
  // The source sits centred in the composition: 160 + 320 + 160 = 640 across, 120 + 240 + 120 =
  // 480 down.
  DialogFrames Frames() const {
    DialogFrames f;
    f.comp = {0, 0, 640, 480};
    f.source = {0, 0, 320, 240};
    f.sourceOrigin = {160, 120};
    return f;
  }
};

TEST_F(PointDialogRules, UnitsOfPoints) {
  auto* ui = new PointUIAttributes("Anchor", 50, 50, false);
  ui->SetUsesOwnerFrame(false);  // percent of the composition
  auto p = MakeParameter(ui, Point2DFloatParameterValue(50, 50));
  graph.width = 640;
  graph.height = 480;
  DialogFrames f = Frames();
  struct {
    float stored;
    SInt32 unit;
    float shown;
  } cases[] = {{25, kPercentOfSource, 0},
               {50, kPercentOfSource, 50},
               {50, kPercentOfComp, 50},
               {25, kPixelUnits, 160}};
  // 25 stored is 25% of 640, pixel 160: the source's left edge, so 0% of the source. 50 is pixel
  // 320, half way across both.
  for (const auto& c : cases) {
    Point2D<float> shown = PointToDisplayUnits(*p, f, c.unit, {c.stored, c.stored});
    EXPECT_FLOAT_EQ(shown.x, c.shown) << c.stored << " unit " << c.unit;
    Point2D<float> back = PointFromDisplayUnits(*p, f, c.unit, shown);
    EXPECT_FLOAT_EQ(back.x, c.stored) << c.stored << " unit " << c.unit;
  }
  EXPECT_EQ(PairFieldText(PointToDisplayUnits(*p, f, kPercentOfSource, {25, 25}).x), "0.00");
  auto n = MakeParameter(new IntegerSliderUIAttributes("n", 0, 1, 0), LongParameterValue(0));
  EXPECT_THROW(PointToDisplayUnits(*n, f, kPixelUnits, {0, 0}), LException);
}

TEST_F(PointDialogRules, UnitsOfScales) {
  DialogFrames f = Frames();
  struct {
    SInt32 unit;
    float shownX;
  } cases[] = {{kPixelUnits, 480}, {kPercentOfSource, 150}, {kPercentOfComp, 75}};
  // A scale multiplies the source's size, so the origin plays no part: 1.5 x 320 = 480 pixels,
  // which is 480 / 640 = 75% of the composition.
  for (const auto& c : cases) {
    Point2D<float> shown = ScaleToDisplayUnits(f, c.unit, {1.5f, 2});
    EXPECT_FLOAT_EQ(shown.x, c.shownX) << c.unit;
    Point2D<float> back = ScaleFromDisplayUnits(f, c.unit, shown);
    EXPECT_FLOAT_EQ(back.x, 1.5f) << c.unit;
    EXPECT_FLOAT_EQ(back.y, 2.0f) << c.unit;
  }
  // A unit other than the three above throws instead of falling back to one of them.
  EXPECT_THROW(ScaleToDisplayUnits(f, 4, {1, 1}), LException);
}

}  // namespace
