/*
 * Checks a region kept as an ordered list of add and subtract rectangles, from point tests and
 * bounds to scaling, moving and streaming. The last record that covers a point decides whether it
 * is inside, so the order of calls matters. The stream test damages the written bytes to see what
 * reading accepts and what it rejects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/XRegion.h"

namespace {

Rect R(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
  return Rect{top, left, bottom, right};
}

TEST(XRegionTest, RecordsApplyInOrder) {
  XRegion r;
  r.SubtractRect(R(0, 0, 10, 10));  // before any add: removes nothing
  r.AddRect(R(0, 0, 10, 10));
  EXPECT_TRUE(r.Contains(Point{5, 5}));
  r.SubtractRect(R(4, 4, 6, 6));
  EXPECT_FALSE(r.Contains(Point{5, 5}));
  // (5, 5) has now been added, removed and added again, and the newest record wins.
  r.AddRect(R(5, 5, 6, 6));
  EXPECT_TRUE(r.Contains(Point{5, 5}));
  EXPECT_FALSE(r.Contains(Point{10, 5}));  // right edges are outside
  Rect b;
  r.GetBounds(&b);
  EXPECT_EQ(b.right, 10);
  EXPECT_EQ(b.bottom, 10);
  XRegion empty;
  // `b` still holds the earlier bounds, so this shows that an empty region overwrites it with
  // zeros.
  empty.GetBounds(&b);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.right, 0);
}

TEST(XRegionTest, ScaleAndOffset) {
  XRegion r;
  r.AddRect(R(10, 10, 20, 30));
  r.Scale(2.0f, 0, 0);
  const Rect s = r.GetRecords()[0].rect;
  EXPECT_EQ(s.top, 20);
  EXPECT_EQ(s.left, 20);
  EXPECT_EQ(s.bottom, 40);
  EXPECT_EQ(s.right, 60);
  // The horizontal shift comes first: left 20 - 5 = 15, top 20 + 3 = 23.
  r.Offset(-5, 3);
  EXPECT_EQ(r.GetRecords()[0].rect.left, 15);
  EXPECT_EQ(r.GetRecords()[0].rect.top, 23);
  EXPECT_TRUE(r.Contains(Point{30, 30}));
}

TEST(XRegionTest, StreamRoundTripAndDamage) {
  XRegion r;
  r.AddRect(R(1, 2, 3, 4));
  r.SubtractRect(R(-5, -6, 7, 8));
  LHandleStream out;
  StreamWriter writer(&out);
  r.Write(out, writer);
  const UInt8* p = reinterpret_cast<const UInt8*>(*out.GetDataHandle());
  std::vector<UInt8> bytes(p, p + out.GetLength());
  // Four leading bytes, a four-byte count, then nine bytes a record: four 16-bit sides and the add
  // flag. The first flag is therefore at 8 + 8 = 16.
  ASSERT_EQ(bytes.size(), 4u + 4u + 2 * 9u);
  EXPECT_EQ(bytes[7], 2);   // count
  EXPECT_EQ(bytes[16], 1);  // first add flag
  auto readBack = [](std::vector<UInt8> b, XRegion& into) {
    Handle h = NewHandle(Size(b.size()));
    std::memcpy(*h, b.data(), b.size());
    LHandleStream in(h);
    StreamReader reader(&in);
    // Steps over the four leading bytes, as ReadData starts at the count.
    in.ReadInt32();
    into.ReadData(in, 1, reader);
  };
  bytes[16] = 7;  // any flag other than 0 adds
  XRegion back;
  readBack(bytes, back);
  ASSERT_EQ(back.GetRecords().size(), 2u);
  EXPECT_EQ(back.GetRecords()[0].add, 1);
  EXPECT_EQ(back.GetRecords()[1].rect.left, -6);
  // Three records need 27 bytes but 18 are left. Reading must throw before it stores any record,
  // so the region stays empty.
  bytes[7] = 3;  // one more than there are
  XRegion damaged;
  try {
    readBack(bytes, damaged);
    ADD_FAILURE();
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("3 rectangles, 18 bytes left"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(damaged.GetRecords().empty());
}

}  // namespace
