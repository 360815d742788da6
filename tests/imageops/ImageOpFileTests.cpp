// The image dialogs' settings files: exact bytes, round trips, and damage that names the field.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imageops/adjust/LevelsFiles.h"
#include "imageops/adjust/LookupFiles.h"
#include "imageops/filters/KernelFile.h"
#include "imageops/mattes/DifferenceSettings.h"
#include "platform/classlib/LException.h"

using namespace imageops;

namespace {

template <typename F>
SInt32 ThrownCode(F f) {
  try {
    f();
  } catch (const LException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST(KernelFile, FiftyFourBytesRoundTrip) {
  KernelFileRecord record;
  for (int i = 0; i < 25; ++i) record.weights[size_t(i)] = int16_t(i * 37 - 400);
  record.scale = -3;
  record.offset = 258;
  const auto bytes = WriteKernelFile(record);
  ASSERT_EQ(bytes.size(), 54u);
  EXPECT_EQ(bytes[0], 0x70);  // -400 little-endian
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[50], 0xFD);
  EXPECT_EQ(bytes[51], 0xFF);
  EXPECT_EQ(bytes[52], 0x02);
  EXPECT_EQ(bytes[53], 0x01);
  std::vector<uint8_t> longer(bytes.begin(), bytes.end());
  longer.push_back(99);  // a longer file's rest is ignored
  const KernelFileRecord back = ReadKernelFile(longer.data(), longer.size());
  EXPECT_EQ(back.weights, record.weights);
  EXPECT_EQ(back.scale, -3);
  EXPECT_EQ(back.offset, 258);
}

TEST(KernelFile, AShortFileSaysHowShort) {
  const std::vector<uint8_t> bytes(53);
  try {
    ReadKernelFile(bytes.data(), bytes.size());
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), eofErr);
    EXPECT_STREQ(e.what(), "kernel file: 53 bytes, 54 needed");
  }
}

TEST(DifferenceSettings, TheTwentyTwoBytes) {
  DifferenceSettings s;
  s.thresholds[0] = 12;
  s.thresholds[1] = 200;
  s.thresholds[2] = 255;
  s.softness = 7;
  s.rgb = 0;
  const auto bytes = WriteDifferenceSettings(s);
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 12, 0, 200, 0, 255, 0, 7,
                                         0, 0, 0, 0, 0,  0, 0,   0, 0,   0, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
  const DifferenceSettings back = ReadDifferenceSettings(bytes.data(), bytes.size());
  EXPECT_EQ(back.thresholds[1], 200);
  EXPECT_EQ(back.softness, 7);
  EXPECT_EQ(back.rgb, 0);
}

