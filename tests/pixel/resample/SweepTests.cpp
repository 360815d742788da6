// Seeded sweep: every fast instance against the scalar reference, byte for byte, over random
// matrices, bounds, clips, row layouts, opacities and outside pixels, and sources with a clear
// surround. The seed is printed on failure.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "pixel/resample/ResampleTable.h"
#include "pixel/xfer/ProgramRandom.h"
#include "tests/pixel/resample/ResampleTestSupport.h"

namespace {

using namespace resample_test;

// Blits random scenes with the fast code and again with the scalar reference, and demands
// identical buffers, canaries included. Each entry of the op table is run with both samplers, and
// one seeded generator makes the scene, so an extra draw changes what is drawn after it. The
// reference switch persists from call to call, so it is set before each run and cleared at the
// end. The later tests check ResampleWrittenWhole by blitting onto two unlike destinations and
// with calls that draw nothing.
struct SweepParam {
  int32_t op;
  const char* name;
  int32_t sampler;
};

// Takes the ops from the engine's own table, so a new entry is swept without a change here; n
// entries give 2n parameters.
std::vector<SweepParam> AllInstances() {
  std::vector<SweepParam> params;
  size_t count = 0;
  const resample::ResampleOpEntry* entries = resample::ResampleOpEntries(count);
  for (size_t i = 0; i < count; ++i)
    for (int32_t sampler : {0, 1})
      params.push_back(SweepParam{entries[i].mOp, entries[i].mName, sampler});
  return params;
}

class FastMatchesReference : public testing::TestWithParam<SweepParam> {
 protected:
  // The sweep leaves the switch on after its last reference run, and a failed assertion returns
  // from the middle of the loop; clearing it here keeps the next test on the fast code.
  void TearDown() override { SetResampleReferenceOnly(false); }
};

// The matrices map destination to source, so a scale of 2 shrinks. Kinds 3 and 4 are turns with a
// scale and 5 adds shear; the lower kinds give exact half-pixel shifts and zero steps that random
// angles hardly ever hit.
Matrix3x3d RandomMatrix(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int kind = int(rng() % 6);
  const double tx = (unit(rng) - 0.5) * 60, ty = (unit(rng) - 0.5) * 60;
  // A tx of 7.3 becomes round(14.6) / 2 = 7.5, which puts nearest neighbour right on its tie.
  if (kind == 0)
    return Affine(1, 0, std::round(tx * 2) / 2, 0, 1, std::round(ty * 2) / 2);  // halves
  if (kind == 1) {  // axis-aligned scales, flips included: zero steps across the other axis
    // Lies between 0.2 and 2.7 in size, never 0, so the matrix can be inverted; one in four is a
    // flip.
    const double sx = (unit(rng) * 2.5 + 0.2) * (rng() % 4 == 0 ? -1 : 1);
    const double sy = (unit(rng) * 2.5 + 0.2) * (rng() % 4 == 0 ? -1 : 1);
    return Affine(sx, 0, tx, 0, sy, ty);
  }
  if (kind == 2) return Affine(0, 1, tx, -1, 0, ty);  // quarter turn
  const double angle = unit(rng) * 6.283185307179586;
  const double scale = unit(rng) * 2.8 + 0.2;
  const double shear = kind == 5 ? (unit(rng) - 0.5) : 0.0;
  const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
  return Affine(c, s + shear, tx, -s, c, ty);
}

TEST_P(FastMatchesReference, ByteForByte) {
  const SweepParam& p = GetParam();
  const uint32_t formats[2] = {kResampleFormatARGB, kResampleFormatBGRA};
  for (uint32_t seed = 1; seed <= 240; ++seed) {
    std::mt19937 rng(seed * 7919u + uint32_t(p.op) * 31u + uint32_t(p.sampler));
    auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
    const int sl = pick(-40, 40), st = pick(-40, 40);
    const Rect srcBounds = MakeRect(st, sl, st + pick(1, 24), sl + pick(1, 24));
    const int dl = pick(-20, 20), dt = pick(-20, 20);
    const Rect dstBounds = MakeRect(dt, dl, dt + pick(1, 30), dl + pick(1, 41));
    // The clip may start up to 5 pixels outside the destination or miss a small one altogether;
    // then both buffers must stay as filled.
    const int cl = dl + pick(-5, 20), ct = dt + pick(-5, 20);
    const Rect clip = MakeRect(ct, cl, ct + pick(1, 30), cl + pick(1, 33));
    const uint32_t srcFormat = formats[rng() % 2], dstFormat = formats[rng() % 2];
    const bool srcUp = rng() % 3 == 0, dstUp = rng() % 3 == 0;
    const int srcPad = pick(0, 3) * 4, dstPad = pick(0, 3) * 4;
    uint32_t matrixCount = rng() % 8 == 0 ? 2 + rng() % 2 : 1;
    std::vector<Matrix3x3d> ms;
    for (uint32_t k = 0; k < matrixCount; ++k) ms.push_back(RandomMatrix(rng));
    // At least a third of the cases have full opacity. The random upper 24 bits must have no
    // effect, as only the low byte counts.
    const uint32_t opacity = (rng() % 3 == 0 ? 255u : rng() % 256) | (rng() & 0xFFFFFF00u);
    const uint32_t outside = rng() % 2 == 0 ? 0u : uint32_t(rng());
    const int32_t blurMode = int32_t(rng() % 2);
    const double quality = double(rng() % 5) / 4.0;

    TestSurface src(srcBounds, srcFormat, 32, srcPad, srcUp);
    TestSurface fast(dstBounds, dstFormat, 32, dstPad, dstUp);
    TestSurface reference(dstBounds, dstFormat, 32, dstPad, dstUp);
    // The byte that the fill and the sprite step set to 0 or 255: the last one in a BGRA source
    // for ops 201 and 204, byte 0 otherwise.
    const int alphaByte = srcFormat == kResampleFormatBGRA && (p.op == 201 || p.op == 204) ? 3 : 0;
    src.FillRandomMixedAlpha(seed, alphaByte);
    if (seed > 120) {
      // A sprite: alpha 0 (colour kept) outside an ellipse and on some whole rows, the surround the
      // rules that keep the destination under a clear sample pass over.
      const double w = srcBounds.right - srcBounds.left, h = srcBounds.bottom - srcBounds.top;
      // With w = 20 the centre falls between 4 and 15.88 and the radius between 2 and 11.8; a
      // radius is never 0, which the divisions below need.
      const double cx = w * (0.2 + 0.6 * (rng() % 100) / 100.0),
                   rx = w * (0.1 + (rng() % 50) / 100.0);
      const double cy = h * (0.2 + 0.6 * (rng() % 100) / 100.0),
                   ry = h * (0.1 + (rng() % 50) / 100.0);
      for (int y = 0; y < int(h); ++y) {
        const bool clearRow = rng() % 6 == 0;
        for (int x = 0; x < int(w); ++x) {
          // Measured at pixel centres. With cx = 10, rx = 4 and v = 0, x = 13 gives u = 0.875 and
          // stays, while x = 14 gives 1.125 and is cleared.
          const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
          if (clearRow || u * u + v * v > 1)
            src.At(srcBounds.left + x, srcBounds.top + y)[alphaByte] = 0;
        }
      }
    }
    // Equal seeds give both destinations the same start, which blending rules read; the offset
    // keeps their seeds apart from the source's.
    fast.FillRandomMixedAlpha(seed + 1000, 0);
    reference.FillRandomMixedAlpha(seed + 1000, 0);

    const std::string where = std::string(p.name) + (p.sampler ? "/Bilinear" : "/Nearest") +
                              " seed " + std::to_string(seed) + " matrices " +
                              std::to_string(matrixCount);
    SetResampleReferenceOnly(false);
    // Restarted before each run so that an op drawing on the program's random numbers gets the
    // same ones in both.
    SeedProgramRandom(seed);
    ResampleBlit(src.Get(), fast.Get(), p.sampler, ms.data(), matrixCount, &clip, opacity, 0,
                 outside, 1, nullptr, blurMode, quality, p.op);
    SetResampleReferenceOnly(true);
    SeedProgramRandom(seed);
    ResampleBlit(src.Get(), reference.Get(), p.sampler, ms.data(), matrixCount, &clip, opacity, 0,
                 outside, 1, nullptr, blurMode, quality, p.op);
    // Checked apart from the buffers, because two runs that stray to the same bytes would still
    // compare equal.
    ASSERT_TRUE(reference.CanariesIntact()) << where;
    ASSERT_TRUE(fast.CanariesIntact()) << where;
    ASSERT_EQ(reference.Bytes(), fast.Bytes()) << where;
  }
}

// The rectangle said written whole is written whole by the copy, fast and reference alike: two
// destinations that differ everywhere before the call agree at every pixel of it after.
TEST(ResampleWrittenWhole, TheCopyWritesEveryPixelOfIt) {
  const uint32_t formats[2] = {kResampleFormatARGB, kResampleFormatBGRA};
  int covered = 0;
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    std::mt19937 rng(seed * 104729u);
    auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
    const int sl = pick(-40, 40), st = pick(-40, 40);
    const Rect srcBounds = MakeRect(st, sl, st + pick(1, 24), sl + pick(1, 24));
    const int dl = pick(-20, 20), dt = pick(-20, 20);
    const Rect dstBounds = MakeRect(dt, dl, dt + pick(1, 30), dl + pick(1, 41));
    const int cl = dl + pick(-5, 20), ct = dt + pick(-5, 20);
    const Rect clip = MakeRect(ct, cl, ct + pick(1, 30), cl + pick(1, 33));
    const uint32_t srcFormat = formats[rng() % 2], dstFormat = formats[rng() % 2];
    const bool srcUp = rng() % 3 == 0, dstUp = rng() % 3 == 0;
    const uint32_t matrixCount = rng() % 6 == 0 ? 2 + rng() % 2 : 1;
    std::vector<Matrix3x3d> ms;
    for (uint32_t k = 0; k < matrixCount; ++k) ms.push_back(RandomMatrix(rng));
    const int32_t sampler = int32_t(rng() % 2), blurMode = int32_t(rng() % 2);
    const bool reference = rng() % 2 == 0;
    const uint32_t outside = rng() % 2 == 0 ? 0u : uint32_t(rng());

    TestSurface src(srcBounds, srcFormat, 32, 4, srcUp);
    TestSurface a(dstBounds, dstFormat, 32, 4, dstUp), b(dstBounds, dstFormat, 32, 4, dstUp);
    src.FillRandom(seed);
    // The two fills are complements, 0x11 against 0xEE and so on, so every byte differs at the
    // start and a pixel left unwritten shows up.
    a.Fill(Word(0x11, 0x22, 0x33, 0x44));
    b.Fill(Word(0xEE, 0xDD, 0xCC, 0xBB));
    const Rect whole = ResampleWrittenWhole(src.Get(), a.Get(), ms.data(), matrixCount, &clip);
    SetResampleReferenceOnly(reference);
    for (TestSurface* d : {&a, &b})
      ResampleBlit(src.Get(), d->Get(), sampler, ms.data(), matrixCount, &clip, 255, 0, outside, 0,
                   nullptr, blurMode, 0.5, 201);
    SetResampleReferenceOnly(false);
    // The switch is cleared before this early exit, since this test has no fixture that clears it.
    if (whole.bottom <= whole.top || whole.right <= whole.left) continue;
    ++covered;
    ASSERT_TRUE(whole.top >= dstBounds.top && whole.left >= dstBounds.left &&
                whole.bottom <= dstBounds.bottom && whole.right <= dstBounds.right &&
                whole.top >= clip.top && whole.left >= clip.left && whole.bottom <= clip.bottom &&
                whole.right <= clip.right)
        << "seed " << seed;
    for (int y = whole.top; y < whole.bottom; ++y)
      for (int x = whole.left; x < whole.right; ++x)
        ASSERT_EQ(a.Get(x, y), b.Get(x, y)) << "seed " << seed << " at " << x << ", " << y;
  }
  EXPECT_GT(covered, 50);  // the sweep reaches the case often enough to mean something
}

