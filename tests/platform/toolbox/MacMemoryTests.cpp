#include "platform/toolbox/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/toolbox/MemoryInternal.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  void TearDown() override { SetMemoryFailureLimitForTesting(-1); }
};

TEST_F(MemoryTest, NewHandleGivesSizedBlocks) {
  Handle h = NewHandle(10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_NE(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 10);
  DisposeHandle(h);

  Handle empty = NewHandle(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(*empty, nullptr) << "an empty handle still has a master pointer";
  EXPECT_EQ(GetHandleSize(empty), 0);
  DisposeHandle(empty);

  Handle clear = NewHandleClear(86);
  ASSERT_NE(clear, nullptr);
  for (int i = 0; i < 86; ++i) ASSERT_EQ((*clear)[i], 0) << i;
  DisposeHandle(clear);
}

TEST_F(MemoryTest, SetHandleSizeKeepsLeadingBytes) {
  Handle h = NewHandle(4);
  std::memcpy(*h, "abcd", 4);
  SetHandleSize(h, 100000);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 100000);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  (*h)[99999] = 'z';  // the whole new size is usable
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  SetHandleSize(h, 0);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 0);
  DisposeHandle(h);
}

TEST_F(MemoryTest, NegativeSizesAreParameterErrors) {
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);
  EXPECT_EQ(NewHandleClear(-5), nullptr);
  EXPECT_EQ(MemError(), paramErr);
  EXPECT_EQ(NewPtr(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);

  Handle h = NewHandle(8);
  SetHandleSize(h, -1);
  EXPECT_EQ(MemError(), paramErr);
  EXPECT_EQ(GetHandleSize(h), 8);
  DisposeHandle(h);

  Handle out = reinterpret_cast<Handle>(&out);
  EXPECT_EQ(PtrToHand("x", &out, -1), paramErr);
  EXPECT_EQ(out, nullptr);
}

TEST_F(MemoryTest, NullHandlesReportNilHandleErr) {
  EXPECT_EQ(GetHandleSize(nullptr), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
  SetHandleSize(nullptr, 4);
  EXPECT_EQ(MemError(), nilHandleErr);
  HLock(nullptr);
  EXPECT_EQ(MemError(), nilHandleErr);
  Handle none = nullptr;
  EXPECT_EQ(HandToHand(&none), nilHandleErr);
}

TEST_F(MemoryTest, AllocationFailuresLeaveOldBlocksIntact) {
  Handle h = NewHandle(16);
  std::memcpy(*h, "0123456789abcdef", 16);
  SetMemoryFailureLimitForTesting(64);

  EXPECT_EQ(NewHandle(65), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(NewPtrClear(65), nullptr);
  EXPECT_EQ(MemError(), memFullErr);

  SetHandleSize(h, 65);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 16);
  EXPECT_EQ(std::memcmp(*h, "0123456789abcdef", 16), 0);

  SetHandleSize(h, 64);  // at the limit still works
  EXPECT_EQ(MemError(), noErr);
  Handle copy = h;
  SetMemoryFailureLimitForTesting(10);
  EXPECT_EQ(HandToHand(&copy), memFullErr);
  EXPECT_EQ(copy, h) << "a failed copy keeps the original";

  Handle made = nullptr;
  EXPECT_EQ(PtrToHand("0123456789abcdef", &made, 16), memFullErr);
  EXPECT_EQ(made, nullptr);
  SetMemoryFailureLimitForTesting(-1);
  EXPECT_NE(made = NewHandle(65), nullptr);
  DisposeHandle(made);
  DisposeHandle(h);
}

TEST_F(MemoryTest, StateBitsLockAndResource) {
  Handle h = NewHandle(8);
  EXPECT_EQ(HGetState(h), 0);
  HLock(h);
  EXPECT_EQ(UInt8(HGetState(h)), 0x80);
  SInt8 saved = HGetState(h);
  HUnlock(h);
  EXPECT_EQ(HGetState(h), 0);
  HSetState(h, saved);
  EXPECT_EQ(UInt8(HGetState(h)), 0x80);

  SetHandleResourceBit(h, true);
  EXPECT_EQ(UInt8(HGetState(h)), 0xA0);
  HUnlock(h);
  EXPECT_EQ(HGetState(h), 0x20) << "unlocking leaves the resource bit";
  SetHandleResourceBit(h, false);
  EXPECT_EQ(HGetState(h), 0);
  DisposeHandle(h);
}

TEST_F(MemoryTest, LockedHandleMayShrinkButNotGrow) {
  Handle h = NewHandle(32);
  HLock(h);
  Ptr before = *h;
  SetHandleSize(h, 64);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(*h, before);
  EXPECT_EQ(GetHandleSize(h), 32);
  SetHandleSize(h, 16);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 16);
  DisposeHandle(h);
}

TEST_F(MemoryTest, CopiesAreIndependent) {
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand("hello", &h, 5), noErr);
  Handle copy = h;
  ASSERT_EQ(HandToHand(&copy), noErr);
  ASSERT_NE(copy, h);
  EXPECT_EQ(GetHandleSize(copy), 5);
  (*h)[0] = 'J';
  EXPECT_EQ(std::memcmp(*copy, "hello", 5), 0);
  DisposeHandle(h);
  DisposeHandle(copy);
}

TEST_F(MemoryTest, PointersKnowTheirSize) {
  Ptr p = NewPtr(40);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPtrSize(p), 40);
  Ptr z = NewPtrClear(7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(z[i], 0);
  EXPECT_EQ(GetPtrSize(z), 7);
  Ptr empty = NewPtr(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GetPtrSize(empty), 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(double), 0u);
  DisposePtr(p);
  DisposePtr(z);
  DisposePtr(empty);
}

TEST_F(MemoryTest, BlockMoveHandlesOverlapBothWays) {
  char forward[] = "abcdefgh";
  BlockMove(forward, forward + 2, 5);
  EXPECT_STREQ(forward, "ababcdeh");
  char backward[] = "abcdefgh";
  BlockMoveData(backward + 2, backward, 5);
  EXPECT_STREQ(backward, "cdefgfgh");
  BlockMove(nullptr, nullptr, 0);
}

}  // namespace
