// The rank filters: worked values per layout, and every row set and the sliding median held to a
// brute-force rank of each window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pixel/convolve/Convolve.h"
#include "pixel/rank/RankFilter.h"
#include "pixel/rank/RankRows.h"

using namespace rank;
using convolve::ChannelPick;
using convolve::Plane;

namespace {

// The plane points into this object's own byte vector, but a copied Image copies that pointer as
// it stands. The copy's plane therefore still addresses the source's bytes until it is re-pointed.
struct Image {
  std::vector<uint8_t> bytes;
  Plane plane;
  Image(int32_t w, int32_t h, int32_t depth, uint8_t fill = 0)
      : bytes(size_t(w * h * (depth == 8 ? 1 : 4)), fill) {
    plane = {bytes.data(), w * (depth == 8 ? 1 : 4), w, h, depth};
  }
};

ChannelPick Pick(int32_t depth, int32_t selector) {
  ChannelPick pick;
  const uint8_t bgra[4] = {3, 2, 1, 0};
  EXPECT_TRUE(convolve::PickChannels(depth, selector, bgra, pick));
  return pick;
}

// Filters in place. The source is first copied into a plane wider by the radius on each side, so a
// window centred on an edge pixel stays inside it, and writing the result cannot disturb pixels
// still to be read. Window sizes are 2r + 1, so radius 1 gives 3 by 3.
void Filter(Image& image, int32_t rx, int32_t ry, const ChannelPick& pick, RankFilterMode mode) {
  Image padded(image.plane.width + 2 * rx, image.plane.height + 2 * ry, image.plane.depth);
  convolve::FillPadded(image.plane, padded.plane, rx, ry);
  RankFilterPlane(padded.plane, image.plane, 2 * rx + 1, 2 * ry + 1, pick, mode);
}

TEST(RankFilter, ASpikeIsRemovedSpreadOrKeptByMode) {
  const struct {
    RankFilterMode mode;
    // With a 3 by 3 window, (2, 4) is diagonal to the spike and sees it, while (0, 0) is out of
    // reach. The median sees eight 10s and one 200, so it gives 10.
    uint8_t centre, neighbour, far;
  } cases[] = {{kMinimum, 10, 10, 10}, {kMaximum, 200, 200, 10}, {kMedian, 10, 10, 10}};
  for (const auto& c : cases) {
    Image image(7, 7, 8, 10);
    image.plane.PixelAt(3, 3)[0] = 200;
    Filter(image, 1, 1, Pick(8, 0), c.mode);
    EXPECT_EQ(image.plane.PixelAt(3, 3)[0], c.centre) << c.mode;
    EXPECT_EQ(image.plane.PixelAt(2, 4)[0], c.neighbour) << c.mode;
    EXPECT_EQ(image.plane.PixelAt(0, 0)[0], c.far) << c.mode;
  }
}

TEST(RankFilter, AlphaIsOpaqueForRgbExtremesAndKeptForTheMedian) {
  const struct {
    RankFilterMode mode;
    int32_t selector;
    uint8_t alpha, blue;
  } cases[] = {{kMinimum, 0, 255, 5}, {kMaximum, 0, 255, 9}, {kMedian, 0, 40, 5},
               {kMinimum, 5, 40, 5},  {kMaximum, 1, 40, 9},  {kMedian, 4, 40, 9}};
  for (const auto& c : cases) {
    Image image(5, 5, 32);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        uint8_t* p = image.plane.PixelAt(x, y);
        p[0] = x == 2 && y == 2 ? 9 : 5;  // blue
        p[1] = 1, p[2] = 2, p[3] = 40;
      }
    image.plane.PixelAt(2, 2)[0] = 9;
    // Four extra 9s join the centre one, making five of the nine pixels in the window. Sorted,
    // index 4 is then a 9, where a single 9 would leave the median at 5.
    if (c.selector == 4)
      image.plane.PixelAt(2, 3)[0] = 9, image.plane.PixelAt(3, 2)[0] = 9,
                             image.plane.PixelAt(3, 3)[0] = 9, image.plane.PixelAt(1, 1)[0] = 9;
    Filter(image, 1, 1, Pick(32, c.selector), c.mode);
    EXPECT_EQ(image.plane.PixelAt(2, 2)[3], c.alpha) << c.mode << " " << c.selector;
    EXPECT_EQ(image.plane.PixelAt(2, 2)[0], c.blue) << c.mode << " " << c.selector;
  }
}

// Clamping the coordinates repeats the edge pixels, which is the border the padded plane must
// supply. The window holds an odd number of values, so (size - 1) / 2 is the true middle: index 4
// of 9.
uint8_t BruteRank(const Image& image, int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t byte,
                  RankFilterMode mode) {
  std::vector<uint8_t> v;
  const Plane& p = image.plane;
  for (int32_t j = -ry; j <= ry; ++j)
    for (int32_t i = -rx; i <= rx; ++i)
      v.push_back(
          p.PixelAt(std::clamp(x + i, 0, p.width - 1), std::clamp(y + j, 0, p.height - 1))[byte]);
  std::sort(v.begin(), v.end());
  return mode == kMinimum ? v.front() : mode == kMaximum ? v.back() : v[(v.size() - 1) / 2];
}

// Random planes and radii on every row set against a sorted window of each pixel.
TEST(RankFilter, EveryRowSetGivesTheRankOfEachWindow) {
  std::mt19937 random(77);
  for (RankRowSet set : {RankRowSet::kReference, RankRowSet::kSse2, RankRowSet::kAvx2}) {
    SetRankRowSet(set);
    for (int round = 0; round < 36; ++round) {
      const int32_t w = 1 + int32_t(random() % 300), h = 1 + int32_t(random() % 9);
      // Every third round forces the 3 by 3 window. The mode changes every three rounds, so each
      // mode meets that window.
      const int32_t rx = round % 3 == 0 ? 1 : int32_t(random() % 4);
      const int32_t ry = round % 3 == 0 ? 1 : int32_t(random() % 3);
      const RankFilterMode mode = RankFilterMode((round / 3) % 3);
      Image image(w, h, 32);
      // About six bytes in seven lie in 0 to 3, so windows are full of ties.
      for (uint8_t& v : image.bytes) v = uint8_t(random() % 7 == 0 ? random() : random() % 4);
      const Image original = image;
      Image copy = image;
      // Without this the filter would overwrite the bytes that original's plane still reads
      // through image.
      copy.plane.pixels = copy.bytes.data();
      Filter(copy, rx, ry, Pick(32, 5), mode);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          for (int32_t b = 0; b < 4; ++b)
            ASSERT_EQ(copy.plane.PixelAt(x, y)[b], BruteRank(original, x, y, rx, ry, b, mode))
                << "set " << int(set) << " round " << round << " at " << x << "," << y;
    }
  }
  SetRankRowSet(RankRowSet::kAvx2);
}

}  // namespace
