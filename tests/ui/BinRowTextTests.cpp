// The clip bin's row texts and its text order.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/bin/BinRowText.h"

namespace {

// Sizes are cut down to whole units, not rounded: 1048575 bytes is one byte short of 1024 KB and
// still reads "1023 KB". Each unit takes over exactly at a power of 1024, and gigabytes are the
// largest unit tested.
TEST(BinRowText, FileSizesShowTheLargestUnitReached) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1 KB"},
      {1048575, "1023 KB"},
      {1048576, "1 MB"},
      {1073741823, "1023 MB"},
      {1073741824, "1 GB"},
      {3221225472u, "3 GB"},  // past the signed 32-bit range
      {uint64_t(5) << 32, "20 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(BinFileSizeText(c.bytes), c.text) << c.bytes;
}

// States outside the known ones, here -1 and 9, read as the same dash as kSourceNotApplicable, so
// the text is never null for them.
TEST(BinRowText, SourceStates) {
  const struct {
    int state;
    const char* text;
  } cases[] = {{kSourceRAMPlay, "RAM Play"},
               {kSourceDiskPlay, "Disk Play"},
               {kSourceNotLoaded, "Not Loaded"},
               {kSourceNotApplicable, "-"},
               {-1, "-"},
               {9, "-"}};
  for (const auto& c : cases) EXPECT_STREQ(BinSourceStateText(c.state), c.text) << c.state;
}

// The high-character cases match a comparison of bytes as signed values: 0xE9 is -23 and sorts
// before 'a' at 97. "clip 10" precedes "clip 9" because '1' is below '9'.
TEST(BinRowText, TextOrderIgnoresCaseAndPutsHighCharactersFirst) {
  const struct {
    const char* one;
    const char* two;
    int result;
  } cases[] = {
      {"abc", "ABD", -1}, {"Abc", "aBC", 0},
      {"ab", "abc", -1},  // a prefix comes first
      {"abc", "ab", 1},   {"", "", 0},
      {nullptr, "", 0},   {"\xE9t\xE9", "a", -1},     // 0x80 and up before ASCII
      {"z", "\xC0", 1},   {"clip 10", "clip 9", -1},  // character order, not numbers
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareBinText(c.one, c.two), c.result) << (c.one ? c.one : "null") << " / " << c.two;
    // Swapping the arguments must mirror the sign, which a sort relies on. It also puts the null
    // name on the right-hand side.
    EXPECT_EQ(CompareBinText(c.two, c.one), -c.result)
        << (c.one ? c.one : "null") << " / " << c.two;
  }
}

}  // namespace
