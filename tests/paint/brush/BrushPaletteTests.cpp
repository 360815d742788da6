#include "paint/brush/BrushPalette.h"

#include <gtest/gtest.h>

#include "graphics/PortUtilities.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

class BrushPaletteTest : public PortTest {
 protected:
  // A palette of the real frame with n round brushes of sizes 1, 2, ...
  static BrushPalette WithBrushes(int n) {
    BrushPalette palette(216, 215);
    for (int i = 0; i < n; ++i) {
      BrushRecord r;
      r.size = SInt16(i + 1);
      r.hardness = SInt16(10 * i);
      MakeTipFromRecord(r);
      palette.AppendBrush(r.tip, r);
    }
    return palette;
  }
};

TEST(BrushPaletteGeometry, GridOfTheFrame) {
  const BrushPalette p(216, 215);
  EXPECT_EQ(p.Columns(), 6);
  EXPECT_EQ(p.Rows(), 6);
  EXPECT_EQ(p.InitialImageHeight(), 215);
  struct Case {
    SInt32 count, height;
  } heights[] = {{0, 35}, {5, 35}, {6, 71}, {7, 71}, {11, 71}, {12, 107}, {24, 179}};
  for (const Case& c : heights) EXPECT_EQ(p.ImageHeightFor(c.count), c.height) << c.count;
  struct Cell {
    Point at;
    SInt32 index;
  } cells[] = {{{0, 0}, 0}, {{35, 35}, 0}, {{0, 36}, 1}, {{36, 0}, 6}, {{80, 215}, 17}};
  for (const Cell& c : cells) EXPECT_EQ(p.CellAt(c.at), c.index) << c.at.v << "," << c.at.h;
  const Rect area = p.CellDrawingArea(7);
  EXPECT_EQ(area.top, 36);
  EXPECT_EQ(area.left, 36);
  EXPECT_EQ(area.bottom, 71);
  EXPECT_EQ(area.right, 71);
  EXPECT_THROW(BrushPalette(34, 100), LException);
}

TEST_F(BrushPaletteTest, SelectionClampsAndEachSetKeepsItsOwn) {
  BrushPalette p = WithBrushes(8);
  EXPECT_EQ(p.GetBrushCount(), 0);  // no brush tool yet
  p.SetToolSet(3);
  EXPECT_EQ(p.GetBrushCount(), 8);
  EXPECT_EQ(p.GetSelectedIndex(), 0);  // from no tool to a brush tool nothing is saved
  p.SelectBrush(20);
  EXPECT_EQ(p.GetSelectedIndex(), 7);
  p.SelectBrush(-4);
  EXPECT_EQ(p.GetSelectedIndex(), 0);
  p.SelectBrush(2);
  p.SetFXCount(4);
  p.SetToolSet(kFXBrushToolSet);
  EXPECT_EQ(p.GetBrushCount(), 4);
  EXPECT_EQ(p.GetSelectedIndex(), 0);
  p.SelectBrush(3);
  p.SetToolSet(5);
  EXPECT_EQ(p.GetSelectedIndex(), 2);
  p.SetToolSet(kFXBrushToolSet);
  EXPECT_EQ(p.GetSelectedIndex(), 3);
  // Between two brush tools the selection stays.
  p.SetToolSet(5);
  p.SelectBrush(6);
  p.SetToolSet(9);
  EXPECT_EQ(p.GetSelectedIndex(), 6);
}

TEST_F(BrushPaletteTest, SelectedBrushSettings) {
  BrushPalette p = WithBrushes(8);
  EXPECT_EQ(p.GetSelectedSize(), 1);  // no brush tool
  EXPECT_EQ(p.GetSelectedFeather(), 0);
  EXPECT_EQ(p.GetSpacingPixels(), 1);
  p.SetToolSet(3);
  p.SelectBrush(7);
  EXPECT_EQ(p.GetSelectedSize(), 8);
  EXPECT_EQ(p.GetSelectedFeather(), 30);
  EXPECT_EQ(p.GetSelectedSpacing(), 15);
  EXPECT_EQ(p.GetSpacingPixels(), 1);              // 8 x 15 / 100
  EXPECT_EQ(p.PresetAt(7).tip->GetRefCount(), 1);  // its own copy of the tip
}

TEST_F(BrushPaletteTest, AppendCopiesTheTipOrMakesARedSquare) {
  BrushPalette p(216, 215);
  GrPortPtr tip = port_test::NewPortAt(Rect{0, 0, 20, 50}, kTipPixelFormat);
  port_test::FillRandom(tip, 3);
  BrushRecord r;
  r.spacing = 40;
  p.AppendBrush(tip, r);
  p.AppendBrush(GrPortPtr(), r);
  const BrushRecord& a = p.PresetAt(0);
  EXPECT_EQ(a.size, 50);
  EXPECT_EQ(a.bounds.bottom, 20);
  EXPECT_NE(a.tip, tip);
  const port_test::PortBytes want = port_test::Snapshot(tip), got = port_test::Snapshot(a.tip);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 50; ++x)
      ASSERT_EQ(got.bytes[y * got.rowBytes + x], want.bytes[y * want.rowBytes + x]);
  const BrushRecord& b = p.PresetAt(1);
  EXPECT_EQ(b.size, 35);
  const port_test::PortBytes red = port_test::Snapshot(b.tip);
  EXPECT_NE(red.bytes[0], 0);  // red lands on a grey, not on "no paint"
  EXPECT_NE(red.bytes[0], 255);
  p.SetToolSet(3);
  EXPECT_EQ(p.GetSpacingPixels(), 8);  // the smaller side, 20, at 40 percent
}

TEST_F(BrushPaletteTest, IndexChecks) {
  BrushPalette p = WithBrushes(2);
  for (SInt32 bad : {-1, 2, 1000}) EXPECT_EQ(ThrownCode([&] { p.PresetAt(bad); }), -1) << bad;
  p.RemoveBrush(0);
  EXPECT_EQ(p.PresetAt(0).size, 2);
  EXPECT_EQ(ThrownCode([&] { p.RemoveBrush(1); }), -1);
}

}  // namespace
