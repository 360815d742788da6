// The convolution engine: the kernel builder's worked values, the loops' worked values at edges and
// limits, and every vector row held byte for byte to the reference by seeded sweeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "pixel/common/PixelMath.h"
#include "pixel/convolve/ConvolutionKernel.h"
#include "pixel/convolve/Convolve.h"
#include "pixel/convolve/ConvolveRows.h"

using namespace convolve;

namespace {

struct Image {
  std::vector<uint8_t> bytes;
  Plane plane;
  Image(int32_t w, int32_t h, int32_t depth, uint8_t fill = 0)
      : bytes(size_t(w * h * (depth == 8 ? 1 : 4)), fill) {
    plane = {bytes.data(), w * (depth == 8 ? 1 : 4), w, h, depth};
  }
};

ConvolutionKernel Built(int16_t rx, int16_t ry, int16_t level, int32_t kind) {
  ConvolutionKernel k;
  BuildGaussianKernel(k, rx, ry, level, 0, 0, kind);
  return k;
}

ChannelPick Pick(int32_t depth, int32_t selector) {
  ChannelPick pick;
  EXPECT_TRUE(PickChannels(depth, selector, nullptr, pick));
  return pick;
}

TEST(ConvolutionKernel, GaussianTapCountsGrowSlowlyWithTheRadius) {
  const struct {
    int16_t radius, taps;
  } cases[] = {{0, 1}, {1, 5}, {2, 9}, {3, 13}, {5, 21}, {10, 35}, {20, 53}, {50, 79}, {100, 93}};
  for (const auto& c : cases) {
    const ConvolutionKernel k = Built(c.radius, c.radius, 0, kGaussian);
    EXPECT_EQ(k.width, c.taps) << "radius " << c.radius;
    EXPECT_EQ(k.height, c.taps) << "radius " << c.radius;
    double sum = 0;
    for (int i = 0; i < k.width; ++i) sum += k.separable.horizontal[i];
    EXPECT_NEAR(sum, 1.0, 1e-12) << "radius " << c.radius;
  }
  const ConvolutionKernel one = Built(1, 1, 0, kGaussian);
  const double expected[] = {0.0545, 0.2442, 0.4026, 0.2442, 0.0545};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(one.separable.horizontal[i], expected[i], 5e-5);
  EXPECT_EQ(Built(0, 0, 0, kGaussian).separable.horizontal[0], 1.0);
}

TEST(ConvolutionKernel, RadiiClampAndTheCountKeepsTheFirstSizes) {
  const ConvolutionKernel mixed = Built(1, 3, 0, kGaussian);
  EXPECT_EQ(mixed.width, 5);
  EXPECT_EQ(mixed.height, 13);
  EXPECT_EQ(mixed.count, 21);

  ConvolutionKernel custom;
  BuildGaussianKernel(custom, 9, 2, 0, 37, 4, kCustomKernel);
  EXPECT_EQ(custom.width, 15);
  EXPECT_EQ(custom.height, 5);
  EXPECT_EQ(custom.custom.divisor, 37);
  EXPECT_EQ(custom.offset, 4);

  const ConvolutionKernel box = Built(0, 3, 10, kBoxBlur);
  EXPECT_EQ(box.separable.horizontal[0], 0.0);
  EXPECT_EQ(box.separable.horizontal[1], 1.0 / 7);
  EXPECT_EQ(Built(150, 150, 10, kBoxBlur).width, 201);
}

TEST(ConvolutionKernel, SharpenIsABinomialBlurTakenAwayAtRadiusOne) {
  const ConvolutionKernel k = Built(1, 1, 5, kSharpen);
  const double h[] = {0.25, 0.5, 0.25}, v[] = {-0.15, -0.3, -0.15};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(k.separable.horizontal[i], h[i], 1e-12);
    EXPECT_NEAR(k.separable.vertical[i], v[i], 1e-12);
  }
  EXPECT_NEAR(k.separable.centre, 1.6, 1e-12);
}

