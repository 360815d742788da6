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

// The built-in brushes: sizes, records and tips of each row of six.
TEST_F(BrushPaletteTest, DefaultBrushes) {
  BrushPalette p(216, 215);
  p.LoadDefaultBrushes();
  ASSERT_EQ(p.Presets().size(), 24u);
  struct Row {
    SInt16 sizes[6];
    SInt16 hardness, kind;
    UInt8 style;
    SInt16 reservedC;
    Point customA;
    bool round, soft;
  } rows[] = {{{1, 3, 7, 12, 15, 25}, 100, 2228, 5, -12864, {0, 2}, true, false},
              {{3, 7, 16, 22, 28, 35}, 0, 2228, 5, -12864, {0, 2}, true, true},
              {{2, 4, 6, 15, 20, 24}, 0, 2, 1, 8, {205, -8709}, false, false},
              {{6, 8, 14, 19, 28, 29}, 0, 2, 1, 8, {205, -8709}, false, true}};
  for (int row = 0; row < 4; ++row)
    for (int i = 0; i < 6; ++i) {
      const Row& want = rows[row];
      const BrushRecord& r = p.PresetAt(row * 6 + i);
      const SInt16 n = want.sizes[i];
      SCOPED_TRACE(testing::Message() << "brush " << row * 6 + i << ", size " << n);
      EXPECT_EQ(r.size, n);
      EXPECT_EQ(r.spacing, 15);
      EXPECT_EQ(r.reservedA, 100);
      EXPECT_EQ(r.hardness, want.hardness);
      EXPECT_EQ(r.kind, want.kind);
      EXPECT_EQ(r.style, want.style);
      EXPECT_EQ(r.reservedC, want.reservedC);
      EXPECT_EQ(r.customA.v, want.customA.v);
      EXPECT_EQ(r.customA.h, want.customA.h);
      EXPECT_EQ(r.bounds.bottom, n);
      EXPECT_EQ(r.bounds.right, n);
      ASSERT_TRUE(r.tip);
      ASSERT_EQ(r.tip->GetWidth(), n);
      ASSERT_EQ(r.tip->GetHeight(), n);
      const port_test::PortBytes t = port_test::Snapshot(r.tip);
      auto at = [&](int x, int y) { return t.bytes[size_t(y) * t.rowBytes + x]; };
      // (Nearly) full paint in the middle (a soft disc's ramp starts at its exact centre); a
      // square's corner is painted, a disc's is not.
      EXPECT_GE(at(n / 2, n / 2), want.soft && want.round ? 240 : 255);
      if (n > 3) {
        EXPECT_EQ(at(0, 0) != 0, !want.round);
      }
      int partial = 0;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) partial += at(x, y) != 0 && at(x, y) != 255;
      EXPECT_EQ(partial > 0, want.soft) << "partly covered pixels";
    }
}

// The cells' image: tips 1:1 in the middle of their cells as darkness on white, grey grid lines,
// and the selected cell framed only while the palette brush is current.
TEST_F(BrushPaletteTest, CellImage) {
  BrushPalette p(216, 215);
  p.LoadDefaultBrushes();
  EXPECT_EQ(RenderBrushCells(p, true)->GetHeight(), 35);  // no brush tool: nothing shown
  p.SetToolSet(3);
  p.SelectBrush(15);  // the 15-pixel square, row 2, column 3
  const GrPortPtr plain = RenderBrushCells(p, false), framed = RenderBrushCells(p, true);
  ASSERT_EQ(plain->GetWidth(), 215);
  ASSERT_EQ(plain->GetHeight(), 179);  // four rows and the empty one
  const port_test::PortBytes a = port_test::Snapshot(plain), b = port_test::Snapshot(framed);
  auto grey = [](const port_test::PortBytes& s, int x, int y) {
    const uint8_t* px = &s.bytes[size_t(y) * s.rowBytes + size_t(x) * 4];
    EXPECT_TRUE(px[0] == px[1] && px[1] == px[2]) << x << "," << y;
    return int(px[0]);
  };
  // The 15-pixel square fills x 108 + 10 .. 108 + 24 and y 72 + 10 .. 72 + 24.
  struct Probe {
    int x, y, plain, framed;
  } probes[] = {{118, 82, 0, 0},      {132, 96, 0, 0},     {117, 82, 255, 255},
                {133, 96, 255, 255},  {108, 72, 255, 0},   {109, 100, 255, 0},
                {110, 100, 255, 255}, {143, 80, 128, 128}, {120, 107, 128, 128},
                {17, 17, 0, 0},       {16, 17, 255, 255},  {200, 170, 255, 255}};
  for (const Probe& pr : probes) {
    EXPECT_EQ(grey(a, pr.x, pr.y), pr.plain) << pr.x << "," << pr.y;
    EXPECT_EQ(grey(b, pr.x, pr.y), pr.framed) << pr.x << "," << pr.y;
  }
}

}  // namespace
