// The drawing primitives' worked values: the screen table, the distance measure, the noise, the
// soft line, the profile builders and their power curve, the sweepers, the polygon fillers.
#include "tests/plugins/Flarekit/FlareTestSupport.h"

#include <cmath>

using namespace flare;
using flaretest::Target;

TEST(FlareScreenTable, ScreensEveryPairAndIsSymmetric) {
  std::vector<uint8_t> t(65536);
  BuildScreenTable(t.data());
  EXPECT_EQ(t[128 * 256 + 128], 192);
  EXPECT_EQ(t[65535], 255);
  for (int e = 0; e < 256; ++e) {
    EXPECT_EQ(t[e * 256 + 0], e) << "adding 0 to " << e;
    EXPECT_EQ(t[e * 256 + 255], 255) << "adding 255 to " << e;
    for (int a = 0; a < 256; ++a) ASSERT_EQ(t[e * 256 + a], t[a * 256 + e]) << e << "," << a;
  }
}

TEST(FlareApproxDistance, WorkedValues) {
  EXPECT_EQ(DistanceTableEntry(0), 16384);
  EXPECT_EQ(DistanceTableEntry(128), 18318);
  EXPECT_EQ(DistanceTableEntry(256), 23170);
  const struct {
    int dx, dy, d;
  } cases[] = {{0, 0, 0},       {3, 4, 5}, {-3, 4, 5},   {4, -3, 5}, {100, 0, 100},
               {100, 100, 141}, {1, 1, 1}, {10, 10, 14}, {0, -7, 7}, {-32768, 0, -32768}};
  for (const auto& c : cases)
    EXPECT_EQ(ApproxDistance(c.dx, c.dy), c.d) << "(" << c.dx << ", " << c.dy << ")";
  // Arguments are 16-bit: 65536 + 3 is 3.
  EXPECT_EQ(ApproxDistance(65536 + 3, 4), 5);
}

TEST(FlareNoise, HashSmoothTriangleAndTent) {
  EXPECT_EQ(HashNoise(0), float(1.0 - 1376312589.0 / 1073741824.0));
  EXPECT_NEAR(HashNoise(0), -0.2818, 1e-4);
  EXPECT_EQ(HashNoiseAbs(0), -HashNoise(0));
  for (int n : {-5, 0, 7, 123456, 2147483647}) {
    EXPECT_EQ(HashNoise(n), HashNoise(n));
    EXPECT_GT(HashNoise(n), -1.0f);
    EXPECT_LE(HashNoise(n), 1.0f);
  }
  for (int k = 0; k < 5; ++k) EXPECT_EQ(SmoothNoise(float(k)), HashNoise(k));
  const float mid = SmoothNoise(2.5f);
  EXPECT_EQ(mid, HashNoise(2) + (HashNoise(3) - HashNoise(2)) * 0.5f);
  EXPECT_EQ(TriangleWave(3.0f), 0.0f);
  EXPECT_EQ(TriangleWave(3.5f), 1.0f);
  EXPECT_EQ(TriangleWave(0.25f), 0.5f);
  EXPECT_EQ(TentWeight(0, 10), 0.0f);
  EXPECT_EQ(TentWeight(5, 10), 1.0f);
  EXPECT_EQ(TentWeight(-5, 10), 0.0f);
  EXPECT_EQ(TentWeight(10, 10), 0.0f);
}

TEST(FlarePortableMath, AgreesWithTheLibraryClosely) {
  for (double x = -40.0; x < 40.0; x += 0.0137) {
    ASSERT_NEAR(PSin(x), std::sin(x), 1e-14) << x;
    ASSERT_NEAR(PCos(x), std::cos(x), 1e-14) << x;
  }
  for (double y = -3; y <= 3; y += 0.25)
    for (double x = -3; x <= 3; x += 0.25) ASSERT_NEAR(PAtan2(y, x), std::atan2(y, x), 1e-14);
  EXPECT_EQ(PAtan2(0.0, 0.0), 0.0);
  for (double x : {0.001, 0.5, 1.0, 2.0, 4096.0, 1e6}) EXPECT_NEAR(PLog(x), std::log(x), 1e-14);
}

