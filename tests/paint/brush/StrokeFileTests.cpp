/*
 * Writes strokes to bytes in memory, reads them back and checks that the stored values survive,
 * that older stroke versions still load and that damaged bytes end in an exception naming the bad
 * field. The reader delivers strokes through a callback, which the tests gather into a vector.
 * Strokes are compared by the bytes the writer makes of them, so the writer serves as the measure
 * for the reader. Further tests cover preset paths kept relative to a program folder, queries over
 * stroke lists and the sharing out of a point budget. The seed test needs its data folder at run
 * time.
 */
#include "paint/brush/StrokeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"

namespace {

// Gives the fields largely different values, some of them negative, so that a swapped, skipped or
// wrongly signed field changes the bytes. The cartoon fields and the FX brush block keep their
// defaults; tests that need them set them afterwards.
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
  // Coordinates are whole numbers, so the stroke versions that store integers lose nothing and the
  // same sample serves the old formats.
  for (int i = 0; i < points; ++i) s.points.push_back({double(i * 3), double(-i), 255 - i, 0});
  s.extra = {1, 2, 3};
  return s;
}

// What a version keeps of a stroke: the fields it lacks read back as zero, the points and the
// source position as integers.
StrokeRecord AsVersion1(StrokeRecord s) {
  // This does not affect the comparison of bytes: the writer stores the version it is asked for,
  // not the one in the record, and Bytes asks for the current one.
  s.version = 1;
  s.cartoonFill = 0;
  s.cartoonRadius = 0;
  s.preserve = 0;
  s.one = 0;
  return s;
}

std::vector<StrokeRecord> ReadAll(const std::vector<UInt8>& bytes, SInt16* result = nullptr) {
  std::vector<StrokeRecord> out;
  // Damage does not come back as a result code. It leaves here as an exception, and the strokes
  // gathered so far are lost with the local vector.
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
  // The fraction survives because the current version stores points as floating point; an integer
  // format would bring 0.25 back as 0.
  withCartoon.points.push_back({0.25, 1e9, 0, 0});
  const std::vector<StrokeRecord> strokes = {Sample(4, 3), withCartoon, Sample(2, 1)};
  const std::vector<UInt8> bytes = WriteStrokeFile(strokes);
  SInt16 result = -1;
  const std::vector<StrokeRecord> back = ReadAll(bytes, &result);
  EXPECT_EQ(result, noErr);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].points.size(), 3u);
  // The sample never sets this value. The reader derives it from the stored pressure, 254 for the
  // second point, as a share of 255.
  EXPECT_FLOAT_EQ(back[0].points[1].pressureFraction, 254.0f / 255.0f);
  EXPECT_DOUBLE_EQ(back[1].points[0].x, 0.25);
  EXPECT_FALSE(back[0].brush.tip);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Bytes(back[i]), Bytes(strokes[i])) << i;
  // The loop above compares strokes alone; this also covers the file header and the stroke count.
  EXPECT_EQ(WriteStrokeFile(back), bytes);
}

TEST(StrokeFile, VersionOneStrokeResavesAsCurrent) {
  // A file header made by hand, because the record writer adds none: file version 2, then a count
  // of one stroke, each as four bytes with the highest first. The stroke is appended behind it.
  std::vector<UInt8> file = {0, 0, 0, 2, 0, 0, 0, 1};
  WriteStrokeRecord(file, Sample(5, 2), 1);
  const std::vector<StrokeRecord> back = ReadAll(file);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].version, 1);
  EXPECT_EQ(Bytes(back[0]), Bytes(AsVersion1(Sample(5, 2))));
  // Saved again it is a version-4 stroke with the same values.
  const std::vector<UInt8> resaved = WriteStrokeFile(back);
  // Byte 11 is the low byte of the first stroke's version: the file header takes bytes 0 to 7 and
  // the version bytes 8 to 11.
  EXPECT_EQ(resaved[11], 4);
  const std::vector<StrokeRecord> again = ReadAll(resaved);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(Bytes(again[0]), Bytes(back[0]));
}

TEST(StrokeFile, NewerFileIsRefused) {
  std::vector<UInt8> bytes = WriteStrokeFile({Sample(1, 1)});
  // Sets the low byte of the file version. A file that is too new is refused through the result
  // code, with no stroke delivered, while damage inside a file throws.
  bytes[3] = 3;
  SInt16 result = 0;
  EXPECT_TRUE(ReadAll(bytes, &result).empty());
  EXPECT_EQ(result, 1);
}

