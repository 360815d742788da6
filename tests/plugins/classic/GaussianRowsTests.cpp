// The integer Gaussian rows against the reference line: the kernel check that admits them, and
// seeded sweeps in which every row set available here (SSE2, and AVX2 where the processor has it)
// must give the reference's bytes exactly, canaries around the area included.
#include "pixel/common/RowBands.h"
#include "plugins/frame/GaussianPass.h"
#include "tests/plugins/classic/ClassicTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace pftest;
using namespace classic;

namespace {

// Sets the workers' count, and one thread again however a test ends.
struct Workers {
  explicit Workers(int threads) { pixel::SetRowThreads(threads); }
  ~Workers() { pixel::SetRowThreads(1); }
};

// Restores the default row set however a test ends.
struct RowCap {
  explicit RowCap(GaussianRowSet set) { gGaussianRowCap = set; }
  ~RowCap() { gGaussianRowCap = GaussianRowSet::kAvx2; }
};

// The fast row sets this machine can run, beside the reference.
std::vector<GaussianRowSet> FastRowSets() {
  std::vector<GaussianRowSet> sets{GaussianRowSet::kSse2};
  if (HasAvx2GaussianRows()) sets.push_back(GaussianRowSet::kAvx2);
  return sets;
}

const char* Name(GaussianRowSet set) { return set == GaussianRowSet::kAvx2 ? "AVX2" : "SSE2"; }

// A build left on SSE2 alone would pass every sweep below: every x86 build, the Windows ones
// included, offers the AVX2 rows where the processor has them.
TEST(GaussianRowSets, EveryBuildOffersAvx2WhereTheProcessorHasIt) {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();
  EXPECT_EQ(HasAvx2GaussianRows(), __builtin_cpu_supports("avx2") != 0);
#else
  GTEST_SKIP() << "no x86 row sets on this processor";
#endif
}

// A Gaussian kernel of a Blur size, made by the plug-in's own routine through a test host.
class SizedKernel {
 public:
  explicit SizedKernel(double size) {
    gInData = &mHost.InData();
    EXPECT_TRUE(MakeGaussianKernel(mKernel, float(size) * 0.5f));
  }
  ~SizedKernel() {
    gInData = &mHost.InData();
    ReleaseKernel(mKernel);
  }
  const BlurKernel& Kernel() const { return mKernel; }
  PF_InData* InData() { return &mHost.InData(); }