TEST(FlareTrunc, TowardZeroAndSaturating) {
  EXPECT_EQ(T(-0.5f), 0);
  EXPECT_EQ(T(-1.7f), -1);
  EXPECT_EQ(T(2.9f), 2);
  EXPECT_EQ(T(1e20f), INT32_MAX);
  EXPECT_EQ(T(-1e20f), INT32_MIN);
  EXPECT_EQ(T(std::nanf("")), 0);
  EXPECT_EQ(T16(65536.0f + 5.0f), 5);
}

TEST(FlareSoftLine, CrossSectionCoverage) {
  // Width 1 at y = 10: rows 9 and 10 get k = 127.5 each; at the midpoint of a fade-mode-2 line
  // the fade is 1, so each receives 127.
  Target t(32, 24, 4);
  t.Clear(0);
  SoftLine line{0.0f, 10.0f, 20.0f, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f, 2};
  DrawSoftLine(line, t.ctx);
  EXPECT_EQ(t.At(10, 9, 0), 127);
  EXPECT_EQ(t.At(10, 10, 0), 127);
  EXPECT_EQ(t.At(10, 11, 0), 0);
  EXPECT_EQ(t.At(10, 8, 0), 0);
  // Brightest at the middle, falling to both ends.
  EXPECT_GT(t.At(10, 9, 1), t.At(4, 9, 1));
  EXPECT_GT(t.At(10, 9, 1), t.At(16, 9, 1));
  EXPECT_EQ(t.At(0, 9, 0), 0);  // the first column drawn is T(0 + 1)

  // At y = 10.5 row 10 gets all of it and row 11 nothing.
  t.Clear(0);
  line = SoftLine{0.0f, 10.5f, 20.0f, 10.5f, 1.0f, 1.0f, 1.0f, 1.0f, 2};
  DrawSoftLine(line, t.ctx);
  EXPECT_EQ(t.At(10, 10, 2), 255);
  EXPECT_EQ(t.At(10, 11, 2), 0);
}

TEST(FlareSoftLine, FadeModeOneIsBrightestAtTheStart) {
  Target t(64, 8, 3);
  t.Clear(0);
  SoftLine line{2.0f, 4.0f, 50.0f, 4.0f, 1.0f, 1.8f, 0.0f, 0.0f, 1};
  DrawSoftLine(line, t.ctx);
  EXPECT_GT(t.At(3, 3, 0), t.At(25, 3, 0));
  EXPECT_GT(t.At(25, 3, 0), t.At(45, 3, 0));
  EXPECT_EQ(t.At(3, 3, 1), 0);  // green strength 0
}

TEST(FlareSoftLine, NothingForAPointAndNothingOutsideTheClip) {
  Target t(16, 16, 4, 3);
  t.Clear(7);
  SoftLine point{5.0f, 5.0f, 5.0f, 5.0f, 1.0f, 1.8f, 1.0f, 1.0f, 1};
  DrawSoftLine(point, t.ctx);
  EXPECT_EQ(t.Lit(7), 0);
  // Lines through and far past every edge, both majors, saturating strengths.
  const SoftLine lines[] = {{-40.0f, 8.0f, 60.0f, 8.3f, 9.0f, 1.8f, 9.0f, 9.0f, 2},
                            {8.0f, -40.0f, 8.7f, 60.0f, 9.0f, 1.8f, 9.0f, 9.0f, 2},
                            {-1e6f, -1e6f, 1e6f, 1e6f, 9.0f, 1.8f, 9.0f, 9.0f, 1},
                            {15.5f, 0.0f, 15.9f, 15.9f, 9.0f, 1.8f, 9.0f, 9.0f, 1}};
  for (const SoftLine& l : lines) DrawSoftLine(l, t.ctx);
  EXPECT_GT(t.Lit(7), 0);
  EXPECT_TRUE(t.GuardUntouched(7));
}

