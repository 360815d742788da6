// Motion-blur settings files: the record written field by field big-endian, both versions read,
// damage refused with the file, field and value named and the record left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/MotionBlurSettingsFile.h"

namespace {

std::vector<UInt8> Bytes(LHandleStream& s) {
  const UInt8* p = reinterpret_cast<const UInt8*>(*s.GetDataHandle());
  return std::vector<UInt8>(p, p + s.GetLength());
}

// An empty vector gives a stream of length 0, and the copy is skipped because there is nothing to
// point at.
LHandleStream StreamOf(const std::vector<UInt8>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return LHandleStream(h);
}

// 300 and 500 need two bytes each (0x012C and 0x01F4), so a wrong byte order cannot go unnoticed,
// and 2.5 is exact as a float, which lets the tests compare with ==.
RotosplineMotionBlurSettings Odd() {
  RotosplineMotionBlurSettings r;
  r.enabled = 0;
  r.shutterAngle = 90;
  r.startAngle = 300;
  r.sampleCount = 500;
  r.automaticCount = 0;
  r.sampleMultiplier = 2.5f;
  return r;
}

// Highest byte first whatever the host's own order: 500 is appended as 0, 0, 1, 0xF4.
void Put32(std::vector<UInt8>& v, UInt32 x) {
  for (int shift = 24; shift >= 0; shift -= 8) v.push_back(UInt8(x >> shift));
}

// A version 1 file: every field 32-bit.
std::vector<UInt8> Version1(SInt32 enabled, SInt32 shutter, SInt32 start, SInt32 count,
                            SInt32 automatic, float multiplier) {
  std::vector<UInt8> v;
  // The version, five integers and the float make 7 * 4 = 28 bytes, the length the short version 1
  // case below falls one under.
  Put32(v, 1);
  for (SInt32 x : {enabled, shutter, start, count, automatic}) Put32(v, UInt32(x));
  UInt32 bits;
  std::memcpy(&bits, &multiplier, 4);
  Put32(v, bits);
  return v;
}

std::vector<UInt8> Written(const RotosplineMotionBlurSettings& r) {
  LHandleStream s;
  WriteMotionBlurSettingsFile(s, r);
  return Bytes(s);
}

TEST(MotionBlurSettingsFileTest, WritesTheRecordBigEndianAndReadsItBack) {
  const std::vector<UInt8> bytes = Written(Odd());
  // Version 2 keeps the two switches in one byte each: version at 0, enabled at 4, shutter at 5,
  // start at 9, count at 13, automatic at 17 and multiplier at 18, 22 bytes in all. The damage
  // cases below patch at these offsets.
  const std::vector<UInt8> expected = {0, 0,  0, 2, 0, 0,    0, 0,    90,   0, 0,
                                       1, 44, 0, 0, 1, 0xF4, 0, 0x40, 0x20, 0, 0};
  EXPECT_EQ(bytes, expected);
  ASSERT_EQ(bytes.size(), size_t(kMotionBlurFileBytes));
  LHandleStream in = StreamOf(bytes);
  RotosplineMotionBlurSettings r;
  EXPECT_TRUE(ReadMotionBlurSettingsFile(in, "odd.mbs", r));
  EXPECT_EQ(r, Odd());
}

// The files a program run writes and a version 1 file, kept as the fuzz target's seeds.
TEST(MotionBlurSettingsFileTest, GoldenFilesReadAsTheyWereWritten) {
  const std::string folder = VISTREL_ROTO_DATA;
  const std::vector<UInt8> v2 = Written(Odd());
  // 5 and 7 stand in the switches so that the read has to turn them into 1.
  const std::vector<UInt8> v1 = Version1(5, 270, 0, 12, 7, 0.5f);
  // Setting the variable rewrites both files before they are compared, so that run passes with
  // whatever the writer now produces. Leave it unset to check against the kept files.
  if (std::getenv("VISTREL_WRITE_FIXTURES") != nullptr) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the loop below opens the file.
    std::ofstream(folder + "/settings.mbs", std::ios::binary)
        .write(reinterpret_cast<const char*>(v2.data()), std::streamsize(v2.size()));
    std::ofstream(folder + "/version-1.mbs", std::ios::binary)
        .write(reinterpret_cast<const char*>(v1.data()), std::streamsize(v1.size()));
  }
  for (const auto& [name, bytes] :
       {std::pair{std::string("settings.mbs"), v2}, std::pair{std::string("version-1.mbs"), v1}}) {
    std::ifstream file(folder + "/" + name, std::ios::binary);
    ASSERT_TRUE(file.good()) << name;
    const std::vector<UInt8> kept{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(kept, bytes) << name;
  }
  // Any enabled or automatic value other than 0 is true.
  LHandleStream in = StreamOf(v1);
  // Starts from values that differ from the file in all six fields, so a field the reader skipped
  // would fail its check.
  RotosplineMotionBlurSettings r = Odd();
  EXPECT_TRUE(ReadMotionBlurSettingsFile(in, "version-1.mbs", r));
  EXPECT_EQ(r.enabled, 1);
  EXPECT_EQ(r.shutterAngle, 270);
  EXPECT_EQ(r.startAngle, 0);
  EXPECT_EQ(r.sampleCount, 12);
  EXPECT_EQ(r.automaticCount, 1);
  EXPECT_EQ(r.sampleMultiplier, 0.5f);
  // Bytes after the record are never looked at.
  std::vector<UInt8> longer = Written(Odd());
  longer.insert(longer.end(), {9, 9, 9});
  LHandleStream tail = StreamOf(longer);
  EXPECT_TRUE(ReadMotionBlurSettingsFile(tail, "long.mbs", r));
  EXPECT_EQ(r, Odd());
}

TEST(MotionBlurSettingsFileTest, ANewerVersionLeavesTheRecordWithoutAWord) {
  std::vector<UInt8> bytes = Written(Odd());
  // Byte 3 is the low byte of the version, which becomes 3. The rest still holds the values of
  // Odd(), so a reader that carried on would change the default record.
  bytes[3] = 3;
  LHandleStream in = StreamOf(bytes);
  RotosplineMotionBlurSettings r;
  EXPECT_FALSE(ReadMotionBlurSettingsFile(in, "new.mbs", r));
  EXPECT_EQ(r, RotosplineMotionBlurSettings());
}

TEST(MotionBlurSettingsFileTest, DamageIsRefusedWithItsWordsAndTheRecordKept) {
  // Builds a fresh valid file and overwrites part of it, so each case has one fault only. The
  // patch must end within the 22 bytes, as memcpy does not grow the vector.
  auto with = [](size_t at, std::vector<UInt8> patch) {
    std::vector<UInt8> v = Written(Odd());
    std::memcpy(v.data() + at, patch.data(), patch.size());
    return v;
  };
  std::vector<UInt8> shortV2 = Written(Odd());
  // One byte short of the full record, so only the last byte of the multiplier is gone; the
  // version 1 file below is cut the same way.
  shortV2.resize(21);
  std::vector<UInt8> shortV1 = Version1(1, 180, 270, 10, 1, 1.0f);
  shortV1.resize(27);
  // The words are a fragment to be found anywhere in the exception's text. The patches are
  // big-endian values: 0, 0, 1, 0x69 is 361, 0xFFFFFFFD is -3, and as float bits 0x7FC00000 is NaN
  // and 0xBF800000 is -1.
  struct Case {
    const char* what;
    std::vector<UInt8> bytes;
    const char* words;
  } cases[] = {
      {"empty", {}, "motion blur settings file \"d.mbs\": 0 bytes, no version"},
      {"three bytes", {0, 0, 0}, "\"d.mbs\": 3 bytes, no version"},
      {"version 0", with(0, {0, 0, 0, 0}), "\"d.mbs\": version 0, 1 or 2 known"},
      {"negative version", with(0, {0xFF, 0xFF, 0xFF, 0xFE}), "version -2, 1 or 2 known"},
      {"short version 2", shortV2, "version 2 needs 22 bytes, the file has 21"},
      {"short version 1", shortV1, "version 1 needs 28 bytes, the file has 27"},
      {"shutter 361", with(5, {0, 0, 1, 0x69}), "\"d.mbs\": shutter angle 361, 0 to 360 allowed"},
      {"start -1", with(9, {0xFF, 0xFF, 0xFF, 0xFF}), "start angle -1, 0 to 360 allowed"},
      {"count -3", with(13, {0xFF, 0xFF, 0xFF, 0xFD}), "sample count -3, 0 or more allowed"},
      {"multiplier NaN", with(18, {0x7F, 0xC0, 0, 0}), "\"d.mbs\": sample multiplier NaN"},
      {"multiplier -1", with(18, {0xBF, 0x80, 0, 0}), "sample multiplier -1, a number of 0 or"},
      {"version 1 shutter", Version1(1, 720, 0, 1, 1, 1.0f), "shutter angle 720, 0 to 360"},
  };
  for (const Case& c : cases) {
    LHandleStream in = StreamOf(c.bytes);
    // Made anew for each case, so a record spoilt by one case cannot affect the next.
    RotosplineMotionBlurSettings r = Odd();
    try {
      ReadMotionBlurSettingsFile(in, "d.mbs", r);
      // Reached only when the read returned normally. The failure is not fatal, so the record is
      // still compared and the remaining cases still run.
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos)
          << c.what << ": " << e.what();
    }
    EXPECT_EQ(r, Odd()) << c.what;
  }
}

}  // namespace
