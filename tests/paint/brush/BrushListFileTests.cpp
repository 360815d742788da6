#include "paint/brush/BrushListFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"

namespace {

BrushRecord SampleRecord(SInt16 size) {
  BrushRecord r;
  r.kind = 2228;
  r.spacing = 25;
  r.size = size;
  r.reservedA = 0xFFFE;
  r.hardness = -3;
  r.style = 5;
  r.bounds = Rect{0, 0, size, SInt16(size + 1)};
  r.reservedC = -12864;
  r.customA = Point{205, -8709};
  r.customB = Point{-1, 7};
  return r;
}

std::vector<StoredBrush> Sample() {
  return {{{0x00, 0x0A, 1, 2, 3}, SampleRecord(3)}, {{}, SampleRecord(25)}, {{9}, BrushRecord()}};
}

std::vector<StoredBrush> ReadAll(const std::vector<UInt8>& bytes, SInt16* result = nullptr) {
  std::vector<StoredBrush> out;
  const SInt16 r =
      ReadBrushList(bytes.data(), bytes.size(), [&](StoredBrush&& b) { out.push_back(b); });
  if (result != nullptr) *result = r;
  return out;
}

void ExpectSameRecord(const BrushRecord& a, const BrushRecord& b) {
  UInt8 ia[kBrushRecordImageSize], ib[kBrushRecordImageSize];
  EncodeBrushRecordImage(a, ia);
  EncodeBrushRecordImage(b, ib);
  EXPECT_EQ(std::vector<UInt8>(ia, ia + 40), std::vector<UInt8>(ib, ib + 40));
}

std::string ThrownText(const std::vector<UInt8>& bytes) {
  try {
    ReadAll(bytes);
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), eofErr);
    return e.what();
  }
  return "";
}

TEST(BrushListFile, RecordImageLayout) {
  UInt8 image[kBrushRecordImageSize];
  EncodeBrushRecordImage(SampleRecord(3), image);
  const std::vector<UInt8> want = {0xB4, 0x08, 25,   0,    3,    0,    0xFE, 0xFF,
                                   0,    0,    0xFD, 0xFF,                       // kind .. hardness
                                   5,    0,                                      // style, pad
                                   0,    0,    0,    0,    3,    0,    4,    0,  // bounds
                                   0xC0, 0xCD,                                   // reserved C
                                   0,    0,    0,    0,    0,    0,    0,    0,  // tip placeholder
                                   205,  0,    0xFB, 0xDD, 0xFF, 0xFF, 7,    0};  // custom points
  EXPECT_EQ(std::vector<UInt8>(image, image + 40), want);
  ExpectSameRecord(DecodeBrushRecordImage(image), SampleRecord(3));
}

TEST(BrushListFile, BrshResourceIsBigEndianWithoutTheSecondPoint) {
  std::vector<UInt8> res = {0x08, 0xB4, 0, 15, 0,    12,   0, 100, 0, 0, 0, 100, 5, 0, 0, 0, 0, 0,
                            0,    12,   0, 12, 0xCD, 0xC0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0, 0, 2};
  ASSERT_EQ(res.size(), kBrshResourceSize);
  const BrushRecord r = DecodeBrshResource(res.data(), res.size());
  EXPECT_EQ(r.kind, 2228);
  EXPECT_EQ(r.spacing, 15);
  EXPECT_EQ(r.size, 12);
  EXPECT_EQ(r.hardness, 100);
  EXPECT_EQ(r.style, 5);
  EXPECT_EQ(r.bounds.right, 12);
  EXPECT_EQ(r.reservedC, -12864);
  EXPECT_EQ(r.customA.h, 2);
  EXPECT_EQ(r.customB.v, 0);
  EXPECT_THROW(DecodeBrshResource(res.data(), 35), LException);
}

TEST(BrushListFile, RoundTripsByteForByte) {
  const std::vector<UInt8> bytes = WriteBrushList(Sample());
  EXPECT_EQ(bytes[3], 2);  // version, big-endian
  EXPECT_EQ(bytes[7], 3);  // count
  SInt16 result = -1;
  const std::vector<StoredBrush> back = ReadAll(bytes, &result);
  EXPECT_EQ(result, noErr);
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].picture, Sample()[i].picture);
    ExpectSameRecord(back[i].record, Sample()[i].record);
  }
  EXPECT_EQ(WriteBrushList(back), bytes);
  EXPECT_TRUE(ReadAll(WriteBrushList({})).empty());
}