TEST(FlareCurve, TableAndPowerCurveWorkedValues) {
  EXPECT_EQ(CurveTableEntry(0), 65535);
  EXPECT_EQ(CurveTableEntry(1), 60495);
  EXPECT_EQ(CurveTableEntry(2), 55454);
  EXPECT_EQ(CurveTableEntry(2048), 5041);
  EXPECT_EQ(CurveTableEntry(4095), 2);
  EXPECT_EQ(CurveTableEntry(4096), 0);
  for (int k = 1; k <= 4096; ++k) ASSERT_LT(CurveTableEntry(k), CurveTableEntry(k - 1)) << k;
  for (int16_t p : {1, 2, 90, 270})
    for (int16_t q : {1, 3, 90, 300}) {
      EXPECT_EQ(FindCurveIndex(4096, p, q), 4096);
      EXPECT_EQ(FindCurveIndex(0, p, q), 0);
    }
  for (int v = 0; v < 256; ++v) ASSERT_EQ(CurveLevel(v, 1, 1), v) << v;
  EXPECT_EQ(CurveLevel(128, 2, 1), 64);
  EXPECT_EQ(CurveLevel(192, 2, 1), 145);
  EXPECT_EQ(CurveLevel(64, 1, 2), 128);
}

TEST(FlareProfile, SoftDiscSamples) {
  Target t(8, 8, 4, 2, 100);
  std::fill(t.ctx.profileRed, t.ctx.profileRed + 100, 77);
  ProfileSoftDisc(10.0f, 256, 255, 0, 0, t.ctx);
  const int edge[7] = {223, 191, 159, 127, 95, 63, 31};
  for (int i = 0; i <= 32; ++i) ASSERT_EQ(t.ctx.profileRed[i], 255) << i;  // 256 * 255 / 256
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t.ctx.profileRed[33 + i], edge[i]) << 33 + i;
  EXPECT_EQ(t.ctx.profileGreen[0], 254);  // T(255 * 255 / 256)
  EXPECT_EQ(t.ctx.profileBlue[0], 0);
  for (int i = 40; i < 100; ++i) ASSERT_EQ(t.ctx.profileRed[i], 0) << i;
}

TEST(FlareProfile, ReplaceClearsAddKeepsAndMinimaHold) {
  Target t(8, 8, 4, 2, 200);
  ProfileSoftDisc(40.0f, 255, 255, 255, 0, t.ctx);
  ProfileSoftDisc(10.0f, 255, 255, 255, 1, t.ctx);  // add: the larger disc stays
  EXPECT_EQ(t.ctx.profileRed[100], 254);
  ProfileSoftDisc(10.0f, 255, 255, 255, 0, t.ctx);  // replace: its outer part goes
  EXPECT_EQ(t.ctx.profileRed[100], 0);
  // Radii below the minimum are raised: 2 pixels (8 samples), 4 for a ring.
  ProfileSoftDisc(0.1f, 256, 256, 256, 0, t.ctx);
  EXPECT_EQ(t.ctx.profileRed[7], 31);
  EXPECT_EQ(t.ctx.profileRed[8], 0);
  ProfileRing(1.0f, 256, 256, 256, 0, 4, t.ctx);
  EXPECT_EQ(t.ctx.profileRed[12], 255);  // the peak at L - m = 16 - 4
  EXPECT_EQ(t.ctx.profileRed[16], 0);
  // A radius past the profile draws up to its end and clears nothing beyond.
  ProfileSoftDisc(1000.0f, 256, 256, 256, 0, t.ctx);
  EXPECT_EQ(t.ctx.profileRed[199], 31);
  EXPECT_EQ(t.ctx.profileRed[200], 0);  // a spare byte, never written
}