TEST(StrokeFile, DamageNamesTheField) {
  const std::vector<UInt8> good = WriteStrokeFile({Sample(1, 2)});
  // Offsets: the file header is 8 bytes; the stroke's fixed part ends with the point count.
  const size_t pointCount = good.size() - 4 - 3 - 1 - 2 * 20 - 4;
  // Counted back from the end: one byte for the FX brush flag, three extra bytes, then the four
  // bytes of the length itself. The two points of 20 bytes each lie in front of it, and the point
  // count in front of them.
  const size_t extraLength = good.size() - 4 - 3 - 1;
  // Puts a number over four bytes, highest byte first, as the file stores it. The shift works on
  // the unsigned form, so -1 becomes four bytes of 0xFF without relying on how a negative number
  // is shifted.
  auto with = [&](size_t at, SInt32 v) {
    std::vector<UInt8> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = UInt8(UInt32(v) >> (24 - 8 * i));
    return b;
  };
  // The words must appear somewhere in the exception's text. For the point count, the 48 bytes
  // left are 2 * 20 of points, 4 of length, 3 extra and 1 flag; at 20 bytes a point they have room
  // for 2, so a count of 3 is refused.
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
      {"FX brush flag without its block",
       [&] {
         // The flag is the last byte of the file, so setting it announces a block with nothing
         // behind it. The reader already stops at the path's length byte, hence 0 of 1.
         std::vector<UInt8> b = good;
         b.back() = 1;
         return b;
       }(),
       "FX brush file cut off, 0 of 1 bytes there"},
      {"cut", std::vector<UInt8>(good.begin(), good.end() - 1), "FX brush flag cut off"},
  };
  for (const Case& c : cases) {
    // Stays empty if nothing is thrown, and then the search for the expected words fails, so a
    // missing exception is noticed too.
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

// Stores the whole path in the name as a Pascal string, with the volume and directory left at 0.
// The length has to fit in one byte, so a path may have at most 255 characters.
FSSpec Spec(const std::string& path) {
  FSSpec f = {0, 0, {0}};
  f.name[0] = UInt8(path.size());
  std::memcpy(f.name + 1, path.data(), path.size());
  return f;
}

std::string PathOf(const FSSpec& f) {
  return std::string(reinterpret_cast<const char*>(f.name + 1), f.name[0]);
}

StrokeRecord FXSample(const std::string& preset) {
  StrokeRecord s = Sample(3, 2);
  s.toolId = 27;
  s.hasFxBrush = 1;
  s.fxBrushFile = Spec(preset);
  s.fxSettings.sizeA = 40;
  s.fxSettings.sizeB = 12.5f;
  s.fxSettings.sizeSource = 3;
  s.fxSettings.colorB = RGBColor{0xFF00, 0x1200, 0};
  s.fxSettings.featherType = 2;
  s.fxSettings.border = 1;
  s.fxSettings.borderWidth = 2.5f;
  s.fxSettings.name[0] = 5;
  std::memcpy(s.fxSettings.name + 1, "Chalk", 5);
  return s;
}

// The name is compared over its length byte and as many characters as that byte says, so leftovers
// behind the name do not matter. Names of different length already differ in the first byte.
bool SameFXSettings(const FXBrushSettings& a, const FXBrushSettings& b) {
  return a.sizeA == b.sizeA && a.sizeB == b.sizeB && a.sizeSource == b.sizeSource &&
         a.colorB.red == b.colorB.red && a.colorB.green == b.colorB.green &&
         a.featherType == b.featherType && a.border == b.border && a.borderWidth == b.borderWidth &&
         std::memcmp(a.name, b.name, a.name[0] + 1u) == 0;
}

// A preset under the program folder is stored relative to it and found again under a moved
// folder; one elsewhere keeps its whole path. Version 3 strokes carry the block too.
TEST(StrokeFile, FXBrushStrokesCarryPresetAndSettings) {
  const FSSpec home = Spec("C:\\Vistrel\\");
  const std::vector<StrokeRecord> strokes = {FXSample("C:\\Vistrel\\Plug-ins\\FX\\Chalk.fxb"),
                                             FXSample("E:\\Brushes\\Ink.fxb"), Sample(4, 1)};
  const std::vector<UInt8> bytes = WriteStrokeFile(strokes, home);
  const std::string text(bytes.begin(), bytes.end());
  // The leading byte is the string's length: .\Plug-ins\FX\Chalk.fxb has 23 characters, 0x17. The
  // dot takes the place of the program folder.
  EXPECT_NE(text.find(std::string("\x17.\\Plug-ins\\FX\\Chalk.fxb")), std::string::npos);
  // The literal is in two parts because E is a hexadecimal digit and would otherwise be read as
  // part of the \x12 escape. The full path has 18 characters, 0x12.
  EXPECT_NE(text.find(std::string("\x12") + std::string("E:\\Brushes\\Ink.fxb")),
            std::string::npos);

  struct Case {
    const char* folder;
    const char* first;
  } cases[] = {{"C:\\Vistrel\\", "C:\\Vistrel\\Plug-ins\\FX\\Chalk.fxb"},
               {"D:\\Moved\\", "D:\\Moved\\Plug-ins\\FX\\Chalk.fxb"}};
  // The same bytes are read under both folders. The preset stored with a dot follows the folder,
  // while the one on E: must come back unchanged each time.
  for (const Case& c : cases) {
    std::vector<StrokeRecord> back;
    ASSERT_EQ(ReadStrokeFile(
                  bytes.data(), bytes.size(),
                  [&](StrokeRecord&& s) { back.push_back(std::move(s)); }, Spec(c.folder)),
              noErr);
    ASSERT_EQ(back.size(), 3u) << c.folder;
    EXPECT_EQ(back[0].hasFxBrush, 1);
    EXPECT_EQ(PathOf(back[0].fxBrushFile), c.first);
    EXPECT_EQ(PathOf(back[1].fxBrushFile), "E:\\Brushes\\Ink.fxb");
    EXPECT_TRUE(SameFXSettings(back[0].fxSettings, strokes[0].fxSettings));
    EXPECT_EQ(back[2].hasFxBrush, 0);
    EXPECT_EQ(back[2].points.size(), 1u);
  }
  std::vector<StrokeRecord> same;
  ReadStrokeFile(
      bytes.data(), bytes.size(), [&](StrokeRecord&& s) { same.push_back(s); }, home);
  EXPECT_EQ(WriteStrokeFile(same, home), bytes);

  std::vector<UInt8> v3 = {0, 0, 0, 2, 0, 0, 0, 1};
  StrokeRecord fx = FXSample("E:\\Ink.fxb");
  for (RecordedPoint& p : fx.points) p.x = double(SInt32(p.x));  // version 3 holds integers
  WriteStrokeRecord(v3, fx, 3);
  const std::vector<StrokeRecord> old = ReadAll(v3);
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].version, 3);
  EXPECT_EQ(PathOf(old[0].fxBrushFile), "E:\\Ink.fxb");
  EXPECT_TRUE(SameFXSettings(old[0].fxSettings, fx.fxSettings));
  // Versions before 3 have no FX block: the flag is not written and reads as clear.
  std::vector<UInt8> v2 = {0, 0, 0, 2, 0, 0, 0, 1};
  WriteStrokeRecord(v2, fx, 2);
  const std::vector<StrokeRecord> older = ReadAll(v2);
  ASSERT_EQ(older.size(), 1u);
  EXPECT_EQ(older[0].hasFxBrush, 0);
}

