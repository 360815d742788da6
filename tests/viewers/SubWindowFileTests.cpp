#include "viewers/clip/SubWindowFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/LException.h"

namespace {

// The 12-byte form of version 2, rectangle top 10, left -2, bottom 300, right 1000.
const std::vector<UInt8> kVersion2 = {2, 0, 0, 0, 10, 0, 0xFE, 0xFF, 0x2C, 1, 0xE8, 3};

TEST(SubWindowFile, WritesTheTwelveByteLittleEndianForm) {
  const SubWindowRecord r = SubWindowRecordFromCrop(-2.9f, 10.7f, 1000.2f, 300.99f);
  const auto bytes = WriteSubWindowRecord(r);
  EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.end()), kVersion2);
  SubWindowRecord back;
  ASSERT_TRUE(ReadSubWindowRecord(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.version, 2);
  EXPECT_EQ(back.top, 10);
  EXPECT_EQ(back.left, -2);
  EXPECT_EQ(back.bottom, 300);
  EXPECT_EQ(back.right, 1000);
}

TEST(SubWindowFile, CropEdgesAreTruncatedAndHeldToSixteenBits) {
  struct Case {
    float v;
    SInt16 stored;
  } cases[] = {{0.99f, 0},          {-0.99f, 0},       {12.5f, 12},        {40000.0f, 32767},
               {-40000.0f, -32768}, {32767.9f, 32767}, {-32768.5f, -32768}};
  for (const Case& c : cases) {
    const SubWindowRecord r = SubWindowRecordFromCrop(c.v, c.v, c.v, c.v);
    EXPECT_EQ(r.left, c.stored) << c.v;
    EXPECT_EQ(r.bottom, c.stored) << c.v;
  }
}

TEST(SubWindowFile, VersionOneHoldsImagePixelsAndOtherVersionsAreIgnored) {
  struct Case {
    UInt32 version;
    bool used;
    float left;  // at scale 2
  } cases[] = {
      {1, true, 5.0f}, {2, true, 10.0f}, {3, false, 0}, {0, false, 0}, {0xFFFFFFFF, false, 0}};
  for (const Case& c : cases) {
    std::vector<UInt8> b = kVersion2;
    for (int i = 0; i < 4; ++i) b[size_t(i)] = UInt8(c.version >> (8 * i));
    b[6] = 10;  // left 10
    b[7] = 0;
    SubWindowRecord r;
    ASSERT_EQ(ReadSubWindowRecord(b.data(), b.size(), r), c.used) << c.version;
    EXPECT_EQ(r.version, SInt32(c.version));
    if (!c.used) continue;
    float crop[4];
    CropFromSubWindowRecord(r, 2.0f, crop);
    EXPECT_EQ(crop[0], c.left) << c.version;
    EXPECT_EQ(crop[2], c.version == 1 ? 500.0f : 1000.0f);
  }
}

TEST(SubWindowFile, DamageNamesTheFieldAndValue) {
  struct Case {
    std::vector<UInt8> bytes;
    const char* words;
  } cases[] = {
      {{}, "sub-window file: 0 bytes, 12 needed"},
      {std::vector<UInt8>(kVersion2.begin(), kVersion2.end() - 1), "11 bytes, 12 needed"},
      {[] {
         auto b = kVersion2;
         b.push_back(0);
         return b;
       }(),
       "13 bytes, 12 needed"},
      {{2, 0, 0, 0, 10, 0, 50, 0, 20, 0, 40, 0}, "right 40 left of left 50"},
      {{2, 0, 0, 0, 30, 0, 0, 0, 20, 0, 40, 0}, "bottom 20 above top 30"},
  };
  for (const Case& c : cases) {
    SubWindowRecord r;
    try {
      ReadSubWindowRecord(c.bytes.data(), c.bytes.size(), r);
      ADD_FAILURE() << c.words;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), paramErr);
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
  SubWindowRecord v1;
  v1.version = 1;
  float crop[4];
  EXPECT_THROW(CropFromSubWindowRecord(v1, 0.0f, crop), LException);
}

}  // namespace
