#include "paint/tools/WireRemoval.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

using wire::SeamPixels;

class WireTest : public PortTest {
 protected:
  // A port whose byte k of pixel (x, y) is value(x, y, k).
  GrPortPtr Filled(SInt16 w, SInt16 h, PixelFormat format,
                   const std::function<int(int, int, int)>& value) {
    GrPortPtr p = NewPort(w, h, format);
    StLockPxls lock(p, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const int bytes = p->GetPixelDepth() / 8;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < bytes; ++k)
          base[y * p->GetRowBytes() + x * bytes + k] = UInt8(value(x, y, k));
    return p;
  }
  int At(const GrPortPtr& p, int x, int y, int k = 0) {
    StLockPxls lock(p, kLockRead, kLockWait);
    const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
    return base[y * p->GetRowBytes() + x * (p->GetPixelDepth() / 8) + k];
  }
};

class RecordingUndo : public dab::DabUndo {
 public:
  void BackupDabRect(const Rect& r) override { rects.push_back(r); }
  std::vector<Rect> rects;
};

TEST_F(WireTest, BlockDeviationIsPerChannelOverTheClampedBlock) {
  // Columns 0 and 1 differ (0 and 255 in red, 10 and 30 in blue); green is flat.
  GrPortPtr p = Filled(8, 8, kPixelFormatBGRA, [](int x, int, int k) {
    return k == 2 ? (x == 0 ? 0 : 255) : k == 0 ? (x == 0 ? 10 : 30) : 77;
  });
  float s[4];
  ASSERT_EQ(wire::BlockStdDev(s, 0, 0, 2, p, SeamPixels::kBGRA, 0), 4);
  EXPECT_FLOAT_EQ(s[0], 127.5f);  // R
  EXPECT_FLOAT_EQ(s[1], 0.0f);    // G
  EXPECT_FLOAT_EQ(s[2], 10.0f);   // B
  EXPECT_FLOAT_EQ(s[3], 0.0f);    // A
  // A block past the left edge repeats column 0: at x = -3 four of five columns are column 0.
  ASSERT_EQ(wire::BlockStdDev(s, -3, 0, 5, p, SeamPixels::kByte, 2), 1);
  EXPECT_NEAR(s[0], 102.0f, 1e-3f);  // 255 x sqrt(0.16)
  ASSERT_EQ(wire::BlockStdDev(s, 2, 2, 5, p, SeamPixels::kRGB, 0), 3);
  EXPECT_FLOAT_EQ(s[0] + s[1] + s[2], 0.0f);
}

// Edge blend along row 5 from column 2 (10) to column 6 (90): a ramp of 10 a half step, stored
// before each step, so the first pixel already has 20 and the last 100.
TEST_F(WireTest, EdgeBlendRampsBetweenTheEndPixelsEitherWay) {
  for (const bool reversed : {false, true}) {
    GrPortPtr p = Filled(10, 10, kPixelFormat8, [](int x, int y, int) {
      return y == 5 && x == 2 ? 10 : y == 5 && x == 6 ? 90 : 50;
    });
    if (reversed)
      wire::SeamEdgeBlend(6, 5, 2, 5, p, GrPortPtr(), 0, SeamPixels::kGrey, 0);
    else
      wire::SeamEdgeBlend(2, 5, 6, 5, p, GrPortPtr(), 0, SeamPixels::kGrey, 0);
    const int want[10] = {50, 50, 20, 40, 60, 80, 100, 50, 50, 50};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(p, x, 5), want[x]) << "column " << x;
    EXPECT_EQ(At(p, 4, 4), 50);
    EXPECT_EQ(At(p, 4, 6), 50);
  }
  // A single point keeps its own value; equal spans walk along y.
  GrPortPtr p = Filled(10, 10, kPixelFormat8, [](int x, int y, int) { return x * 10 + y; });
  wire::SeamEdgeBlend(4, 4, 4, 4, p, GrPortPtr(), 0, SeamPixels::kGrey, 0);
  EXPECT_EQ(At(p, 4, 4), 44);
}

// Crossfade across row 5 from column 2 to column 4 over a row whose columns hold 10 x column:
// each written pixel mixes the mirror images beyond the two ends (sampled at truncated
// positions), the Q2 side weighted 1/5 .. 5/5; the later of two writes to a pixel stands.
TEST_F(WireTest, CrossfadeMixesTheMirrorImagesBeyondBothEnds) {
  GrPortPtr p = Filled(10, 10, kPixelFormat8, [](int x, int, int) { return 10 * x; });
  wire::SeamCrossfade(2, 5, 4, 5, p, GrPortPtr(), 0, SeamPixels::kGrey, 0);
  const int want[10] = {0, 10, 22, 30, 50, 50, 60, 70, 80, 90};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(At(p, x, 5), want[x]) << "column " << x;
  // A single point takes the pixel one row below it.
  GrPortPtr q = Filled(10, 10, kPixelFormat8, [](int x, int y, int) { return x * 10 + y; });
  wire::SeamCrossfade(3, 3, 3, 3, q, GrPortPtr(), 0, SeamPixels::kGrey, 0);
  EXPECT_EQ(At(q, 3, 3), 34);
  EXPECT_EQ(At(q, 3, 4), 34);
}