TEST(Convolve, GaussianStoresTruncatedColourAndRoundedBytes) {
  const ConvolutionKernel k = Built(1, 1, 0, kGaussian);
  Image rgb(8, 8, 32, 95), rgbScratch(8, 8, 32);
  for (size_t i = 3; i < rgb.bytes.size(); i += 4) rgb.bytes[i] = 7;
  ASSERT_TRUE(ConvolveGaussian(rgb.plane, rgbScratch.plane, k, Pick(32, kChannelRgb)));
  EXPECT_EQ(rgb.bytes[0], 94);  // a uniform 95 comes out just below it
  EXPECT_EQ(rgb.bytes[3], 7);   // alpha untouched
  Image grey(8, 8, 8, 95), greyScratch(8, 8, 8);
  ASSERT_TRUE(ConvolveGaussian(grey.plane, greyScratch.plane, k, Pick(8, 0)));
  EXPECT_EQ(grey.bytes[0], 95);

  // The left edge repeats the first pixel: 200 x (0.0545 + 0.2442 + 0.4026).
  Image edge(6, 8, 32, 0), edgeScratch(6, 8, 32);
  for (int32_t y = 0; y < 8; ++y) edge.plane.PixelAt(0, y)[0] = 200;
  ASSERT_TRUE(ConvolveGaussian(edge.plane, edgeScratch.plane, k, Pick(32, kChannelRgb)));
  EXPECT_EQ(edge.bytes[0], 140);
  EXPECT_EQ(edge.plane.PixelAt(5, 4)[0], 0);  // the right edge repeats its own pixel

  // A kernel as wide as the image leaves it alone, except for the RGBA loop.
  Image narrow(5, 10, 32, 50), narrowScratch(5, 10, 32);
  narrow.bytes[0] = 250;
  const std::vector<uint8_t> before = narrow.bytes;
  EXPECT_FALSE(ConvolveGaussian(narrow.plane, narrowScratch.plane, k, Pick(32, kChannelRgb)));
  EXPECT_EQ(narrow.bytes, before);
  EXPECT_TRUE(ConvolveGaussian(narrow.plane, narrowScratch.plane, k, Pick(32, kChannelRgba)));
  EXPECT_NE(narrow.bytes, before);
  EXPECT_EQ(narrowScratch.bytes, narrow.bytes);  // the result is in both
}

TEST(Convolve, SharpenLiftsABrightPixelAndClamps) {
  const ConvolutionKernel k = Built(1, 1, 5, kSharpen);
  Image image(9, 9, 8, 100), scratch(9, 9, 8);
  image.plane.PixelAt(4, 4)[0] = 200;
  ASSERT_TRUE(ConvolveSharpen(image.plane, scratch.plane, k, Pick(8, 0)));
  EXPECT_EQ(image.plane.PixelAt(4, 4)[0], 245);
  EXPECT_EQ(image.plane.PixelAt(3, 4)[0], 92);
  EXPECT_EQ(image.plane.PixelAt(4, 5)[0], 92);

  const ConvolutionKernel strong = Built(1, 1, 10, kSharpen);
  Image spike(9, 9, 8, 30), spikeScratch(9, 9, 8);
  spike.plane.PixelAt(4, 4)[0] = 250;
  ASSERT_TRUE(ConvolveSharpen(spike.plane, spikeScratch.plane, strong, Pick(8, 0)));
  EXPECT_EQ(spike.plane.PixelAt(4, 4)[0], 255);
  EXPECT_EQ(spike.plane.PixelAt(3, 4)[0], 0);
}

ConvolutionKernel Custom(std::initializer_list<std::pair<int, int16_t>> weights, int16_t divisor) {
  ConvolutionKernel k;
  k.custom = {};
  for (const auto& w : weights) k.custom.weights[w.first] = w.second;
  BuildGaussianKernel(k, 2, 2, 0, divisor, 0, kCustomKernel);
  return k;
}

// Runs kind 0 as the entry does: a padded copy grown by the kernel, then the loop.
void RunCustom(Image& image, const ConvolutionKernel& k, const ChannelPick& pick) {
  Image padded(image.plane.width + 4, image.plane.height + 4, image.plane.depth);
  FillPadded(image.plane, padded.plane, 2, 2);
  ConvolveCustomKernel(padded.plane, image.plane, k, pick);
}