TEST(DifferenceSettings, DamageNamesTheFieldAndValue) {
  const auto good = WriteDifferenceSettings(DifferenceSettings{});
  const struct {
    size_t at;
    uint8_t value;
    size_t size;
    int32_t code;
    const char* text;
  } cases[] = {
      {0, 0, 21, eofErr, "difference settings: 21 bytes, 22 needed"},
      {7, 1, 22, kGenericError, "difference settings: t1 256, 0 to 255 allowed"},
      {13, 0x80, 22, kGenericError,
       "difference settings: softness -2,147,483,648, 0 to 255 allowed"},
      {11, 1, 22, kGenericError, "difference settings: softness 256, 0 to 255 allowed"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes(good.begin(), good.end());
    bytes[c.at] = c.value;
    try {
      ReadDifferenceSettings(bytes.data(), c.size);
      ADD_FAILURE() << c.text;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), c.code);
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  // A non-zero flag is RGB; the reserved fields are not checked.
  std::vector<uint8_t> bytes(good.begin(), good.end());
  bytes[15] = 9;
  bytes[0] = bytes[21] = 0xEE;
  EXPECT_EQ(ReadDifferenceSettings(bytes.data(), bytes.size()).rgb, 1);
}

TEST(LookupFiles, ArbitraryMapsLayOverTheTablesTheyReach) {
  uint8_t store[kLookupStoreSize];
  for (size_t i = 0; i < kLookupStoreSize; ++i) store[i] = 9;
  const std::vector<uint8_t> map(768, 200);
  EXPECT_EQ(ReadArbitraryMap(map.data(), map.size(), store), 768u);
  EXPECT_EQ(store[767], 200);
  EXPECT_EQ(store[768], 9);  // blue keeps its table
  const std::vector<uint8_t> big(5000, 1);
  EXPECT_EQ(ReadArbitraryMap(big.data(), big.size(), store), 1024u);
  EXPECT_EQ(WriteArbitraryMap(store).size(), 256u);
}

TEST(LookupFiles, CurveFilesRoundTripAndDamageNamesTheField) {
  const std::vector<CurvePoint> points = {{0, 10}, {128, 140}, {255, 250}};
  const std::vector<uint8_t> bytes = WriteCurveFile(points);
  ASSERT_EQ(bytes.size(), 18u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<uint8_t>{1, 0, 1, 0, 3, 0, 0, 0}));
  const std::vector<CurvePoint> back = ReadCurveFile(bytes.data(), bytes.size());
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].x, 128);
  EXPECT_EQ(back[1].y, 140);
  EXPECT_TRUE(ReadCurveFile(bytes.data(), 0).empty());

  const struct {
    size_t at;
    uint8_t value;
    size_t size;
    const char* text;
  } cases[] = {
      {0, 2, 18, "curve file: version 2, 1 allowed"},
      {2, 0, 18, "curve file: 0 curves, 1 allowed"},
      {4, 4, 18, "curve file: 4 points, 0 to 3 allowed"},
      {5, 0x80, 18, "curve file: -32,765 points, 0 to 3 allowed"},
      {13, 1, 18, "curve file: point 1 at (128, 396), levels 0 to 255 allowed"},
      {0, 1, 5, "curve file: 5 bytes, at least 6 needed"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> damaged = bytes;
    damaged[c.at] = c.value;
    try {
      ReadCurveFile(damaged.data(), c.size);
      ADD_FAILURE() << c.text;
    } catch (const LException& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  // Past 1024 bytes nothing is read: 255 points do not fit.
  std::vector<CurvePoint> many(255, CurvePoint{5, 5});
  const std::vector<uint8_t> long_ = WriteCurveFile(many);
  EXPECT_EQ(ThrownCode([&] { ReadCurveFile(long_.data(), long_.size()); }), SInt32(kGenericError));
}

// The five channels as the golden file holds them: an edited RGB, an untouched red, an inverted
// green, a matte at the gamma's ends and input black and white met.
LevelsFileRecord EditedLevels() {
  return {colour::LevelsSettings{20, 230, 5, 250, 150}, colour::LevelsSettings{},
          colour::LevelsSettings{30, 200, 255, 0, 56}, colour::LevelsSettings{0, 128, 0, 255, 1000},
          colour::LevelsSettings{10, 10, 0, 255, 10}};
}

std::vector<uint8_t> LevelsData(const std::string& name) {
  std::ifstream in(std::string(VISTREL_IMAGEOPS_DATA) + "/levels/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

bool SameLevels(const colour::LevelsSettings& a, const colour::LevelsSettings& b) {
  return a.inputBlack == b.inputBlack && a.inputWhite == b.inputWhite &&
         a.outputBlack == b.outputBlack && a.outputWhite == b.outputWhite && a.gamma == b.gamma;
}

TEST(LevelsFile, TheGoldenFileRoundTripsByteForByte) {
  const std::vector<uint8_t> golden = LevelsData("edited.levl");
  ASSERT_EQ(golden.size(), kLevelsFileSize) << "golden file missing";
  const auto written = WriteLevelsFile(EditedLevels());
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), golden);
  const LevelsFileRecord back = ReadLevelsFile(golden.data(), golden.size());
  for (size_t c = 0; c < back.size(); ++c)
    EXPECT_TRUE(SameLevels(back[c], EditedLevels()[c])) << "channel " << c;
  // A longer file's rest is ignored.
  std::vector<uint8_t> longer = golden;
  longer.push_back(0xFF);
  EXPECT_TRUE(SameLevels(ReadLevelsFile(longer.data(), longer.size())[2], EditedLevels()[2]));
  const std::vector<uint8_t> identity = LevelsData("identity.levl");
  for (const colour::LevelsSettings& s : ReadLevelsFile(identity.data(), identity.size()))
    EXPECT_TRUE(SameLevels(s, colour::LevelsSettings{}));
}

TEST(LevelsFile, DamageNamesTheChannelFieldAndValue) {
  const std::vector<uint8_t> good = LevelsData("edited.levl");
  ASSERT_EQ(good.size(), kLevelsFileSize) << "golden file missing";
  const struct {
    size_t at;
    uint8_t value;
    size_t size;
    int32_t code;
    const char* text;
  } cases[] = {
      {0, 1, 0, eofErr, "levels file: 0 bytes, 54 needed"},
      {0, 1, 53, eofErr, "levels file: 53 bytes, 54 needed"},
      {0, 2, 54, kGenericError, "levels file: version 2, 1 allowed"},
      {3, 0xFF, 54, kGenericError, "levels file: -251 channels, 5 allowed"},
      {2, 4, 54, kGenericError, "levels file: 4 channels, 5 allowed"},
      {5, 0x80, 54, kGenericError, "levels file: RGB input black -32,748, 0 to 255 allowed"},
      {17, 1, 54, kGenericError, "levels file: Red input white 511, 0 to 255 allowed"},
      {19, 1, 54, kGenericError, "levels file: Red output black 256, 0 to 255 allowed"},
      {31, 1, 54, kGenericError, "levels file: Green output white 256, 0 to 255 allowed"},
      {43, 0x04, 54, kGenericError, "levels file: Blue gamma 1,256, 10 to 1,000 allowed"},
      {46, 9, 54, kGenericError, "levels file: Matte input white 9, below input black 10"},
      {52, 9, 54, kGenericError, "levels file: Matte gamma 9, 10 to 1,000 allowed"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes[c.at] = c.value;
    try {
      ReadLevelsFile(bytes.data(), c.size);
      ADD_FAILURE() << c.text;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), c.code) << c.text;
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

}  // namespace
