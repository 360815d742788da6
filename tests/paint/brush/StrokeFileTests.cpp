#include "paint/brush/StrokeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"

namespace {

StrokeRecord Sample(SInt32 frame, int points) {
  StrokeRecord s;
  s.toolId = 17;
  s.spareA = -5;
  s.paletteBrushIndex = 3;
  s.brush.size = 12;
  s.brush.hardness = 80;
  s.brush.bounds = Rect{0, 0, 12, 12};
  s.brush.customB = Point{-2, 9};
  s.spacingPercent = 25;
  s.spacingPixels = 3;
  s.colour1 = RGBColor{0xFFFF, 0x8000, 0x0001};
  s.colour2 = RGBColor{1, 2, 3};
  s.opacity = 64;
  s.frame = frame;
  s.sourceX = 12;
  s.sourceY = -7;
  s.toolByte = 3;
  s.brushMode = 2;
  s.spareB = 99;
  s.pressureOpacity = 1;
  s.frameBounds = Rect{0, 0, 480, 640};
  s.scale = 0.5f;
  s.toneRange = 1;
  s.sharpen = 1;
  s.seamWidth = 4;
  s.angle = -30;
  s.toleranceGreen = 700;
  s.fillBlendMode = 5;
  s.fillPaintChannel = 2;
  s.antiAlias = 1;
  for (int i = 0; i < points; ++i) s.points.push_back({double(i * 3), double(-i), 255 - i, 0});
  s.extra = {1, 2, 3};
  return s;
}

// What a version keeps of a stroke: the fields it lacks read back as zero, the points and the
// source position as integers.
StrokeRecord AsVersion1(StrokeRecord s) {
  s.version = 1;
  s.cartoonFill = 0;
  s.cartoonRadius = 0;
  s.preserve = 0;
  s.one = 0;
  return s;
}

std::vector<StrokeRecord> ReadAll(const std::vector<UInt8>& bytes, SInt16* result = nullptr) {
  std::vector<StrokeRecord> out;
  const SInt16 r =
      ReadStrokeFile(bytes.data(), bytes.size(), [&](StrokeRecord&& s) { out.push_back(s); });
  if (result != nullptr) *result = r;
  return out;
}

// Strokes compare by their current-version bytes, which hold every stored field.
std::vector<UInt8> Bytes(const StrokeRecord& s) {
  std::vector<UInt8> out;
  WriteStrokeRecord(out, s);
  return out;
}

TEST(StrokeFile, RoundTripsByteForByte) {
  StrokeRecord withCartoon = Sample(9, 0);
  withCartoon.cartoonFill = 1;
  withCartoon.cartoonRadius = 6;
  withCartoon.preserve = 1;
  withCartoon.one = 1;
  withCartoon.points.push_back({0.25, 1e9, 0, 0});
  const std::vector<StrokeRecord> strokes = {Sample(4, 3), withCartoon, Sample(2, 1)};
  const std::vector<UInt8> bytes = WriteStrokeFile(strokes);
  SInt16 result = -1;
  const std::vector<StrokeRecord> back = ReadAll(bytes, &result);
  EXPECT_EQ(result, noErr);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].points.size(), 3u);
  EXPECT_FLOAT_EQ(back[0].points[1].pressureFraction, 254.0f / 255.0f);
  EXPECT_DOUBLE_EQ(back[1].points[0].x, 0.25);
  EXPECT_FALSE(back[0].brush.tip);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Bytes(back[i]), Bytes(strokes[i])) << i;
  EXPECT_EQ(WriteStrokeFile(back), bytes);
}

TEST(StrokeFile, VersionOneStrokeResavesAsCurrent) {
  std::vector<UInt8> file = {0, 0, 0, 2, 0, 0, 0, 1};
  WriteStrokeRecord(file, Sample(5, 2), 1);
  const std::vector<StrokeRecord> back = ReadAll(file);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].version, 1);
  EXPECT_EQ(Bytes(back[0]), Bytes(AsVersion1(Sample(5, 2))));
  // Saved again it is a version-4 stroke with the same values.
  const std::vector<UInt8> resaved = WriteStrokeFile(back);
  EXPECT_EQ(resaved[11], 4);
  const std::vector<StrokeRecord> again = ReadAll(resaved);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(Bytes(again[0]), Bytes(back[0]));
}

TEST(StrokeFile, NewerFileIsRefused) {
  std::vector<UInt8> bytes = WriteStrokeFile({Sample(1, 1)});
  bytes[3] = 3;
  SInt16 result = 0;
  EXPECT_TRUE(ReadAll(bytes, &result).empty());
  EXPECT_EQ(result, 1);
}

