// The frame every instance shares: path choice, clipping, stepping and
// repetition, the write limit and the refusals. Layouts run over all nine
// format pairs with the copy: every source pixel carries its own index in its
// alpha (grey stores 255 minus it), so each destination pixel shows which
// source pixel fed it.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/toolbox/QuickDraw.h"
#include "tests/pixel/warp/WarpTestSupport.h"

namespace {

using namespace warp_test;

// ---------------------------------------------------------------------------------------------
// Path choice.

struct PathCase {
  // Sizes are signed: a negative width or height makes an inverted rectangle, which the last rows
  // of the table rely on.
  int srcW, srcH, dstW, dstH;
  TransformCopyMode mode;
  bool screen;
  TransformPath expected;
};

// The rows imply an order of tests. A copy mode other than 0 and 9 goes to the toolbox whatever
// the ratio; then, on the screen, so does a ratio other than 1; only then does it matter whether
// each axis scales by a whole factor. Both axes must pass: 100x50 to 300x25 is 3 across and half
// down and stays integral, while 100x100 to 100x150 resamples because of its height alone.
const PathCase kPaths[] = {
    {100, 100, 100, 100, 0, false, TransformPath::kIntegral},
    {100, 100, 100, 100, 0, true, TransformPath::kIntegral},
    {100, 100, 200, 200, 0, true, TransformPath::kToolbox},
    {100, 100, 200, 200, 9, true, TransformPath::kToolbox},
    {100, 100, 100, 100, 1, false, TransformPath::kToolbox},
    {100, 100, 100, 100, 8, true, TransformPath::kToolbox},
    {100, 100, 200, 200, 10, false, TransformPath::kToolbox},
    {100, 100, 100, 100, 11, false, TransformPath::kToolbox},
    {100, 100, 100, 100, -1, false, TransformPath::kToolbox},
    {100, 100, 200, 200, 9, false, TransformPath::kIntegral},
    {100, 100, 200, 300, 0, false, TransformPath::kIntegral},
    {100, 100, 50, 25, 0, false, TransformPath::kIntegral},
    {7, 3, 1, 1, 0, false, TransformPath::kIntegral},
    {100, 50, 300, 25, 0, false, TransformPath::kIntegral},
    {300, 100, 100, 200, 0, false, TransformPath::kIntegral},
    {33, 10, 11, 10, 0, false, TransformPath::kIntegral},
    {2450, 10, 50, 10, 0, false, TransformPath::kResample},
    {150, 10, 100, 10, 0, false, TransformPath::kResample},
    {49, 10, 1, 10, 0, false, TransformPath::kResample},
    {48, 10, 1, 10, 0, false, TransformPath::kIntegral},
    {50, 10, 1, 10, 0, false, TransformPath::kIntegral},
    {4900, 4900, 100, 100, 0, false, TransformPath::kResample},
    {4800, 4800, 100, 100, 0, false, TransformPath::kIntegral},
    {100, 100, 150, 150, 0, false, TransformPath::kResample},
    {100, 100, 100, 150, 0, false, TransformPath::kResample},
    {7, 7, 3, 3, 0, false, TransformPath::kResample},
    {2, 10, 3, 10, 0, false, TransformPath::kResample},
    {3, 10, 2, 10, 0, false, TransformPath::kResample},
    {2, 10, 5, 10, 0, false, TransformPath::kResample},
    {100, 100, 0, 100, 0, false, TransformPath::kResample},  // ratio 0
    {100, 100, 100, 0, 0, true, TransformPath::kToolbox},    // on the screen: no -2
    {0, 10, 20, 10, 0, false, TransformPath::kResample},     // +inf
    {0, 10, 0, 20, 0, false, TransformPath::kIntegral},      // NaN passes
    {0, 10, 0, 10, 0, true, TransformPath::kIntegral},       // NaN counts as 1 on the screen
    {10, 0, 20, 0, 0, false, TransformPath::kIntegral},
    {10, 0, 20, -5, 0, false, TransformPath::kIntegral},    // -inf passes
    {10, 10, -10, 10, 0, false, TransformPath::kIntegral},  // -1
    {10, 10, -20, 10, 0, false, TransformPath::kResample},  // -2
};

TEST(TransformPathChoice, ByRatioCopyModeAndScreen) {
  // Only the surface's base address matters to the choice, through the screen comparison, so one
  // small port serves rectangles far larger than itself.
  Port dst(kTransformFormatARGB, R(0, 0, 4, 4));
  for (const PathCase& c : kPaths) {
    SetTransformScreenBase(c.screen ? dst.S().mBaseAddr : nullptr);
    // At takes left, top, width and height, whereas R follows the order of Rect: top, left,
    // bottom, right.
    const Rect src = At(0, 0, c.srcW, c.srcH);
    const Rect to = At(0, 0, c.dstW, c.dstH);
    EXPECT_EQ(TransformChoosePath(dst.S(), src, to, c.mode), c.expected)
        << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH << " mode " << c.mode
        << " screen " << c.screen;
  }
  SetTransformScreenBase(nullptr);
  // With no screen registered, the doubling that went to the toolbox on the screen is integral
  // again.
  EXPECT_EQ(TransformChoosePath(dst.S(), At(0, 0, 2, 2), At(0, 0, 4, 4), 0),
            TransformPath::kIntegral);
}

// Every reduction by 2 to 48 is whole; among those below 200 these are not.
TEST(TransformPathChoice, ReductionsThatAreNotWholeInDoubles) {
  Port dst(kTransformFormatARGB, R(0, 0, 1, 1));
  // A ratio such as 1/49 is rounded when stored in a double, and turning it round does not give
  // exactly 49. Doubling the divisor changes only the exponent, so 49 brings 98 and 196 with it,
  // 93 brings 186, and 99 brings 198. A change in how the ratio is computed can change this list.
  const std::vector<int> notWhole = {49, 93, 98, 99, 103, 105, 107, 117, 123, 186, 196, 197, 198};
  for (int n = 2; n < 200; ++n) {
    const bool whole = std::find(notWhole.begin(), notWhole.end(), n) == notWhole.end();
    EXPECT_EQ(TransformChoosePath(dst.S(), At(0, 0, n, 1), At(0, 0, 1, 1), 0),
              whole ? TransformPath::kIntegral : TransformPath::kResample)
        << n;
  }
}

// ---------------------------------------------------------------------------------------------
// Layouts over the nine pairs.

using SourceOf = std::function<std::optional<std::pair<int, int>>(int h, int v)>;

// The bounds say which pixels exist; the rectangles are what the blit is given, and they may hang
// outside the bounds or be inverted. The scale comes from the rectangles alone.
struct LayoutCase {
  const char* name;
  Rect srcBounds, srcRect, dstBounds, dstRect;
  SourceOf expect;  // destination (h, v) to the source pixel shown there, or
                    // nothing written
};

// Numbers the pixels row by row from 1, which leaves 0 free to mean that nothing was written. In
// bounds R(100, 50, 103, 54), pixel (51, 101) is 1 * 4 + 1 + 1 = 6.
int Index(const Rect& bounds, int h, int v) {
  return (v - bounds.top) * (bounds.right - bounds.left) + (h - bounds.left) + 1;
}

void RunLayout(const LayoutCase& c, uint32_t sf, uint32_t df) {
  Port src(sf, c.srcBounds);
  Port dst(df, c.dstBounds);
  for (int v = c.srcBounds.top; v < c.srcBounds.bottom; ++v) {
    for (int h = c.srcBounds.left; h < c.srcBounds.right; ++h) {
      const int id = Index(c.srcBounds, h, v);
      // The index has to fit in one alpha byte, which limits the size of a source port. The
      // largest here is 10x10, so it ends at 100.
      ASSERT_LT(id, 255);
      if (sf == kTransformFormatGrey) {
        src.At(h, v)[0] = uint8_t(255 - id);
      } else {
        src.SetPx(h, v, {uint8_t(id), 1, 2, 3});
      }
    }
  }
  // Both fills read back as 0 below, grey as 255 - 255 and colour as alpha 0, so an untouched
  // pixel cannot be taken for a source index.
  dst.Fill(df == kTransformFormatGrey ? 255 : 0);
  TransformBlit(src.P(), dst.P(), &c.srcRect, &c.dstRect, 0, 201);
  // Covers the whole destination port, not just the rectangle, so a pixel drawn outside the
  // expected area fails as well.
  for (int v = c.dstBounds.top; v < c.dstBounds.bottom; ++v) {
    for (int h = c.dstBounds.left; h < c.dstBounds.right; ++h) {
      // Undoes the grey inversion: index 6 is stored as 249 in grey and read as 255 - 249 = 6,
      // whichever side of the pair is grey.
      const int shown = df == kTransformFormatGrey ? 255 - dst.At(h, v)[0] : dst.Px(h, v).a;
      const auto from = c.expect(h, v);
      const int want = from ? Index(c.srcBounds, from->first, from->second) : 0;
      // A failed ASSERT leaves only this function, so the caller still goes on to the remaining
      // format pairs.
      ASSERT_EQ(shown, want) << c.name << " " << FormatName(sf) << ">" << FormatName(df) << " at "
                             << h << "," << v;
    }
  }
  EXPECT_TRUE(src.CanariesIntact() && dst.CanariesIntact()) << c.name;
}

using P = std::pair<int, int>;

const LayoutCase kLayouts[] = {
    {"1:1 inside", R(0, 0, 3, 4), R(0, 0, 3, 4), R(0, 0, 5, 6), R(1, 2, 4, 6),
     [](int h, int v) -> std::optional<P> {
       if (h >= 2 && v >= 1 && v < 4) return P{h - 2, v - 1};
       return std::nullopt;
     }},
    {"2x2 blocks", R(0, 0, 3, 4), R(0, 0, 3, 4), R(0, 0, 6, 8), R(0, 0, 6, 8),
     [](int h, int v) -> std::optional<P> {
       return P{h / 2, v / 2};
     }},
    {"3 across, half down", R(0, 0, 4, 4), R(0, 0, 4, 4), R(0, 0, 2, 12), R(0, 0, 2, 12),
     [](int h, int v) -> std::optional<P> {
       // The axes scale independently: destination (7, 1) shows source (7 / 3, 2 * 1) = (2, 2).
       return P{h / 3, 2 * v};
     }},
    {"third across, 2 down", R(0, 0, 2, 9), R(0, 0, 2, 9), R(0, 0, 4, 3), R(0, 0, 4, 3),
     [](int h, int v) -> std::optional<P> {
       return P{3 * h, v / 2};
     }},
    {"half both ways", R(0, 0, 6, 8), R(0, 0, 6, 8), R(0, 0, 3, 4), R(0, 0, 3, 4),
     [](int h, int v) -> std::optional<P> {
       // A reduction takes the top left pixel of each 2x2 block and ignores the other three;
       // nothing is averaged.
       return P{2 * h, 2 * v};
     }},
    // The destination hangs 3 over the port's left edge at 2:
    // reading starts 1 further right and the runs start at the
    // edge.
    {"left cut at 2", R(0, 0, 1, 9), R(0, 0, 1, 9), R(0, 0, 1, 14), R(0, -3, 1, 15),
     [](int h, int) -> std::optional<P> {
       // 3 / 2 = 1 source pixel is dropped and the remaining half step is forgotten. Column 1 thus
       // shows source 1, where carrying the offset through would give (1 + 3) / 2 = 2.
       return P{1 + h / 2, 0};
     }},
    {"left cut by 4 at 2", R(0, 0, 2, 6), R(0, 0, 2, 6), R(0, 0, 4, 10), R(0, -4, 4, 8),
     [](int h, int v) -> std::optional<P> {
       // The rectangle ends at 8 and the port at 10, so the last two columns stay as they were.
       // The cut of 4 is a whole number of runs and drops exactly 2 source pixels.
       if (h >= 8) return std::nullopt;
       return P{2 + h / 2, v / 2};
     }},
    // The same cut with a port one pixel narrower: the last run is
    // cut short at the port's edge.
    {"left cut, last run cut short", R(0, 0, 1, 9), R(0, 0, 1, 9), R(0, 0, 1, 13), R(0, -3, 1, 15),
     [](int h, int) -> std::optional<P> {
       // Column 12 shows source 1 + 12 / 2 = 7 and is all that is left of that run.
       return P{1 + h / 2, 0};
     }},
    // And at the top: groups of rows start at the cut, the last one
    // is cut at the bottom.
    {"top cut at 2", R(0, 0, 3, 1), R(0, 0, 3, 1), R(0, 0, 5, 1), R(-1, 0, 5, 1),
     [](int, int v) -> std::optional<P> {
       // A cut of 1 row drops 1 / 2 = 0 source rows, so rows 0 and 1 both show source row 0, and
       // row 4 shows source row 2 on its own.
       return P{0, v / 2};
     }},
    {"far edge cuts a run", R(0, 0, 1, 3), R(0, 0, 1, 3), R(0, 0, 1, 9), R(0, 4, 1, 10),
     [](int h, int) -> std::optional<P> {
       // The rectangle covers columns 4 to 9 and the port ends after 8. Column 8 lies in both but
       // is expected to stay untouched: the run for columns 8 and 9 is not started, unlike the
       // shortened last run of the left cut above.
       if (h < 4 || h >= 8) return std::nullopt;
       return P{(h - 4) / 2, 0};
     }},
    {"source cut left, reduced", R(0, 0, 1, 10), R(0, -2, 1, 8), R(0, 0, 1, 5), R(0, 0, 1, 5),
     [](int h, int) -> std::optional<P> {
       // Two source columns are missing on the left, which at half size is one destination column.
       // Column 1 then shows source 0, and column 4 shows source 6.
       if (h == 0) return std::nullopt;
       return P{2 * (h - 1), 0};
     }},
    {"source cut left by 1, enlarged", R(0, 0, 1, 10), R(0, -1, 1, 4), R(0, 0, 1, 10),
     R(0, 0, 1, 10),
     [](int h, int) -> std::
                        optional<P> {
                          // One missing source column costs a whole run of 2 destination columns,
                          // so column 2 is the first one written and shows source 0.
                          if (h < 2) return std::nullopt;
                          return P{(h - 2) / 2, 0};
                        }},
    {"source cut left by 1, reduced", R(0, 0, 1, 10), R(0, -1, 1, 9), R(0, 0, 1, 5), R(0, 0, 1, 5),
     [](int h, int) -> std::optional<P> {
       // One missing column is less than a full step of 2, so no destination column is skipped and
       // reading starts at source 0. The columns show 0, 2, 4, 6, 8, not the odd ones that
       // stepping from -1 would reach.
       return P{2 * h, 0};
     }},
    {"third across, source cut by 6", R(0, 0, 1, 12), R(0, -6, 1, 12), R(0, 0, 1, 6), R(0, 0, 1, 6),
     [](int h, int) -> std::optional<P> {
       // 6 missing source columns at a third make 6 / 3 = 2 skipped destination columns; column 5
       // then shows source 9.
       if (h < 2) return std::nullopt;
       return P{3 * (h - 2), 0};
     }},
    // An odd clipped width under reduction: each row and its copies
    // hold ceil(W / 2) pixels.
    {"row copies rounded up", R(0, 0, 2, 5), R(0, 0, 2, 6), R(0, 0, 4, 3), R(0, 0, 4, 3),
     [](int h, int v) -> std::optional<P> {
       // Five source columns remain of the six asked for. Rounded up that is 3 pixels, the last
       // showing source 4; rounding down to 2 would leave column 2 of the copied rows unwritten.
       return P{2 * h, v / 2};
     }},
    {"source outside at the top left", R(0, 0, 10, 10), R(-5, -5, 10, 10), R(0, 0, 30, 30),
     R(0, 0, 30, 30),
     [](int h, int v) -> std::
                          optional<P> {
                            // 5 source pixels are missing on each axis, which at 2 makes a margin
                            // of 10 that is not drawn. Pixel (29, 29) shows source (9, 9).
                            if (h < 10 || v < 10) return std::nullopt;
                            return P{(h - 10) / 2, (v - 10) / 2};
                          }},
    {"1:1 source partly outside", R(0, 0, 3, 3), R(1, 1, 4, 4), R(0, 0, 3, 3), R(0, 0, 3, 3),
     [](int h, int v) -> std::optional<P> {
       // The last source row and column fall outside the bounds, so only a 2x2 corner is drawn,
       // starting at source (1, 1).
       if (h >= 2 || v >= 2) return std::nullopt;
       return P{h + 1, v + 1};
     }},
    {"1:1 destination hangs out by 10", R(0, 0, 1, 14), R(0, 0, 1, 14), R(0, 0, 1, 6),
     R(0, -10, 1, 4),
     [](int h, int) -> std::
                        optional<P> {
                          if (h >= 4) return std::nullopt;
                          return P{h + 10, 0};
                        }},
    {"bounds away from the origin", R(100, 50, 103, 54), R(100, 50, 103, 54), R(-20, -30, -14, -22),
     R(-20, -30, -14, -22),
     [](int h, int v) -> std::
                          optional<P> {
                            // The offset is added before halving because C++ division rounds
                            // towards zero and would group negative coordinates wrongly. Column
                            // -23 shows 50 + 7 / 2 = 53, the last source column.
                            return P{50 + (h + 30) / 2, 100 + (v + 20) / 2};
                          }},
    {"wholly outside", R(0, 0, 3, 3), R(0, 0, 3, 3), R(0, 0, 3, 3), R(10, 10, 13, 13),
     [](int, int) -> std::optional<P> { return std::nullopt; }},
    {"inverted destination", R(0, 0, 3, 3), R(0, 0, 3, 3), R(0, 0, 3, 3), R(0, 3, 3, 0),
     [](int, int) -> std::optional<P> { return std::nullopt; }},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, EveryPair) {
  for (uint32_t sf : kFormats) {
    for (uint32_t df : kFormats) RunLayout(GetParam(), sf, df);
  }
}

INSTANTIATE_TEST_SUITE_P(Frame, LayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) {
                           // Test names may hold only letters, digits and underscores, and the
                           // case names contain spaces, colons and commas, so the index is used.
                           // Inserting a case in the middle renumbers those after it.
                           return "case" + std::to_string(i.index);
                         });

