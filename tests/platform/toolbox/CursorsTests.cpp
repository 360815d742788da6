// Cursors by resource id: the 'CURS' reader's checks, and what SetCursorID shows for a resource,
// for 0 and for an id the file lacks, and while the cursor is held.
#include "platform/toolbox/Cursors.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/toolbox/Resources.h"
#include "tests/platform/toolbox/ResourceForkWriter.h"

namespace {

// A cursor whose rows say their number (picture) and its complement (mask), hot spot (v, h).
std::vector<uint8_t> CursorBytes(int hotV, int hotH) {
  std::vector<uint8_t> bytes;
  auto put32 = [&](uint32_t w) {
    // High byte first, as the resource stores its words.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(w >> shift));
  };
  // Different words in each row show up swapped or shifted rows: picture row 3 is 0x80000003, mask
  // row 5 is 0xFFFFFFFA. Two planes of 128 bytes and the 4-byte hot spot make 260.
  for (uint32_t row = 0; row < 32; ++row) put32(0x80000000u | row);
  for (uint32_t row = 0; row < 32; ++row) put32(~row);
  // The vertical coordinate comes first. A negative one is written as two's complement, -1 as FF
  // FF, so the reader has to take the field as signed.
  bytes.push_back(uint8_t(hotV >> 8));
  bytes.push_back(uint8_t(hotV));
  bytes.push_back(uint8_t(hotH >> 8));
  bytes.push_back(uint8_t(hotH));
  return bytes;
}

// Stands in for the screen and keeps the calls in order, resource images apart from standard
// cursors, so tests can check which kind was shown and how often.
struct Recorder : CursorBackend {
  std::vector<SInt16> images, standards;
  CursorImage last{};
  void ShowImage(SInt16 id, const CursorImage& image) override {
    images.push_back(id);
    last = image;
  }
  void ShowStandard(SInt16 id) override { standards.push_back(id); }
  void ShowVisible(bool visible) override { visibility.push_back(visible); }
  std::vector<bool> visibility;
};

class CursorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache outlives a test, so it is emptied on both sides; an image kept under id 137 could
    // otherwise answer in place of this fork's.
    FlushCursorCache();
    SetCursorBackend(&mShown);
    // Id 137 is well formed, while 140 is one byte short of the 260 needed and so stands for a
    // damaged resource.
    const std::vector<uint8_t> fork = BuildFork(
        {{'CURS', 137, CursorBytes(30, 1), ""}, {'CURS', 140, std::vector<uint8_t>(259, 0), ""}});
    // Kept in the fixture so that the bytes last until TearDown has closed the file.
    mFork = fork;
    mFile = OpenResFileFromMemory(mFork.data(), mFork.size());
    ASSERT_NE(mFile, kResFileNotOpened);
  }
  void TearDown() override {
    CloseResFile(mFile);
    // The recorder dies with the fixture, so the backend must let go of it here. The hold is
    // process-wide too, and left on it would make the next test's SetCursorID calls do nothing.
    SetCursorBackend(nullptr);
    SetCursorHeld(false);
    FlushCursorCache();
  }
  Recorder mShown;
  std::vector<uint8_t> mFork;
  SInt16 mFile = kResFileNotOpened;
};

