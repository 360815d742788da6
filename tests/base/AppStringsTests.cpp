/*
 * Checks the table that joins string lists 128 to 132 into one run of message numbers starting at
 * 0. The tests build small resource forks in memory, open them and compare what the lookup
 * functions return. Loading can be explicit or happen at the first lookup, and a load that fails
 * must leave an empty table. The table and the allocation limit are global, so the fixture resets
 * both after a test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "base/AppStrings.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/base/TestMessages.h"

namespace {

// A test's fork is a local variable, already gone when TearDown runs, so freeing the table has to
// work without the open file.
class AppStringsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeAppStrings();
    SetMemoryFailureLimitForTesting(-1);
  }
};

// The cases sit on the borders between lists, where an error in one list's size would shift all
// later numbers. The default lists hold 181, 182, 183, 186 and 369 items, 1101 together; number
// 363 is 181 + 182 and so the first item of list 130.
TEST_F(AppStringsTest, NumbersRunAcrossTheFiveListsInOrder) {
  ResourceForkBuilder fork;
  AddMessageLists(fork);
  StOpenFork open(fork.Build());
  ASSERT_NE(open.RefNum(), kResFileNotOpened);
  LoadAppStrings();
  EXPECT_EQ(GetAppStringCount(), 1101);
  struct Case {
    SInt32 number;
    const char* text;
  } cases[] = {
      {0, "msg 0"},        // list 128 item 1
      {180, "msg 180"},    // list 128 item 181
      {181, "msg 181"},    // list 129 item 1
      {363, "msg 363"},    // list 130 item 1
      {546, "msg 546"},    // list 131 item 1
      {732, "msg 732"},    // list 132 item 1
      {1100, "msg 1100"},  // list 132 item 369
  };
  for (const Case& c : cases) EXPECT_EQ(PStr(GetAppString(c.number)), c.text) << c.number;
}

TEST_F(AppStringsTest, NumbersOutOfRangeGiveBadStringId) {
  ResourceForkBuilder fork;
  AddMessageLists(fork);
  StOpenFork open(fork.Build());
  // 1101 is the first number past the end, and the extremes catch arithmetic on the number that
  // would wrap into range.
  for (SInt32 number : {1101, 1102, -1, INT32_MIN, INT32_MAX}) {
    ConstStringPtr s = GetAppString(number);
    EXPECT_EQ(s[0], 13) << number;
    EXPECT_EQ(PStr(s), "bad string id") << number;
  }
}

// Empty strings take a number and an empty list takes none. List 128 fills 0 to 2, 129 adds
// nothing, 130 gives 3, 131 gives 4 and 5, and 132 gives 6.
TEST_F(AppStringsTest, EmptyItemKeepsItsNumber) {
  ResourceForkBuilder fork;
  fork.Add('STR#', 128, StringListBytes({"a", "", "c"}));
  fork.Add('STR#', 129, StringListBytes({}));
  fork.Add('STR#', 130, StringListBytes({"d"}));
  fork.Add('STR#', 131, StringListBytes({"", ""}));
  fork.Add('STR#', 132, StringListBytes({"e"}));
  StOpenFork open(fork.Build());
  LoadAppStrings();
  ASSERT_EQ(GetAppStringCount(), 7);
  const char* expected[] = {"a", "", "c", "d", "", "", "e"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(PStr(GetAppString(i)), expected[i]) << i;
  EXPECT_EQ(PStr(GetAppString(7)), "bad string id");
}

TEST_F(AppStringsTest, LookupBuildsLazilyAndASecondLoadChangesNothing) {
  ResourceForkBuilder fork;
  AddMessageLists(fork);
  StOpenFork open(fork.Build());
  // Asking for the count does not build the table; the lookup below does.
  EXPECT_EQ(GetAppStringCount(), 0);
  ConstStringPtr first = GetAppString(5);
  EXPECT_EQ(PStr(first), "msg 5");
  LoadAppStrings();
  // Compares pointers, not text: a second load must not move the strings, because callers may
  // still hold pointers from earlier lookups.
  EXPECT_EQ(GetAppString(5), first);
  EXPECT_EQ(GetAppStringCount(), 1101);
}

TEST_F(AppStringsTest, CopyTakesLengthByteAndTextOnly) {
  ResourceForkBuilder fork;
  AddMessageLists(fork, {{3, "three"}});
  StOpenFork open(fork.Build());
  Str255 buffer;
  std::memset(buffer, 0xAA, sizeof buffer);
  GetAppStringCopy(3, buffer);
  EXPECT_EQ(PStr(buffer), "three");
  // "three" fills bytes 0 to 5, so byte 6 must still hold the 0xAA put there beforehand; copying a
  // whole Str255 would overwrite it.
  EXPECT_EQ(buffer[6], 0xAA);
  GetAppStringCopy(5000, buffer);
  EXPECT_EQ(PStr(buffer), "bad string id");
}

// Each case damages one list; the build must fail with its code and leave no table behind.
struct BuildFailure {
  const char* name;
  // Id of the list to damage or leave out; the other four get two sound strings.
  ResID list;
  std::vector<uint8_t> bytes;  // empty vector with missing = true: the list is left out
  bool missing;
  ExceptionCode code;
};

class AppStringsFailureTest : public AppStringsTest,
                              public ::testing::WithParamInterface<BuildFailure> {};

TEST_P(AppStringsFailureTest, FailsWithItsCode) {
  const BuildFailure& c = GetParam();
  ResourceForkBuilder fork;
  for (ResID id = 128; id <= 132; ++id) {
    if (id == c.list) {
      if (!c.missing) fork.Add('STR#', id, c.bytes);
    } else {
      fork.Add('STR#', id, StringListBytes({"x", "y"}));
    }
  }
  StOpenFork open(fork.Build());
  try {
    LoadAppStrings();
    // FAIL returns from the test and does not throw, so the handler below cannot mistake it for
    // the expected failure.
    FAIL() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), c.code);
  }
  // Reading the count does not start a build, so 0 shows that nothing of the failed one was kept.
  EXPECT_EQ(GetAppStringCount(), 0);
}

// Takes ints so that numbers and characters can be mixed in one list.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> v;
  for (int x : values) v.push_back(uint8_t(x));
  return v;
}

// An absent list gives 'nilP' and malformed bytes give -1. The second argument of StringListBytes
// writes a count that differs from the real one; 0xFFFF reads as -1 in a signed 16-bit count. In
// LengthRunsPastData the count is 1 and the string claims 9 characters where 2 follow. A single
// byte, or none, is too short for the two-byte count.
INSTANTIATE_TEST_SUITE_P(
    DamagedLists, AppStringsFailureTest,
    ::testing::Values(
        BuildFailure{"MissingList", 130, {}, true, 'nilP'},
        BuildFailure{"MissingFirstList", 128, {}, true, 'nilP'},
        BuildFailure{"CountAboveStrings", 129, StringListBytes({"a", "b"}, 3), false, -1},
        BuildFailure{"StringsBeyondCount", 131, StringListBytes({"a", "b", "c"}, 2), false, -1},
        BuildFailure{"LengthRunsPastData", 132, Bytes({0, 1, 9, 'a', 'b'}), false, -1},
        BuildFailure{"NegativeCount", 128, StringListBytes({"a"}, 0xFFFF), false, -1},
        BuildFailure{"ShorterThanCount", 130, Bytes({0}), false, -1},
        BuildFailure{"EmptyResource", 130, Bytes({}), false, -1}),
    [](const ::testing::TestParamInfo<BuildFailure>& info) { return info.param.name; });

TEST_F(AppStringsTest, FailedAllocationOfTheBlockIsNilP) {
  // Lists of about 600 bytes each load one by one, but the block for all five does not fit.
  ResourceForkBuilder fork;
  for (ResID id = 128; id <= 132; ++id) {
    fork.Add('STR#', id, StringListBytes(std::vector<std::string>(6, std::string(99, 'x'))));
  }
  StOpenFork open(fork.Build());
  // One list is 2 + 6 * 100 = 602 bytes and stays below the limit, while the strings of all five
  // need 3000.
  SetMemoryFailureLimitForTesting(2000);
  try {
    LoadAppStrings();
    FAIL() << "no failure";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), 'nilP');
  }
  SetMemoryFailureLimitForTesting(-1);
  // The same fork must load once memory is back: 5 lists of 6 strings give 30.
  LoadAppStrings();
  EXPECT_EQ(GetAppStringCount(), 30);
}

}  // namespace