// ---------------------------------------------------------------------------------------------
// What repetition does to rules that read the destination or write only part of
// it.

TEST(TransformRepeat, RunsCopyTheFirstPixelAsTheRuleLeftIt) {
  // The default operation at 2 across: a transparent source pixel leaves the
  // run's first pixel, and the second takes its old value.
  Port src(kTransformFormatARGB, R(0, 0, 1, 1));
  Port dst(kTransformFormatARGB, R(0, 0, 1, 2));
  src.SetPx(0, 0, {0, 1, 2, 3});
  dst.SetPx(0, 0, {10, 20, 30, 40});
  dst.SetPx(1, 0, {50, 60, 70, 80});
  const Rect s = R(0, 0, 1, 1), d = R(0, 0, 1, 2);
  TransformBlit(src.P(), dst.P(), &s, &d, 0, 200);
  EXPECT_EQ(dst.Px(1, 0), (Argb{10, 20, 30, 40}));
  // A grey source under 216, 217 and 218 writes the alpha alone; the run copies
  // the colour too.
  for (CompositeOp op : {216, 217, 218}) {
    for (uint32_t df : {kTransformFormatARGB, kTransformFormatBGRA}) {
      Port g(kTransformFormatGrey, R(0, 0, 1, 1));
      Port out(df, R(0, 0, 1, 2));
      // Grey holds the inverse of alpha, so 0x25 stands for an alpha of 0xDA.
      g.At(0, 0)[0] = 0x25;
      out.SetPx(0, 0, {0xFF, 0x11, 0x22, 0x33});
      out.SetPx(1, 0, {0xFF, 0x44, 0x55, 0x66});
      TransformBlit(g.P(), out.P(), &s, &d, 0, op);
      // 216 writes 0, 217 the inverse of the source alpha, and 218 the source alpha itself.
      const uint8_t alpha = op == 216 ? 0 : op == 217 ? 0x25 : 0xDA;
      EXPECT_EQ(out.Px(0, 0), (Argb{alpha, 0x11, 0x22, 0x33})) << op;
      // The second pixel had the colour 44 55 66. Seeing 11 22 33 there shows that the run copies
      // the whole first pixel and does not apply the rule again.
      EXPECT_EQ(out.Px(1, 0), (Argb{alpha, 0x11, 0x22, 0x33})) << op;
    }
  }
}

