/*
 * Checks length-prefixed strings: appending, comparing, number formatting, and conversion to and
 * from C strings, std::string and streams. The helper P builds such a string from ordinary text,
 * so the tables can stay readable. Many of the checks sit at a limit, either the 255 characters a
 * length byte can count or the size of a given buffer. Most functions cut what does not fit, but
 * some cases fail with an exception, and the tests tell the two apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/PStrings.h"
#include "platform/classlib/LStream.h"

namespace {

// A length-prefixed copy of a C string, for the tables below.
struct P {
  // Longer input is cut at 255, the most that the length byte text[0] can hold.
  explicit P(const std::string& s) { StdStringToPStr(s, text, 255); }
  explicit P(size_t repeat, char c) { StdStringToPStr(std::string(repeat, c), text, 255); }
  std::string Str() const { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }
  Str255 text;
};

// The functions disagree on argument order, so the lambdas swap it to give all rows one signature.
// 200 + 100 is cut to 255, but PStrAppendChars takes at most 254 from its source even when the
// target is empty.
TEST(PStrings, AppendsKeepTheirLimits) {
  struct Case {
    const char* what;
    size_t have;
    size_t add;
    void (*append)(StringPtr dst, ConstStr255Param src);
    size_t length;
  } cases[] = {
      {"concat cuts at 255", 200, 100, PStrConcat, 255},
      {"append cuts at 255", 250, 10, [](StringPtr d, ConstStr255Param s) { PStrAppend(s, d); },
       255},
      {"chars take at most 254", 0, 255, PStrAppendChars, 254},
      {"chars cut at 255", 100, 200, PStrAppendChars, 255},
      {"copy to keeps all 255", 0, 255, [](StringPtr d, ConstStr255Param s) { PStrCopyTo(s, d); },
       255},
  };
  for (const Case& c : cases) {
    P dst(c.have, 'a'), src(c.add, 'b');
    c.append(dst.text, src.text);
    EXPECT_EQ(dst.text[0], c.length) << c.what;
    // The last counted character must come from the source; a length raised without copying would
    // not pass.
    EXPECT_EQ(dst.text[dst.text[0]], 'b') << c.what;
  }
}

// Appending to a string that is already full throws, whereas 250 + 10 in the table above is
// silently cut.
TEST(PStrings, AppendOnAFullStringFailsWithNilP) {
  P dst(255, 'a'), src("x");
  try {
    PStrAppend(src.text, dst.text);
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), SInt32('nilP'));
  }
}

TEST(PStrings, CStringAppendsReportAndTerminate) {
  P dst("ab");
  // The result is the number of characters actually added, so the full string below reports 1 of
  // 3.
  EXPECT_EQ(PStrAppendCStr(dst.text, "cde"), 3);
  EXPECT_EQ(PStrAppendCStr(dst.text, ""), 0);
  EXPECT_EQ(dst.Str(), "abcde");
  P full(254, 'a');
  EXPECT_EQ(PStrAppendCStr(full.text, "xyz"), 1);

  char c[8] = "ab";
  // The limit is the whole buffer, terminator included: 8 bytes hold "ab", five more characters
  // and the zero.
  CStrAppendPStr(c, P("cdefghij").text, sizeof c);
  EXPECT_STREQ(c, "abcdefg");  // cut to the buffer, terminated
}

// The first differing byte decides before length does, so "b" is above "abc". As a signed char
// 0xE9 would be negative and sort below 'z'.
TEST(PStrings, CompareIsUnsignedThenShorterFirst) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"abc", "abcd", -1}, {"b", "abc", 1}, {"abc", "abc", 0},
      {"", "", 0},         {"", "a", -1},   {"\xE9", "z", 1},  // 0xE9 is above 'z' as unsigned
  };
  for (const Case& c : cases)
    EXPECT_EQ(PStrCompare(P(c.a).text, P(c.b).text), c.expected) << c.a << " " << c.b;
}

// Zeros go in front of the finished text, sign included, so -5 at width 4 becomes "00-5". The
// width is a minimum: 12345 is not cut to 4.
TEST(PStrings, NumberPadded) {
  struct Case {
    SInt32 number;
    SInt32 width;
    const char* text;
  } cases[] = {{7, 4, "0007"}, {12345, 4, "12345"}, {-5, 4, "00-5"}, {0, 0, "0"}, {3, 1, "3"}};
  for (const Case& c : cases) {
    Str255 text;
    PStrNumberPadded(text, c.number, c.width);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), c.text);
  }
}

TEST(PStrings, StdStringConversions) {
  Str255 p;
  StdStringToPStr("abcdef", p, 3);
  EXPECT_EQ(PStrToStdString(p), "abc");
  // Without a limit argument the cut is at 255.
  StdStringToPStr(std::string(300, 'x'), p);
  EXPECT_EQ(p[0], 255);
  std::string s = "old";
  // The temporary P lives until the end of the full expression, so its text is valid throughout
  // the call.
  AssignPStrToStdString(s, P("new").text);
  EXPECT_EQ(s, "new");
  char c[4];
  StdStringToCStr("abcdef", c, sizeof c);
  EXPECT_STREQ(c, "abc");
  EXPECT_THROW(PStrToStdString(nullptr), LException);
  PStrBuffer buffer(std::string(400, 'q'));
  EXPECT_EQ(buffer.Get()[0], 255);
}

// The stream form is a 32-bit count followed by the characters without a terminator: 4 + 5 = 9
// bytes.
TEST(PStrings, StdStringInAStreamIsCountedAndBounded) {
  LHandleStream s;
  WriteStdString(s, "hello");
  EXPECT_EQ(s.GetLength(), 9);
  s.SetMarker(0);
  EXPECT_EQ(s.ReadUInt32(), 5u);
  s.SetMarker(0);
  std::string back;
  ReadStdString(s, back);
  EXPECT_EQ(back, "hello");

  // A count beyond the bytes left fails with -1 and leaves the string as it was.
  LHandleStream bad;
  // Claims one byte more than follows.
  bad.WriteUInt32(6);
  bad.WriteBlock("hello", 5);
  bad.SetMarker(0);
  std::string kept = "kept";
  try {
    ReadStdString(bad, kept);
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
  }
  EXPECT_EQ(kept, "kept");
}

}  // namespace