TEST(StrokeFile, DamageNamesTheField) {
  const std::vector<UInt8> good = WriteStrokeFile({Sample(1, 2)});
  // Offsets: the file header is 8 bytes; the stroke's fixed part ends with the point count.
  const size_t pointCount = good.size() - 4 - 3 - 1 - 2 * 20 - 4;
  const size_t extraLength = good.size() - 4 - 3 - 1;
  auto with = [&](size_t at, SInt32 v) {
    std::vector<UInt8> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = UInt8(UInt32(v) >> (24 - 8 * i));
    return b;
  };
  struct Case {
    const char* name;
    std::vector<UInt8> bytes;
    const char* words;
  } cases[] = {
      {"stroke count", with(4, 1 << 30), "stroke count 1,073,741,824, the"},
      {"negative stroke count", with(4, -1), "stroke count -1"},
      {"stroke version", with(8, 5), "stroke version 5, 0 to 4 allowed"},
      {"point count", with(pointCount, 3), "point count 3, the 48 bytes left hold at most 2"},
      {"extra length", with(extraLength, 1 << 20), "extra length 1,048,576"},
      {"FX brush",
       [&] {
         std::vector<UInt8> b = good;
         b.back() = 1;
         return b;
       }(),
       "FX brush flag 1"},
      {"cut", std::vector<UInt8>(good.begin(), good.end() - 1), "FX brush flag cut off"},
  };
  for (const Case& c : cases) {
    std::string text;
    try {
      ReadAll(c.bytes);
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), eofErr);
      text = e.what();
    }
    EXPECT_NE(text.find(c.words), std::string::npos) << c.name << ": " << text;
  }
}

TEST(StrokeFile, ListFramesAndPoints) {
  const std::vector<StrokeRecord> strokes = {Sample(4, 2), Sample(9, 0), Sample(2, 5)};
  EXPECT_EQ(GetFirstStrokeFrame(strokes), 4);
  EXPECT_EQ(GetLastStrokeFrame(strokes), 9);
  EXPECT_EQ(CountStrokePoints(strokes), 7);
  EXPECT_EQ(GetFirstStrokeFrame({}), 0);
  EXPECT_EQ(GetLastStrokeFrame({}), -65000);
  // A cycling replay over strokes of frames 3, 4 and 5: the range's frames take 3, 4, 5, 3 ...
  const std::vector<StrokeRecord> cycle = {Sample(3, 1), Sample(5, 1), Sample(4, 1)};
  const SInt32 expected[] = {3, 4, 5, 3, 4};
  for (SInt32 index = 0; index < 5; ++index)
    EXPECT_EQ(CycledStrokeFrame(cycle, index), expected[index]) << index;
}

TEST(StrokeFile, PointBudgets) {
  struct Case {
    std::vector<SInt32> counts;
    SInt32 budget;
    std::vector<SInt32> limits;
  } cases[] = {
      {{10, 20, 30}, 25, {0, 15, -1}},
      {{10, 20, 30}, 30, {0, 20, -1}},  // the second ends the budget exactly
      {{10, 20, 30}, 0, {0, 0, 0}},
      {{10, 20, 30}, 100, {0, 0, 0}},
      {{0, 5}, 3, {0, 3}},  // a stroke without points costs nothing
      {{}, 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlanStrokeBudget(c.counts, c.budget), c.limits) << c.budget;
}

// Files made outside this writer: the fuzz seeds, one of them an old version-1 stroke.
TEST(StrokeFile, SeedFilesRead) {
  struct Case {
    const char* file;
    size_t strokes, points;
    SInt32 lastFrame;
  } cases[] = {{"two-strokes.brs", 2, 2, 8}, {"version-1-stroke.brs", 1, 2, 5}};
  for (const Case& c : cases) {
    std::ifstream in(std::string(VISTREL_BRUSH_DATA) + "/" + c.file, std::ios::binary);
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << c.file;
    const std::vector<StrokeRecord> strokes = ReadAll(bytes);
    EXPECT_EQ(strokes.size(), c.strokes) << c.file;
    EXPECT_EQ(CountStrokePoints(strokes), SInt32(c.points)) << c.file;
    EXPECT_EQ(GetLastStrokeFrame(strokes), c.lastFrame) << c.file;
    if (strokes[0].version == kStrokeRecordVersion) {
      EXPECT_EQ(WriteStrokeFile(strokes), bytes) << c.file;
    }
  }
}

}  // namespace