TEST(TransformRepeat, RowsComputedAfreshAtOneOrMoreAcrossAndCopiedBelow) {
  // 206 at 2 x 2, BGRA to BGRA, source (B 7, G 50, R 200, A 128): the upper
  // rows' old red is 100, the lower rows' 0.
  Port src(kTransformFormatBGRA, R(0, 0, 1, 1));
  src.SetPx(0, 0, {128, 200, 50, 7});
  {
    Port dst(kTransformFormatBGRA, R(0, 0, 2, 2));
    for (int h = 0; h < 2; ++h) {
      // The rows differ in old red so that a row computed from its own pixels can be told from a
      // copy of the row above.
      dst.SetPx(h, 0, {9, 100, 9, 9});
      dst.SetPx(h, 1, {9, 0, 9, 9});
    }
    const Rect s = R(0, 0, 1, 1), d = R(0, 0, 2, 2);
    TransformBlit(src.P(), dst.P(), &s, &d, 0, 206);
    for (int h = 0; h < 2; ++h) {
      // An alpha of 128 is about half, so red 200 over an old red of 100 gives 150, and over 0
      // gives 100. The result goes into all three colours; the old 9s play no part.
      EXPECT_EQ(dst.Px(h, 0), (Argb{128, 150, 150, 150}));
      EXPECT_EQ(dst.Px(h, 1), (Argb{128, 100, 100, 100}));
    }
  }
  {
    // Half across and 2 down: the lower row is a copy of the upper one.
    Port wide(kTransformFormatBGRA, R(0, 0, 1, 2));
    // Only column 0 is set, since half across reads source column 0 and skips column 1.
    wide.SetPx(0, 0, {128, 200, 50, 7});
    Port dst(kTransformFormatBGRA, R(0, 0, 2, 1));
    dst.SetPx(0, 0, {9, 100, 9, 9});
    dst.SetPx(0, 1, {9, 0, 9, 9});
    const Rect s = R(0, 0, 1, 2), d = R(0, 0, 2, 1);
    TransformBlit(wide.P(), dst.P(), &s, &d, 0, 206);
    EXPECT_EQ(dst.Px(0, 0), (Argb{128, 150, 150, 150}));
    // Computed from its own old red of 0 this row would hold 100; 150 shows that it was copied.
    EXPECT_EQ(dst.Px(0, 1), (Argb{128, 150, 150, 150}));
  }
}