TEST(StrokeFile, FXBlockDamageNamesTheField) {
  const std::vector<UInt8> good = WriteStrokeFile({FXSample("E:\\Ink.fxb")});
  // The block is the last thing of the file: the path string, then the settings (127 bytes
  // with an empty name; this one is named "Chalk").
  const size_t settings = good.size() - 127 - 5;
  // The path is 10 characters and its length byte makes 11. The assertion below stops the test if
  // the layout has moved, since the edits that follow would then hit other fields.
  const size_t path = settings - 11;
  ASSERT_EQ(good[path], 10);
  // Keeps the first n bytes. Cutting at path + 4 leaves the length byte and three characters, the
  // 4 of 11 in the message.
  auto cut = [&](size_t n) { return std::vector<UInt8>(good.begin(), good.begin() + n); };
  std::vector<UInt8> longPath = good;
  // Behind the length byte there are 10 characters and 132 bytes of settings, 142 in all, so a
  // length of 255 runs past the end of the file.
  longPath[path] = 255;
  std::vector<UInt8> newer = good;
  // The settings open with their own four-byte version; this raises its low byte from 0 to 1, one
  // above what the reader accepts.
  newer[settings + 3] = 1;
  std::vector<UInt8> unsafe = good;
  // Turns E:\Ink.fxb into ..\Ink.fxb, which climbs out of its folder. The length stays 10, so the
  // path is refused for its content and not for its size.
  unsafe[path + 1] = '.';
  unsafe[path + 2] = '.';
  struct Case {
    const char* name;
    std::vector<UInt8> bytes;
    const char* words;
  } cases[] = {
      {"path cut", cut(path + 4), "FX brush file cut off, 4 of 11 bytes there"},
      {"path longer than the file", longPath, "FX brush file cut off"},
      {"settings cut", cut(settings + 40), "FX brush settings cut off, 40 bytes there"},
      {"settings newer", newer, "FX brush settings: version 1, 0 or below allowed"},
      {"unsafe path", unsafe, "FX brush file: file reference: path"},
  };
  for (const Case& c : cases) {
    std::string text;
    try {
      ReadAll(c.bytes);
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), eofErr) << c.name;
      text = e.what();
    }
    EXPECT_NE(text.find(c.words), std::string::npos) << c.name << ": " << text;
  }
}

