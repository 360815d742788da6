// The three-layer composition renders frame by frame to the bytes of the engines called by hand.
#include <gtest/gtest.h>

#include "tests/comp/ThreeLayerRecipe.h"

using namespace comptest;

namespace {

UInt64 Fnv1a(const std::vector<UInt8>& bytes) {
  UInt64 h = 14695981039346656037ull;
  for (UInt8 b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The frames' digests, the same on every build: host and win64 must give these bytes.
const UInt64 kFrameDigests[10] = {
    9348890076415130124ull, 840049098217360731ull,   18345797733815907296ull,
    6108991861145022413ull, 759969424838276859ull,   9442304521966479759ull,
    1946085472549489725ull, 14410466030963851483ull, 10605481070370288865ull,
    4717167098802410977ull,
};

TEST(CompRecipe, ThreeLayersMatchTheEnginesCalledByHand) {
  ThreeLayers comp(64, 48);
  for (SInt32 n = 0; n < 10; ++n) {
    CompFramePtr f = comp.Frame(n);
    ASSERT_TRUE(f) << "frame " << n;
    CompFramePtr expected = ByHand(comp, n);
    ASSERT_EQ(f->mPixels, expected->mPixels) << "frame " << n;
    EXPECT_EQ(Fnv1a(f->mPixels), kFrameDigests[n]) << "frame " << n;
    // The moving layer really moves: frames differ.
    if (n > 0) {
      EXPECT_NE(f->mPixels, comp.Frame(n - 1)->mPixels);
    }
  }
}

// A layer placed whole pixels off its centre is copied, not resampled: the same bytes as the
// resampler at either quality, for layers smaller, larger or the size of the composition, partly
// or wholly off it, and the layer's own frame shared when nothing moves.
TEST(CompRecipe, WholePixelPlacementsAreTheResamplersBytes) {
  constexpr SInt32 kW = 40, kH = 30;
  const struct {
    SInt32 w, h;
    double x, y;  // position, percent of the composition
  } cases[] = {
      {40, 30, 50, 50}, {40, 30, 60, 40},  {40, 30, 0, 100}, {40, 30, 200, 50}, {16, 10, 50, 50},
      {16, 10, 10, 90}, {16, 10, -10, 50}, {80, 60, 50, 50}, {80, 60, 30, 70},  {80, 60, 400, 400},
  };
  for (const auto& c : cases) {
    for (bool high : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.x << "," << c.y
                                      << (high ? " high" : " nearest"));
      CountingIDs ids;
      ScriptedServices services;
      IdGraph graph{ids, &services};
      graph.SetCompRect({0, 0, kH, kW});
      PatternClip clip{{9, 1}, c.w, c.h, Gradient};
      clip.keep = true;
      auto& in = graph.AddNode(std::make_unique<FilmInputNode>(&clip));
      auto& geo = graph.AddNode(std::make_unique<GeometryNode>());
      geo.Connect(0, &in.GetOutput(0));
      geo.SetHighQuality(high);
      geo.GetPositionParameter().SetValue(Point2DFloatParameterValue(c.x, c.y), Frames(0));
      CompRect out;
      CompFramePtr placed = graph.GetCompFrame(&geo, 1, Frames(0), Frames(0), &out);
      ASSERT_TRUE(placed);
      CompFramePtr layer = clip.GetClipFrame(0);
      // Composition pixel (x, y) shows layer pixel (x + w / 2 - px, y + h / 2 - py).
      Matrix3x3d m;
      m.SetRows({1, 0, c.w / 2.0 - c.x / 100 * kW}, {0, 1, c.h / 2.0 - c.y / 100 * kH}, {0, 0, 1});
      CompFramePtr want = std::make_shared<CompFrame>(Rect{0, 0, kH, kW});
      ResampleSurface s = Surf(*layer), d = Surf(*want);
      ResampleBlit(s, d, high ? 1 : 0, &m, 1, &want->mBounds, 255, 0, 0, 0, nullptr, 0, 0,
                   kCompositeOpCopy);
      EXPECT_EQ(placed->mPixels, want->mPixels);
      EXPECT_EQ(placed == layer, c.w == kW && c.h == kH && c.x == 50 && c.y == 50);
    }
  }
}

TEST(CompRecipe, CachedFramesAreTheSameBytes) {
  ThreeLayers comp(64, 48);
  CompFramePtr first = comp.Frame(3);
  std::vector<UInt8> bytes = first->mPixels;
  int served = comp.moving.served + comp.multiplied.served + comp.matteClip.served;
  EXPECT_EQ(comp.Frame(3)->mPixels, bytes);
  EXPECT_EQ(comp.moving.served + comp.multiplied.served + comp.matteClip.served, served);
}

}  // namespace

namespace {

CompFramePtr FrameAt(ThreeLayers& comp, const Time& t) {
  CompRect out;
  return comp.graph.GetCompFrame(comp.render, 2, t, t, &out);
}

std::vector<UInt8> Row(const CompFrame& f, SInt32 y) {
  return std::vector<UInt8>(f.Pixel(0, y), f.Pixel(0, y) + f.Width() * 4);
}

// Each row of a field frame is the row of the whole frame rendered at its field's time: the
// frame's own for the dominant field, half a frame later for the other. Asked right after the
// whole frame of the same time, a field frame must not be taken for it from the store.
void ExpectFieldsOf(ThreeLayers& comp, SInt32 fields, SInt32 n, const char* what) {
  const SInt32 dominantRow = fields == 2 ? 0 : 1;
  const Time second(n * 1000 + 500, 1000, 30000);
  comp.graph.SetFieldMode(1);
  const CompFramePtr late = FrameAt(comp, second);
  const CompFramePtr own = FrameAt(comp, Frames(n));
  ASSERT_TRUE(own && late) << what;
  comp.graph.SetFieldMode(fields);
  const CompFramePtr got = comp.Frame(n);
  ASSERT_TRUE(got) << what;
  ASSERT_EQ(got->mPixels.size(), own->mPixels.size()) << what;
  SInt32 differing = 0;
  for (SInt32 y = 0; y < got->Height(); ++y) {
    const CompFrame& want = y % 2 == dominantRow ? *own : *late;
    ASSERT_EQ(Row(*got, y), Row(want, y)) << what << ", frame " << n << ", row " << y;
    differing += Row(*own, y) != Row(*late, y);
  }
  // The layer moves in half a frame: the fields really are of two times.
  EXPECT_GT(differing, got->Height() / 4) << what;
}

TEST(CompFields, FieldFramesAreTheTwoFieldTimesRowByRow) {
  const struct {
    const char* what;
    SInt32 width, height, fields;
  } cases[] = {
      {"upper first", 64, 48, 2},
      {"lower first", 64, 48, 3},
      // The last row of an odd height is the upper field's.
      {"upper first, odd height", 40, 29, 2},
      {"lower first, odd height", 40, 29, 3},
  };
  for (const auto& c : cases) {
    ThreeLayers comp(c.width, c.height);
    for (SInt32 n : {0, 4, 8}) ExpectFieldsOf(comp, c.fields, n, c.what);
  }
}

TEST(CompFields, WholeFramesAndFieldModesOtherThanTwoAndThreeAreUnchanged) {
  ThreeLayers comp(64, 48);
  const std::vector<UInt8> whole = comp.Frame(3)->mPixels;
  const std::string key =
      comp.render->GetCacheID(*comp.render->FindOutputById(2), Frames(3))->GetBytes();
  for (SInt32 mode : {0, 4, -1}) {
    comp.graph.SetFieldMode(mode);
    EXPECT_EQ(comp.Frame(3)->mPixels, whole) << "mode " << mode;
    EXPECT_EQ(comp.render->GetCacheID(*comp.render->FindOutputById(2), Frames(3))->GetBytes(), key)
        << "mode " << mode;
  }
  comp.graph.SetFieldMode(2);
  EXPECT_NE(comp.render->GetCacheID(*comp.render->FindOutputById(2), Frames(3))->GetBytes(), key);
}

// Without blur the layer's place at frame 0 is its key there; a key added one frame on moves it
// only from then: the whole frame 0 keeps its key, the field frame 0 must be made anew.
TEST(CompFields, AChangeSeenOnlyInTheSecondFieldRendersTheFieldFrameAnew) {
  ThreeLayers comp(64, 48);
  comp.movingGeometry->SetMotionBlur(false);
  OutputPlug& out = *comp.render->FindOutputById(2);
  const std::string wholeKey = comp.render->GetCacheID(out, Frames(0))->GetBytes();
  comp.graph.SetFieldMode(3);
  const std::string fieldKey = comp.render->GetCacheID(out, Frames(0))->GetBytes();
  const std::vector<UInt8> before = comp.Frame(0)->mPixels;
  comp.movingGeometry->GetPositionParameter().AddKeyframe(Point2DFloatParameterValue(10, 90),
                                                          Frames(1));
  EXPECT_NE(comp.render->GetCacheID(out, Frames(0))->GetBytes(), fieldKey);
  EXPECT_NE(comp.Frame(0)->mPixels, before);
  ExpectFieldsOf(comp, 3, 0, "after the key");
  comp.graph.SetFieldMode(1);
  EXPECT_EQ(comp.render->GetCacheID(out, Frames(0))->GetBytes(), wholeKey);
}

}  // namespace
