// The clip-row drag data: what the bin writes is what a receiver reads back, and anything else
// (short, long, the invalid id) is refused without reading past the data.
#include <gtest/gtest.h>

#include <vector>

#include "ui/bin/BinDragFlavor.h"

namespace {

TEST(ClipRowDrag, IdRoundTripsBigEndian) {
  ObjectID id;
  id.stamp = 0x01020304;
  id.serial = 0xA0B0C0D0;
  const auto bytes = EncodeClipRowDrag(id);
  EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.end()),
            (std::vector<UInt8>{1, 2, 3, 4, 0xA0, 0xB0, 0xC0, 0xD0}));
  ObjectID read;
  ASSERT_TRUE(DecodeClipRowDrag(bytes.data(), bytes.size(), read));
  EXPECT_EQ(read, id);
}

TEST(ClipRowDrag, RefusesDataThatIsNotOneValidId) {
  const std::vector<UInt8> nine(9, 1);
  const std::vector<UInt8> invalidStamp{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
  const std::vector<UInt8> invalidSerial{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
  struct Case {
    const UInt8* data;
    size_t size;
  } cases[] = {
      {nullptr, 8},     {nine.data(), 0},         {nine.data(), 4},         {nine.data(), 7},
      {nine.data(), 9}, {invalidStamp.data(), 8}, {invalidSerial.data(), 8}};
  for (const Case& c : cases) {
    ObjectID read;
    read.stamp = 7;
    EXPECT_FALSE(DecodeClipRowDrag(c.data, c.size, read)) << c.size;
    EXPECT_EQ(read.stamp, 7u) << "left alone";
  }
}

}  // namespace