 private:
  TestHost mHost;
  BlurKernel mKernel;
};

TEST(GaussianRows, KernelCheckAdmitsOnlyKernelsWhoseDoubleSumsAreExact) {
  struct Case {
    double size;
    bool exact;
  };
  // Below size 2 the outer weights are mostly so small that their last bits lie more than 53 bits
  // under a byte-sized sum (or they are subnormal), so the reference's sums may round; 1.5's
  // smallest weight happens to end in zero bits.
  const Case cases[] = {{0, true},   {0.1, true}, {0.2, false}, {0.4, false}, {0.5, false},
                        {0.6, true}, {1, false},  {1.5, true},  {2, true},    {2.5, true},
                        {3, true},   {5, true},   {10, true},   {20, true},   {50, true},
                        {100, true}, {110, false}};  // radius 165: beyond the rows' 160
  for (const Case& c : cases) {
    SizedKernel k(c.size);
    EXPECT_EQ(IsExactGaussianKernel(k.Kernel()), c.exact) << "size " << c.size;
  }
}

TEST(GaussianRows, KernelCheckRefusesKernelsOutsideItsProof) {
  struct Case {
    const char* what;
    std::vector<float> weights;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"asymmetric", {0.25f, 0.5f, 0.2500001f}},
      {"negative", {-0.25f, 1.5f, -0.25f}},
      {"NaN", {nan, 1.0f, nan}},
      {"infinite", {inf, 1.0f, inf}},
      {"span over 45 bits", {0x1.000002p-30f, 1.0f, 0x1.000002p-30f}},
      {"even length", {0.5f, 0.5f}},
      {"all zero", {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    std::vector<float> w = c.weights;
    BlurKernel kernel;
    kernel.length = int32_t(w.size());
    kernel.radius = (kernel.length - 1) / 2;
    kernel.weights = w.data();
    EXPECT_FALSE(IsExactGaussianKernel(kernel)) << c.what;
  }
  // Shapes inside the proof are admitted: -0 counts as 0, and trailing zero bits count for
  // nothing.
  std::vector<float> w{-0.0f, 0x1p-40f, 1.0f, 0x1p-40f, 0.0f};
  BlurKernel kernel{5, 2, w.data(), nullptr};
  EXPECT_TRUE(IsExactGaussianKernel(kernel));
}

// One pass routine per channel set and source of the other bytes.
using PassFn = void (*)(PassDirection, const uint8_t*, uint8_t*, int32_t, int32_t, const PF_Rect&,
                        const PF_Rect&, const BlurKernel&, FilterStatus&);
struct PassCase {
  const char* name;
  PassFn fn;
};
const PassCase kAllPasses[] = {
    {"RGBA copy", &GaussianPass<kSetRGBA, true>},  {"RGB copy", &GaussianPass<kSetRGB, true>},
    {"red copy", &GaussianPass<kSetRed, true>},    {"green copy", &GaussianPass<kSetGreen, true>},
    {"blue copy", &GaussianPass<kSetBlue, true>},  {"alpha copy", &GaussianPass<kSetAlpha, true>},
    {"RGBA keep", &GaussianPass<kSetRGBA, false>}, {"RGB keep", &GaussianPass<kSetRGB, false>},
    {"red keep", &GaussianPass<kSetRed, false>},   {"green keep", &GaussianPass<kSetGreen, false>},
    {"blue keep", &GaussianPass<kSetBlue, false>}, {"alpha keep", &GaussianPass<kSetAlpha, false>},
};

enum class Content { kRandom, kExtremes, kFlat255, kNearFlat };

// A source world with a frame of margin around the bounds, and a destination of the same shape
// filled with canary bytes.
struct PassFixture {
  int width, height, rowbytes;
  std::vector<uint8_t> src, dst;
  PF_Rect bounds, area;

  // The area is the bounds less `lead` at the left and top and `trail` at the right and bottom.
  PassFixture(int boundsW, int boundsH, int lead, int trail, Content content, std::mt19937& rng) {
    const int margin = 3;
    width = boundsW + 2 * margin;
    height = boundsH + 2 * margin;
    rowbytes = width * 4 + 12;  // padding after each row: canaries too
    src.resize(size_t(rowbytes) * height);
    dst.resize(src.size());
    std::uniform_int_distribution<int> byte(0, 255), bit(0, 1);
    const int base = std::uniform_int_distribution<int>(0, 254)(rng);
    for (uint8_t& b : src) {
      switch (content) {
        case Content::kRandom:
          b = uint8_t(byte(rng));
          break;
        case Content::kExtremes:
          b = bit(rng) ? 255 : 0;
          break;
        case Content::kFlat255:
          b = 255;
          break;
        case Content::kNearFlat:
          b = uint8_t(base + bit(rng));
          break;
      }
    }
    for (size_t i = 0; i < dst.size(); ++i) dst[i] = uint8_t(0xA5 ^ i);
    bounds = MakeRect(margin, margin, margin + boundsH, margin + boundsW);
    area = bounds;
    area.left = int16_t(std::min<int>(area.left + lead, area.right));
    area.right = int16_t(std::max<int>(area.left, area.right - trail));
    area.top = int16_t(std::min<int>(area.top + lead, area.bottom));
    area.bottom = int16_t(std::max<int>(area.top, area.bottom - trail));
  }
};

std::vector<uint8_t> RunPass(const PassCase& pass, PassDirection direction, PassFixture f,
                             const BlurKernel& kernel, PF_InData* in_data, GaussianRowSet set) {
  RowCap cap(set);
  FilterStatus status{PF_Err_NONE, in_data};
  pass.fn(direction, f.src.data(), f.dst.data(), f.rowbytes, f.rowbytes, f.bounds, f.area, kernel,
          status);
  EXPECT_EQ(status.error, PF_Err_NONE);
  return f.dst;
}

// Compares every fast row set with the reference on one geometry; the destination bytes outside
// the area must also be the canaries they started as.
void ComparePass(const PassCase& pass, PassDirection direction, const PassFixture& f,
                 SizedKernel& k, const std::string& where) {
  const std::vector<uint8_t> reference =
      RunPass(pass, direction, f, k.Kernel(), k.InData(), GaussianRowSet::kReference);
  for (GaussianRowSet set : FastRowSets()) {
    const std::vector<uint8_t> fast = RunPass(pass, direction, f, k.Kernel(), k.InData(), set);
    if (fast == reference) continue;
    size_t at = 0;
    while (fast[at] == reference[at]) ++at;
    ADD_FAILURE() << Name(set) << " " << pass.name << " " << where << ": first difference at byte "
                  << at << " (row " << at / f.rowbytes << ", byte " << at % f.rowbytes
                  << "): " << int(fast[at]) << " vs reference " << int(reference[at]);
    return;
  }
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.rowbytes; ++x) {
      const bool inside =
          y >= f.area.top && y < f.area.bottom && x >= f.area.left * 4 && x < f.area.right * 4;
      const size_t i = size_t(y) * f.rowbytes + x;
      if (!inside && reference[i] != uint8_t(0xA5 ^ i)) {
        ADD_FAILURE() << pass.name << " " << where << ": canary at row " << y << ", byte " << x
                      << " overwritten";
        return;
      }
    }
}

// Line lengths around every vector width and around the kernel's own extent, where the interior
// starts: 0 to 2N + 1 with N the widest step (8 pixels), and 2c - 1 to 2c + 2N + 2.
std::vector<int> Lengths(int radius) {
  std::vector<int> lengths;
  for (int n = 0; n <= 17; ++n) lengths.push_back(n);
  for (int n = 2 * radius - 1; n <= 2 * radius + 18; ++n)
    if (n > 17) lengths.push_back(n);
  return lengths;
}

const double kSweepSizes[] = {0, 0.1, 0.6, 2, 2.3, 3, 4.5, 5, 7.7, 10, 13, 20, 31.5, 50};

TEST(GaussianRows, SweepOfSizesAndLineLengthsMatchesTheReference) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const PassCase passes[] = {kAllPasses[0], kAllPasses[1], kAllPasses[9]};
  int exact = 0;
  for (double size : kSweepSizes) {
    SizedKernel k(size);
    exact += IsExactGaussianKernel(k.Kernel());
    for (int length : Lengths(k.Kernel().radius)) {
      for (int cut : {0, 1, 3}) {
        for (const PassCase& pass : passes) {
          const std::string where = "size " + std::to_string(size) + " length " +
                                    std::to_string(length) + " cut " + std::to_string(cut);
          // Along rows: three rows of `length` columns, the area cut at both ends.
          ComparePass(pass, PassDirection::kHorizontal,
                      PassFixture(length, 5, cut, cut / 2, Content::kRandom, rng), k,
                      "rows " + where);
          // Along columns: columns of `length` rows; 19 columns give two strips and a remainder.
          const int columns = 1 + (length % 3 == 0 ? 18 : length % 3 == 1 ? 8 : 9);
          ComparePass(pass, PassDirection::kVertical,
                      PassFixture(columns, length, cut, cut / 2, Content::kRandom, rng), k,
                      "columns " + where);
        }
      }
    }
    if (HasFailure()) return;
  }
  EXPECT_GE(exact, 12) << "most sizes of the sweep should take the integer rows";
}

