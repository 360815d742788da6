// Duplicate Channel(s) between two films: the channel each menu pair moves, the common rectangle,
// the progress, the alert of a range that does not fit, and the undo step of the destination.
#include <gtest/gtest.h>

#include "base/undo/UndoCommander.h"
#include "imageops/frameops/ChannelCopies.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

struct UndoDocument : LCommander, CUndoCommander {
  UndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

TEST_F(ImageOpsTest, DuplicateChannelsByMenuItems) {
  const struct {
    const char* name;
    SInt16 sourceItem, destinationItem;
    std::vector<UInt8> expected;  // the destination pixel, bytes B, G, R, A
  } cases[] = {
      // Alpha (logical 0) into Red (logical 1).
      {"alpha to red", 5, 2, {9, 9, 40, 9}},
      {"blue to alpha", 4, 5, {9, 9, 9, 10}},
      // One channel into red, green and blue; alpha stays.
      {"green to RGB", 3, 1, {20, 20, 20, 9}},
  };
  for (const auto& c : cases) {
    auto from = NewClip(2, 1, 1), to = NewClip(2, 1, 1);
    for (SInt32 f = 1; f <= 2; ++f) {
      SetBytes(from->GetFrame(f), {10, 20, 30, 40});
      SetBytes(to->GetFrame(f), {9, 9, 9, 9});
    }
    RecordingCanvas source(from.get(), &mProgress), destination(to.get(), &mProgress);
    EXPECT_EQ(
        DuplicateChannelsCommand(source, destination, c.sourceItem, c.destinationItem, 1, 1, 1), 0);
    for (SInt32 f = 1; f <= 2; ++f) EXPECT_EQ(Bytes(to->GetFrame(f)), c.expected) << c.name;
  }
}

TEST_F(ImageOpsTest, DuplicateRgbCopiesTheCommonRectangle) {
  auto from = NewClip(1, 2, 1), to = NewClip(1, 3, 2);
  SetBytes(from->GetFrame(1), {1, 2, 3, 255, 4, 5, 6, 255});
  SetBytes(to->GetFrame(1), std::vector<UInt8>(24, 9));
  RecordingCanvas source(from.get(), &mProgress), destination(to.get(), &mProgress);
  DuplicateChannelsCommand(source, destination, 1, 1, 1, 1, 0);
  const std::vector<UInt8> d = Bytes(to->GetFrame(1));
  EXPECT_EQ(std::vector<UInt8>(d.begin(), d.begin() + 3), (std::vector<UInt8>{1, 2, 3}));
  EXPECT_EQ(std::vector<UInt8>(d.begin() + 4, d.begin() + 7), (std::vector<UInt8>{4, 5, 6}));
  EXPECT_EQ(std::vector<UInt8>(d.begin() + 8, d.end()), std::vector<UInt8>(16, 9));
}

TEST_F(ImageOpsTest, DuplicateWalksBothFilmsInStep) {
  auto from = NewClip(6, 1, 1), to = NewClip(8, 1, 1);
  for (SInt32 f = 1; f <= 6; ++f) SetBytes(from->GetFrame(f), {UInt8(f), 0, 0, 0});
  for (SInt32 f = 1; f <= 8; ++f) SetBytes(to->GetFrame(f), {0, 0, 0, 0});
  RecordingCanvas source(from.get(), &mProgress), destination(to.get(), &mProgress);
  destination.current = 8;
  UndoDocument doc;
  LCommander::SwitchTarget(&doc);
  // Source frames 2 to 5 into destination frames 4 to 7, blue into blue.
  DuplicateChannelsCommand(source, destination, 4, 4, 2, 4, 3);
  LCommander::SwitchTarget(nullptr);
  for (SInt32 f = 1; f <= 8; ++f)
    EXPECT_EQ(Bytes(to->GetFrame(f))[0], f >= 4 && f <= 7 ? f - 2 : 0) << f;
  EXPECT_TRUE(mProgress.shown);  // four frames
  EXPECT_EQ(destination.current, 8);
  doc.attachment->GetStack().Undo();
  for (SInt32 f = 1; f <= 8; ++f) EXPECT_EQ(Bytes(to->GetFrame(f))[0], 0) << f;

  mProgress = RecordingProgress();
  DuplicateChannelsCommand(source, destination, 4, 4, 1, 1, 2);
  EXPECT_FALSE(mProgress.shown);  // three frames

  // A source range that does not fit: the alert, nothing copied.
  mBoxes.shown.clear();
  EXPECT_EQ(DuplicateChannelsCommand(source, destination, 4, 4, 1, 1, -1), 0);
  ASSERT_EQ(mBoxes.shown.size(), 1u);
  EXPECT_EQ(mBoxes.shown[0],
            "The selection range in the source clip does not exist in the destination clip.");
  RecordingCanvas none(nullptr, &mProgress);
  EXPECT_EQ(ThrownCode([&] { CopyTwoFilmRGBToRGBIterator iter(nullptr, &none, 1, 1, 0); }),
            SInt32(kNilPointerError));
}

}  // namespace
