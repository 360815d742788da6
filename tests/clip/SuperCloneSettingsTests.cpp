/*
 * Checks a settings record of four clone sources: how an asked frame wraps into a clip's range,
 * what edits do to a row's offset, fixed frame and modes, and how locking holds the frame on show.
 * Tests that need a record build their own, Reset it and read its public fields back directly.
 * Refused calls must throw LException, and the message is matched by a piece of its text.
 */
#include "clip/SuperCloneSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/classlib/LException.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

TEST(SuperCloneSettingsTest, AFrameOutsideTheSourceClipWrapsIntoIt) {
  const ClipFrameRange ten{false, 1, 10};
  // The range starts at 1, so 12 gives (12 - 1) mod 10 + 1 = 2, and 0 gives 10. The lowest 32-bit
  // number must give 2 as well; subtracting 1 from it in 32 bits would overflow.
  struct {
    SInt32 asked, shown;
  } cases[] = {{1, 1}, {10, 10}, {12, 2}, {0, 10}, {-10, 10}, {21, 1}, {-2147483647 - 1, 2}};
  for (auto c : cases) EXPECT_EQ(WrapSuperCloneFrame(ten, c.asked), c.shown) << c.asked;
  EXPECT_EQ(WrapSuperCloneFrame(ClipFrameRange{false, 5, 5}, 9), 5);
  EXPECT_EQ(WrapSuperCloneFrame(ClipFrameRange{}, 9), 9) << "no frames: as asked";
}

TEST(SuperCloneSettingsTest, AFirstUseRecordShowsTheCurrentFrameAtNoOffset) {
  SuperCloneSettings s;
  // Old values go in first, so the checks below prove that Reset overwrites a used record and does
  // not merely fill a new one.
  s.overlayOpacity = 80;
  s.master = 2;
  s.sources[1].x = 7;
  s.Reset();
  EXPECT_TRUE(s.initialised);
  EXPECT_EQ(s.overlayOpacity, 25);
  EXPECT_EQ(s.master, 0);
  for (SInt32 i = 0; i < 4; ++i) {
    EXPECT_FALSE(s.sources[size_t(i)].clip.HasClip());
    EXPECT_EQ(s.sources[size_t(i)].fixedFrame, 1);
    EXPECT_EQ(s.sources[size_t(i)].frameMode, kSuperCloneFrameRelativeToSource);
    EXPECT_EQ(s.SourceFrameFor(i, 7), 7);
    EXPECT_EQ(s.sources[size_t(i)].x, 0.0f);
  }
}

// The frame dialog's number in each mode, from frame offset 3 and fixed frame 4 while the target
// shows frame 10.
TEST(SuperCloneSettingsTest, TheFrameDialogsNumberInEachMode) {
  struct {
    // Absolute takes n as the fixed frame and derives the offset, 15 - 10 = 5. Relative to source
    // adds n to both old numbers: 3 - 2 = 1 and 4 - 2 = 2. Relative to master takes n as the
    // offset and derives the fixed frame, 10 + 6 = 16.
    SInt32 n, mode, offset, fixed;
  } cases[] = {
      {15, kSuperCloneFrameAbsolute, 5, 15},
      {0, kSuperCloneFrameRelativeToSource, 3, 4},
      {-2, kSuperCloneFrameRelativeToSource, 1, 2},
      {6, kSuperCloneFrameRelativeToMaster, 6, 16},
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", mode " << c.mode);
    SuperCloneSettings s;
    s.Reset();
    s.sources[2].frameOffset = 3;
    s.sources[2].fixedFrame = 4;
    s.sources[2].frameLocked = true;
    s.ApplyFrameEdit(2, c.n, c.mode, 10);
    EXPECT_EQ(s.sources[2].frameOffset, c.offset);
    EXPECT_EQ(s.sources[2].fixedFrame, c.fixed);
    EXPECT_EQ(s.sources[2].frameMode, c.mode);
    EXPECT_TRUE(s.sources[2].frameLocked) << "the edit leaves the lock";
  }
}