TEST(FlareProfile, RimDiscBandBlurAndCurve) {
  Target t(8, 8, 4, 2, 400);
  ProfileRimDisc(20.0f, 0, 255, 255, t.ctx);
  EXPECT_EQ(t.ctx.profileRed[0], 1);  // a colour level of 0 gives 1, not 0
  EXPECT_LT(t.ctx.profileGreen[2], t.ctx.profileGreen[60]);

  // Band with p = q: a straight rise of 40 samples after no inner part.
  ProfileBand(10.0f, 5.0f, 10.0f, 0.0f, 255, 255, 255, 0, t.ctx, 90, 90);
  EXPECT_EQ(t.ctx.profileRed[0], 0);
  EXPECT_NEAR(t.ctx.profileRed[20], 127, 1);
  EXPECT_EQ(t.ctx.profileRed[45], 255);
  EXPECT_EQ(t.ctx.profileRed[100], 0);
  // Inner 0 and a rise under 4 samples: the rise stays as computed (here none).
  ProfileBand(0.0f, 0.0f, 10.0f, 0.0f, 200, 200, 200, 0, t.ctx, 90, 90);
  EXPECT_EQ(t.ctx.profileRed[0], 200);
  // A fall of 0 still gets 4 samples.
  ProfileBand(0.0f, 1.0f, 0.0f, 0.0f, 200, 200, 200, 0, t.ctx, 90, 90);
  EXPECT_GT(t.ctx.profileRed[5], 0);
  EXPECT_EQ(t.ctx.profileRed[8], 0);

  // Blur: half-width 0 changes nothing; a constant profile stays constant.
  std::fill(t.ctx.profileRed, t.ctx.profileRed + 400, 90);
  std::vector<uint8_t> before(t.ctx.profileRed, t.ctx.profileRed + 400);
  BlurProfile(0, 50.0f, t.ctx);
  EXPECT_EQ(std::vector<uint8_t>(t.ctx.profileRed, t.ctx.profileRed + 400), before);
  BlurProfile(8, 50.0f, t.ctx);
  EXPECT_EQ(std::vector<uint8_t>(t.ctx.profileRed, t.ctx.profileRed + 400), before);
  // A step blurs into a ramp over the 2r window.
  std::fill(t.ctx.profileRed, t.ctx.profileRed + 400, 0);
  std::fill(t.ctx.profileRed, t.ctx.profileRed + 50, 200);
  BlurProfile(4, 30.0f, t.ctx);
  EXPECT_EQ(t.ctx.profileRed[40], 200);
  EXPECT_EQ(t.ctx.profileRed[50], 100);  // 46..53: four of eight
  EXPECT_EQ(t.ctx.profileRed[60], 0);

  std::fill(t.ctx.profileRed, t.ctx.profileRed + 400, 128);
  ApplyProfileCurve(2, 1, t.ctx);
  EXPECT_EQ(t.ctx.profileRed[0], 64);
}

TEST(FlareSweep, DiscClipsAndWideDoublesTheWidth) {
  Target t(40, 30, 4, 3, 2000);
  t.Clear(0);
  ProfileSoftDisc(6.0f, 256, 256, 256, 0, t.ctx);
  DrawProfileDisc(-30.0f, 10.0f, 6.0f, t.ctx);  // entirely left of the clip
  EXPECT_EQ(t.Lit(0), 0);
  DrawProfileDisc(0.0f, 0.0f, 6.0f, t.ctx);  // centred on the corner: the lower right quarter
  EXPECT_EQ(t.At(0, 0, 0), 255);
  EXPECT_GT(t.At(4, 4, 0), 0);
  EXPECT_TRUE(t.GuardUntouched(0));
  t.Clear(0);
  DrawProfileDiscWide(20.0f, 15.0f, 6.0f, t.ctx);
  EXPECT_GT(t.At(20 + 10, 15, 0), 0);  // 10 pixels across is 5 at half weight
  EXPECT_EQ(t.At(20, 15 + 10, 0), 0);  // 10 pixels down is past the radius
}

