// The image dialogs' settings files: exact bytes, round trips, and damage that names the field.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imageops/filters/KernelFile.h"
#include "imageops/mattes/DifferenceSettings.h"
#include "platform/classlib/LException.h"

using namespace imageops;

namespace {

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

}  // namespace