// Where ResampleBlit would end without drawing, nothing is said written.
TEST(ResampleWrittenWhole, EmptyWhereNothingIsDrawn) {
  TestSurface src(MakeRect(0, 0, 8, 8)), dst(MakeRect(0, 0, 8, 8));
  const Matrix3x3d m = Identity();
  const Rect clip = MakeRect(0, 0, 8, 8), away = MakeRect(20, 20, 30, 30);
  TestSurface grey(MakeRect(0, 0, 8, 8), kResampleFormatGrey, 8);
  const Matrix3x3d singular = Affine(0, 0, 0, 0, 0, 0);
  // The control: with every argument usable the whole 8 x 8 is reported, so each empty result
  // below comes from the one argument changed.
  const Rect whole = ResampleWrittenWhole(src.Get(), dst.Get(), &m, 1, &clip);
  EXPECT_EQ(whole.bottom - whole.top, 8);
  EXPECT_EQ(whole.right - whole.left, 8);
  for (const Rect& r : {ResampleWrittenWhole(src.Get(), dst.Get(), &m, 0, &clip),
                        ResampleWrittenWhole(src.Get(), dst.Get(), &m, 1, &away),
                        ResampleWrittenWhole(src.Get(), dst.Get(), &m, 1, nullptr),
                        ResampleWrittenWhole(src.Get(), dst.Get(), &singular, 1, &clip),
                        ResampleWrittenWhole(grey.Get(), dst.Get(), &m, 1, &clip)})
    EXPECT_TRUE(r.bottom <= r.top || r.right <= r.left);
}

INSTANTIATE_TEST_SUITE_P(AllInstances, FastMatchesReference, testing::ValuesIn(AllInstances()),
                         [](const testing::TestParamInfo<SweepParam>& info) {
                           // Test names within a suite must be unique, and the suffix tells apart
                           // the two parameters that share an op's name.
                           return std::string(info.param.name) +
                                  (info.param.sampler ? "_Bilinear" : "_Nearest");
                         });

}  // namespace