using SuperCloneLockTest = ClipTest;

TEST_F(SuperCloneLockTest, LockingAndUnlockingKeepTheFrameShown) {
  Clip clip("plate", Rect{0, 0, 4, 4}, ClipFrameRange{false, 1, 20}, kPixelFormatBGRA, 1000, 24000,
            1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  SuperCloneSettings s;
  s.Reset();
  s.sources[0].clip.SetClip(&clip);
  s.sources[0].frameOffset = 4;
  s.SetFrameLocked(0, true, 5);
  // Locking at target frame 5 turns the frame on show, 5 + 4 = 9, into the fixed frame; unlocking
  // at 5 turns it back into the offset, 9 - 5 = 4.
  EXPECT_EQ(s.sources[0].fixedFrame, 9);
  EXPECT_EQ(s.sources[0].frameOffset, 0);
  EXPECT_EQ(s.sources[0].frameMode, kSuperCloneFrameAbsolute);
  EXPECT_EQ(s.SourceFrameFor(0, 12), 9) << "locked";
  s.SetFrameLocked(0, false, 5);
  EXPECT_EQ(s.sources[0].frameOffset, 4);
  EXPECT_EQ(s.sources[0].frameMode, kSuperCloneFrameRelativeToSource);
  EXPECT_EQ(s.SourceFrameFor(0, 5), 9);
  // A row that names nothing cannot be unlocked.
  s.SetFrameLocked(1, true, 5);
  try {
    s.SetFrameLocked(1, false, 5);
    ADD_FAILURE() << "unlocked a source without a clip";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    // The message counts rows from one, so index 1 reads as source 2, while the range error for
    // Source(4) uses the index itself.
    EXPECT_NE(std::string(e.what()).find("source 2 names no clip"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(s.sources[1].frameLocked);
}

TEST(SuperCloneSettingsTest, TheOffsetDialogAndTheRowsDoubleClick) {
  SuperCloneSettings s;
  s.Reset();
  s.ApplyOffsetEdit(3, 12, -5, kSuperCloneOffsetAbsolute);
  // The relative edit adds to what the absolute one set: 12 + 3 = 15 and -5 + 2 = -3.
  s.ApplyOffsetEdit(3, 3, 2, kSuperCloneOffsetRelative);
  EXPECT_EQ(s.sources[3].x, 15.0f);
  EXPECT_EQ(s.sources[3].y, -3.0f);
  EXPECT_EQ(s.sources[3].offsetMode, kSuperCloneOffsetRelative);
  // Set away from relative so that ResetOffset is seen to restore the mode too.
  s.sources[3].offsetMode = kSuperCloneOffsetAbsolute;
  s.ResetOffset(3);
  EXPECT_EQ(s.sources[3].x, 0.0f);
  EXPECT_EQ(s.sources[3].y, 0.0f);
  EXPECT_EQ(s.sources[3].offsetMode, kSuperCloneOffsetRelative);
  // Clearing keeps the fixed frames.
  s.sources[1].fixedFrame = 8;
  s.sources[1].frameOffset = 2;
  s.ClearSources();
  EXPECT_EQ(s.sources[1].fixedFrame, 8);
  EXPECT_EQ(s.sources[1].frameOffset, 0);
}

TEST(SuperCloneSettingsTest, ARowOrModeOutOfRangeSaysWhich) {
  SuperCloneSettings s;
  s.Reset();
  struct {
    std::function<void()> call;
    const char* words;
  } cases[] = {
      {[&] { s.Source(4); }, "super clone: source 4, 0 to 3 allowed"},
      {[&] { s.ApplyFrameEdit(0, 1, 3, 1); }, "super clone: frame mode 3, 0 to 2 allowed"},
      {[&] { s.ApplyOffsetEdit(0, 1, 1, -1); }, "super clone: offset mode -1, 0 or 1 allowed"},
  };
  for (auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.words;
    } catch (const LException& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

}  // namespace