TEST(TransformRepeat, MeanGreyRunsAndRowCopiesTakeWholePixels) {
  std::mt19937 rng(7);
  Port src(kTransformFormatARGB, R(0, 0, 4, 8));
  src.FillRandom(rng);
  {
    Port dst(kTransformFormatARGB, R(0, 0, 4, 16));
    dst.FillRandom(rng);
    const Rect s = R(0, 0, 4, 8), d = R(0, 0, 4, 16);
    // Enlarges 2 across and 1:1 down. The destination starts out random, so equal neighbours can
    // only come from the run copy. The value that 219 computes is not checked here.
    TransformBlit(src.P(), dst.P(), &s, &d, 0, 219);
    for (int v = 0; v < 4; ++v) {
      for (int h = 1; h < 16; h += 2) EXPECT_EQ(dst.Bytes(h, v), dst.Bytes(h - 1, v));
    }
  }
  {
    Port dst(kTransformFormatARGB, R(0, 0, 8, 4));
    dst.FillRandom(rng);
    const Rect s = R(0, 0, 4, 8), d = R(0, 0, 8, 4);
    TransformBlit(src.P(), dst.P(), &s, &d, 0, 219);
    // Half across and 2 down: each odd row must match the even row above it byte for byte.
    for (int v = 1; v < 8; v += 2) {
      for (int h = 0; h < 4; ++h) EXPECT_EQ(dst.Bytes(h, v), dst.Bytes(h, v - 1));
    }
  }
}