// The vertical pass goes in tiles of 16 strips by 64 rows: areas that end inside, on and past a
// tile's columns and rows, with a remainder of columns, match the reference.
TEST(GaussianRows, VerticalTilesMatchTheReference) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  struct Geometry {
    int columns, rows, cut;
  } const kGeometries[] = {{128, 64, 0}, {129, 65, 0}, {136, 150, 1}, {261, 200, 3}, {390, 131, 0}};
  for (double size : {2.0, 10.0, 31.5}) {
    SizedKernel k(size);
    for (const Geometry& g : kGeometries)
      for (const PassCase& pass : {kAllPasses[0], kAllPasses[9]})
        ComparePass(pass, PassDirection::kVertical,
                    PassFixture(g.columns, g.rows, g.cut, g.cut, Content::kRandom, rng), k,
                    "size " + std::to_string(size) + " columns " + std::to_string(g.columns) +
                        " rows " + std::to_string(g.rows));
  }
}

// Areas reaching far outside the bounds, as an output wider or taller than its source gives: the
// positions near the bounds divide by their kept weights, which the rows work out once a pass, and
// runs of them longer than that table are worked out position by position.
TEST(GaussianRows, AreasReachingFarOutsideTheBoundsMatchTheReference) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  struct Span {
    int first, end;  // the bounds within a line of 700 positions, the area being all of them
  } const kSpans[] = {{340, 360}, {350, 690}, {10, 380}, {0, 700}};
  for (double size : {10.0, 31.5}) {
    SizedKernel k(size);
    for (const Span& span : kSpans)
      for (const PassCase& pass : {kAllPasses[0], kAllPasses[9]}) {
        const std::string where = "size " + std::to_string(size) + " bounds " +
                                  std::to_string(span.first) + " to " + std::to_string(span.end);
        PassFixture rows(700, 4, 0, 0, Content::kRandom, rng);
        rows.bounds.left = int16_t(rows.area.left + span.first);
        rows.bounds.right = int16_t(rows.area.left + span.end);
        ComparePass(pass, PassDirection::kHorizontal, rows, k, "rows " + where);
        PassFixture columns(19, 700, 0, 0, Content::kRandom, rng);
        columns.bounds.top = int16_t(columns.area.top + span.first);
        columns.bounds.bottom = int16_t(columns.area.top + span.end);
        ComparePass(pass, PassDirection::kVertical, columns, k, "columns " + where);
      }
  }
}

