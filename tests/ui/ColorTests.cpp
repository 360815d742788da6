// Colour conversions, 16.16 channels, the swatch file in both directions and the grid's height.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/classlib/LPane.h"
#include "tests/platform/toolbox/TempDir.h"
#include "tests/ui/UITestSupport.h"
#include "ui/color/ColorConversion.h"
#include "ui/color/EyedropperGetColor.h"
#include "ui/color/SwatchData.h"
#include "ui/color/SwatchGrid.h"

namespace {

bool Same(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

struct HsvCase {
  RGBColor rgb;
  HSVColor hsv;
};

TEST(ColorConversion, RGBToHSVOfPrimariesAndGreys) {
  const HsvCase cases[] = {
      {{65535, 0, 0}, {0, 65535, 65535}},
      {{0, 65535, 0}, {21845, 65535, 65535}},
      {{0, 0, 65535}, {43690, 65535, 65535}},  // two thirds of the circle
      {{65535, 65535, 0}, {10922, 65535, 65535}},
      {{65535, 0, 65535}, {54612, 65535, 65535}},
      {{0, 0, 0}, {0, 0, 0}},
      {{65535, 65535, 65535}, {0, 0, 65535}},
  };
  for (const HsvCase& c : cases) {
    const HSVColor hsv = RGBToHSV(c.rgb);
    EXPECT_EQ(hsv.hue, c.hsv.hue) << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
    EXPECT_EQ(hsv.saturation, c.hsv.saturation)
        << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
    EXPECT_EQ(hsv.value, c.hsv.value) << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
  }
}

TEST(ColorConversion, GreysHaveNoHueAndNoSaturation) {
  for (UInt32 v = 0; v <= 65535; v += 257) {
    const UInt16 g = UInt16(v);
    const HSVColor hsv = RGBToHSV(RGBColor{g, g, g});
    EXPECT_EQ(hsv.hue, 0) << v;
    EXPECT_EQ(hsv.saturation, 0) << v;
    EXPECT_LE(std::abs(int(hsv.value) - int(v)), 1) << v;
  }
}

TEST(ColorConversion, HSVToRGBOfWorkedValues) {
  const HsvCase cases[] = {
      {{65535, 0, 0}, {0, 65535, 65535}},
      {{65535, 0, 0}, {65535, 65535, 65535}},  // the full circle counts as red
      {{0, 65535, 0}, {21845, 65535, 65535}},
      {{0, 0, 65535}, {43690, 65535, 65535}},
      {{65535, 65535, 65535}, {12345, 0, 65535}},  // no saturation: a grey of the value
      {{0, 0, 0}, {30000, 65535, 0}},
      {{65535, 32767, 32767}, {0, 32768, 65535}},
  };
  for (const HsvCase& c : cases) {
    const RGBColor rgb = HSVToRGB(c.hsv);
    EXPECT_LE(std::abs(int(rgb.red) - int(c.rgb.red)), 1) << c.hsv.hue << "," << c.hsv.saturation;
    EXPECT_LE(std::abs(int(rgb.green) - int(c.rgb.green)), 1)
        << c.hsv.hue << "," << c.hsv.saturation;
    EXPECT_LE(std::abs(int(rgb.blue) - int(c.rgb.blue)), 1) << c.hsv.hue << "," << c.hsv.saturation;
  }
  EXPECT_TRUE(Same(HSVToRGB(HSVColor{65535, 65535, 65535}), RGBColor{65535, 0, 0}));
  EXPECT_TRUE(Same(HSVToRGB(HSVColor{0, 65535, 65535}), RGBColor{65535, 0, 0}));
}

// Each truncation loses under one unit; the hue's is multiplied by six when it is spread over the
// six sectors of the circle, so a channel between the extremes may come back up to 7 units off.
TEST(ColorConversion, RoundTripsStayWithinTheTruncationBound) {
  const UInt16 levels[] = {0, 1, 255, 12345, 32768, 50000, 65534, 65535};
  int worst = 0;
  for (UInt16 r : levels) {
    for (UInt16 g : levels) {
      for (UInt16 b : levels) {
        const RGBColor back = HSVToRGB(RGBToHSV(RGBColor{r, g, b}));
        const int d[] = {std::abs(int(back.red) - int(r)), std::abs(int(back.green) - int(g)),
                         std::abs(int(back.blue) - int(b))};
        for (int e : d) {
          EXPECT_LE(e, 7) << r << "," << g << "," << b;
          worst = e > worst ? e : worst;
        }
        // Greys and the three primaries come back within the final truncation.
        const int full = (r == 65535) + (g == 65535) + (b == 65535);
        const int none = (r == 0) + (g == 0) + (b == 0);
        if ((r == g && g == b) || (full == 1 && none == 2)) {
          for (int e : d) EXPECT_LE(e, 1) << r << "," << g << "," << b;
        }
      }
    }
  }
  EXPECT_GT(worst, 1);  // the bound is real, not slack
}

TEST(ColorConversion, FixedAndChannel) {
  const struct {
    SInt32 fixed;
    UInt16 channel;
  } toChannel[] = {{0, 0}, {65536, 65535}, {32768, 32767}, {1, 0}, {-5, 0}, {70000, 65535}};
  for (const auto& c : toChannel) EXPECT_EQ(FixedToChannel(c.fixed), c.channel) << c.fixed;
  const struct {
    UInt16 channel;
    SInt32 fixed;
  } toFixed[] = {{0, 0}, {65535, 65536}, {32767, 32767}, {32768, 32769}};
  for (const auto& c : toFixed) EXPECT_EQ(ChannelToFixed(c.channel), c.fixed) << c.channel;
}

TEST(SwatchData, WrittenFileIsFourteenPlusTenBytesPerSwatch) {
  std::vector<RGBColor> swatches;
  for (int i = 0; i < 300; ++i) swatches.push_back(RGBColor{UInt16(i), UInt16(i * 200), 0xBEEF});
  const std::vector<UInt8> bytes = BuildSwatchData(swatches);
  ASSERT_EQ(bytes.size(), 14u + 10u * 300u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 300 & 0xFF);
  EXPECT_EQ(bytes[3], 300 >> 8);
  // Second entry: space 0, red 1, green 200, blue 0xBEEF, z 0, low byte first.
  const std::vector<UInt8> second(bytes.begin() + 14, bytes.begin() + 24);
  EXPECT_EQ(second, (std::vector<UInt8>{0, 0, 1, 0, 200, 0, 0xEF, 0xBE, 0, 0}));
  for (size_t i = bytes.size() - 10; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;

  std::vector<RGBColor> back;
  EXPECT_EQ(AppendFromSwatchData(bytes.data(), bytes.size(), back), 300u);
  ASSERT_EQ(back.size(), 300u);
  for (size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(Same(back[i], swatches[i])) << i;

  EXPECT_EQ(BuildSwatchData({}).size(), 14u);
}

TEST(SwatchData, EntriesConvertByTheirColourSpace) {
  const struct {
    UInt16 space, w, x, y;
    RGBColor rgb;
  } cases[] = {
      {0, 1, 2, 3, {1, 2, 3}},
      {1, 0, 65535, 65535, {65535, 0, 0}},               // HSB: pure red
      {1, 9999, 0, 4000, {4000, 4000, 4000}},            // HSB without saturation: grey
      {2, 65535, 0, 0, {0, 65535, 65535}},               // CMYK: full cyan
      {8, 5000, 0, 0, {32767, 32767, 32767}},            // grey: half
      {8, 0, 0, 0, {65535, 65535, 65535}},               // grey 0 is white
      {8, 10000, 0, 0, {0, 0, 0}},                       // grey 10000 is black
      {8, 40000, 0, 0, {0, 0, 0}},                       // past black stays black
      {7, 0x12, 0x34, 0x1FF, {0x1200, 0x3400, 0xFF00}},  // unknown: low byte to high byte
  };
  for (const auto& c : cases) {
    const UInt8 file[] = {1,
                          0,
                          1,
                          0,
                          UInt8(c.space),
                          UInt8(c.space >> 8),
                          UInt8(c.w),
                          UInt8(c.w >> 8),
                          UInt8(c.x),
                          UInt8(c.x >> 8),
                          UInt8(c.y),
                          UInt8(c.y >> 8),
                          0,
                          0};
    std::vector<RGBColor> out;
    ASSERT_EQ(AppendFromSwatchData(file, sizeof file, out), 1u) << c.space;
    EXPECT_TRUE(Same(out[0], c.rgb)) << "space " << c.space << " w " << c.w << ": " << out[0].red
                                     << "," << out[0].green << "," << out[0].blue;
  }
}

TEST(SwatchData, CountsAreCheckedAgainstTheData) {
  const std::vector<UInt8> two = BuildSwatchData({RGBColor{1, 1, 1}, RGBColor{2, 2, 2}});
  auto withCount = [&](UInt16 count, size_t size) {
    std::vector<UInt8> bytes = two;
    bytes[2] = UInt8(count);
    bytes[3] = UInt8(count >> 8);
    bytes.resize(size);
    std::vector<RGBColor> out{RGBColor{9, 9, 9}};  // appending keeps what was there
    const size_t added = AppendFromSwatchData(bytes.data(), bytes.size(), out);
    EXPECT_EQ(out.size(), 1 + added);
    EXPECT_TRUE(Same(out[0], RGBColor{9, 9, 9}));
    return added;
  };
  const struct {
    UInt16 count;
    size_t size;
    size_t added;
  } cases[] = {
      {2, 34, 2},       // as written
      {2, 24, 2},       // without the trailer
      {2, 22, 2},       // the last entry cut after its blue word
      {2, 21, 1},       // cut inside its blue word
      {7, 34, 3},       // count past the data: the trailer reads as a black entry, then the end
      {1000, 14, 1},    // count past the data
      {0, 34, 0},       // no entries
      {0x8000, 34, 0},  // negative count
      {0xFFFF, 34, 0},  // -1
      {2, 3, 0},        // no header
      {2, 4, 0},        // header only
  };
  for (const auto& c : cases)
    EXPECT_EQ(withCount(c.count, c.size), c.added) << c.count << " " << c.size;
  std::vector<RGBColor> out;
  EXPECT_EQ(AppendFromSwatchData(nullptr, 0, out), 0u);
}

TEST(SwatchData, GridHeightGrowsByARowWhenTheLastRowFills) {
  const struct {
    size_t count;
    int columns;
    int height;
  } cases[] = {
      {256, 24, 98},                           // 11 rows, the last one part full
      {0, 24, 8},                              // one empty row for the first swatch
      {23, 24, 8},   {24, 24, 17},             // a full row adds an empty one below
      {25, 24, 17},  {48, 24, 26}, {5, 0, 0},  // a grid not yet laid out
  };
  for (const auto& c : cases) EXPECT_EQ(SwatchImageHeight(c.count, c.columns), c.height) << c.count;
}

}  // namespace

namespace {

TEST(SwatchData, PointsFindTheirCells) {
  const struct {
    SInt16 h, v;
    bool clamp;
    SInt32 index;
  } grid[] = {
      {0, 0, false, 0},    {8, 8, false, 0},    {9, 0, false, 1},
      {9, 9, false, 25},   {0, 99, false, 264},  // below the last row, unclamped: past the end
      {0, 99, true, 240},                        // 250 swatches: clamped to row 10, the last one
      {215, 0, false, 23},
  };
  for (const auto& c : grid)
    EXPECT_EQ(SwatchIndexAt(c.h, c.v, 10, 24, 250, c.clamp), c.index) << c.h << "," << c.v;

  // The selector: 18-pixel cells of 17-pixel step, 6 a row.
  const struct {
    size_t count;
    SInt16 h, v;
    SInt32 index;
  } selector[] = {
      {36, 0, 0, 0},     {36, 101, 101, 35},  // all 36 cells can be chosen
      {36, 120, 0, 5},                        // the column held to the row
      {40, 0, 101, 30},                       // the partial row of 40 cannot be chosen
      {40, 34, 200, 32},
  };
  for (const auto& c : selector)
    EXPECT_EQ(SelectorIndexAt(c.h, c.v, 18, 6, c.count), c.index)
        << c.count << ":" << c.h << "," << c.v;
}

}  // namespace

namespace {

std::vector<RGBColor> Greys(size_t n) {
  std::vector<RGBColor> out;
  for (size_t i = 0; i < n; ++i) out.push_back(RGBColor{UInt16(i), UInt16(i), UInt16(i)});
  return out;
}

TEST(SwatchGrid, LayoutOfThePaletteFrame) {
  SwatchGrid grid(107);
  for (const RGBColor& c : Greys(256)) grid.Append(c);
  EXPECT_EQ(grid.ImageHeight(), 107);  // not laid out yet: the frame's height
  grid.FinishLayout(215, 107);
  EXPECT_EQ(grid.Columns(), 24);
  EXPECT_EQ(grid.MinImageHeight(), 107);
  grid.FitImage();
  EXPECT_EQ(grid.ImageHeight(), 98);
}

TEST(SwatchGrid, EditsKeepTheImageHeight) {
  SwatchGrid grid(107);
  grid.FinishLayout(215, 107);
  grid.Replace(Greys(23 + 24 * 12));  // 13 rows, the last one short of full
  grid.FitImage();
  EXPECT_EQ(grid.ImageHeight(), 116);
  grid.Store(5, RGBColor{1, 2, 3});  // replaces
  EXPECT_EQ(grid.Count(), 311u);
  EXPECT_EQ(grid.Swatches()[5].blue, 3);
  grid.Store(9999, RGBColor{4, 5, 6});  // past the end: appends, and the full row adds an empty one
  EXPECT_EQ(grid.Count(), 312u);
  EXPECT_EQ(grid.ImageHeight(), 125);
  EXPECT_TRUE(grid.DeleteAt(9999));  // past the end: the last swatch
  EXPECT_EQ(grid.Count(), 311u);
  EXPECT_EQ(grid.Swatches().back().blue, 310);
  EXPECT_EQ(grid.ImageHeight(), 116);
  EXPECT_EQ(grid.ColorAt(311).red, 0);  // modulo the count
  EXPECT_EQ(grid.ColorAt(316).blue, 3);

  // Never below the frame's height.
  SwatchGrid small(107);
  small.FinishLayout(215, 107);
  small.Replace(Greys(24));
  EXPECT_TRUE(small.DeleteAt(0));
  EXPECT_EQ(small.ImageHeight(), 107);
  SwatchGrid empty(107);
  EXPECT_FALSE(empty.DeleteAt(0));
  EXPECT_EQ(empty.ColorAt(3).red, 0);
}

TEST(SwatchGrid, ScrollsOverTheRowsTheFrameCannotShow) {
  const struct {
    size_t count;
    SInt32 maxTop;
  } ranges[] = {
      {256, 0},          // 11 rows: all shown
      {24 * 11, 0},      // 11 full rows and the empty one: 12, the frame's
      {24 * 12, 1},      // 12 full and the empty one
      {24 * 12 + 1, 1},  // 13 rows
      {24 * 14 + 5, 3},  // 15 rows
  };
  for (const auto& c : ranges) {
    SwatchGrid grid(107);
    grid.FinishLayout(215, 107);
    grid.Replace(Greys(c.count));
    grid.FitImage();
    EXPECT_EQ(grid.MaxTopRow(), c.maxTop) << c.count;
    EXPECT_EQ(grid.ScrollToRow(99), c.maxTop != 0) << c.count;
    EXPECT_EQ(grid.TopRow(), c.maxTop) << c.count;
    EXPECT_EQ(grid.ImageV(4), 4 + 9 * c.maxTop) << c.count;
    EXPECT_EQ(grid.ScrollToRow(-1), c.maxTop != 0) << c.count;
    EXPECT_EQ(grid.TopRow(), 0) << c.count;
  }

  // Not laid out: nothing scrolls, whatever the count.
  SwatchGrid early(107);
  early.Replace(Greys(500));
  EXPECT_FALSE(early.ScrollToRow(2));
  // A shrinking image pulls the scroll back with it.
  SwatchGrid grid(107);
  grid.FinishLayout(215, 107);
  grid.Replace(Greys(24 * 14));
  grid.FitImage();
  ASSERT_TRUE(grid.ScrollToRow(3));
  grid.Replace(Greys(24));
  grid.FitImage();
  EXPECT_EQ(grid.TopRow(), 0);
}

}  // namespace

namespace {

TEST(ColorConversion, PaletteFigures) {
  const struct {
    RGBColor rgb;
    UInt8 grey;
  } greys[] = {{{65535, 0, 0}, 76},          {{0, 65535, 0}, 149},
               {{0, 0, 65535}, 28},          {{0x1234, 0x1234, 0x1234}, 0x12},
               {{65535, 65535, 65535}, 255}, {{0, 0, 0}, 0}};
  for (const auto& c : greys)
    EXPECT_EQ(GrayLevel(c.rgb), c.grey) << c.rgb.red << "," << c.rgb.green;

  const struct {
    UInt16 x;
    UInt32 range, scaled;
  } toRange[] = {
      {65535, 360, 360}, {32768, 100, 50}, {0, 360, 0}, {65535, 255, 255}, {16384, 360, 90}};
  for (const auto& c : toRange)
    EXPECT_EQ(ScaleToRange(c.x, c.range), c.scaled) << c.x << "/" << c.range;

  const struct {
    UInt32 v, range;
    UInt16 x;
  } fromRange[] = {{360, 360, 65535}, {50, 100, 32767}, {0, 100, 0}, {400, 360, 65535}, {5, 0, 0}};
  for (const auto& c : fromRange)
    EXPECT_EQ(ScaleFromRange(c.v, c.range), c.x) << c.v << "/" << c.range;

  EXPECT_EQ(ByteToChannel(255), 65535);
  EXPECT_EQ(ByteToChannel(0x12), 0x1212);
}

}  // namespace

namespace {

TEST(SwatchData, FilesRoundTripAndReplaceOldContents) {
  TempDir dir;
  const FSSpec spec = dir.Spec("Untitled.8BCO");
  std::vector<RGBColor> swatches = Greys(12);
  ASSERT_EQ(WriteSwatchFile(spec, BuildSwatchData(swatches)), noErr);
  EXPECT_EQ(dir.Read("Untitled.8BCO").size(), 14u + 120u);
  FInfo info{};  // the load dialog finds the file by its type
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, swatch::kFileType);
  EXPECT_EQ(info.fdCreator, swatch::kFileCreator);
  // Saving fewer over it leaves no tail of the old file.
  ASSERT_EQ(WriteSwatchFile(spec, BuildSwatchData(Greys(2))), noErr);
  std::vector<UInt8> bytes;
  ASSERT_EQ(ReadSwatchFile(spec, bytes), noErr);
  EXPECT_EQ(bytes.size(), 34u);
  std::vector<RGBColor> back;
  EXPECT_EQ(AppendFromSwatchData(bytes.data(), bytes.size(), back), 2u);

  // A huge file is read only as far as a count can reach.
  dir.Write("big.8BCO", std::vector<uint8_t>(swatch::kMaxReadBytes + 5000, 0));
  ASSERT_EQ(ReadSwatchFile(dir.Spec("big.8BCO"), bytes), noErr);
  EXPECT_EQ(bytes.size(), swatch::kMaxReadBytes);
  EXPECT_EQ(ReadSwatchFile(dir.Spec("missing.8BCO"), bytes), fnfErr);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace

// The screen eyedropper: the first sample is passed on at once, a later one only when it agrees
// with the sample before it; a pointer that does not move takes no sample.
TEST(EyedropperGetColor, PassesOnTheFirstSampleAndThenOnlyTwoThatAgree) {
  struct ScriptedPicker : EyedropperGetColor {
    RGBColor Sample(LPane&, Point at) override {
      ++samples;
      return at.h < 10   ? RGBColor{100, 0, 0}
             : at.h < 20 ? RGBColor{0, 200, 0}
                         : RGBColor{0, 0, 300};
    }
    int samples = 0;
  };
  struct Heard : LListener {
    void ListenToMessage(MessageT message, void* ioParam) override {
      if (message == EyedropperGetColor::msg_EyedropperColor)
        colours.push_back(*static_cast<RGBColor*>(ioParam));
    }
    std::vector<RGBColor> colours;
  };
  // The pointer's places while the button is held (the first is the press).
  uitest::ScriptedMouse mouse({{5, 0, 0},    // red: passed on
                               {15, 0, 0},   // green after red: held back
                               {16, 0, 0},   // green again: passed on
                               {16, 0, 0},   // no move: no sample
                               {25, 0, 0},   // blue after green: held back
                               {5, 0, 0},    // red after blue: held back
                               {6, 0, 0}});  // red again: passed on
  ScriptedPicker picker;
  Heard heard;
  picker.AddListener(&heard);
  LPane pane(SPaneInfo{});
  picker.PickColor(pane);
  ASSERT_EQ(heard.colours.size(), 3u);
  EXPECT_EQ(heard.colours[0].red, 100);
  EXPECT_EQ(heard.colours[1].green, 200);
  EXPECT_EQ(heard.colours[2].red, 100);
  EXPECT_EQ(picker.samples, 6);
}
