// The UI tags: set and get, their stream form, and counts a damaged stream gives.
#include <gtest/gtest.h>

#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "ui/rows/UITags.h"

namespace {

// Checks a store of integer values under four-character keys, first in memory, then through a
// stream of version, count and key-value pairs, and last with hand-built streams whose counts do
// not fit. A missing key returns false and sets the value to 0, so only the return value tells it
// from a stored 0.
TEST(UITags, SetReplacesGetAnswersFalseForMissingKeys) {
  UITags tags;
  SInt32 value = 7;
  EXPECT_FALSE(tags.GetTag('itmE', value));
  EXPECT_EQ(value, 0);
  tags.SetTag('itmE', 1);
  tags.SetTag('prpE', 0);
  tags.SetTag('itmE', 0);
  EXPECT_EQ(tags.CountTags(), 2u);
  EXPECT_TRUE(tags.GetTag('itmE', value));
  EXPECT_EQ(value, 0);
}

TEST(UITags, StreamFormRoundTripsInOrder) {
  UITags tags;
  tags.SetTag('matE', 1);
  tags.SetTag('eftE', -3);
  LHandleStream stream;
  StreamWriter writer(&stream);
  tags.Write(stream, writer);
  // Version and count take 4 bytes each and the two pairs 8 each, 24 in all.
  EXPECT_EQ(stream.GetLength(), 4 + 4 + 2 * 8);
  // Writing leaves the marker at the end; reading has to start from the version.
  stream.SetMarker(0);
  StreamReader reader(&stream);
  UITags back(stream, reader);
  SInt32 value = 0;
  EXPECT_TRUE(back.GetTag('matE', value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(back.GetTag('eftE', value));
  EXPECT_EQ(value, -3);
  EXPECT_EQ(back.CountTags(), 2u);
}

TEST(UITags, CountsBelowOneReadNothingAndTooLargeCountsAreRefused) {
  struct {
    SInt32 count;
    int pairs;
    bool refused;
    // Three entries would need 24 bytes where two pairs leave 16, hence the refusal.
    size_t entries;
  } const cases[] = {{0, 0, false, 0}, {-5, 1, false, 0}, {2, 2, false, 2}, {3, 2, true, 0}};
  for (const auto& c : cases) {
    LHandleStream stream;
    stream.WriteUInt32(UITags::kVersion);
    stream.WriteInt32(c.count);
    for (int i = 0; i < c.pairs; ++i) {
      stream.WriteUInt32('key0' + UInt32(i));
      stream.WriteInt32(i);
    }
    stream.SetMarker(0);
    StreamReader reader(&stream);
    UITags tags;
    // Read replaces what was there: this tag is not among the entries counted afterwards, even
    // when the count is 0 or -5.
    tags.SetTag('old ', 1);
    if (c.refused) {
      try {
        tags.Read(stream, reader);
        // Reached only if Read did not throw.
        ADD_FAILURE() << "count " << c.count << " read";
      } catch (const LException& e) {
        EXPECT_NE(std::string(e.what()).find("UI tags: 3 entries in 16 bytes"), std::string::npos)
            << e.what();
      }
      continue;
    }
    tags.Read(stream, reader);
    EXPECT_EQ(tags.CountTags(), c.entries) << "count " << c.count;
  }
}

}  // namespace