TEST(GaussianRows, EveryChannelSetAndContentMatchesTheReference) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Extreme and flat content put sums at 255 times the weight total, where a flat 255 can come
  // out 254: the truncation edge the integer rows must land on exactly. Content of one value and
  // the next puts the sums within a byte of that value, so that many fall just below or on an
  // edge, where the top limb alone leaves the byte in doubt.
  for (double size : {2.5, 10.0, 24.0}) {
    SizedKernel k(size);
    const int c = k.Kernel().radius;
    for (Content content :
         {Content::kRandom, Content::kExtremes, Content::kFlat255, Content::kNearFlat})
      for (const PassCase& pass : kAllPasses) {
        const std::string where =
            "size " + std::to_string(size) + " content " + std::to_string(int(content));
        ComparePass(pass, PassDirection::kHorizontal,
                    PassFixture(2 * c + 37, 4, 2, 1, content, rng), k, "rows " + where);
        ComparePass(pass, PassDirection::kVertical, PassFixture(27, 2 * c + 13, 1, 2, content, rng),
                    k, "columns " + where);
      }
  }
}

// The first pass of `kernel` on every fast row set equal to the reference's, on a width x height
// fixture of each content, in both directions (a seeded sweep); a flat 255 stays 255.
void ExpectFastPassesMatchReference(const BlurKernel& kernel,
                                    std::initializer_list<Content> contents, int width,
                                    int height) {
  TestHost host;
  gInData = &host.InData();
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (Content content : contents)
    for (PassDirection direction : {PassDirection::kHorizontal, PassDirection::kVertical}) {
      PassFixture f(width, height, 0, 0, content, rng);
      const std::vector<uint8_t> reference =
          RunPass(kAllPasses[0], direction, f, kernel, &host.InData(), GaussianRowSet::kReference);
      if (content == Content::kFlat255) {
        EXPECT_EQ(reference[size_t(f.bounds.top + 10) * f.rowbytes + 60], 255);
      }
      for (GaussianRowSet set : FastRowSets()) {
        EXPECT_EQ(RunPass(kAllPasses[0], direction, f, kernel, &host.InData(), set), reference)
            << Name(set) << " content " << int(content) << " direction " << int(direction);
      }
    }
}

// A kernel summing to exactly 1 whose smallest weight, 2^-40, lives only in the lowest limb: on
// flat runs the exact sum is the byte itself, and without the last bits it would fall just short.
TEST(GaussianRows, TheLastBitsOfTheWeightsDecideTheByte) {
  std::vector<float> w{0x1p-40f, 0x1p-17f - 0x1p-40f, 1.0f - 0x1p-16f, 0x1p-17f - 0x1p-40f,
                       0x1p-40f};
  ASSERT_EQ(double(w[0]) * 2 + double(w[1]) * 2 + double(w[2]), 1.0);
  BlurKernel kernel{5, 2, w.data(), nullptr};
  ASSERT_TRUE(IsExactGaussianKernel(kernel));
  ExpectFastPassesMatchReference(kernel, {Content::kFlat255, Content::kExtremes}, 40, 30);
}

// A kernel whose every weight lies a quarter of the top limb's unit above a multiple of it, so
// that the mid limbs are all positive and the top limb alone can only fall short: bytes mostly
// 255 bring the sum to the mid limbs' largest carry, which the top limb's test must allow for in
// full, on either row set and in either direction.
TEST(GaussianRows, TheTopLimbsDoubtCoversTheMidLimbsLargestCarry) {
  // 2^-18 (4 n + 1) is (n + 1/4) 2^-16; the centre, above 1/4, puts the top limb's unit at 2^-16.
  std::vector<float> w;
  for (int n : {1000, 5000, 12000, 20000, 12000, 5000, 1000})
    w.push_back(float(4 * n + 1) / 262144.0f);
  BlurKernel kernel{7, 3, w.data(), nullptr};
  ASSERT_TRUE(IsExactGaussianKernel(kernel));
  ExpectFastPassesMatchReference(kernel, {Content::kRandom, Content::kExtremes}, 240, 120);
}