TEST(Convolve, CustomKernelMovesWithItsWeightAndRepeatsTheEdges) {
  Image image(6, 5, 32);
  for (size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = uint8_t(i * 7);
  const std::vector<uint8_t> original = image.bytes;
  RunCustom(image, Custom({{12, 1}}, 1), Pick(32, kChannelRgba));
  EXPECT_EQ(image.bytes, original);

  // A single 1 at the top-left corner moves the image two right and two down.
  RunCustom(image, Custom({{0, 1}}, 1), Pick(32, kChannelRgba));
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(
          std::memcmp(image.plane.PixelAt(x, y),
                      &original[size_t((std::max(y - 2, 0) * 6 + std::max(x - 2, 0)) * 4)], 4),
          0)
          << x << "," << y;
}

TEST(Convolve, CustomKernelSumsWrapInSixteenBitsOnlyForWholePixels) {
  std::initializer_list<std::pair<int, int16_t>> tens = {};
  ConvolutionKernel k = Custom(tens, 250);
  for (int i = 0; i < 25; ++i) k.custom.weights[i] = 10;
  const struct {
    int32_t depth, selector;
    uint8_t expected;
  } cases[] = {{32, kChannelRgb, 0}, {32, kChannelRgba, 0}, {32, kChannelRed, 255}, {8, 0, 255}};
  for (const auto& c : cases) {
    Image white(4, 4, c.depth, 255);
    ChannelPick pick;
    const uint8_t offsets[4] = {3, 2, 1, 0};
    ASSERT_TRUE(PickChannels(c.depth, c.selector, offsets, pick));
    RunCustom(white, k, pick);
    EXPECT_EQ(white.bytes[c.depth == 8 ? 0 : 2], c.expected) << c.selector;
  }
  // Divisor 0: no division, so a sum above 255 stores 255.
  Image grey(4, 4, 8, 100);
  RunCustom(grey, Custom({{12, 3}}, 0), Pick(8, 0));
  EXPECT_EQ(grey.bytes[5], 255);
}

TEST(Convolve, PickRefusesOtherDepthsAndSelectors) {
  ChannelPick pick;
  EXPECT_FALSE(PickChannels(16, 0, nullptr, pick));
  EXPECT_FALSE(PickChannels(32, 6, nullptr, pick));
  EXPECT_TRUE(PickChannels(8, 9, nullptr, pick));
  const uint8_t bgra[4] = {3, 2, 1, 0};
  ASSERT_TRUE(PickChannels(32, kChannelRed, bgra, pick));
  EXPECT_EQ(pick.byteOffset, 2);
  ASSERT_TRUE(PickChannels(32, kChannelRed, nullptr, pick));
  EXPECT_EQ(pick.byteOffset, 1);
}

// Every vector row against the reference, over lengths that end mid-register and random weights.
TEST(ConvolveRows, VectorRowsMatchTheReferenceByteForByte) {
  std::mt19937 random(1234);
  const ConvolveRowFns& ref = ConvolveRowsOf(ConvolveRowSet::kReference);
  for (ConvolveRowSet set : {ConvolveRowSet::kSse2, ConvolveRowSet::kAvx2}) {
    if (int(set) > int(ConvolveWidestRowSet())) continue;
    const ConvolveRowFns& fast = ConvolveRowsOf(set);
    for (int round = 0; round < 200; ++round) {
      const int32_t count = int32_t(random() % 70), step = round % 2 ? 4 : 1;
      const int32_t taps = 1 + int32_t(random() % 40);
      std::vector<double> w(static_cast<size_t>(taps)),
          in(static_cast<size_t>(count + taps * step));
      for (double& v : w) v = std::uniform_real_distribution<double>(-1, 1)(random);
      for (double& v : in) v = double(random() % 256);
      std::vector<double> a(size_t(count) + 1, -7.0), b(size_t(count) + 1, -7.0);
      ref.firStep(in.data(), a.data(), count, step, w.data(), taps);
      fast.firStep(in.data(), b.data(), count, step, w.data(), taps);
      ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0) << round;

      std::vector<std::vector<double>> rows(size_t(taps), std::vector<double>(size_t(count) + 1));
      std::vector<const double*> pointers;
      for (auto& r : rows) {
        for (double& v : r) v = double(random() % 256);
        pointers.push_back(r.data());
      }
      ref.firColumn(pointers.data(), a.data(), count, w.data(), taps);
      fast.firColumn(pointers.data(), b.data(), count, w.data(), taps);
      ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0) << round;

      const int32_t kw = 1 + int32_t(random() % 15), kh = 1 + int32_t(random() % 15);
      std::vector<int16_t> kernel(size_t(kw * kh));
      for (int16_t& k : kernel) k = int16_t(random() % 5 == 0 ? 0 : int32_t(random() % 600) - 300);
      if (round % 7 == 0) kernel[0] = 1;
      std::vector<std::vector<uint8_t>> bytes(size_t(kh),
                                              std::vector<uint8_t>(size_t(count + kw * 4 + 16)));
      const uint8_t* bytePointers[15];
      for (int32_t r = 0; r < kh; ++r) {
        for (uint8_t& v : bytes[size_t(r)]) v = uint8_t(random());
        bytePointers[r] = bytes[size_t(r)].data();
      }
      const int32_t divisor = int32_t(random() % 4 == 0 ? random() % 2 : random() % 3000);
      std::vector<uint8_t> x(size_t(count) + 1, 0xA5), y(size_t(count) + 1, 0xA5);
      ref.custom16(bytePointers, x.data(), count, step, kernel.data(), kw, kh, divisor);
      fast.custom16(bytePointers, y.data(), count, step, kernel.data(), kw, kh, divisor);
      ASSERT_EQ(x, y) << round << " divisor " << divisor;
    }
  }
}

