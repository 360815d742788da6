/*
 * Checks the typed, marker-based stream and its handle-backed form, together with the exception
 * they throw. Values are written at the marker, the marker is set back, and the same values are
 * read again, while Contents looks at the raw bytes behind the stream. Byte order and marker are
 * state of the stream, so a test sets them before the calls that depend on them. The failure cases
 * also check what remains afterwards: the data, the marker and the error code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// Copies exactly GetLength bytes out of the handle, so the result stays valid when the stream
// later grows or is shortened.
std::vector<uint8_t> Contents(const LHandleStream& stream) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*stream.GetDataHandle());
  return std::vector<uint8_t>(p, p + stream.GetLength());
}

// Writes 1 + 2 + 4 + 4 = 11 bytes without padding. The negative long is 0xFEFDFCFC in two's
// complement, which makes its byte order visible.
void WriteSample(LStream& s) {
  s.WriteInt8(-2);
  s.WriteInt16(0x1234);
  s.WriteInt32(-0x01020304);
  s.WriteFloat32(1.5f);  // 0x3FC00000
}

// The Native row expects the low byte first, so it holds on little-endian machines. Single bytes
// are the same in both orders.
TEST(LStream, TypedValuesFollowTheByteOrder) {
  struct Case {
    LStream::ByteOrder order;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {LStream::ByteOrder::BigEndian,
       {0xFE, 0x12, 0x34, 0xFE, 0xFD, 0xFC, 0xFC, 0x3F, 0xC0, 0x00, 0x00}},
      {LStream::ByteOrder::Native,
       {0xFE, 0x34, 0x12, 0xFC, 0xFC, 0xFD, 0xFE, 0x00, 0x00, 0xC0, 0x3F}},
  };
  for (const Case& c : cases) {
    LHandleStream s;
    // Has to come before the writes: the order applies as each value is stored, and the reads
    // below rely on the same setting.
    s.SetByteOrder(c.order);
    WriteSample(s);
    EXPECT_EQ(Contents(s), c.bytes);
    s.SetMarker(0);
    EXPECT_EQ(s.ReadInt8(), -2);
    EXPECT_EQ(s.ReadInt16(), 0x1234);
    EXPECT_EQ(s.ReadInt32(), -0x01020304);
    EXPECT_EQ(s.ReadFloat32(), 1.5f);
    EXPECT_TRUE(s.AtEnd());
  }
}

TEST(LStream, DefaultOrderIsBigEndian) {
  LHandleStream s;
  EXPECT_EQ(s.GetByteOrder(), LStream::ByteOrder::BigEndian);
}

TEST(LStream, ShortReadThrowsEofErr) {
  LHandleStream s;
  s.WriteInt16(7);
  s.SetMarker(0);
  try {
    // Two bytes are there and four are wanted.
    s.ReadInt32();
    FAIL() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), eofErr);
  }
  s.SetMarker(0, StreamFrom::End);
  EXPECT_THROW(s.ReadInt8(), LException);
}

// Unlike the typed reads, GetBytes returns the error instead of throwing. The count goes in as the
// number wanted, 8, and comes back as the number copied, 2; the marker moves past those bytes.
TEST(LStream, GetBytesReportsWhatWasThere) {
  LHandleStream s;
  s.WriteBlock("abc", 3);
  s.SetMarker(1);
  char buffer[8] = {};
  SInt32 count = 8;
  EXPECT_EQ(s.GetBytes(buffer, count), eofErr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string(buffer, 2), "bc");
  EXPECT_EQ(s.GetMarker(), 3);
}

// Targets outside 0 to 10 are pulled to the nearer end. The last row would overflow 32 bits if 5 +
// 0x7FFFFFFF were simply added, and must still give 10.
TEST(LStream, MarkerStaysWithinTheData) {
  LHandleStream s;
  s.WriteBlock("0123456789", 10);
  struct Case {
    SInt32 start;
    SInt32 offset;
    StreamFrom from;
    SInt32 marker;
  } cases[] = {
      {5, 3, StreamFrom::Start, 3},   {5, -1, StreamFrom::Start, 0},
      {5, 20, StreamFrom::Start, 10}, {5, -4, StreamFrom::End, 6},
      {5, 4, StreamFrom::End, 10},    {5, 2, StreamFrom::Marker, 7},
      {5, -9, StreamFrom::Marker, 0}, {5, 0x7FFFFFFF, StreamFrom::Marker, 10},
  };
  for (const Case& c : cases) {
    s.SetMarker(c.start);
    s.SetMarker(c.offset, c.from);
    EXPECT_EQ(s.GetMarker(), c.marker) << c.offset;
  }
}

TEST(LHandleStream, WritingGrowsAndOverwrites) {
  LHandleStream s;
  s.WriteBlock("abcd", 4);
  s.SetMarker(2);
  // Two of the three bytes replace 'c' and 'd', and the third extends the data to 5.
  s.WriteBlock("XYZ", 3);
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(GetHandleSize(s.GetDataHandle()), 5);
  EXPECT_EQ(Contents(s), (std::vector<uint8_t>{'a', 'b', 'X', 'Y', 'Z'}));
  // The marker stood at 5 and is pulled back to the new end.
  s.SetLength(3);
  EXPECT_EQ(s.GetMarker(), 3);
  EXPECT_EQ(Contents(s), (std::vector<uint8_t>{'a', 'b', 'X'}));
}

TEST(LHandleStream, ReadsAGivenHandleAndHandsItBack) {
  Handle h = NewHandle(4);
  std::memcpy(*h, "\x00\x00\x01\x02", 4);
  LHandleStream s(h);
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_EQ(s.ReadInt32(), 0x102);
  // Detaching passes ownership to the caller, who must dispose of the handle, as the last line
  // does.
  Handle back = s.DetachDataHandle();
  EXPECT_EQ(back, h);
  EXPECT_EQ(s.GetLength(), 0);
  s.WriteInt8(1);  // the stream has a handle of its own again
  DisposeHandle(back);
}

TEST(LHandleStream, FailedGrowthThrowsAndKeepsTheData) {
  LHandleStream s;
  s.WriteBlock("ab", 2);
  // The write needs 2 + 100 = 102 bytes, which is over the limit.
  SetMemoryFailureLimitForTesting(64);
  std::vector<char> big(100, 'x');
  EXPECT_THROW(s.WriteBlock(big.data(), SInt32(big.size())), LException);
  // The limit is global, so it is lifted before anything else allocates. EXPECT_THROW does not
  // leave the test when it fails, so this line is still reached.
  SetMemoryFailureLimitForTesting(-1);
  EXPECT_EQ(Contents(s), (std::vector<uint8_t>{'a', 'b'}));
  EXPECT_EQ(s.GetMarker(), 2);
}

// The message is a length-prefixed string, 5 in its first byte, while what() gives the same text
// as a C string. Without a message the stored string is empty, yet what() still returns some text.
TEST(LException, CarriesCodeAndMessage) {
  const unsigned char message[] = "\x05oops!";
  LException withMessage(-43, message);
  EXPECT_EQ(withMessage.GetErrorCode(), -43);
  EXPECT_EQ(withMessage.GetErrorString()[0], 5);
  EXPECT_STREQ(withMessage.what(), "oops!");
  LException bare('nilP');
  EXPECT_EQ(bare.GetErrorCode(), 0x6E696C50);
  EXPECT_EQ(bare.GetErrorString()[0], 0);
  const std::exception& base = bare;
  EXPECT_NE(std::strlen(base.what()), 0u);
}

}  // namespace
