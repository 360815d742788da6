/*
 * Checks a fixed-capacity text buffer for tab-separated export, the float formatting used with it,
 * and line reading from text files. Appends add to the end and throw when a piece does not fit,
 * and Text and CodeOf let a test see both the error code and what was kept. The file test writes
 * small byte sequences to a temporary directory and compares the successive results of ReadLine.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/PtrString.h"
#include "base/TextFileStream.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

std::string Text(const PtrString& s) { return std::string(s.GetData(), size_t(s.GetLength())); }

// Returns 0 when nothing was thrown. The string is passed by reference so that its contents can be
// examined after the failure.
SInt32 CodeOf(void (*f)(PtrString&), PtrString& s) {
  try {
    f(s);
  } catch (const LException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST(PtrString, HoldsOneByteLessThanItsCapacity) {
  PtrString s(3);
  s.AppendChar('a');
  s.AppendChar('b');
  EXPECT_EQ(CodeOf([](PtrString& p) { p.AppendChar('c'); }, s), -1);
  EXPECT_EQ(Text(s), "ab");
}

// An append of several pieces is not undone when a later piece fails. Capacity 4 leaves room for 3
// bytes, so after "x" and a tab one byte is free; the five digits are one piece and none of them
// goes in.
TEST(PtrString, PiecesAreCheckedOneByOne) {
  PtrString s(4);
  s.AppendChar('x');
  s.AppendChar('y');
  // One free byte before the limit: CR goes in, the LF fails.
  EXPECT_EQ(CodeOf([](PtrString& p) { p.AppendNewline(); }, s), -1);
  EXPECT_EQ(Text(s), "xy\r");
  PtrString t(4);
  t.AppendChar('x');
  EXPECT_EQ(CodeOf([](PtrString& p) { p.AppendTabLong(12345); }, t), -1);
  EXPECT_EQ(Text(t), "x\t");  // the tab went in first
}

// The second argument of AppendTabFloat selects fixed notation (1) or an exponent (0). The third
// counts decimals in the first form and significant digits in the second, so 125 with 3 gives
// 1.25e+2.
TEST(PtrString, ExportFields) {
  PtrString s(32000);
  s.AppendCString("frame");
  s.AppendTabLong(-42);
  s.AppendTabFloat(1.5f, 1, 3);
  s.AppendTabFloat(125.0f, 0, 3);
  s.AppendTabFloat(-0.00125f, 0, 2);
  s.AppendTab();
  s.AppendPStringLine(reinterpret_cast<const unsigned char*>("\x02ok"));
  s.AppendCStringLine("end");
  EXPECT_EQ(Text(s), "frame\t-42\t1.500\t1.25e+2\t-1.2e-3\tok\r\nend\r\n");
}

// Ties go to the even digit: 0.125 gives 0.12 and 2.5 gives 2, unlike RoundToShort. A negative
// value that rounds to zero keeps its sign.
TEST(PtrString, FixedDecimalsOfExactTiesAreTheSameOnEveryBuild) {
  struct Case {
    float x;
    SInt16 digits;
    const char* text;
  } cases[] = {{0.125f, 2, "0.12"}, {2.5f, 0, "2"}, {-0.5f, 0, "-0"}, {1e10f, 1, "10000000000.0"}};
  for (const Case& c : cases) {
    char text[64];
    FloatToDecimalText(c.x, 1, c.digits, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.x;
  }
}

// A result of 0 or more is the line's length, -1 means the end of the file and -2 that the buffer
// filled before a line end. CR and LF each end a line, so a CR LF pair yields an extra empty one.
// After -2 the next call goes on with the rest: ten digits are consumed, then "xy" returns 2.
TEST(TextFileStream, ReadsLinesAsTheCineonTableExpects) {
  TempDir dir;
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<SInt32> counts;
  } cases[] = {
      {{'a', 'b', 13, 10, 'c'}, {2, 0, 1, -1}},
      {{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}, {-2, -1}},
      {{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'x', 'y', 10}, {-2, 2, -1}},
      {{}, {-1}},
      {{10, 10}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    dir.Write("t.txt", c.bytes);
    TextFileStream file(dir.Spec("t.txt"));
    file.OpenDataFork(fsRdPerm);
    char buffer[10];
    std::vector<SInt32> counts;
    for (size_t i = 0; i < c.counts.size(); ++i) counts.push_back(file.ReadLine(buffer, 10));
    EXPECT_EQ(counts, c.counts);
  }
}

}  // namespace