// Whole planes through each row set: the loops give the same bytes whatever rows run.
TEST(ConvolveRows, LoopsGiveTheSameBytesOnEveryRowSet) {
  std::mt19937 random(99);
  Image source(37, 23, 32);
  for (uint8_t& v : source.bytes) v = uint8_t(random());
  std::vector<std::vector<uint8_t>> results;
  for (ConvolveRowSet set :
       {ConvolveRowSet::kReference, ConvolveRowSet::kSse2, ConvolveRowSet::kAvx2}) {
    SetConvolveRowSet(set);
    Image g = source, scratch(37, 23, 32);
    g.plane.pixels = g.bytes.data();
    ConvolveGaussian(g.plane, scratch.plane, Built(3, 2, 0, kGaussian), Pick(32, kChannelRgba));
    ConvolveSharpen(g.plane, scratch.plane, Built(2, 1, 7, kSharpen), Pick(32, kChannelRgb));
    results.push_back(g.bytes);
  }
  SetConvolveRowSet(ConvolveRowSet::kAvx2);
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

}  // namespace

namespace {

Area Whole(const Plane& p) { return {0, 0, p.width, p.height}; }

TEST(ConvolveBox, RunningSumsWithTheEdgesRepeated) {
  const ConvolutionKernel k = Built(1, 0, 10, kBoxBlur);
  Image row(5, 1, 8), scratch(5, 1, 8);
  row.plane.PixelAt(2, 0)[0] = 90;
  ConvolveBox(row.plane, scratch.plane, k, Pick(8, 0), Whole(row.plane));
  EXPECT_EQ(row.bytes, (std::vector<uint8_t>{0, 30, 30, 30, 0}));

  Image edge(3, 1, 8), edgeScratch(3, 1, 8);
  edge.bytes[0] = 60;
  ConvolveBox(edge.plane, edgeScratch.plane, k, Pick(8, 0), Whole(edge.plane));
  EXPECT_EQ(edge.bytes[0], 40);

  // Only the vertical pass: its result reaches the port through the copy back.
  Image column(1, 5, 8), columnScratch(1, 5, 8, 255);
  column.bytes[2] = 250;
  ConvolveBox(column.plane, columnScratch.plane, Built(0, 2, 10, kBoxBlur), Pick(8, 0),
              Whole(column.plane));
  EXPECT_EQ(column.bytes, (std::vector<uint8_t>{50, 50, 50, 50, 50}));

  Image same(4, 4, 8, 77), sameScratch(4, 4, 8);
  ConvolveBox(same.plane, sameScratch.plane, Built(0, 0, 10, kBoxBlur), Pick(8, 0),
              Whole(same.plane));
  EXPECT_EQ(same.bytes, std::vector<uint8_t>(16, 77));
}

TEST(ConvolveBox, StrengthBlendsAndAlphaRisesTowardOpaque) {
  EXPECT_EQ(BoxStrength(5), 127);
  EXPECT_EQ(BoxStrength(3), 76);
  EXPECT_EQ(BoxStrength(10), 255);
  // A pass blends into what the pixel it overwrites holds: here a scratch reused with the frame's
  // own pixels. RGBA at strength 127 raises an alpha of 100 to 177.
  const ConvolutionKernel k = Built(1, 0, 5, kBoxBlur);
  Image image(3, 1, 32, 0);
  for (int32_t x = 0; x < 3; ++x) image.plane.PixelAt(x, 0)[3] = 100;
  image.plane.PixelAt(1, 0)[2] = 90;
  Image reused = image;
  reused.plane.pixels = reused.bytes.data();
  ConvolveBox(image.plane, reused.plane, k, Pick(32, kChannelRgba), Whole(image.plane));
  EXPECT_EQ(image.plane.PixelAt(0, 0)[3], 177);
  EXPECT_EQ(image.plane.PixelAt(0, 0)[2], uint8_t(pixel::Mix(30, 0, 127)));

  // Over a transparent pixel the colour goes in as it is; RGB never writes alpha.
  Image clear(3, 1, 32, 0), clearScratch(3, 1, 32, 0);
  clear.plane.PixelAt(1, 0)[2] = 90;
  ConvolveBox(clear.plane, clearScratch.plane, k, Pick(32, kChannelRgb), Whole(clear.plane));
  EXPECT_EQ(clear.plane.PixelAt(0, 0)[2], 30);
  EXPECT_EQ(clear.plane.PixelAt(0, 0)[3], 0);
}

}  // namespace