TEST(BrushListFile, OlderLittleEndianListReadsThroughout) {
  std::vector<UInt8> bytes = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 40, 0, 0, 0};
  UInt8 image[kBrushRecordImageSize];
  EncodeBrushRecordImage(SampleRecord(7), image);
  bytes.insert(bytes.end(), image, image + 40);
  const std::vector<StoredBrush> back = ReadAll(bytes);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].picture, (std::vector<UInt8>{0xAA, 0xBB}));
  ExpectSameRecord(back[0].record, SampleRecord(7));
}

TEST(BrushListFile, NewerVersionIsRefusedUntouched) {
  std::vector<UInt8> bytes = WriteBrushList(Sample());
  bytes[3] = 3;
  SInt16 result = 0;
  EXPECT_TRUE(ReadAll(bytes, &result).empty());
  EXPECT_EQ(result, paramErr);
  bytes[0] = 0x80;  // negative as signed, above 2 as unsigned
  EXPECT_TRUE(ReadAll(bytes, &result).empty());
  EXPECT_EQ(result, paramErr);
}

TEST(BrushListFile, DamageNamesTheField) {
  const std::vector<UInt8> good = WriteBrushList(Sample());
  auto with = [&](size_t at, std::vector<UInt8> patch) {
    std::vector<UInt8> b = good;
    for (size_t i = 0; i < patch.size(); ++i) b[at + i] = patch[i];
    return b;
  };
  struct Case {
    const char* name;
    std::vector<UInt8> bytes;
    const char* words;
  } cases[] = {
      {"count beyond the bytes", with(4, {0x7F, 0xFF, 0xFF, 0xFF}),
       "brush count 2,147,483,647, the"},
      {"picture longer than the file", with(8, {0x7F, 0, 0, 0}), "picture length 2,130,706,432"},
      {"negative picture length", with(8, {0xFF, 0xFF, 0xFF, 0xFF}), "picture length -1"},
      {"record length not 40", with(17, {0, 0, 0, 36}), "record length 36, 40 expected"},
      {"cut in the version", std::vector<UInt8>(good.begin(), good.begin() + 3),
       "version cut off, 3 of 4"},
      {"cut in the last record", std::vector<UInt8>(good.begin(), good.end() - 1),
       "record length 40, 39 bytes left"},
  };
  for (const Case& c : cases) {
    const std::string text = ThrownText(c.bytes);
    EXPECT_NE(text.find(c.words), std::string::npos) << c.name << ": " << text;
  }
}

TEST(BrushListFile, CountAboveTheLimitIsRefused) {
  const std::vector<StoredBrush> many(size_t(kMaxBrushListCount) + 1, StoredBrush{});
  const std::string text = ThrownText(WriteBrushList(many));
  EXPECT_NE(text.find("brush count 4,097, at most 4,096 allowed"), std::string::npos) << text;
  EXPECT_EQ(ReadAll(WriteBrushList(std::vector<StoredBrush>(4096))).size(), 4096u);
}

TEST(BrushListFile, BrushesBeforeTheDamageAreKept) {
  const std::vector<UInt8> good = WriteBrushList(Sample());
  // Cut inside the last record: the count still fits the bytes, so reading starts.
  const std::vector<UInt8> cut(good.begin(), good.end() - 1);
  std::vector<StoredBrush> got;
  EXPECT_THROW(ReadBrushList(cut.data(), cut.size(), [&](StoredBrush&& b) { got.push_back(b); }),
               LException);
  EXPECT_EQ(got.size(), 2u);
}

// Files made outside this writer: the fuzz seeds, one of them an older little-endian list.
TEST(BrushListFile, SeedFilesRead) {
  struct Case {
    const char* file;
    size_t brushes;
    SInt16 firstSize;
  } cases[] = {{"two-brushes.bsh", 2, 3}, {"little-endian-v1.bsh", 1, 7}};
  for (const Case& c : cases) {
    std::ifstream in(std::string(VISTREL_BRUSH_DATA) + "/" + c.file, std::ios::binary);
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << c.file;
    const std::vector<StoredBrush> brushes = ReadAll(bytes);
    ASSERT_EQ(brushes.size(), c.brushes) << c.file;
    EXPECT_EQ(brushes[0].record.size, c.firstSize) << c.file;
    if (bytes[0] == 0) {
      EXPECT_EQ(WriteBrushList(brushes), bytes) << c.file;
    }
  }
}

}  // namespace