TEST(StrokeFile, ListFramesAndPoints) {
  const std::vector<StrokeRecord> strokes = {Sample(4, 2), Sample(9, 0), Sample(2, 5)};
  // The two queries are not mirror images. The first frame is 4, where the list begins, although 2
  // is lower; the last frame is 9, the highest, although the list ends with 2.
  EXPECT_EQ(GetFirstStrokeFrame(strokes), 4);
  EXPECT_EQ(GetLastStrokeFrame(strokes), 9);
  EXPECT_EQ(CountStrokePoints(strokes), 7);
  EXPECT_EQ(GetFirstStrokeFrame({}), 0);
  // An empty list gives 0 and -65000, which form no usable range, so a caller has to rule out an
  // empty list first.
  EXPECT_EQ(GetLastStrokeFrame({}), -65000);
  // A cycling replay over strokes of frames 3, 4 and 5: the range's frames take 3, 4, 5, 3 ...
  const std::vector<StrokeRecord> cycle = {Sample(3, 1), Sample(5, 1), Sample(4, 1)};
  // The strokes are listed as 3, 5, 4, so the cycle follows frame numbers and not list order.
  // Index 3 is one past the three frames and wraps back to 3.
  const SInt32 expected[] = {3, 4, 5, 3, 4};
  for (SInt32 index = 0; index < 5; ++index)
    EXPECT_EQ(CycledStrokeFrame(cycle, index), expected[index]) << index;
}

TEST(StrokeFile, PointBudgets) {
  // With 25 points to spend on 10, 20 and 30, the first stroke fits and gets 0, the second gets
  // the 15 that remain, and the third gets -1 because nothing is left. A budget of 0 limits
  // nothing, like one above the total of 60. A stroke that ends the budget exactly gets its full
  // count and not 0, which marks a stroke that fits with points to spare.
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

// Files made outside this writer: the fuzz seeds, one of them an old version-1 stroke, one with
// two FX-brush strokes (a preset under the program folder and one elsewhere).
TEST(StrokeFile, SeedFilesRead) {
  struct Case {
    const char* file;
    size_t strokes, points;
    SInt32 lastFrame;
    const char* folder;
  } cases[] = {{"two-strokes.brs", 2, 2, 8, ""},
               {"version-1-stroke.brs", 1, 2, 5, ""},
               {"fx-strokes.brs", 2, 4, 3, "C:\\Vistrel\\"}};
  for (const Case& c : cases) {
    // Binary mode is needed: in text mode Windows would change line-end bytes and could stop at a
    // control character.
    std::ifstream in(std::string(VISTREL_BRUSH_DATA) + "/" + c.file, std::ios::binary);
    // The extra parentheses round the first iterator keep this line from being parsed as a
    // function declaration.
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << c.file;
    std::vector<StrokeRecord> strokes;
    ReadStrokeFile(
        bytes.data(), bytes.size(), [&](StrokeRecord&& s) { strokes.push_back(std::move(s)); },
        Spec(c.folder));
    EXPECT_EQ(strokes.size(), c.strokes) << c.file;
    EXPECT_EQ(CountStrokePoints(strokes), SInt32(c.points)) << c.file;
    EXPECT_EQ(GetLastStrokeFrame(strokes), c.lastFrame) << c.file;
    // Saving raises older strokes to the current version, so the version-1 file cannot come out
    // byte for byte and is left out of this check.
    if (strokes[0].version == kStrokeRecordVersion) {
      EXPECT_EQ(WriteStrokeFile(strokes, Spec(c.folder)), bytes) << c.file;
    }
  }
  std::ifstream in(std::string(VISTREL_BRUSH_DATA) + "/fx-strokes.brs", std::ios::binary);
  const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  std::vector<StrokeRecord> fx;
  ReadStrokeFile(
      bytes.data(), bytes.size(), [&](StrokeRecord&& s) { fx.push_back(std::move(s)); },
      Spec("C:\\Vistrel\\"));
  ASSERT_EQ(fx.size(), 2u);
  EXPECT_EQ(PathOf(fx[0].fxBrushFile), "C:\\Vistrel\\Plug-ins\\FX\\Chalk.fxb");
  EXPECT_EQ(fx[0].fxSettings.opacityA, 100.0f);
  EXPECT_EQ(fx[0].fxSettings.sizeA, 30.0f);
  EXPECT_EQ(fx[0].fxSettings.sizeSource, 3);
  EXPECT_EQ(fx[1].fxSettings.borderWidth, 2.0f);
}

}  // namespace
