// Blur White and Blur Black: the stretch tables, the kept values of each depth, the protect mask,
// and the running window sums held to a plain sum of each window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pixel/convolve/MatteSpread.h"

using namespace convolve;

namespace {

// The plane points into the bytes of the same object, so a plane is valid only while its Image
// lives and its vector is not reallocated.
struct Image {
  std::vector<uint8_t> bytes;
  Plane plane;
  // Rows are packed with no gap: one byte a pixel at depth 8, four at any other depth.
  Image(int32_t w, int32_t h, int32_t depth, uint8_t fill = 0)
      : bytes(size_t(w * h * (depth == 8 ? 1 : 4)), fill) {
    plane = {bytes.data(), w * (depth == 8 ? 1 : 4), w, h, depth};
  }
  // A memberwise copy would leave the new plane pointing at the other image's bytes, and blurring
  // the copy would then change the source.
  Image(const Image& other) : bytes(other.bytes), plane(other.plane) {
    plane.pixels = bytes.data();
  }
};

// Blurs in place: the windows read a copy widened by r on each side, so results already written
// never feed later sums and edge pixels still have a full window.
void Blur(Image& image, int32_t r, MatteBlur kind, uint32_t mask) {
  Image padded(image.plane.width + 2 * r, image.plane.height + 2 * r, image.plane.depth);
  FillPadded(image.plane, padded.plane, r, r);
  BlurMattePlane(padded.plane, image.plane, r, kind, mask);
}

TEST(MatteSpread, StretchTables) {
  // The rows fit two truncated ramps of slope 255 / 150. White starts after 105: 200 gives 95 x
  // 1.7 = 161. Black starts at 0 and is full from 150: 107 gives 181.
  const struct {
    int index, white, black;
  } cases[] = {{0, 0, 0},       {1, 0, 1},       {2, 0, 3},       {105, 0, 178},
               {106, 1, 180},   {107, 3, 181},   {149, 74, 253},  {150, 76, 255},
               {200, 161, 255}, {205, 170, 255}, {254, 253, 255}, {255, 255, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(BlurWhiteTable()[c.index], c.white) << c.index;
    EXPECT_EQ(BlurBlackTable()[c.index], c.black) << c.index;
  }
}

TEST(MatteSpread, KeptValuesAndTheProtectMask) {
  // A hard edge: left half 0, right half 255, in every byte.
  Image image(8, 3, 32);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 4; x < 8; ++x) std::fill_n(image.plane.PixelAt(x, y), 4, uint8_t(255));
  Image white = image;
  Blur(white, 1, MatteBlur::kWhite, 0xFF000000);  // paint channel RGB: alpha protected
  EXPECT_EQ(white.plane.PixelAt(3, 1)[0], 0);     // zero bytes stay
  // The window spans columns 3 to 5, two of them 255, so the average is 1530 / 9 = 170.
  EXPECT_EQ(white.plane.PixelAt(4, 1)[0], BlurWhiteTable()[170]);  // 255 x 6 / 9 beside the edge
  EXPECT_EQ(white.plane.PixelAt(5, 1)[0], 255);                    // a whole window of 255
  EXPECT_EQ(white.plane.PixelAt(4, 1)[3], 255);                    // alpha protected

  Image black = image;
  Blur(black, 1, MatteBlur::kBlack, 0);
  EXPECT_EQ(black.plane.PixelAt(4, 1)[2], 255);                   // 255 bytes stay
  EXPECT_EQ(black.plane.PixelAt(3, 1)[2], BlurBlackTable()[85]);  // 255 x 3 / 9
  // With an empty mask the fourth byte is blurred like the colour bytes.
  EXPECT_EQ(black.plane.PixelAt(3, 1)[3], BlurBlackTable()[85]);

  // 8-bit: White keeps 255 and Black keeps 0.
  Image grey(6, 3, 8);
  // At one byte a pixel this sets columns 3 to 5 of each row.
  for (int32_t y = 0; y < 3; ++y) std::fill_n(grey.plane.PixelAt(3, y), 3, uint8_t(255));
  Image g1 = grey, g2 = grey;
  Blur(g1, 1, MatteBlur::kWhite, 0);
  EXPECT_EQ(g1.plane.PixelAt(3, 1)[0], 255);
  EXPECT_EQ(g1.plane.PixelAt(2, 1)[0], BlurWhiteTable()[85]);
  Blur(g2, 1, MatteBlur::kBlack, 0);
  EXPECT_EQ(g2.plane.PixelAt(2, 1)[0], 0);
  EXPECT_EQ(g2.plane.PixelAt(3, 1)[0], BlurBlackTable()[170]);
}

TEST(MatteSpread, RunningSumsGiveEachWindowsAverage) {
  std::mt19937 random(5);
  for (int round = 0; round < 12; ++round) {
    const int32_t w = 1 + int32_t(random() % 30), h = 1 + int32_t(random() % 12);
    // The radius runs from 0, where the window is the pixel itself, to 4, where it can be wider
    // than the whole image.
    const int32_t r = int32_t(random() % 5);
    Image image(w, h, 32);
    // At least a third of the bytes are zero, so the kept value turns up often among blurred ones.
    for (uint8_t& v : image.bytes) v = uint8_t(random() % 3 == 0 ? 0 : random());
    // The expected sums need the pixels from before the in-place blur.
    const Image original = image;
    Blur(image, r, MatteBlur::kWhite, 0);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        for (int32_t b = 0; b < 4; ++b) {
          uint32_t sum = 0;
          // Clamping repeats the edge pixels, as the padded border must: at x = 0 with r = 2,
          // column 0 counts three times.
          for (int32_t j = -r; j <= r; ++j)
            for (int32_t i = -r; i <= r; ++i)
              sum += original.plane.PixelAt(std::clamp(x + i, 0, w - 1),
                                            std::clamp(y + j, 0, h - 1))[b];
          const uint8_t c = original.plane.PixelAt(x, y)[b];
          const uint8_t expected =
              c == 0 ? 0 : BlurWhiteTable()[sum / uint32_t((2 * r + 1) * (2 * r + 1))];
          ASSERT_EQ(image.plane.PixelAt(x, y)[b], expected) << round << " " << x << "," << y;
        }
  }
}

}  // namespace