namespace {

// The separable passes written out pixel by pixel, as the definition reads: rows into a scratch,
// columns back, each sum from 0.0 in tap order, edges repeated, the colour truncated.
std::vector<uint8_t> PlainGaussianRgba(const std::vector<uint8_t>& in, int32_t w, int32_t h,
                                       const ConvolutionKernel& k) {
  const int32_t hx = k.width / 2, hy = k.height / 2;
  std::vector<uint8_t> mid(in.size()), out(in.size());
  auto at = [](int32_t v, int32_t n) { return std::clamp(v, 0, n - 1); };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (int32_t t = 0; t < k.width; ++t)
          sum = sum + k.separable.horizontal[t] * in[size_t((y * w + at(x - hx + t, w)) * 4 + c)];
        mid[size_t((y * w + x) * 4 + c)] = uint8_t(std::clamp(int32_t(sum), 0, 255));
      }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (int32_t t = 0; t < k.height; ++t)
          sum = sum + k.separable.vertical[t] * mid[size_t((at(y - hy + t, h) * w + x) * 4 + c)];
        out[size_t((y * w + x) * 4 + c)] = uint8_t(std::clamp(int32_t(sum), 0, 255));
      }
  return out;
}

// Wide enough for several column strips and a short last one.
// A Gaussian of radius 0 (one tap of weight 1) leaves every byte of every pick as it was, as the
// definition does.
TEST(Convolve, GaussianOfRadiusZeroLeavesTheBytes) {
  std::mt19937 random(5);
  const int32_t w = 37, h = 9;
  Image image(w, h, 32), scratch(w, h, 32);
  for (uint8_t& v : image.bytes) v = uint8_t(random());
  const ConvolutionKernel k = Built(0, 0, 0, kGaussian);
  ASSERT_EQ(k.width, 1);
  EXPECT_EQ(PlainGaussianRgba(image.bytes, w, h, k), image.bytes);
  for (const auto channels : {kChannelRgba, kChannelRgb, kChannelAlpha}) {
    Image copy(w, h, 32);
    copy.bytes = image.bytes;
    copy.plane.pixels = copy.bytes.data();
    ASSERT_TRUE(ConvolveGaussian(copy.plane, scratch.plane, k, Pick(32, channels)));
    EXPECT_EQ(copy.bytes, image.bytes) << int(channels);
  }
}

