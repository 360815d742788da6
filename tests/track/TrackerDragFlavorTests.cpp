// The bytes a tracker row's drag carries: its clip's id and its place, read back only when whole,
// and its place alone for the palette's own list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "track/TrackerDragFlavor.h"

TEST(TrackerDragFlavor, EncodesTheClipIdThenThePlaceBigEndian) {
  const auto bytes = EncodeTrackerDrag(ObjectID{0x01020304, 0x0A0B0C0D}, 0x00010203);
  const std::vector<UInt8> expected{1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D, 0, 1, 2, 3};
  EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.end()), expected);
  ObjectID clip;
  SInt32 index = 0;
  ASSERT_TRUE(DecodeTrackerDrag(bytes.data(), bytes.size(), clip, index));
  EXPECT_EQ(clip, (ObjectID{0x01020304, 0x0A0B0C0D}));
  EXPECT_EQ(index, 0x00010203);
}

TEST(TrackerDragFlavor, RefusesDataThatIsNotAWholeDragAndLeavesTheOutputs) {
  const auto good = EncodeTrackerDrag(ObjectID{7, 9}, 2);
  struct Case {
    const char* what;
    std::vector<UInt8> data;
  };
  std::vector<UInt8> place0(good.begin(), good.end()), negative(place0), longer(place0),
      badID(place0);
  place0[8] = place0[9] = place0[10] = place0[11] = 0;
  negative[8] = 0x80;
  longer.push_back(0);
  for (size_t i = 0; i < 4; ++i) badID[i] = 0xFF;  // the id's stamp 0xFFFFFFFF: no id
  const Case cases[] = {
      {"empty", {}},
      {"the clip id alone", std::vector<UInt8>(good.begin(), good.begin() + 8)},
      {"a byte short", std::vector<UInt8>(good.begin(), good.end() - 1)},
      {"a byte more", longer},
      {"place 0", place0},
      {"place above 0x7FFFFFFF", negative},
      {"no valid clip id", badID},
  };
  for (const Case& c : cases) {
    ObjectID clip{5, 6};
    SInt32 index = -4;
    EXPECT_FALSE(DecodeTrackerDrag(c.data.data(), c.data.size(), clip, index)) << c.what;
    EXPECT_EQ(clip, (ObjectID{5, 6})) << c.what;
    EXPECT_EQ(index, -4) << c.what;
  }
  ObjectID clip;
  SInt32 index = 0;
  EXPECT_FALSE(DecodeTrackerDrag(nullptr, kTrackerDragSize, clip, index));
}

// The palette's own flavour: the place alone, 4 bytes; empty data is nothing to do, any other
// size a failed check that says what it got.
TEST(TrackerDragFlavor, TheRowFlavourIsThePlaceInFourBytesAndOtherSizesFailTheCheck) {
  const auto bytes = EncodeTrackerRowDrag(0x01020304);
  EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.end()), (std::vector<UInt8>{1, 2, 3, 4}));
  struct Case {
    std::vector<UInt8> data;
    SInt32 place;
  } places[] = {{{0, 0, 0, 3}, 3}, {{0, 0, 1, 0}, 256}, {{}, 0}};
  for (const Case& c : places)
    EXPECT_EQ(DecodeTrackerRowDrag(c.data.data(), c.data.size()), c.place) << c.place;
  for (size_t size : {1u, 3u, 5u, 12u}) {
    const std::vector<UInt8> data(size, 1);
    try {
      DecodeTrackerRowDrag(data.data(), data.size());
      ADD_FAILURE() << size << " bytes taken";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kAssertFailedError);
      EXPECT_EQ(std::string(e.what()),
                "tracker row drag: " + std::to_string(size) + " bytes of data, 4 expected");
    }
  }
}