TEST(CursorImageReader, ReadsRowsAndHotSpotAndNamesWhatIsWrong) {
  CursorImage image{};
  std::string error;
  const std::vector<uint8_t> good = CursorBytes(30, 1);
  ASSERT_TRUE(ReadCursorImage(good.data(), good.size(), image, &error)) << error;
  EXPECT_EQ(image.picture[0], 0x80000000u);
  EXPECT_EQ(image.picture[31], 0x8000001Fu);
  EXPECT_EQ(image.mask[5], ~5u);
  EXPECT_EQ(image.hotSpot.v, 30);
  EXPECT_EQ(image.hotSpot.h, 1);

  // The size must match exactly, one byte over being refused like one under. An empty vector may
  // hand over a null pointer, so the size has to be checked before any byte is read.
  const struct {
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {std::vector<uint8_t>(good.begin(), good.end() - 1), "cursor: 259 bytes, 260 needed"},
      {std::vector<uint8_t>(261, 0), "cursor: 261 bytes, 260 needed"},
      {{}, "cursor: 0 bytes, 260 needed"},
      {CursorBytes(32, 0), "cursor: hot spot v 32, 0 to 31 allowed"},
      {CursorBytes(-1, 0), "cursor: hot spot v -1, 0 to 31 allowed"},
      {CursorBytes(0, 40), "cursor: hot spot h 40, 0 to 31 allowed"},
  };
  for (const auto& c : cases) {
    CursorImage untouched{};
    untouched.hotSpot = Point{7, 7};
    // Emptied for each case so that an earlier message can't pass for this one.
    error.clear();
    EXPECT_FALSE(ReadCursorImage(c.bytes.data(), c.bytes.size(), untouched, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(untouched.hotSpot.v, 7) << c.error;  // left as it was
  }
}

TEST_F(CursorsTest, AResourceIsShownAsItsImage) {
  SetCursorID(137);
  ASSERT_EQ(mShown.images, std::vector<SInt16>{137});
  EXPECT_TRUE(mShown.standards.empty());
  EXPECT_EQ(mShown.last.hotSpot.v, 30);
  EXPECT_EQ(mShown.last.picture[3], 0x80000003u);
  EXPECT_EQ(GetCursorID(), 137);
  EXPECT_TRUE(IsCursorFromResource());
}

TEST_F(CursorsTest, ZeroAMissingOrDamagedResourceIsTheArrow) {
  for (SInt16 id : {SInt16(0), SInt16(9999), SInt16(140)}) {
    // Cleared so that each id must cause exactly one arrow of its own.
    mShown.standards.clear();
    SetCursorID(id);
    EXPECT_EQ(mShown.standards, std::vector<SInt16>{kArrowCursorID}) << id;
    EXPECT_EQ(GetCursorID(), id) << id;  // what was asked, though the arrow shows
    EXPECT_FALSE(IsCursorFromResource()) << id;
  }
  EXPECT_TRUE(mShown.images.empty());
}

TEST_F(CursorsTest, TheToolboxIdsWithoutAResourceAreTheSystemsCursors) {
  // The fork has no 'CURS' under either id, yet these don't fall back to the arrow as 9999 does.
  SetCursorID(kWatchCursorID);
  SetCursorID(kCrossCursorID);
  EXPECT_EQ(mShown.standards, (std::vector<SInt16>{kWatchCursorID, kCrossCursorID}));
  EXPECT_EQ(GetCursorID(), kCrossCursorID);
}

TEST_F(CursorsTest, WhileHeldNothingChanges) {
  SetCursorID(137);
  SetCursorHeld(true);
  SetCursorID(0);
  SetCursorID(9999);
  EXPECT_EQ(GetCursorID(), 137);
  EXPECT_TRUE(mShown.standards.empty());
  SetCursorHeld(false);
  SetCursorID(0);
  // One arrow only: the requests made while held were dropped, not saved up for the release.
  EXPECT_EQ(mShown.standards, std::vector<SInt16>{kArrowCursorID});
}

// Hiding nests: the cursor comes back with the last ShowCursor, and a ShowCursor too many does
// nothing. The screen hears of each change once.
TEST_F(CursorsTest, HideAndShowNestAndReachTheScreenOnceEachWay) {
  EXPECT_TRUE(IsCursorVisible());
  // Seven calls give four reports, at the first hide, the second show, the later hide and the last
  // show. The surplus show isn't banked, or the single HideCursor after it would leave the cursor
  // visible.
  HideCursor();
  HideCursor();
  EXPECT_FALSE(IsCursorVisible());
  ShowCursor();
  EXPECT_FALSE(IsCursorVisible());
  ShowCursor();
  EXPECT_TRUE(IsCursorVisible());
  ShowCursor();
  EXPECT_TRUE(IsCursorVisible());
  HideCursor();
  EXPECT_FALSE(IsCursorVisible());
  ShowCursor();
  EXPECT_EQ(mShown.visibility, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