TEST(FlareSweep, EllipsesLightTheLastColumnAndRowWhenClipped) {
  for (uint8_t anamorphic : {0, 1}) {
    Target t(40, 30, 3, 2, 2000);
    t.Clear(0);
    ProfileSoftDisc(12.0f, 256, 256, 256, 0, t.ctx);
    DrawProfileEllipse(t.ctx, 39.0f, 29.0f, 12.0f, 0.7f, 30.0f, anamorphic);
    EXPECT_GT(t.At(39, 29, 0), 0) << int(anamorphic);
    EXPECT_TRUE(t.GuardUntouched(0));
    // Fade 0 is the plain ellipse at 255/256.
    Target u(40, 30, 3, 2, 2000);
    u.Clear(0);
    ProfileSoftDisc(12.0f, 256, 256, 256, 0, u.ctx);
    DrawProfileEllipseFaded(u.ctx, 39.0f, 29.0f, 12.0f, 0.7f, 30.0f, 0.0f, 1.0f, anamorphic);
    for (int y = 15; y < 30; ++y)
      for (int x = 25; x < 40; ++x) ASSERT_EQ(u.At(x, y, 0), t.At(x, y, 0) * 255 / 256);
  }
  // Radius 2 is drawn as radius 4.
  Target a(20, 20), b(20, 20);
  a.Clear(0);
  b.Clear(0);
  ProfileSoftDisc(3.0f, 256, 256, 256, 0, a.ctx);
  ProfileSoftDisc(3.0f, 256, 256, 256, 0, b.ctx);
  DrawProfileEllipse(a.ctx, 10.0f, 10.0f, 2.0f, 1.0f, 0.0f, 0);
  DrawProfileEllipse(b.ctx, 10.0f, 10.0f, 4.0f, 1.0f, 0.0f, 0);
  EXPECT_EQ(a.bytes, b.bytes);
}

TEST(FlareSweep, CausticReadsNoFurtherThanSample512) {
  Target t(64, 64, 4, 2, 600);
  t.Clear(0);
  for (int i = 0; i < 610; ++i)
    t.ctx.profileRed[i] = t.ctx.profileGreen[i] = t.ctx.profileBlue[i] = i > 512 ? 255 : 0;
  DrawProfileCaustic(t.ctx, 32.0f, 32.0f, 10.0f, 0.5f, 0.3f, 20.0f, 0.4f, 0.5f, 0);
  EXPECT_EQ(t.Lit(0), 0);
  EXPECT_TRUE(t.GuardUntouched(0));
}

TEST(FlareScanPolygon, FillRulesAndOrder) {
  auto tri = [](float x0, float y0, float x1, float y1, float x2, float y2) {
    ScanPolygon p;
    const float xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
    for (int i = 0; i < 3; ++i) p.vertices[i] = ScanVertex{xs[i], ys[i], {200, 100, 50, 9}};
    SetRingEdges(p, 3);
    PrepareScanPolygon(p);
    return p;
  };
  Target a(20, 20, 4, 2), b(20, 20, 4, 2);
  a.Clear(0);
  b.Clear(0);
  FillScanPolygonFlat(tri(2, 2, 15, 6, 6, 17), a.ctx);
  FillScanPolygonFlat(tri(6, 17, 15, 6, 2, 2), b.ctx);  // bottom-first
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.At(7, 8, 0), 200);
  EXPECT_EQ(a.At(7, 8, 2), 50);

  // x from 2.5 to 6.5 on a row lights columns 3 to 6.
  ScanPolygon q;
  const float qx[4] = {2.5f, 6.5f, 6.5f, 2.5f}, qy[4] = {0.0f, 0.0f, 10.0f, 10.0f};
  for (int i = 0; i < 4; ++i) q.vertices[i] = ScanVertex{qx[i], qy[i], {255, 255, 255, 255}};
  SetRingEdges(q, 4);
  PrepareScanPolygon(q);
  Target c(12, 12, 4, 2);
  c.Clear(0);
  FillScanPolygonFlat(q, c.ctx);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(c.At(x, 5, 0), x >= 3 && x <= 6 ? 255 : 0) << x;
  // A row through the top vertex pair counts neither edge start: row 0 is empty.
  EXPECT_EQ(c.At(4, 0, 0), 0);
  EXPECT_EQ(c.At(4, 10, 0), 255);

  // Shaded: left vertices 255, right 0: a falling ramp.
  for (int i = 0; i < 4; ++i) {
    const uint8_t v = (i == 0 || i == 3) ? 255 : 0;
    for (int ch = 0; ch < 4; ++ch) q.vertices[i].color[ch] = v;
  }
  q.vertices[1].x = q.vertices[2].x = 10.5f;
  SetRingEdges(q, 4);
  PrepareScanPolygon(q);
  c.Clear(0);
  FillScanPolygonShaded(q, c.ctx);
  EXPECT_GT(c.At(3, 5, 0), c.At(6, 5, 0));
  EXPECT_GT(c.At(6, 5, 0), c.At(9, 5, 0));
}

