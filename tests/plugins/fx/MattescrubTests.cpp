// "Matte Scrub": specks removed and holes filled by seeds grown back through the matte.
#include "tests/plugins/fx/FxTestSupport.h"

#include <functional>
#include <vector>

using namespace pftest;

namespace {

enum { kSize = 1, kAlphaLevel, kConnection, kMode, kPreview, kBlend };

// 20 % connection is the level 13107 x 255 / 65536 = 50.
// A 40 x 40 layer: a solid block at (4..23, 4..23), whatever each case adds.
using Paint = std::function<uint8_t(int x, int y)>;
bool InBlock(int x, int y) { return x >= 4 && x < 24 && y >= 4 && y < 24; }
bool InSpeck(int x, int y) { return x >= 32 && x < 34 && y >= 10 && y < 12; }  // 2 x 2
bool OnLink(int x, int y) { return y == 10 && x >= 24 && x < 32; }

struct Probe {
  int x, y;
  uint8_t alpha;
};

struct Case {
  const char* what;
  int mode;
  double connection;
  Paint alpha;
  std::vector<Probe> probes;
};

TEST(Mattescrub, Parameters) {
  FxHarness h("Mattescrub", 4, 4);
  const auto& d = h.host.Definitions();
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d[0].u.fd.dephault, frame::ToFixed(0.10));
  EXPECT_EQ(d[0].u.fd.precision, 1);
  EXPECT_EQ(d[1].u.fd.dephault, frame::ToFixed(0.90));
  EXPECT_EQ(d[2].u.fd.dephault, frame::ToFixed(0.20));
  EXPECT_EQ(h.host.NamesText(3), "Remove Specks|Fill Holes");
  EXPECT_EQ(h.host.NamesText(4), "Alpha Only");
}

TEST(Mattescrub, SpecksHolesAndTheConnectionLevel) {
  const Case cases[] = {
      {"a speck alone is cleared, the block kept",
       1,
       0.2,
       [](int x, int y) { return uint8_t(InBlock(x, y) || InSpeck(x, y) ? 255 : 0); },
       {{33, 11, 0}, {32, 10, 0}, {10, 10, 255}, {4, 4, 255}, {23, 23, 255}}},
      {"a speck joined to the block through alpha at the level is kept",
       1,
       0.2,
       [](int x, int y) {
         return uint8_t(InBlock(x, y) || InSpeck(x, y) ? 255 : OnLink(x, y) ? 50 : 0);
       },
       {{33, 11, 255}, {28, 10, 50}}},
      {"a link below the level does not join",
       1,
       0.2,
       [](int x, int y) {
         return uint8_t(InBlock(x, y) || InSpeck(x, y) ? 255 : OnLink(x, y) ? 49 : 0);
       },
       {{33, 11, 0}, {28, 10, 0}, {10, 10, 255}}},
      {"connection 0 grows through every alpha above 0",
       1,
       0,
       [](int x, int y) {
         return uint8_t(InBlock(x, y) || InSpeck(x, y) ? 255 : OnLink(x, y) ? 1 : 0);
       },
       {{33, 11, 255}, {28, 10, 1}}},
      {"a region that never reaches the alpha threshold is cleared",
       1,
       0.2,
       [](int x, int y) { return uint8_t(InBlock(x, y) ? 228 : 0); },
       {{10, 10, 0}, {4, 4, 0}}},
      {"a kept region keeps its alpha at the level and loses its soft edge below it",
       1,
       0.2,
       [](int x, int y) {
         return uint8_t(InBlock(x, y) ? 255 : x == 24 && y < 24 ? 120 : x == 25 && y < 24 ? 30 : 0);
       },
       {{24, 10, 120}, {25, 10, 0}, {10, 10, 255}}},
      {"fill holes: a small hole becomes opaque, a large one stays",
       2,
       0.2,
       [](int x, int y) { return uint8_t(InBlock(x, y) || InSpeck(x, y) ? 0 : 255); },
       {{33, 11, 255}, {32, 10, 255}, {10, 10, 0}, {0, 0, 255}}},
  };
  for (const Case& c : cases) {
    FxHarness h("Mattescrub", 40, 40);
    h.input.Generate([&](int x, int y) { return Px(c.alpha(x, y), 200, 10, uint8_t(x + y)); });
    h.Set([&](TestHost& host) {
      host.SetPopup(kMode, c.mode);
      host.SetFixed(kConnection, c.connection);
    });
    ASSERT_EQ(h.Render(), PF_Err_NONE) << c.what;
    for (const Probe& p : c.probes) {
      // The colours are the input's wherever the alpha went.
      EXPECT_EQ(h.output.At(p.x, p.y), Px(p.alpha, 200, 10, uint8_t(p.x + p.y)))
          << c.what << " at " << p.x << "," << p.y;
    }
  }
}

TEST(Mattescrub, AlphaOnlyShowsWhiteAndAFullBlendCopies) {
  FxHarness h("Mattescrub", 40, 40);
  h.input.Generate([](int x, int y) { return Px(InBlock(x, y) ? 255 : 0, 1, 2, 3); });
  h.Set([](TestHost& host) { host.SetCheckbox(kPreview, true); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(10, 10), Px(255, 255, 255, 255));
  EXPECT_EQ(h.output.At(0, 0), Px(0, 255, 255, 255));
  h.Set([](TestHost& host) { host.SetFixed(kBlend, 1.0); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.Bytes(), h.input.Bytes());
}

TEST(Mattescrub, AFillOfManyRunsStaysInsideItsStack) {
  // A comb of one-pixel teeth joined at the bottom: every tooth is a run of its own above the
  // spine, and all of them are reached from the seeded block at the left.
  FxHarness h("Mattescrub", 300, 120);
  h.input.Generate([](int x, int y) {
    const bool block = x < 40 && y >= 60;
    const bool spine = y >= 110;
    const bool tooth = x % 2 == 0 && y >= 5;
    return Px(block || spine ? 255 : tooth ? 100 : 0, 9, 9, 9);
  });
  h.Set([](TestHost& host) { host.SetFixed(kSize, 0.2); });
  ASSERT_EQ(h.Render(), PF_Err_NONE);
  EXPECT_EQ(h.output.At(298, 5).alpha, 100);
  EXPECT_EQ(h.output.At(150, 60).alpha, 100);
  EXPECT_EQ(h.output.At(151, 60).alpha, 0);
  EXPECT_EQ(h.host.HandleSizes().size() >= 3u, true);
  bool stackAsked = false;
  for (PF_HandleSize s : h.host.HandleSizes()) stackAsked |= s == 40000;
  EXPECT_TRUE(stackAsked) << "the fill's stack is a block of 40000 bytes";
}

TEST(Mattescrub, AFailedAllocationIsReported) {
  FxHarness h("Mattescrub", 20, 20);
  h.input.Fill(Px(255, 1, 1, 1));
  for (int n = 1; n <= 3; ++n) {
    h.host.FailAllocation(n);
    EXPECT_EQ(h.Render(), PF_Err_OUT_OF_MEMORY) << n;
  }
}

}  // namespace
