/*
 * Checks the typed read and write methods of a stream held in memory. The tests write to an
 * LHandleStream, move the marker that reads and writes share, then read back or peek. Contents
 * copies the handle's bytes out, so the layout itself is compared and not just the round trip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"

namespace {

std::vector<uint8_t> Contents(const LHandleStream& stream) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*stream.GetDataHandle());
  return std::vector<uint8_t>(p, p + stream.GetLength());
}

TEST(LStreamFields, WideValuesFollowTheByteOrder) {
  struct Case {
    LStream::ByteOrder order;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {LStream::ByteOrder::BigEndian, {0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,  // int64
                                       0xBF, 0xF8, 0,    0,    0,    0,    0,    0,     // -1.5
                                       0x00, 0x02, 0xFF, 0xFD,  // Point v 2, h -3
                                       0,    1,    0,    2,    0,    3,    0,    4,  // Rect
                                       0x9C, 0x40, 0x00, 0x00, 0xFF, 0xFF,           // RGB
                                       0x01, 0x03, 'a',  'b',  'c'}},                // true, "abc"
      {LStream::ByteOrder::Native,
       {0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x80, 0,    0,    0,   0,   0,
        0,    0xF8, 0xBF, 0x02, 0x00, 0xFD, 0xFF, 1,    0,    2,    0,   3,   0,
        4,    0,    0x40, 0x9C, 0x00, 0x00, 0xFF, 0xFF, 0x01, 0x03, 'a', 'b', 'c'}},
  };
  // The top bit makes the value negative, and its eight bytes all differ, so any misplaced byte
  // shows.
  const SInt64 wide = SInt64(0x8001020304050607ull);
  for (const Case& c : cases) {
    LHandleStream s;
    s.SetByteOrder(c.order);
    s.WriteInt64(wide);
    s.WriteFloat64(-1.5);
    s.WritePoint(Point{2, -3});
    s.WriteRect(Rect{1, 2, 3, 4});
    // 40000 is 0x9C40, above the signed 16-bit maximum of 32767; read as signed it would come back
    // as -25536.
    s.WriteRGBColor(RGBColor{40000, 0, 65535});
    s.WriteBoolean(true);
    // The literal is split because \x takes every hex digit after it: a, b and c would join the
    // escape instead of following the length byte.
    s.WritePString(
        reinterpret_cast<const unsigned char*>("\x03"
                                               "abc"));
    EXPECT_EQ(Contents(s), c.bytes);

    s.SetMarker(0);
    EXPECT_EQ(s.ReadInt64(), wide);
    EXPECT_EQ(s.ReadFloat64(), -1.5);
    Point p = s.ReadPoint();
    EXPECT_EQ(p.v, 2);
    EXPECT_EQ(p.h, -3);
    Rect r = s.ReadRect();
    EXPECT_EQ(r.right, 4);
    RGBColor rgb = s.ReadRGBColor();
    EXPECT_EQ(rgb.red, 40000);
    EXPECT_TRUE(s.ReadBoolean());
    Str255 text;
    s.ReadPString(text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "abc");
    EXPECT_TRUE(s.AtEnd());
  }
}

TEST(LStreamFields, AnyNonZeroByteReadsAsTrue) {
  LHandleStream s;
  s.WriteUInt8(0);
  s.WriteUInt8(2);
  s.WriteUInt8(0xFF);
  s.SetMarker(0);
  EXPECT_FALSE(s.ReadBoolean());
  EXPECT_TRUE(s.ReadBoolean());
  EXPECT_TRUE(s.ReadBoolean());
}

TEST(LStreamFields, ShortPStringLeavesTheBufferAndThrows) {
  LHandleStream s;
  s.WriteUInt8(10);
  s.WriteBlock("abc", 3);
  s.SetMarker(0);
  // The stream promises ten characters but holds three. Filling the buffer first shows whether the
  // failed read touched it.
  Str255 text = {2, 'x', 'y'};
  EXPECT_THROW(s.ReadPString(text), LException);
  EXPECT_EQ(text[0], 2);
  EXPECT_EQ(text[1], 'x');
}

TEST(LStreamFields, PeekDoesNotMoveAndReportsWhatWasThere) {
  LHandleStream s;
  s.WriteBlock("hello", 5);
  s.SetMarker(3);
  EXPECT_EQ(s.GetBytesRemaining(), 2);
  char buffer[8] = {};
  // With five bytes and the marker at 3, a request for eight yields the two that remain.
  EXPECT_EQ(s.PeekData(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), "lo");
  EXPECT_EQ(s.GetMarker(), 3);
}

}  // namespace
