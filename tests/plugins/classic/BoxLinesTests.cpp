// The box pass that runs many lines side by side against its line-by-line reference: seeded
// sweeps of widths, channel sets, directions and area cuts must give the same bytes (canaries
// around the area included), and a cancel must stop both after the same lines.
#include "plugins/classic/blur/BlurPasses.h"
#include "tests/plugins/classic/ClassicTestSupport.h"

#include <random>
#include <string>

using namespace pftest;
using namespace classic;

namespace {

// Restores the default however a test ends.
struct ReferenceBox {
  explicit ReferenceBox(bool on) { gBoxBlurReferenceOnly = on; }
  ~ReferenceBox() { gBoxBlurReferenceOnly = false; }
};

enum class Content { kRandom, kExtremes, kFlat255 };

// A source with a margin around the bounds, a destination of canaries, and an area that is the
// bounds less `lead` at the left and top and `trail` at the right and bottom.
struct BoxFixture {
  int width, height, rowbytes;
  std::vector<uint8_t> src, dst;
  PF_Rect bounds, area;

  BoxFixture(int boundsW, int boundsH, int lead, int trail, Content content, std::mt19937& rng) {
    const int margin = 2;
    width = boundsW + 2 * margin;
    height = boundsH + 2 * margin;
    rowbytes = width * 4 + 8;
    src.resize(size_t(rowbytes) * height);
    dst.resize(src.size());
    for (uint8_t& b : src)
      b = content == Content::kFlat255    ? 255
          : content == Content::kExtremes ? uint8_t(rng() & 1 ? 255 : 0)
                                          : uint8_t(rng());
    for (size_t i = 0; i < dst.size(); ++i) dst[i] = uint8_t(0x5A ^ i);
    bounds = MakeRect(margin, margin, margin + boundsH, margin + boundsW);
    area = bounds;
    area.left = int16_t(std::min<int>(area.left + lead, area.right));
    area.right = int16_t(std::max<int>(area.left, area.right - trail));
    area.top = int16_t(std::min<int>(area.top + lead, area.bottom));
    area.bottom = int16_t(std::max<int>(area.top, area.bottom - trail));
  }
};

struct PassRun {
  std::vector<uint8_t> bytes;
  PF_Err error;
  int aborts;
};

PassRun RunBox(bool reference, unsigned mask, PassDirection direction, float width, BoxFixture f,
               int cancelAt = 0) {
  ReferenceBox mode(reference);
  TestHost host;
  gInData = &host.InData();
  host.CancelAtAbortCall(cancelAt);
  FilterStatus status{PF_Err_NONE, &host.InData()};
  BoxBlurPass(mask, direction, f.src.data(), f.dst.data(), width, f.rowbytes, f.rowbytes, f.bounds,
              f.area, status);
  return PassRun{f.dst, status.error, host.AbortCalls()};
}

void Compare(unsigned mask, PassDirection direction, float width, const BoxFixture& f,
             const std::string& where) {
  const PassRun reference = RunBox(true, mask, direction, width, f);
  const PassRun lines = RunBox(false, mask, direction, width, f);
  EXPECT_EQ(lines.aborts, reference.aborts) << where;
  if (lines.bytes == reference.bytes) return;
  size_t at = 0;
  while (lines.bytes[at] == reference.bytes[at]) ++at;
  ADD_FAILURE() << where << ": first difference at row " << at / f.rowbytes << ", byte "
                << at % f.rowbytes << ": " << int(lines.bytes[at]) << " vs reference "
                << int(reference.bytes[at]);
}

const unsigned kMasks[] = {kSetRGBA, kSetRGB, kSetRed, kSetAlpha};

TEST(BoxLines, SweepOfWidthsLengthsAndCutsMatchesTheReference) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Whole and fractional end weights, windows narrower and wider than the lines, and past the cap.
  const float widths[] = {1.0f, 2.0f, 2.5f, 3.0f, 4.0f, 6.75f, 10.0f, 21.5f, 40.0f, 300.0f};
  for (float width : widths)
    for (int length : {1, 2, 5, 9, 23, 41})
      for (int cut : {0, 3}) {
        const std::string where = "width " + std::to_string(width) + " length " +
                                  std::to_string(length) + " cut " + std::to_string(cut);
        const unsigned mask = kMasks[rng() % 4];
        // Along rows: rows of `length` pixels, more than one block of rows.
        Compare(mask, PassDirection::kHorizontal, width,
                BoxFixture(length, 11, cut, cut / 2, Content::kRandom, rng), "rows " + where);
        // Along columns: a few columns, and more than one block of columns.
        Compare(mask, PassDirection::kVertical, width,
                BoxFixture(3, length, cut, cut / 2, Content::kRandom, rng), "columns " + where);
        if (cut == 0)
          Compare(mask, PassDirection::kVertical, width,
                  BoxFixture(261, length, 0, 0, Content::kRandom, rng), "wide columns " + where);
        if (HasFailure()) return;
      }
}

TEST(BoxLines, EveryChannelSetAndContentMatchesTheReference) {
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Flat and extreme content put sums at exact multiples of the weight total: whole quotients,
  // which the reciprocal must not bring out one short.
  for (float width : {2.5f, 10.0f, 33.25f})
    for (Content content : {Content::kRandom, Content::kExtremes, Content::kFlat255})
      for (unsigned mask : {kSetRGBA, kSetRGB, kSetRed, kSetGreen, kSetBlue, kSetAlpha})
        for (PassDirection direction : {PassDirection::kHorizontal, PassDirection::kVertical})
          Compare(mask, direction, width, BoxFixture(29, 37, 1, 3, content, rng),
                  "width " + std::to_string(width) + " content " + std::to_string(int(content)) +
                      " mask " + std::to_string(mask) + " direction " +
                      std::to_string(int(direction)));
}

TEST(BoxLines, AWindowOfMoreThan32768PixelsDividesExactly) {
  // Weight totals of 2^23 and above take the division rather than the reciprocal.
  std::mt19937 rng(7);
  Compare(kSetRGBA, PassDirection::kHorizontal, 70000.0f,
          BoxFixture(20000, 2, 0, 0, Content::kExtremes, rng), "long rows");
}

TEST(BoxLines, ACancelStopsAfterTheSameLines) {
  std::mt19937 rng(11);
  for (PassDirection direction : {PassDirection::kHorizontal, PassDirection::kVertical})
    for (int cancelAt : {1, 2, 5, 9, 300}) {
      const BoxFixture f(270, 20, 0, 0, Content::kRandom, rng);
      const PassRun reference = RunBox(true, kSetRGB, direction, 5.0f, f, cancelAt);
      const PassRun lines = RunBox(false, kSetRGB, direction, 5.0f, f, cancelAt);
      EXPECT_EQ(lines.error, reference.error) << cancelAt;
      EXPECT_EQ(lines.aborts, reference.aborts) << cancelAt;
      EXPECT_TRUE(lines.bytes == reference.bytes)
          << "direction " << int(direction) << " cancel at " << cancelAt;
    }
}

}  // namespace