// The mask's byte at a pixel (255 keeps it) weighs the new value against the pixel there; whole
// pixels' alpha becomes the mask plus the new alpha's share, and the colour channels never touch
// alpha.
TEST_F(WireTest, AMaskedStoreFollowsItsPixelKindsRule) {
  struct Case {
    SeamPixels kind;
    SInt32 k;
    int mask;
    int belowAlpha;
    int want[4];  // B G R A at (3, 3) after a single-point crossfade from the pixel below
  };
  // The pixel: B 100 G 150 R 200 A 40; the one below: B 20 G 30 R 40 and the case's alpha.
  const Case cases[] = {
      {SeamPixels::kBGRA, 0, 0, 90, {20, 30, 40, 90}},
      {SeamPixels::kBGRA, 0, 255, 90, {100, 150, 200, 255}},
      {SeamPixels::kBGRA, 0, 128, 0, {100, 150, 200, 128}},
      {SeamPixels::kBGRA, 0, 100, 90, {51, 77, 102, 155}},
      {SeamPixels::kRGB, 0, 100, 90, {51, 77, 102, 40}},
      {SeamPixels::kRGB, 0, 255, 90, {100, 150, 200, 40}},
      {SeamPixels::kByte, 2, 100, 90, {100, 150, 102, 40}},
      {SeamPixels::kByte, 3, 0, 90, {100, 150, 200, 90}},
  };
  for (const Case& c : cases) {
    GrPortPtr p = Filled(8, 8, kPixelFormatBGRA, [&](int x, int y, int k) {
      const int top[4] = {100, 150, 200, 40}, below[4] = {20, 30, 40, c.belowAlpha};
      return x == 3 && y == 3 ? top[k] : x == 3 && y == 4 ? below[k] : 0;
    });
    GrPortPtr mask = Filled(8, 8, kPixelFormat8,
                            [&](int x, int y, int) { return x == 3 && y == 3 ? c.mask : 0; });
    wire::SeamCrossfade(3, 3, 3, 3, p, mask, 0, c.kind, c.k);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(At(p, 3, 3, k), c.want[k])
          << "kind " << int(c.kind) << " mask " << c.mask << " byte " << k;
  }
}

// A thin dark line down column 10 of a smooth left-to-right ramp (100 + 2x): a Seam stroke down
// it with Width 3 and Degrees 90 from the stroke rebuilds every row from column 7 to 13 as the
// ramp between the sides, the same drawn either way, and backs up those pixels first.
TEST_F(WireTest, ASeamStrokeAlongAWireRebuildsItFromTheSides) {
  const auto background = [](int x, int y, int k) {
    return k == 3 ? 255 : x == 10 && y >= 1 && y <= 22 ? 20 : 100 + 2 * x;
  };
  wire::WireRemovalSettings s;
  s.mode = 1;
  s.width = 3;
  s.degrees = 90;
  s.sampling = 2;
  for (const bool upwards : {false, true}) {
    GrPortPtr p = Filled(32, 24, kPixelFormatBGRA, background);
    RecordingUndo undo;
    const Rect r = upwards ? wire::SeamLine(10, 20, 10, 2, p, GrPortPtr(), 0xFF, s, &undo)
                           : wire::SeamLine(10, 2, 10, 20, p, GrPortPtr(), 0xFF, s, &undo);
    ASSERT_EQ(undo.rects.size(), 1u);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.left, 7);
    EXPECT_GE(r.bottom, 21);
    EXPECT_GE(r.right, 14);
    int wrong = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x)
        for (int k = 0; k < 4; ++k) {
          // The ramp stores before it steps: one above its ends. Rows 3 to 20 are crossed twice
          // (at y - 0.5 and y), the second time between the first pass's ends.
          const bool rebuilt = y >= 2 && y <= 20 && x >= 7 && x <= 13 && k < 3;
          const int want = rebuilt ? 100 + 2 * x + (y == 2 ? 1 : 2) : background(x, y, k);
          if (At(p, x, y, k) != want && wrong++ < 3)
            ADD_FAILURE() << "(" << x << ", " << y << ") byte " << k << ": " << At(p, x, y, k)
                          << ", expected " << want;
        }
    EXPECT_EQ(wrong, 0) << (upwards ? "upwards" : "downwards");
  }
  // The crossfade fills the gap from the sides too: no dark pixel is left on the rows it walked.
  s.sampling = 1;
  GrPortPtr p = Filled(32, 24, kPixelFormatBGRA, background);
  wire::SeamLine(10, 2, 10, 20, p, GrPortPtr(), 0xFF, s, nullptr);
  for (int y = 2; y <= 20; ++y) EXPECT_GE(At(p, 10, y, 1), 100) << "row " << y;
  // Two points on the same pixel change nothing.
  RecordingUndo none;
  GrPortPtr q = Filled(32, 24, kPixelFormatBGRA, background);
  wire::SeamLine(10.2f, 5.1f, 10.7f, 5.9f, q, GrPortPtr(), 0xFF, s, &none);
  EXPECT_TRUE(none.rects.empty());
  EXPECT_EQ(At(q, 10, 5, 0), 20);
}

TEST_F(WireTest, FramesOtherThan8Or32BitsAreRefused) {
  GrPortPtr p = NewPort(8, 8, kPixelFormat16);
  wire::WireRemovalSettings s;
  EXPECT_THROW(wire::SeamCrossSection(1, 1, 5, 1, p, GrPortPtr(), 0, 0, s), LException);
}

}  // namespace