TEST(Convolve, GaussianMatchesTheDefinitionAcrossColumnStrips) {
  std::mt19937 random(31);
  const int32_t w = 150, h = 21;
  Image image(w, h, 32), scratch(w, h, 32);
  for (uint8_t& v : image.bytes) v = uint8_t(random());
  const ConvolutionKernel k = Built(4, 2, 0, kGaussian);
  const std::vector<uint8_t> expected = PlainGaussianRgba(image.bytes, w, h, k);
  for (ConvolveRowSet set :
       {ConvolveRowSet::kReference, ConvolveRowSet::kSse2, ConvolveRowSet::kAvx2}) {
    SetConvolveRowSet(set);
    Image copy(w, h, 32), work(w, h, 32);
    copy.bytes = image.bytes;
    copy.plane.pixels = copy.bytes.data();
    ASSERT_TRUE(ConvolveGaussian(copy.plane, work.plane, k, Pick(32, kChannelRgba)));
    EXPECT_EQ(copy.bytes, expected) << int(set);
  }
  SetConvolveRowSet(ConvolveRowSet::kAvx2);
}

}  // namespace

namespace {

// The fixed-point byte rows against the reference set over odd sizes, radii and every pick, on
// pictures that hit each of their paths: noise (estimates decided or sent to the double sum),
// flat areas (the repeated-byte table) and gentle ramps (sums close to whole bytes), over planes
// up to a few column strips wide.
TEST(Convolve, GaussianByteRowsMatchTheReferenceSweep) {
  const uint32_t seed = 20261220;
  std::mt19937 random(seed);
  struct Case {
    int32_t depth, selector;
  };
  const Case picks[] = {{32, kChannelRgba}, {32, kChannelRgb}, {32, kChannelGreen}, {8, 0}};
  for (int round = 0; round < 60; ++round) {
    // Two rounds wide enough for a short last strip of columns.
    int32_t w = 1 + int32_t(random() % 97);
    const int32_t h = 1 + int32_t(random() % 41);
    if (round == 0 || round == 3) w = round == 0 ? 1031 : 4099;
    const int16_t rx = int16_t(random() % 13), ry = int16_t(round % 5 == 0 ? 25 : random() % 13);
    const Case pick = picks[round % 4];
    const int32_t size = pick.depth == 8 ? 1 : 4;
    Image source(w, h, pick.depth);
    const int kind = round % 3;
    for (int32_t i = 0; i < int32_t(source.bytes.size()); ++i) {
      const int32_t x = (i / size) % w, y = i / (size * w);
      source.bytes[size_t(i)] = kind == 0   ? uint8_t(random())
                                : kind == 1 ? uint8_t(x < w / 2 ? 200 : (i % size) * 60 + 3)
                                            : uint8_t(x + 2 * y + int32_t(random() % 2));
    }
    const ConvolutionKernel k = Built(rx, ry, 0, kGaussian);
    std::vector<std::vector<uint8_t>> results;
    for (ConvolveRowSet set :
         {ConvolveRowSet::kReference, ConvolveRowSet::kSse2, ConvolveRowSet::kAvx2}) {
      SetConvolveRowSet(set);
      Image port = source, scratch(w, h, pick.depth, 0x5A);
      port.plane.pixels = port.bytes.data();
      ConvolveGaussian(port.plane, scratch.plane, k, Pick(pick.depth, pick.selector));
      results.push_back(port.bytes);
      results.push_back(scratch.bytes);
    }
    SetConvolveRowSet(ConvolveRowSet::kAvx2);
    for (size_t r = 2; r < results.size(); ++r)
      ASSERT_EQ(results[r % 2], results[r])
          << "seed " << seed << " round " << round << " " << w << "x" << h << " radii " << rx << ","
          << ry << " set " << r / 2;
  }
}

// Frames taller than a band of output rows (32): several bands, a short last one, windows reaching
// across two bands, and one window taller than a band; the port and the scratch left behind (the
// RGBA form copies its result back band by band) against the reference set.
TEST(Convolve, GaussianBandsOfRowsMatchTheReference) {
  struct Case {
    int32_t w, h;
    int16_t rx, ry;
    int32_t depth, selector;
  };
  const Case cases[] = {
      {40, 33, 2, 3, 32, kChannelRgba},
      {613, 97, 10, 10, 32, kChannelRgba},
      {77, 64, 3, 25, 32, kChannelRgba},
      {530, 70, 5, 12, 32, kChannelRgb},
      {91, 129, 4, 40, 8, 0},
      {45, 95, 6, 6, 32, kChannelGreen},
      {1100, 40, 1, 18, 32, kChannelRgba},
  };
  std::mt19937 random(4401);
  for (const Case& c : cases) {
    const int32_t size = c.depth == 8 ? 1 : 4;
    Image source(c.w, c.h, c.depth);
    for (int32_t i = 0; i < int32_t(source.bytes.size()); ++i) {
      const int32_t x = (i / size) % c.w;
      source.bytes[size_t(i)] = x < c.w / 3 ? uint8_t(random()) : uint8_t(x / 7 + (i % size) * 40);
    }
    const ConvolutionKernel k = Built(c.rx, c.ry, 0, kGaussian);
    std::vector<std::vector<uint8_t>> results;
    for (ConvolveRowSet set :
         {ConvolveRowSet::kReference, ConvolveRowSet::kSse2, ConvolveRowSet::kAvx2}) {
      SetConvolveRowSet(set);
      Image port = source, scratch(c.w, c.h, c.depth, 0x5A);
      port.plane.pixels = port.bytes.data();
      ASSERT_TRUE(ConvolveGaussian(port.plane, scratch.plane, k, Pick(c.depth, c.selector)));
      results.push_back(port.bytes);
      results.push_back(scratch.bytes);
    }
    SetConvolveRowSet(ConvolveRowSet::kAvx2);
    EXPECT_NE(results[0], source.bytes);
    for (size_t r = 2; r < results.size(); ++r)
      ASSERT_EQ(results[r % 2], results[r]) << c.w << "x" << c.h << " radii " << c.rx << "," << c.ry
                                            << " set " << r / 2 << (r % 2 ? " scratch" : " port");
  }
}

// The row pass reads a row's interior in place and its two ends from padded copies: planes just
// wider than the kernel, where the ends' windows meet or overlap the interior's, against the
// reference set, each pick.
TEST(Convolve, GaussianRowEndsMatchTheReference) {
  struct Case {
    int16_t radius;
    int32_t extra;  // columns beyond the kernel's width
    int32_t depth, selector;
  };
  const Case cases[] = {
      {1, 1, 32, kChannelRgba},
      {1, 2, 32, kChannelRgb},
      {3, 1, 8, 0},
      {3, 9, 32, kChannelBlue},
      {10, 1, 32, kChannelRgba},
      {10, 2, 32, kChannelRgb},
      {10, 9, 8, 0},
      {10, 33, 32, kChannelRgba},
      {5, 17, 32, kChannelAlpha},
  };
  std::mt19937 random(3407);
  for (const Case& c : cases) {
    const ConvolutionKernel k = Built(c.radius, 1, 0, kGaussian);
    const int32_t w = k.width + c.extra, h = 7;
    Image source(w, h, c.depth);
    for (uint8_t& v : source.bytes) v = uint8_t(random());
    std::vector<std::vector<uint8_t>> results;
    for (ConvolveRowSet set :
         {ConvolveRowSet::kReference, ConvolveRowSet::kSse2, ConvolveRowSet::kAvx2}) {
      SetConvolveRowSet(set);
      Image port = source, scratch(w, h, c.depth, 0x5A);
      port.plane.pixels = port.bytes.data();
      ASSERT_TRUE(ConvolveGaussian(port.plane, scratch.plane, k, Pick(c.depth, c.selector)));
      results.push_back(port.bytes);
      results.push_back(scratch.bytes);
    }
    SetConvolveRowSet(ConvolveRowSet::kAvx2);
    EXPECT_NE(results[0], source.bytes);
    for (size_t r = 2; r < results.size(); ++r)
      ASSERT_EQ(results[r % 2], results[r]) << "radius " << c.radius << " width " << w << " set "
                                            << r / 2 << (r % 2 ? " scratch" : " port");
  }
}

// The sweeps hold only the sets the build offers to the reference, so a build that silently lost
// its wide rows would still pass them: every x86 build offers AVX2 where the processor has it.
TEST(ConvolveRows, EveryBuildOffersTheWidestRowsTheProcessorRuns) {
#if defined(__i386__) || defined(__x86_64__)
  __builtin_cpu_init();
  const ConvolveRowSet expected =
      __builtin_cpu_supports("avx2") ? ConvolveRowSet::kAvx2 : ConvolveRowSet::kSse2;
  EXPECT_EQ(int(ConvolveWidestRowSet()), int(expected));
#else
  GTEST_SKIP() << "no x86 row sets on this processor";
#endif
}

}  // namespace
