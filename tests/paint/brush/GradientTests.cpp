/*
 * Renders gradients into small ports and compares stored bytes with values worked out from the
 * geometry. Drags run in linear and radial form over several channel modes, and a separate ramp
 * fills an 8-bit port. Reads go through a fresh snapshot of the port, so they show what the
 * renderer really stored.
 */
#include "paint/brush/Gradient.h"

#include <gtest/gtest.h>

#include "graphics/PortUtilities.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

class GradientTest : public PortTest {
 protected:
  // The byte of a channel offset at a pixel.
  static int At(const GrPortPtr& p, int x, int y, int offset) {
    const port_test::PortBytes b = port_test::Snapshot(p);
    return b.bytes[size_t(y) * b.rowBytes + size_t(x) * 4 + offset];
  }
};

constexpr RGBColor kBlack = {0, 0, 0}, kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

TEST_F(GradientTest, LinearColumns) {
  GrPortPtr p = NewPort(120, 2);
  RenderGradient(p, Point{0, 0}, Point{0, 100}, kGradientRGB, true, kBlack, kWhite);
  // Positions are taken at pixel centres along the 100-pixel drag: column 49 gives 49.5 / 100 *
  // 255 = 126.2, so 126. From column 100 on, the drag has ended and the second colour stays.
  struct Case {
    int column, value;
  } cases[] = {{0, 1}, {49, 126}, {99, 254}, {100, 255}, {119, 255}};
  for (const Case& c : cases)
    for (int offset = 0; offset < 3; ++offset)
      EXPECT_EQ(At(p, c.column, 1, offset), c.value) << c.column << " byte " << offset;
}

TEST_F(GradientTest, RadialReachesColourTwoAtTheEndDistance) {
  GrPortPtr p = NewPort(30, 30);
  // Random contents make a stray write to another channel visible, which a uniform port could
  // hide.
  port_test::FillRandom(p, 7);
  const port_test::PortBytes before = port_test::Snapshot(p);
  RenderGradient(p, Point{15, 15}, Point{15, 25}, kGradientRed, false, kBlack, kWhite);
  const int red = kBGRAChannelOffsets.red;
  EXPECT_EQ(At(p, 15, 15, red), 18);  // 0.5 * sqrt(2) / 10 of the way
  EXPECT_EQ(At(p, 25, 15, red), 255);
  EXPECT_EQ(At(p, 4, 15, red), 255);  // 10.5 left of the start's centre
  // The half pixel between row centre and start counts too: sqrt(9.5 * 9.5 + 0.5 * 0.5) = 9.513 of
  // 10 gives 242.6, rounded to 243, where 9.5 alone would give 242.
  EXPECT_EQ(At(p, 5, 15, red), 243);  // 9.5 left
  // A single-channel mode leaves the other bytes as they were.
  const port_test::PortBytes after = port_test::Snapshot(p);
  for (size_t i = 0; i < after.bytes.size(); ++i)
    if (int(i % 4) != red) {
      ASSERT_EQ(after.bytes[i], before.bytes[i]) << i;
    }
}

TEST_F(GradientTest, ChannelModes) {
  const RGBColor c1 = {0x12FF, 0x4000, 0x8000}, c2 = {0xFF00, 0x2000, 0};
  const ChannelOffsets& o = kBGRAChannelOffsets;
  // The expected bytes lie just inside the end colours because the first and last columns are half
  // a pixel in. Red runs from 0x12 to 0xFF, so column 0 holds 18 + 237 * 0.005 = 19.2, which is
  // 0x12 + 1.
  struct Case {
    SInt32 mode;
    bool linear;
    int offset, first, last;  // at columns 0 and 99 of a 100-pixel drag, or the whole port
  } cases[] = {
      {kGradientRGB, true, o.red, 0x12 + 1, 0xFE},
      {kGradientRGBA, true, o.alpha, ColorGreyLevel(c1), ColorGreyLevel(c2) - 1},
      {kGradientAlphaRamp, true, o.alpha, 1, 254},
      {kGradientBlue, true, o.blue, 0x80 - 1, 1},
      {kGradientAlphaGrey, true, o.alpha, ColorGreyLevel(c1), ColorGreyLevel(c2) - 1},
  };
  for (const Case& c : cases) {
    GrPortPtr p = NewPort(100, 1);
    RenderGradient(p, Point{0, 0}, Point{0, 100}, c.mode, c.linear, c1, c2);
    EXPECT_NEAR(At(p, 0, 0, c.offset), c.first, 1) << c.mode;
    EXPECT_NEAR(At(p, 99, 0, c.offset), c.last, 1) << c.mode;
  }
  EXPECT_EQ(ColorGreyLevel(kWhite), 255);
  // A plain average would give 85; 76 pins a weighted grey in which red counts about 0.3.
  EXPECT_EQ(ColorGreyLevel(RGBColor{0xFFFF, 0, 0}), 76);
}

TEST_F(GradientTest, ClickWithoutDrag) {
  const RGBColor c1 = {0x12FF, 0x3400, 0x5600}, c2 = {0xAB00, 0xCD00, 0xEF00};
  for (bool linear : {true, false}) {
    GrPortPtr p = NewPort(5, 5);
    RenderGradient(p, Point{2, 2}, Point{2, 2}, kGradientRGB, linear, c1, c2);
    // With no length to divide by, the linear form fills with the first colour and the radial form
    // with the second. The low byte is cut and not rounded: 0x12FF must read back as 0x12.
    const RGBColor& want = linear ? c1 : c2;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(At(p, x, y, kBGRAChannelOffsets.red), want.red >> 8);
        EXPECT_EQ(At(p, x, y, kBGRAChannelOffsets.blue), want.blue >> 8);
      }
  }
}

TEST_F(GradientTest, BadModeAndPort) {
  GrPortPtr p = NewPort(2, 2);
  EXPECT_EQ(ThrownCode([&] {
              RenderGradient(p, {0, 0}, {1, 1}, 7, true, kBlack, kWhite);
            }),
            paramErr);
  EXPECT_EQ(ThrownCode([&] {
              RenderGradient(GrPortPtr(), {0, 0}, {1, 1}, 0, true, kBlack, kWhite);
            }),
            'nilP');
}

TEST_F(GradientTest, RadialRampOfNineByNine) {
  GrPortPtr p = NewPort(9, 9, 40);
  EraseGrPort(p);
  RadialRamp(p, Rect{0, 0, 9, 9});
  const port_test::PortBytes b = port_test::Snapshot(p);
  auto at = [&](int x, int y) { return int(b.bytes[size_t(y) * b.rowBytes + x]); };
  // Distances run between pixel centres and the radius is 4.5. The middle of an edge is 4 away, 4
  // / 4.5 * 255 = 226.7, rounded to 227; a corner is 5.66 away, past the radius, and is held at
  // 255.
  EXPECT_EQ(at(4, 4), 0);
  EXPECT_EQ(at(0, 0), 255);
  EXPECT_EQ(at(8, 8), 255);
  EXPECT_EQ(at(0, 4), 227);  // 4 / 4.5 of the radius
  EXPECT_EQ(at(4, 0), 227);

  // A rectangle not inside the port writes nothing.
  GrPortPtr q = NewPort(4, 4, 40);
  EraseGrPort(q);
  RadialRamp(q, Rect{0, 0, 5, 5});
  for (UInt8 v : port_test::Snapshot(q).bytes) EXPECT_EQ(v, 0);
}

}  // namespace