TEST(TransformRepeat, DefaultOpHalfAcrossTwoDownCopiesSkippedPixelsToo) {
  Port src(kTransformFormatARGB, R(0, 0, 1, 4));
  src.SetPx(0, 0, {0, 1, 2, 3});  // skipped: the destination keeps its pixel
  src.SetPx(2, 0, {255, 4, 5, 6});
  Port dst(kTransformFormatARGB, R(0, 0, 2, 2));
  dst.SetPx(0, 0, {1, 1, 1, 1});
  dst.SetPx(1, 0, {2, 2, 2, 2});
  dst.SetPx(0, 1, {3, 3, 3, 3});
  dst.SetPx(1, 1, {4, 4, 4, 4});
  const Rect s = R(0, 0, 1, 4), d = R(0, 0, 2, 2);
  TransformBlit(src.P(), dst.P(), &s, &d, 0, 200);
  // Row 1 loses its own 3s to the pixel that row 0 kept. Applying the rule again would have
  // skipped this pixel and left the 3s.
  EXPECT_EQ(dst.Px(0, 1), (Argb{1, 1, 1, 1}));
  EXPECT_EQ(dst.Px(1, 1), (Argb{255, 4, 5, 6}));
}

// ---------------------------------------------------------------------------------------------
// Refusals and empty copies touch no pixel.