// Through the plug-in: every direct channel set at sizes that take the rows, on a frame wide and
// tall enough for whole strips and a remainder.
TEST(GaussianRows, BlurRendersTheReferenceBytesForEveryDirectChannelSet) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (double size : {3.0, 10.0, 17.5})
    for (int channels : {1, 2, 3, 4, 5, 6}) {
      FilterHarness f(83, 61);
      f.input.Generate([&](int, int) {
        return Px(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
      });
      f.Set([=](TestHost& h) {
        h.SetPopup(2, channels);
        h.SetFixed(4, size);
      });
      std::vector<uint8_t> reference;
      {
        RowCap cap(GaussianRowSet::kReference);
        ASSERT_EQ(f.Render(), PF_Err_NONE);
        reference = f.output.Bytes();
      }
      for (GaussianRowSet set : FastRowSets()) {
        RowCap cap(set);
        f.output.Fill(Px(0, 0, 0, 0));
        ASSERT_EQ(f.Render(), PF_Err_NONE);
        EXPECT_EQ(f.output.Bytes(), reference)
            << Name(set) << " size " << size << " channels " << channels;
      }
    }
}

// A cancel in the vertical pass stops at the same column with the same polls: the strips poll
// every column of theirs before computing any.
TEST(GaussianRows, CancelLeavesTheSameColumnsDoneAsTheReference) {
  // 40 rows of the horizontal pass, then one poll per column of the vertical pass; 300 columns
  // hold two whole tiles of 16 strips, a part tile and a remainder.
  struct Cancel {
    int width, at;
  } const kCancels[] = {{29, 1},  {29, 40}, {29, 41},   {29, 45},   {29, 48},   {29, 49},  {29, 52},
                        {29, 57}, {29, 69}, {300, 168}, {300, 169}, {300, 300}, {300, 339}};
  for (const Cancel& c : kCancels) {
    const int cancelAt = c.at;
    auto run = [&](GaussianRowSet set, int& polls) {
      RowCap cap(set);
      FilterHarness f(c.width, 40);
      f.input.Generate(
          [](int x, int y) { return Px(uint8_t(x * 9), uint8_t(y * 7 + x), uint8_t(x ^ y), 200); });
      f.output.Fill(Px(1, 2, 3, 4));
      f.Set([=](TestHost& h) {
        h.SetFixed(4, 6);
        h.CancelAtAbortCall(cancelAt);
      });
      EXPECT_EQ(f.Render(), PF_Interrupt_CANCEL);
      polls = f.host.AbortCalls();
      return f.output.Bytes();
    };
    int referencePolls = 0;
    const std::vector<uint8_t> reference = run(GaussianRowSet::kReference, referencePolls);
    // The workers compute only the lines polled clear, whatever their count.
    for (int threads : {1, 2, 7}) {
      Workers workers(threads);
      for (GaussianRowSet set : FastRowSets()) {
        int polls = 0;
        EXPECT_EQ(run(set, polls), reference)
            << Name(set) << " cancel at poll " << cancelAt << ", " << threads << " threads";
        EXPECT_EQ(polls, referencePolls)
            << Name(set) << " cancel at poll " << cancelAt << ", " << threads << " threads";
      }
    }
  }
}

// The passes' lines split across the plug-in's workers: the bytes of one thread at two and seven,
// on a frame of several chunks of rows and of column strips with a remainder of columns, at sizes
// that take the rows (3, 10) and one that takes the reference (0.5), for all four channels and
// for one (the others merged); the host's abort polled from its own thread only.
TEST(GaussianRows, BlurRendersTheSameBytesAtOneTwoAndSevenThreads) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  FilterHarness f(1100, 530);
  f.input.Generate(
      [&](int, int) { return Px(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())); });
  for (double size : {0.5, 3.0, 10.0})
    for (int channels : {2, 3}) {
      f.settings.clear();
      f.Set([=](TestHost& h) {
        h.SetPopup(2, channels);
        h.SetFixed(4, size);
      });
      std::vector<uint8_t> one;
      for (int threads : {1, 2, 7}) {
        Workers workers(threads);
        f.output.Fill(Px(9, 9, 9, 9));
        ASSERT_EQ(f.Render(), PF_Err_NONE);
        if (threads == 1)
          one = f.output.Bytes();
        else
          EXPECT_TRUE(f.output.Bytes() == one)
              << "size " << size << " channels " << channels << ", " << threads << " threads";
      }
    }
  EXPECT_GT(f.host.AbortCalls(), 0);
  EXPECT_EQ(f.host.AbortCallsFromOtherThreads(), 0);
}

}  // namespace
