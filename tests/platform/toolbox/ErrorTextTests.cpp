/*
 * Checks the formatter that builds error messages by putting its arguments into {} placeholders.
 * The type of an argument decides how it reads: numbers get separators, while TagText and HexText
 * mark a value to be shown as a code. The result is a text of limited length, which CopyTo can
 * turn into a still shorter length-prefixed string.
 */
#include "platform/toolbox/ErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string Text(const ErrorText& t) { return t.c_str(); }

TEST(ErrorText, NumbersTakeAThousandsSeparator) {
  struct Case {
    // The smallest long long has no positive counterpart, so a formatter that simply negated it
    // would overflow.
    long long value;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {999, "999"},
               {1000, "1,000"},
               {-1200, "-1,200"},
               {2000000, "2,000,000"},
               {-999999, "-999,999"},
               {std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808"}};
  for (const Case& c : cases) EXPECT_EQ(Text(ErrorText("{}", c.value)), c.text) << c.value;
  EXPECT_EQ(Text(ErrorText("{}", 0xFFFFFFFFu)), "4,294,967,295");
  EXPECT_EQ(Text(ErrorText("{}", UInt8(200))), "200") << "a byte is a number, not a character";
  EXPECT_EQ(Text(ErrorText("{}", SInt16(-32768))), "-32,768");
}

TEST(ErrorText, RealsKeepSixDecimalsAtMost) {
  // Zero loses its sign, and trailing zeros are dropped. 2147483 keeps its seven digits, where six
  // significant ones would have turned it into an exponent; 0.00001 is too small for six decimals
  // and does take one.
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0.0, "0"},
               {-0.0, "0"},
               {0.5, "0.5"},
               {-2.25, "-2.25"},
               {2147483.0, "2,147,483"},
               {1234.5678, "1,234.5678"},
               {0.0005, "0.0005"},
               {1.0 / 3, "0.333333"},
               {0.00001, "1e-05"},
               {1e20, "1e+20"},
               {std::nan(""), "NaN"},
               {HUGE_VAL, "infinity"},
               {-HUGE_VAL, "-infinity"}};
  for (const Case& c : cases) EXPECT_EQ(Text(ErrorText("{}", c.value)), c.text) << c.value;
  // Widened to double, 0.1f is about 0.1000000015, and six decimals hide the difference.
  EXPECT_EQ(Text(ErrorText("{}", 0.1f)), "0.1") << "a float reads as it was written";
}

TEST(ErrorText, CodesTextAndPlaceholders) {
  EXPECT_EQ(Text(ErrorText("stream: tag {} where {} belongs", TagText('ohbX'), TagText('ohbg'))),
            "stream: tag 'ohbX' where 'ohbg' belongs");
  // Bytes that aren't printable make the tag fall back to eight hex digits.
  EXPECT_EQ(Text(ErrorText("{}", TagText(0x00010203))), "0x00010203");
  EXPECT_EQ(Text(ErrorText("picture: opcode {}", HexText(0x12))), "picture: opcode 0x0012");
  EXPECT_EQ(Text(ErrorText("{} in {}", "name", std::string("file"))), "name in file");
  EXPECT_EQ(Text(ErrorText("{}", true)), "true");
  // A placeholder without an argument stays in the text, and an argument without a placeholder is
  // ignored, so a mismatch loses no part of the message itself.
  EXPECT_EQ(Text(ErrorText("no arguments {}")), "no arguments {}");
  EXPECT_EQ(Text(ErrorText("{} and {}", 1)), "1 and {}");
  EXPECT_EQ(Text(ErrorText("plain", 1)), "plain");
  EXPECT_TRUE(ErrorText().empty());
}

// The text holds 1,023 characters; its length-prefixed copy the first 255 of them.
TEST(ErrorText, CutAtItsLengthAndItsPascalCopyAtAPascalStringsLength) {
  std::string longText(1200, 'x');
  // The 1,200 characters fill the text on their own, so the cut falls inside the first argument
  // and nothing of the number remains.
  ErrorText t("{}: {}", longText, 12345);
  EXPECT_EQ(t.size(), ErrorText::kMaxLength);
  EXPECT_EQ(ErrorText::kMaxLength, 1023u);
  EXPECT_EQ(Text(t), longText.substr(0, ErrorText::kMaxLength));
  Str255 p;
  ErrorText("picture: {} bytes", 2000000).CopyTo(p);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), p[0]), "picture: 2,000,000 bytes");
  const std::string words = std::string(300, 'y') + " end";
  // The 304 characters fit the text but not the length byte, so the copy is 255 letters and the
  // end is lost.
  ErrorText(words.c_str()).CopyTo(p);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), p[0]), words.substr(0, 255));
}

}  // namespace