struct Fixture {
  Port src{kTransformFormatARGB, R(0, 0, 10, 10)};
  Port dst{kTransformFormatBGRA, R(0, 0, 10, 10)};
  std::vector<uint8_t> before;
  // The snapshot has to come after the fills, since Untouched compares with it.
  Fixture() {
    std::mt19937 rng(3);
    src.FillRandom(rng);
    dst.FillRandom(rng);
    before = dst.Pixels();
  }
  // Compares the destination's pixels; for the source only the canaries are checked.
  bool Untouched() {
    return dst.Pixels() == before && src.CanariesIntact() && dst.CanariesIntact();
  }
};

// A size of zero on just one side of an axis gives a ratio of 0 or +infinity, which goes to the
// resampling path and is refused there with -2. The copies are off the screen, as on it the
// toolbox would take them.
TEST(TransformRefusal, SingularPlacementThrowsMinusTwo) {
  for (TransformCopyMode mode : {0, 9}) {
    for (const auto& rects : {std::pair<Rect, Rect>{R(0, 0, 10, 10), R(0, 0, 10, 0)},
                              std::pair<Rect, Rect>{R(0, 0, 10, 10), R(0, 0, 0, 10)},
                              std::pair<Rect, Rect>{R(0, 0, 10, 0), R(0, 0, 10, 10)},
                              std::pair<Rect, Rect>{R(0, 3, 10, 3), R(0, 0, 10, 20)},
                              std::pair<Rect, Rect>{R(0, 0, 0, 0), R(0, 0, 5, 5)}}) {
      Fixture f;
      EXPECT_EQ(ThrownCode([&] {
                  TransformBlit(f.src.P(), f.dst.P(), &rects.first, &rects.second, mode, 201);
                }),
                -2);
      EXPECT_TRUE(f.Untouched());
    }
  }
}