TEST(FlareSoftPolygon, StaysWithinSeventyTwoVerticesAndTheFrame) {
  Target t(80, 60, 4, 3);
  const uint8_t colour[4] = {255, 128, 64, 255};
  for (int sides = -1; sides <= 40; ++sides)
    for (float radius : {1.0f, 10.0f, 60.0f})
      for (float soft : {0.0f, 30.0f, 100.0f}) {
        t.Clear(0);
        DrawSoftPolygon(soft, int16_t(sides), radius, 17.0f, 40.0f, 30.0f, colour, t.ctx,
                        uint8_t(sides & 1));
        ASSERT_TRUE(t.GuardUntouched(0)) << sides;
        if (sides >= 3 && sides <= 35) {
          ASSERT_GT(t.Lit(0), 0) << sides << " " << radius;
        }
        if (sides < 1 || sides > 35) {
          ASSERT_EQ(t.Lit(0), 0) << sides;
        }
      }
  // Entirely right of the frame: nothing.
  t.Clear(0);
  DrawSoftPolygon(30.0f, 5, 10.0f, 0.0f, 95.0f, 30.0f, colour, t.ctx, 0);
  EXPECT_EQ(t.Lit(0), 0);
  // The core is the full colour.
  t.Clear(0);
  DrawSoftPolygon(0.0f, 6, 20.0f, 0.0f, 40.0f, 30.0f, colour, t.ctx, 0);
  EXPECT_EQ(t.At(40, 30, 0), 255);
  EXPECT_EQ(t.At(40, 30, 1), 128);
}

TEST(FlareRayFans, BurstSheafAndRandomRays) {
  Target t(120, 120, 4, 2);
  t.Clear(0);
  DrawRayBurst(10.0f, 1, 1.0f, 60.0f, 60.0f, 0.0f, t.ctx, 1.0f, 0.0f, 0.0f);
  // One ray straight down (+y) at full strength.
  EXPECT_GT(t.At(60, 62, 0), 0);
  EXPECT_EQ(t.At(60, 58, 0), 0);
  EXPECT_EQ(t.At(60, 62, 1), 0);
  EXPECT_TRUE(t.GuardUntouched(0));
  t.Clear(0);
  DrawRayBurst(10.0f, 0, 1.0f, 60.0f, 60.0f, 0.0f, t.ctx, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(t.Lit(0), 0);
  // Density 0 and 1 draw the same four rays.
  Target a(120, 120), b(120, 120);
  a.Clear(0);
  b.Clear(0);
  DrawRandomRays(a.ctx, 20.0f, 0, 1.0f, 60.0f, 60.0f, 30.0f, 0.0f);
  DrawRandomRays(b.ctx, 20.0f, 1, 1.0f, 60.0f, 60.0f, 30.0f, 0.0f);
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_GT(a.Lit(0), 0);
  // A sheaf with spacing 0 starts every ray at the centre.
  t.Clear(0);
  DrawRaySheaf(20.0f, 9, 1.0f, 60.0f, 60.0f, 0.0f, t.ctx, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 10.0f);
  EXPECT_GT(t.Lit(0), 0);
  EXPECT_EQ(t.At(50, 40, 0), 0);
}
