// The blend rows of the modes whose result over paint of one colour comes from a table by the
// base's largest and smallest channel bytes, against the reference rows: every base colour under
// a few paints, and paint that changes colour between and within registers and rows, often
// enough to reuse and to wrap the tables' tags.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixel/dab/DabLoop.h"
#include "tests/pixel/dab/DabSweepSupport.h"

namespace dab {
namespace {

constexpr int32_t kRow = kDabChunk;
constexpr size_t kSlots = 4 * size_t(kDabChunk + kDabChunkPadding);

// Runs `row` over paint and base, row by row (kRow pixels each), and gives the paint afterwards.
std::vector<uint8_t> Blended(BlendRowFn row, const std::vector<uint8_t>& paint,
                             const std::vector<uint8_t>& base) {
  std::vector<uint8_t> out(paint.size());
  alignas(64) uint8_t p[kSlots] = {}, o[kSlots] = {};
  for (size_t at = 0; at < paint.size(); at += 4 * size_t(kRow)) {
    std::memcpy(p, paint.data() + at, 4 * size_t(kRow));
    std::memcpy(o, base.data() + at, 4 * size_t(kRow));
    row(p, o, kRow);
    std::memcpy(out.data() + at, p, 4 * size_t(kRow));
  }
  return out;
}

::testing::AssertionResult SameRows(BrushBlendMode mode, const std::vector<uint8_t>& paint,
                                    const std::vector<uint8_t>& base) {
  const std::vector<uint8_t> want = Blended(BlendRowFor(mode, DabRowSet::kReference), paint, base);
  for (DabRowSet set : WideRowSets()) {
    const std::vector<uint8_t> got = Blended(BlendRowFor(mode, set), paint, base);
    for (size_t i = 0; i < got.size(); i += 4)
      if (std::memcmp(got.data() + i, want.data() + i, 4) != 0)
        return ::testing::AssertionFailure()
               << RowSetName(set) << " rows, mode " << mode << ", pixel " << i / 4 << ": paint "
               << int(paint[i + 2]) << "," << int(paint[i + 1]) << "," << int(paint[i]) << " over "
               << int(base[i + 2]) << "," << int(base[i + 1]) << "," << int(base[i]) << " gave "
               << int(got[i + 2]) << "," << int(got[i + 1]) << "," << int(got[i]) << ", reference "
               << int(want[i + 2]) << "," << int(want[i + 1]) << "," << int(want[i]);
  }
  return ::testing::AssertionSuccess();
}

TEST(DabBlendRows, EveryBaseColourUnderPaintOfOneColour) {
  // A saturated colour, one whose hue lies on a sector's edge, and black (a grey, hue 0).
  const PixelBGRA8 paints[] = {{50, 100, 200, 255}, {0, 255, 255, 128}, {0, 0, 0, 0}};
  std::vector<uint8_t> base(4u << 24);
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    const uint32_t pixel = v | (v * 2654435761u & 0xFF000000u);
    std::memcpy(base.data() + 4 * size_t(v), &pixel, 4);
  }
  for (BrushBlendMode mode : {kBrushHue, kBrushColor})
    for (const PixelBGRA8& c : paints) {
      std::vector<uint8_t> paint(base.size());
      for (size_t i = 0; i < paint.size(); i += 4) {
        std::memcpy(paint.data() + i, &c, 4);
        paint[i + 3] = uint8_t(i >> 2);  // alphas vary, the colour does not
      }
      EXPECT_TRUE(SameRows(mode, paint, base));
    }
}

TEST(DabBlendRows, PaintChangingColourBetweenAndWithinRegisters) {
  // Runs of one paint colour from 1 to 20 pixels (a register of one colour, of several, a row
  // of one), the colours drawn from a few (the tables reused) or from many (600 over the sweep,
  // the tags wrapped).
  for (BrushBlendMode mode : {kBrushHue, kBrushColor})
    for (uint32_t palette : {3u, 600u}) {
      SweepRandom rng(palette + uint32_t(mode));
      std::vector<PixelBGRA8> colours(palette);
      for (PixelBGRA8& c : colours) c = rng.Pixel();
      const size_t pixels = size_t(kRow) * 2000;
      std::vector<uint8_t> paint(4 * pixels), base(4 * pixels);
      size_t i = 0;
      while (i < pixels) {
        const PixelBGRA8 c = colours[rng.Next() % palette];
        // Long runs too, so that whole rows of one colour come by.
        const size_t run = rng.Next() % 8 == 0 ? 300 : 1 + rng.Next() % 20;
        for (size_t k = 0; k < run && i < pixels; ++k, ++i) {
          std::memcpy(paint.data() + 4 * i, &c, 4);
          const PixelBGRA8 o = rng.Pixel();
          std::memcpy(base.data() + 4 * i, &o, 4);
        }
      }
      EXPECT_TRUE(SameRows(mode, paint, base)) << palette << " colours";
    }
}

}  // namespace
}  // namespace dab