// These must return without throwing and without drawing. 0 / 0 is NaN and passes as integral, as
// do -5 / 0 and a ratio of -1; the last pair has the ratio -2 and goes to the resampling path, but
// is inverted and not singular, so it is not refused.
TEST(TransformRefusal, UndefinedRatiosDrawNothing) {
  for (const auto& rects : {std::pair<Rect, Rect>{R(0, 0, 10, 0), R(0, 0, 20, 0)},
                            std::pair<Rect, Rect>{R(0, 0, 0, 10), R(0, 0, 0, 20)},
                            std::pair<Rect, Rect>{R(0, 0, 0, 0), R(0, 0, 0, 0)},
                            std::pair<Rect, Rect>{R(0, 0, 0, 10), R(5, 0, 0, 20)},
                            std::pair<Rect, Rect>{R(0, 0, 10, 10), R(0, 10, 10, 0)},
                            std::pair<Rect, Rect>{R(0, 0, 10, 10), R(0, 10, 10, -10)}}) {
    for (CompositeOp op : {201, 200, 1, 204, 223}) {
      Fixture f;
      EXPECT_EQ(ThrownCode([&] {
                  TransformBlit(f.src.P(), f.dst.P(), &rects.first, &rects.second, 0, op);
                }),
                0);
      EXPECT_TRUE(f.Untouched()) << op;
    }
  }
}

TEST(TransformRefusal, BadArgumentsAndSurfaces) {
  Fixture f;
  const Rect r = R(0, 0, 10, 10);
  EXPECT_EQ(ThrownCode([&] { TransformBlit(nullptr, nullptr, &r, &r, 0, 201); }), 'nilP');
  EXPECT_EQ(ThrownCode([&] { TransformBlit(f.src.P(), nullptr, &r, &r, 0, 201); }), 'nilP');
  EXPECT_EQ(ThrownCode([&] { TransformBlit(f.src.P(), f.dst.P(), nullptr, &r, 0, 201); }), 'nilP');
  // Each bad surface starts again from a good copy, so exactly one field is wrong at a time. The
  // copy shares the fixture's pixels, and the final check therefore covers these calls too.
  TransformSurface bad = f.dst.S();
  bad.mDepth = 16;
  EXPECT_EQ(ThrownCode([&] { TransformBlit(f.src.P(), &bad, &r, &r, 0, 201); }), -1);
  bad = f.dst.S();
  // A row of 10 pixels at 4 bytes needs 40 bytes, so 36 is too short.
  bad.mRowBytes = 36;
  EXPECT_EQ(ThrownCode([&] { TransformBlit(f.src.P(), &bad, &r, &r, 0, 201); }), -1);
  bad = f.dst.S();
  bad.mBaseAddr = nullptr;
  EXPECT_EQ(ThrownCode([&] { TransformBlit(f.src.P(), &bad, &r, &r, 0, 201); }), 'nilP');
  EXPECT_TRUE(f.Untouched());
}

TEST(TransformRefusal, CopyModeOutsideTheRangeRestoresThePort) {
  // Both values take the toolbox path, where the mode is refused with -1. Port, device and colours
  // must be as before even though the call ends in an exception.
  for (TransformCopyMode mode : {11, -1}) {
    Fixture f;
    CGrafPtr portBefore;
    GDHandle deviceBefore;
    GetGWorld(&portBefore, &deviceBefore);
    RGBColor foreBefore, backBefore;
    GetForeColor(&foreBefore);
    GetBackColor(&backBefore);
    const Rect r = R(0, 0, 10, 10);
    EXPECT_EQ(ThrownCode([&] { TransformBlit(f.src.P(), f.dst.P(), &r, &r, mode, 201); }), -1);
    CGrafPtr portAfter;
    GDHandle deviceAfter;
    GetGWorld(&portAfter, &deviceAfter);
    EXPECT_EQ(portAfter, portBefore);
    EXPECT_EQ(deviceAfter, deviceBefore);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // One component of each colour is compared: red of the foreground and blue of the background.
    EXPECT_EQ(fore.red, foreBefore.red);
    EXPECT_EQ(back.blue, backBefore.blue);
    EXPECT_TRUE(f.Untouched());
  }
}

}  // namespace
